// The descriptor pool of the whole schema, served lazily from the embedded
// descriptor set: nothing is parsed until a type is first looked up.
//
// Typed code uses the LITE classes; reflective code (validation, masking,
// encoders, request files, Any resolution) uses messages of this pool. The two
// meet through bytes keyed by the full type name (ToDynamic / FromDynamic).
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/descriptor_database.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>
#include <google/protobuf/message_lite.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tq::schema {

// The pool of every file of the schema (and of test schemas linked in).
// Thread-safe.
const google::protobuf::DescriptorPool* Pool();

// Factory of dynamic messages for descriptors of Pool(). Thread-safe.
google::protobuf::MessageFactory* Factory();

// The message type with this full name, or nullptr.
const google::protobuf::Descriptor* FindMessage(std::string_view full_name);

// A new empty message of this type, or nullptr when the pool does not know it.
std::unique_ptr<google::protobuf::Message> NewMessage(std::string_view full_name);

// The same content as a message of the pool; nullptr when the type is unknown
// or the bytes do not parse.
std::unique_ptr<google::protobuf::Message> ToDynamic(const google::protobuf::MessageLite& lite);

// Copies a pool message into a typed one through its bytes. False when the
// type names differ or the bytes do not parse.
bool FromDynamic(const google::protobuf::Message& dynamic, google::protobuf::MessageLite* lite);

// Names of every file the pool can serve, sorted.
std::vector<std::string> AllFileNames();

// The type name of an Any's type URL: the text after the last '/'.
std::string_view TypeNameOfUrl(std::string_view type_url);

// The message packed in an Any (a message of Pool() or a LITE Any's fields),
// or nullptr when its type is unknown or its bytes do not parse.
std::unique_ptr<google::protobuf::Message> UnpackAny(std::string_view type_url,
                                                     std::string_view value);

// Name of an enum value, or its decimal number when the enum has no such value.
std::string EnumName(const google::protobuf::EnumDescriptor* type, int number);

}  // namespace tq::schema
