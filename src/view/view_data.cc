#include "view/view_data.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/text_format.h>

#include <memory>
#include <set>

#include "lib/errors/panic.h"
#include "schema/pool.h"

namespace tq::view {
namespace {

namespace pb = google::protobuf;
namespace errors = lib::errors;

// The schema of view data files (documented in view_data.h).
constexpr char kSchema[] = R"pb(
  name: "tq/view/view_data.proto"
  package: "tq.view"
  syntax: "proto2"
  message_type {
    name: "ViewFile"
    field {
      name: "message"
      number: 1
      label: LABEL_REPEATED
      type: TYPE_MESSAGE
      type_name: ".tq.view.MessageOverlay"
    }
  }
  message_type {
    name: "MessageOverlay"
    field { name: "type" number: 1 label: LABEL_OPTIONAL type: TYPE_STRING }
    field { name: "variant" number: 2 label: LABEL_OPTIONAL type: TYPE_STRING }
    field { name: "mirror" number: 3 label: LABEL_OPTIONAL type: TYPE_STRING }
    field { name: "exclude" number: 4 label: LABEL_REPEATED type: TYPE_STRING }
    field { name: "order" number: 5 label: LABEL_REPEATED type: TYPE_STRING }
    field {
      name: "field"
      number: 6
      label: LABEL_REPEATED
      type: TYPE_MESSAGE
      type_name: ".tq.view.FieldOverlay"
    }
  }
  message_type {
    name: "FieldOverlay"
    field { name: "proto" number: 1 label: LABEL_OPTIONAL type: TYPE_STRING }
    field { name: "name" number: 2 label: LABEL_OPTIONAL type: TYPE_STRING }
    field { name: "help" number: 3 label: LABEL_OPTIONAL type: TYPE_STRING }
    field { name: "short" number: 4 label: LABEL_OPTIONAL type: TYPE_STRING }
    field { name: "json" number: 5 label: LABEL_OPTIONAL type: TYPE_STRING }
    field { name: "omit_empty" number: 6 label: LABEL_OPTIONAL type: TYPE_BOOL }
    field { name: "json_string" number: 7 label: LABEL_OPTIONAL type: TYPE_BOOL }
    field { name: "required" number: 8 label: LABEL_OPTIONAL type: TYPE_BOOL }
    field { name: "suggest" number: 9 label: LABEL_OPTIONAL type: TYPE_STRING }
    field { name: "output_only" number: 10 label: LABEL_OPTIONAL type: TYPE_BOOL }
    field { name: "no_update_mask" number: 11 label: LABEL_OPTIONAL type: TYPE_BOOL }
    field { name: "no_template" number: 12 label: LABEL_OPTIONAL type: TYPE_BOOL }
    field { name: "variant" number: 13 label: LABEL_OPTIONAL type: TYPE_STRING }
    field { name: "unit_bytes" number: 14 label: LABEL_OPTIONAL type: TYPE_BOOL }
    field { name: "legacy_type" number: 15 label: LABEL_OPTIONAL type: TYPE_STRING }
  }
)pb";

struct DataSchema {
  pb::DescriptorPool pool;
  mutable pb::DynamicMessageFactory factory{&pool};
  const pb::Descriptor* file = nullptr;
};

const DataSchema& Schema() {
  static const DataSchema* schema = [] {
    auto* s = new DataSchema;
    pb::FileDescriptorProto proto;
    if (!pb::TextFormat::ParseFromString(kSchema, &proto) || s->pool.BuildFile(proto) == nullptr) {
      errors::Panic("view data schema does not build");
    }
    s->file = s->pool.FindMessageTypeByName("tq.view.ViewFile");
    return s;
  }();
  return *schema;
}

class Collector : public pb::io::ErrorCollector {
 public:
  void AddError(int line, int column, const std::string& message) override {
    if (first.empty())
      first = std::to_string(line + 1) + ":" + std::to_string(column + 1) + ": " + message;
  }
  std::string first;
};

std::optional<std::string> Str(const pb::Message& m, const char* name) {
  const pb::FieldDescriptor* f = m.GetDescriptor()->FindFieldByName(name);
  if (!m.GetReflection()->HasField(m, f)) return std::nullopt;
  return m.GetReflection()->GetString(m, f);
}

std::optional<bool> Bool(const pb::Message& m, const char* name) {
  const pb::FieldDescriptor* f = m.GetDescriptor()->FindFieldByName(name);
  if (!m.GetReflection()->HasField(m, f)) return std::nullopt;
  return m.GetReflection()->GetBool(m, f);
}

std::vector<std::string> Strs(const pb::Message& m, const char* name) {
  const pb::FieldDescriptor* f = m.GetDescriptor()->FindFieldByName(name);
  std::vector<std::string> out;
  for (int i = 0; i < m.GetReflection()->FieldSize(m, f); ++i) {
    out.push_back(m.GetReflection()->GetRepeatedString(m, f, i));
  }
  return out;
}

// True when `name` is a field, oneof member or oneof of `d` (real oneofs only).
bool Knows(const pb::Descriptor* d, const std::string& name) {
  if (d->FindFieldByName(name) != nullptr) return true;
  const pb::OneofDescriptor* o = d->FindOneofByName(name);
  return o != nullptr && !o->is_synthetic();
}

void ApplyField(const FieldOverlay& o, FieldView* f) {
  if (o.output_only.value_or(false)) {
    f->output_only = true;
    f->name.clear();
    f->no_template = true;
  } else if (o.output_only.has_value()) {
    f->output_only = false;
  }
  if (o.name) f->name = *o.name;
  if (o.help) f->help = *o.help;
  if (o.short_name) f->short_name = *o.short_name;
  if (o.json) f->json = *o.json == "-" ? "" : *o.json;
  if (o.required) {
    f->required = *o.required;
    if (!o.omit_empty) f->omit_empty = !f->required;
  }
  if (o.omit_empty) f->omit_empty = *o.omit_empty;
  if (o.json_string) f->json_string = *o.json_string;
  if (o.suggest) f->suggest = *o.suggest;
  if (o.no_update_mask) f->no_update_mask = *o.no_update_mask;
  if (o.no_template) f->no_template = *o.no_template;
  if (o.variant) f->variant = *o.variant;
  if (o.unit_bytes) f->unit_bytes = *o.unit_bytes;
  if (o.legacy_type) f->legacy_type = *o.legacy_type;
}

}  // namespace

