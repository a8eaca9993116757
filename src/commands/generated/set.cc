#include "commands/generated/set.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

#include <map>

#include "lib/errors/errors.h"
#include "lib/errors/panic.h"
#include "schema/pool.h"
#include "view/output_overlay.h"
#include "view/view_files.h"

namespace tq::commands::generated {

namespace pb = google::protobuf;
using lib::errors::Errorf;

const pb::MethodDescriptor* VerbMethod(const cmdspec::Group& group, const cmdspec::Verb& verb) {
  const pb::ServiceDescriptor* service = schema::Pool()->FindServiceByName(group.service());
  return service == nullptr ? nullptr : service->FindMethodByName(verb.rpc());
}

namespace {

// The set's overrides with the profile's page-size flag name added where a list request's
// page_size has none of its own.
cmdspec::CommandSet WithPageSizeNames(const cmdspec::CommandSet& spec) {
  cmdspec::CommandSet out = spec;
  const std::string& flag = spec.profile().page_size_flag();
  for (const cmdspec::Group& group : spec.group()) {
    for (const cmdspec::Verb& verb : group.verb()) {
      const pb::MethodDescriptor* method = VerbMethod(group, verb);
      if (method == nullptr || method->input_type()->FindFieldByName("page_size") == nullptr) {
        continue;
      }
      const std::string type = method->input_type()->full_name();
      cmdspec::ViewMessage* entry = nullptr;
      for (cmdspec::ViewMessage& m : *out.mutable_view()) {
        if (m.type() == type && m.variant().empty()) entry = &m;
      }
      if (entry == nullptr) {
        entry = out.add_view();
        entry->set_type(type);
      }
      cmdspec::ViewField* field = nullptr;
      for (cmdspec::ViewField& f : *entry->mutable_field()) {
        if (f.proto() == "page_size") field = &f;
      }
      if (field == nullptr) {
        field = entry->add_field();
        field->set_proto("page_size");
      }
      if (!field->has_name()) field->set_name(flag);
    }
  }
  return out;
}

// A string in the text format: quote, backslash and control bytes escaped, UTF-8 kept.
void AppendQuoted(std::string* out, const std::string& s) {
  static constexpr char kOctal[] = "01234567";
  *out += '"';
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      *out += '\\';
      *out += static_cast<char>(c);
    } else if (c == '\n') {
      *out += "\\n";
    } else if (c < 0x20 || c == 0x7f) {
      *out += '\\';
      *out += kOctal[(c >> 6) & 7];
      *out += kOctal[(c >> 3) & 7];
      *out += kOctal[c & 7];
    } else {
      *out += static_cast<char>(c);
    }
  }
  *out += '"';
}

void AppendString(std::string* out, const char* key, bool has, const std::string& value) {
  if (!has) return;
  *out += key;
  *out += ": ";
  AppendQuoted(out, value);
  *out += '\n';
}

void AppendBool(std::string* out, const char* key, bool has, bool value) {
  if (has) *out += std::string(key) + (value ? ": true\n" : ": false\n");
}

// One overlay in the view layer's data format (view/view_data.h): the two schemas share their
// field names.
std::string ViewText(const cmdspec::ViewMessage& m) {
  std::string out = "message {\n";
  AppendString(&out, "type", m.has_type(), m.type());
  AppendString(&out, "variant", m.has_variant(), m.variant());
  AppendString(&out, "mirror", m.has_mirror(), m.mirror());
  for (const std::string& e : m.exclude()) AppendString(&out, "exclude", true, e);
  for (const std::string& o : m.order()) AppendString(&out, "order", true, o);
  for (const cmdspec::ViewField& f : m.field()) {
    out += "field {\n";
    AppendString(&out, "proto", f.has_proto(), f.proto());
    AppendString(&out, "name", f.has_name(), f.name());
    AppendString(&out, "help", f.has_help(), f.help());
    AppendString(&out, "short", f.has_short_(), f.short_());
    AppendString(&out, "json", f.has_json(), f.json());
    AppendBool(&out, "omit_empty", f.has_omit_empty(), f.omit_empty());
    AppendBool(&out, "json_string", f.has_json_string(), f.json_string());
    AppendBool(&out, "required", f.has_required(), f.required());
    AppendString(&out, "suggest", f.has_suggest(), f.suggest());
    AppendBool(&out, "output_only", f.has_output_only(), f.output_only());
    AppendBool(&out, "no_update_mask", f.has_no_update_mask(), f.no_update_mask());
    AppendBool(&out, "no_template", f.has_no_template(), f.no_template());
    AppendString(&out, "variant", f.has_variant(), f.variant());
    AppendBool(&out, "unit_bytes", f.has_unit_bytes(), f.unit_bytes());
    AppendString(&out, "legacy_type", f.has_legacy_type(), f.legacy_type());
    out += "}\n";
  }
  return out + "}\n";
}

}  // namespace

