#include "flags/shorthand_value.h"

#include <map>

#include "cli/flag_set.h"
#include "flags/field_tree.h"
#include "flags/help_text.h"
#include "flags/shorthand/assign.h"
#include "flags/shorthand/parser.h"
#include "lib/errors/client_error.h"
#include "view/json_doc.h"
#include "view/json_reader.h"
#include "view/value_types.h"

namespace tq::flags {
namespace {

using google::protobuf::FieldDescriptor;
using lib::errors::Error;

std::string_view TrimSpace(std::string_view s) {
  auto sp = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (!s.empty() && sp(s.front())) s.remove_prefix(1);
  while (!s.empty() && sp(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view StripQuotes(std::string_view s) {
  while (!s.empty() && s.front() == '"') s.remove_prefix(1);
  while (!s.empty() && s.back() == '"') s.remove_suffix(1);
  return s;
}

bool IsSingularMessage(const FieldDescriptor* f) {
  return !f->is_repeated() && f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE;
}

// A message read field by field (value types are read whole, as their field).
bool IsPlainMessage(const FieldDescriptor* f) {
  return IsSingularMessage(f) && view::ValueTypeOf(f->message_type()) == view::ValueType::kNone;
}

// The JSON key of the oneof group holding `member` in `view`.
std::string OneofKey(const view::MessageView& view, const view::FieldView& member) {
  for (const view::FieldView& fv : view.fields) {
    if (fv.oneof == member.member_of) return fv.json;
  }
  return member.member_of->name();
}

std::mutex registry_mu;
// Entries hold the flag weakly, so a flag freed with its command (and an
// address used again) never answers with another flag's type.
struct Entry {
  std::weak_ptr<cli::Flag> flag;
  const view::FieldView* field;
};
std::map<const cli::Flag*, Entry>& Registry() {
  static auto* r = new std::map<const cli::Flag*, Entry>();
  return *r;
}

// Parses shorthand text and assigns it to the target: a message field is
// filled field by field (its top-level keys recorded), lists and maps are
// assigned as their field (the field itself recorded).
Error ParseShorthandInto(std::string_view text, const ShorthandTarget& target,
                         std::string_view flag_name, const BindOptions& options) {
  const view::FieldView& fv = *target.field;
  const FieldDescriptor* f = fv.field;
  shorthand::ShorthandTarget kind = shorthand::ShorthandTarget::kOther;
  if (f->is_map() || (!f->is_repeated() && f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE)) {
    kind = shorthand::ShorthandTarget::kObject;
  } else if (f->is_repeated()) {
    kind = shorthand::ShorthandTarget::kList;
  }
  auto parsed = shorthand::ParseShorthand(text, kind);
  if (!parsed.ok()) return parsed.error();
  const shorthand::ShorthandValue& value = parsed.value();
  if (IsPlainMessage(f)) {
    google::protobuf::Message* sub =
        target.message->GetReflection()->MutableMessage(target.message, f);
    Error err = shorthand::AssignShorthandToMessage(
        value, sub, target.views->Of(f->message_type(), fv.variant), *target.views);
    if (err) return err;
    if (options.record && value.kind == shorthand::ShorthandValue::Kind::kObject) {
      std::vector<std::string> keys;
      for (const auto& [k, v] : value.members) keys.push_back(k);
      options.record(flag_name, keys);
    }
    return nullptr;
  }
  if (Error err = shorthand::AssignShorthandToField(value, target.message, fv, *target.views)) {
    return err;
  }
  if (options.record && (f->is_map() || f->is_repeated())) options.record(flag_name, {});
  return nullptr;
}

}  // namespace

bool LooksLikeJson(std::string_view text) {
  if (text.empty() || text.front() != '"' || text.back() != '"') return false;
  return view::ParseJson(StripQuotes(text)).ok();
}

Error ParseJsonOrShorthand(std::string_view text, const ShorthandTarget& target,
                           std::string_view flag_name, const BindOptions& options) {
  text = TrimSpace(text);
  const view::FieldView& fv = *target.field;
  if (!LooksLikeJson(text)) {
    Error err = options.shorthand ? options.shorthand(text, target, flag_name)
                                  : ParseShorthandInto(text, target, flag_name, options);
    if (err) return lib::errors::ClientWithMessage(err, "invalid shorthand element");
    return nullptr;
  }
  std::string_view inner = StripQuotes(text);
  auto doc = view::ParseJson(inner);
  Error err;
  if (IsPlainMessage(fv.field)) {
    if (options.record) {
      std::vector<std::string> keys;
      if (doc.ok() && doc.value().kind == view::JsonValue::Kind::kObject) {
        for (const auto& [k, v] : doc.value().members) keys.push_back(k);
      }
      options.record(flag_name, keys);
    }
    google::protobuf::Message* sub =
        target.message->GetReflection()->MutableMessage(target.message, fv.field);
    const view::MessageView& sub_view = target.views->Of(fv.field->message_type(), fv.variant);
    err = view::ReadJson(doc.value(), sub, sub_view, *target.views, view::ReadMode::kLenient);
  } else {
    if (options.record) options.record(flag_name, {});
    // Lists, maps, value types and enum members are read as their field of the holding
    // message, so the reader's rules for them apply unchanged.
    view::JsonValue wrapped;
    wrapped.kind = view::JsonValue::Kind::kObject;
    if (fv.member_of != nullptr) {
      view::JsonValue group;
      group.kind = view::JsonValue::Kind::kObject;
      group.members.emplace_back(fv.json, doc.value());
      wrapped.members.emplace_back(OneofKey(*target.view, fv), std::move(group));
    } else {
      wrapped.members.emplace_back(fv.json, doc.value());
    }
    err = view::ReadJson(wrapped, target.message, *target.view, *target.views,
                         view::ReadMode::kLenient);
  }
  if (err) return lib::errors::NewClientError({"invalid JSON", err.Text()});
  return nullptr;
}

cli::Error ShorthandValue::Set(std::string_view text) {
  if (IsSingularMessage(target_.field->field)) {
    target_.message->GetReflection()->MutableMessage(target_.message, target_.field->field);
  }
  Error err = ParseJsonOrShorthand(text, target_, name_, options_);
  if (err) return cli::Error::Failure(err.Text(), err);
  return cli::Error();
}

std::string ShorthandValue::Help() const {
  std::call_once(help_once_, [this] {
    help_ = usage_;
    std::string tree =
        StructFieldsHelp(*target_.field, *target_.views, TerminalWidth() > 0, TerminalWidth());
    if (!tree.empty()) help_ += "\nFields:\n" + tree;
  });
  return help_;
}

cli::Flag* ShorthandVar(cli::FlagSet* fs, const ShorthandTarget& target, std::string_view name,
                        std::string_view usage, const BindOptions& options) {
  auto value =
      std::make_shared<ShorthandValue>(std::string(name), std::string(usage), target, options);
  fs->Var(value, name, usage);
  cli::Flag* flag = fs->Lookup(name);
  if (flag != nullptr) {
    for (const std::shared_ptr<cli::Flag>& shared : fs->OrderedFlags()) {
      if (shared.get() != flag) continue;
      std::lock_guard<std::mutex> lock(registry_mu);
      Registry()[flag] = Entry{shared, target.field};
    }
  }
  return flag;
}

const view::FieldView* ShorthandType(const cli::Flag* flag) {
  if (flag == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(registry_mu);
  auto it = Registry().find(flag);
  if (it == Registry().end() || it->second.flag.expired()) return nullptr;
  return it->second.field;
}

}  // namespace tq::flags