errors::Result<std::vector<MessageOverlay>> ParseViewData(std::string_view text,
                                                          std::string_view source) {
  const DataSchema& schema = Schema();
  std::unique_ptr<pb::Message> file(schema.factory.GetPrototype(schema.file)->New());
  pb::TextFormat::Parser parser;
  Collector collector;
  parser.RecordErrorsTo(&collector);
  if (!parser.ParseFromString(std::string(text), file.get())) {
    return errors::Errorf("%s:%s", source, collector.first);
  }
  std::vector<MessageOverlay> out;
  std::set<std::pair<std::string, std::string>> seen;
  const pb::FieldDescriptor* messages = schema.file->FindFieldByName("message");
  const pb::Reflection* r = file->GetReflection();
  for (int i = 0; i < r->FieldSize(*file, messages); ++i) {
    const pb::Message& m = r->GetRepeatedMessage(*file, messages, i);
    MessageOverlay o;
    std::string type = Str(m, "type").value_or("");
    o.descriptor = schema::FindMessage(type);
    if (o.descriptor == nullptr) return errors::Errorf("%s: unknown message %q", source, type);
    o.variant = Str(m, "variant").value_or("");
    if (!seen.emplace(type, o.variant).second) {
      return errors::Errorf("%s: message %s%s is given twice", source, type,
                            o.variant.empty() ? "" : " variant " + o.variant);
    }
    o.mirror = Str(m, "mirror");
    o.exclude = Strs(m, "exclude");
    o.order = Strs(m, "order");
    for (const auto* list : {&o.exclude, &o.order}) {
      for (const std::string& name : *list) {
        if (!Knows(o.descriptor, name)) {
          return errors::Errorf("%s: %s has no field or oneof %q", source, type, name);
        }
      }
    }
    for (const std::string& name : o.order) {
      const pb::FieldDescriptor* fd = o.descriptor->FindFieldByName(name);
      if (fd != nullptr && fd->real_containing_oneof() != nullptr) {
        return errors::Errorf("%s: %s: order names oneof member %s; name its oneof %s", source,
                              type, name, fd->real_containing_oneof()->name());
      }
    }
    const pb::FieldDescriptor* fields = m.GetDescriptor()->FindFieldByName("field");
    std::set<std::string> seen_fields;
    for (int j = 0; j < m.GetReflection()->FieldSize(m, fields); ++j) {
      const pb::Message& fm = m.GetReflection()->GetRepeatedMessage(m, fields, j);
      FieldOverlay f;
      f.proto = Str(fm, "proto").value_or("");
      if (!Knows(o.descriptor, f.proto)) {
        return errors::Errorf("%s: %s has no field or oneof %q", source, type, f.proto);
      }
      if (!seen_fields.insert(f.proto).second) {
        return errors::Errorf("%s: %s: field %s is given twice", source, type, f.proto);
      }
      f.name = Str(fm, "name");
      f.help = Str(fm, "help");
      f.short_name = Str(fm, "short");
      f.json = Str(fm, "json");
      f.suggest = Str(fm, "suggest");
      f.variant = Str(fm, "variant");
      f.omit_empty = Bool(fm, "omit_empty");
      f.json_string = Bool(fm, "json_string");
      f.required = Bool(fm, "required");
      f.output_only = Bool(fm, "output_only");
      f.no_update_mask = Bool(fm, "no_update_mask");
      f.no_template = Bool(fm, "no_template");
      f.unit_bytes = Bool(fm, "unit_bytes");
      f.legacy_type = Str(fm, "legacy_type");
      if (f.unit_bytes.value_or(false)) {
        const pb::FieldDescriptor* fd = o.descriptor->FindFieldByName(f.proto);
        if (fd == nullptr || fd->is_repeated() ||
            fd->cpp_type() != pb::FieldDescriptor::CPPTYPE_INT64) {
          return errors::Errorf("%s: %s: field %s is marked unit_bytes but is not an int64", source,
                                type, f.proto);
        }
      }
      if (f.variant && !f.variant->empty()) {
        const pb::FieldDescriptor* fd = o.descriptor->FindFieldByName(f.proto);
        if (fd == nullptr || fd->message_type() == nullptr) {
          return errors::Errorf("%s: %s: field %s has a variant but is not a message", source, type,
                                f.proto);
        }
      }
      if (f.short_name && f.short_name->size() > 1) {
        return errors::Errorf("%s: %s: field %s: short form %q is not one letter", source, type,
                              f.proto, *f.short_name);
      }
      o.fields.push_back(std::move(f));
    }
    out.push_back(std::move(o));
  }
  return out;
}

