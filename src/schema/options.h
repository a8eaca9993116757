// Readers of the schema's annotation options on descriptors of tq::schema::Pool().
#pragma once

#include <google/protobuf/descriptor.h>

#include <string>

namespace tq::schema {

// The message types an operation-returning method packs into its Operation.
struct OperationTypes {
  const google::protobuf::Descriptor* metadata = nullptr;
  const google::protobuf::Descriptor* response = nullptr;
  std::string metadata_name;  // as written in the option
  std::string response_name;
};

// The method's `operation` option resolved to types of the pool. False when
// the method has no such option. A name that resolves to no type leaves its
// descriptor null (the written name is still filled in).
bool GetOperationTypes(const google::protobuf::MethodDescriptor* method, OperationTypes* out);

// A type name as protobuf resolves it from inside `scope` (a package or a
// message's full name): innermost scope first, then each enclosing one. A
// leading dot means a full name. Null when nothing matches.
const google::protobuf::Descriptor* ResolveMessageName(std::string_view scope,
                                                       std::string_view name);

// The API endpoint identifier a file's `file` option names; empty when none.
std::string ApiEndpointOf(const google::protobuf::FileDescriptor* file);

}  // namespace tq::schema