cmdspec::CommandSet CommandSet::FullSpec() const {
  cmdspec::CommandSet full = spec_;
  if (!view_bytes_.empty() && !full.MergeFromString(view_bytes_)) {
    lib::errors::Panicf("command set %s_%s: cannot decode its view overrides", spec_.service(),
                        spec_.version());
  }
  return full;
}

lib::errors::Result<std::unique_ptr<view::Views>> CommandSet::BuildViews() const {
  auto views = std::make_unique<view::Views>();
  for (const view::EmbeddedViewFile& f : view::EmbeddedViewFiles()) {
    if (f.name.empty()) continue;
    if (auto err = views->Load(f.text, f.name)) return err;
  }
  cmdspec::CommandSet spec = WithPageSizeNames(FullSpec());
  std::string text;
  for (const cmdspec::ViewMessage& m : spec.view()) text += ViewText(m);
  const std::string source = "sets/" + spec_.service() + "_" + spec_.version() + ".textpb";
  if (auto err = views->Load(text, source)) return err;
  if (auto err = views->Verify()) return err;
  return views;
}

const view::Views& CommandSet::views() const {
  std::call_once(views_once_, [this] {
    auto built = BuildViews();
    if (!built.ok()) lib::errors::Panic(built.error());
    views_ = std::move(built).value();
    overlay_ = view::NewOutputOverlay(*views_);
  });
  return *views_;
}

const std::shared_ptr<const output::MessageOverlay>& CommandSet::overlay() const {
  views();
  return overlay_;
}

lib::errors::Result<std::unique_ptr<CommandSet>> DecodeSet(std::string_view bytes,
                                                           std::string_view source) {
  // The top-level fields split by wire framing alone: the view entries are kept encoded.
  using pb::internal::WireFormatLite;
  std::string head;
  std::string views;
  pb::io::CodedInputStream in(reinterpret_cast<const uint8_t*>(bytes.data()),
                              static_cast<int>(bytes.size()));
  for (;;) {
    const int start = in.CurrentPosition();
    const uint32_t tag = in.ReadTag();
    if (tag == 0) break;
    if (!WireFormatLite::SkipField(&in, tag)) return Errorf("%s: cannot decode command set", source);
    std::string& to = WireFormatLite::GetTagFieldNumber(tag) == cmdspec::CommandSet::kViewFieldNumber
                          ? views
                          : head;
    to.append(bytes.data() + start, static_cast<size_t>(in.CurrentPosition() - start));
  }
  cmdspec::CommandSet spec;
  if (static_cast<size_t>(in.CurrentPosition()) != bytes.size() || !spec.ParseFromString(head)) {
    return Errorf("%s: cannot decode command set", source);
  }
  return std::make_unique<CommandSet>(std::move(spec), std::move(views));
}

const CommandSet* FindSet(std::string_view service, std::string_view version) {
  static std::mutex mu;
  static auto* sets = new std::map<std::string, std::unique_ptr<CommandSet>, std::less<>>();
  const std::string name = std::string(service) + "_" + std::string(version);
  std::lock_guard<std::mutex> lock(mu);
  if (auto it = sets->find(name); it != sets->end()) return it->second.get();
  for (const EmbeddedSet& e : EmbeddedSets()) {
    if (e.name != name) continue;
    auto set = DecodeSet(e.bytes, e.name);
    if (!set.ok()) lib::errors::Panic(set.error());
    return sets->emplace(name, std::move(set).value()).first->second.get();
  }
  return nullptr;
}

}  // namespace tq::commands::generated