errors::Result<MessageView> ApplyOverlay(const pb::Descriptor* message, std::string_view variant,
                                         const MessageOverlay* overlay) {
  MessageView view = DefaultView(message, variant);
  if (overlay == nullptr) return view;
  if (overlay->mirror) view.mirror_name = *overlay->mirror;
  auto excluded = [&](const std::string& proto) {
    for (const std::string& e : overlay->exclude) {
      if (e == proto) return true;
    }
    return false;
  };
  std::vector<FieldView> kept;
  for (FieldView& f : view.fields) {
    if (excluded(f.proto)) continue;
    if (f.is_oneof()) {
      std::vector<FieldView> members;
      for (FieldView& m : f.members) {
        if (!excluded(m.proto)) members.push_back(std::move(m));
      }
      if (members.empty()) continue;
      f.members = std::move(members);
    }
    kept.push_back(std::move(f));
  }
  view.fields = std::move(kept);
  for (const FieldOverlay& o : overlay->fields) {
    FieldView* f = const_cast<FieldView*>(view.FindProto(o.proto));
    if (f != nullptr) ApplyField(o, f);
  }
  if (!overlay->order.empty()) {
    std::vector<FieldView> ordered;
    for (const std::string& name : overlay->order) {
      for (FieldView& f : view.fields) {
        if (f.proto == name && (f.field != nullptr || f.oneof != nullptr)) {
          ordered.push_back(std::move(f));
          f.field = nullptr;
          f.oneof = nullptr;
        }
      }
    }
    for (FieldView& f : view.fields) {
      if (f.field != nullptr || f.oneof != nullptr) ordered.push_back(std::move(f));
    }
    view.fields = std::move(ordered);
  }
  // Keys must stay unique: the readers look fields up by them.
  std::set<std::string> json_keys, names;
  auto check = [&](const FieldView& f) -> errors::Error {
    if (!f.json.empty() && !json_keys.insert(f.json).second) {
      return errors::Errorf("%s: JSON key %q is used twice", message->full_name(), f.json);
    }
    if (!f.name.empty() && !names.insert(f.name).second) {
      return errors::Errorf("%s: name %q is used twice", message->full_name(), f.name);
    }
    return nullptr;
  };
  for (const FieldView& f : view.fields) {
    if (auto err = check(f)) return err;
  }
  // Members are flags of their own and may stand flat beside their group.
  for (const FieldView& f : view.fields) {
    for (const FieldView& m : f.members) {
      if (auto err = check(m)) return err;
    }
  }
  return view;
}

}  // namespace tq::view
