// The wire shape of schema messages and methods as one line of text each, so
// that a test states a message's fields the way its description lists them:
//   "1 id string; 3 created_at .google.protobuf.Timestamp; reserved 6"
#pragma once

#include <google/api/annotations.pb.h>
#include <google/protobuf/descriptor.h>

#include <string>
#include <vector>

#include "schema/options.h"

namespace tq::bindings::testing {

inline std::string TypeText(const google::protobuf::FieldDescriptor* f) {
  namespace pb = google::protobuf;
  if (f->is_map()) {
    return "map<" + TypeText(f->message_type()->map_key()) + "," +
           TypeText(f->message_type()->map_value()) + ">";
  }
  std::string type;
  if (f->type() == pb::FieldDescriptor::TYPE_MESSAGE) {
    type = "." + f->message_type()->full_name();
  } else if (f->type() == pb::FieldDescriptor::TYPE_ENUM) {
    type = "." + f->enum_type()->full_name();
  } else {
    type = f->type_name();
  }
  return (f->is_repeated() ? "repeated " : "") + type;
}

// Fields in declaration order ("no name type"), then oneofs and reserved
// numbers and names.
inline std::string Shape(const google::protobuf::Descriptor* d) {
  if (d == nullptr) return "<no such message>";
  std::vector<std::string> parts;
  for (int i = 0; i < d->field_count(); ++i) {
    const google::protobuf::FieldDescriptor* f = d->field(i);
    parts.push_back(std::to_string(f->number()) + " " + f->name() + " " + TypeText(f));
  }
  for (int i = 0; i < d->oneof_decl_count(); ++i) {
    const google::protobuf::OneofDescriptor* o = d->oneof_decl(i);
    if (o->is_synthetic()) continue;
    std::string text = "oneof " + o->name() + " {";
    for (int j = 0; j < o->field_count(); ++j) text += (j ? " " : "") + o->field(j)->name();
    parts.push_back(text + "}");
  }
  for (int i = 0; i < d->reserved_range_count(); ++i) {
    const auto* r = d->reserved_range(i);
    std::string text = "reserved " + std::to_string(r->start);
    if (r->end - 1 != r->start) text += "-" + std::to_string(r->end - 1);
    parts.push_back(text);
  }
  for (int i = 0; i < d->reserved_name_count(); ++i) {
    parts.push_back("reserved \"" + d->reserved_name(i) + "\"");
  }
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? "; " : "") + parts[i];
  return out;
}

// "Rpc(Request) Response VERB /path body=* op=Metadata/Response", with the
// operation's type names as the schema writes them.
inline std::string MethodShape(const google::protobuf::MethodDescriptor* m) {
  std::string out =
      m->name() + "(" + m->input_type()->full_name() + ") " + m->output_type()->full_name();
  if (m->options().HasExtension(google::api::http)) {
    const google::api::HttpRule& rule = m->options().GetExtension(google::api::http);
    switch (rule.pattern_case()) {
      case google::api::HttpRule::kGet:
        out += " GET " + rule.get();
        break;
      case google::api::HttpRule::kPost:
        out += " POST " + rule.post();
        break;
      case google::api::HttpRule::kPatch:
        out += " PATCH " + rule.patch();
        break;
      case google::api::HttpRule::kPut:
        out += " PUT " + rule.put();
        break;
      case google::api::HttpRule::kDelete:
        out += " DELETE " + rule.delete_();
        break;
      default:
        out += " ?";
        break;
    }
    if (!rule.body().empty()) out += " body=" + rule.body();
  }
  schema::OperationTypes op;
  if (schema::GetOperationTypes(m, &op)) {
    out += " op=" + op.metadata_name + "/" + op.response_name;
  }
  return out;
}

inline std::vector<std::string> MessageNames(const google::protobuf::FileDescriptor* f) {
  std::vector<std::string> out;
  for (int i = 0; i < f->message_type_count(); ++i) out.push_back(f->message_type(i)->name());
  return out;
}

inline std::vector<std::string> Imports(const google::protobuf::FileDescriptor* f) {
  std::vector<std::string> out;
  for (int i = 0; i < f->dependency_count(); ++i) out.push_back(f->dependency(i)->name());
  return out;
}

}  // namespace tq::bindings::testing
