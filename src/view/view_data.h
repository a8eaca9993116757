// View data: the per-message overlay that command sets write, one text file
// per command set under src/view/data/. The text format is protobuf's text
// format over this schema (package tq.view, proto2, so that an attribute left
// out keeps its default):
//
//   message ViewFile { repeated MessageOverlay message = 1; }
//   message MessageOverlay {
//     optional string type = 1;      // full message name, e.g. "tarvon.rozuz.baremetal.v2.Server"
//     optional string variant = 2;   // a second view of the same message, e.g. "ForUpdate"
//     optional string mirror = 3;    // printed name; default MirrorName(type) [+ "_" + variant]
//     repeated string exclude = 4;   // fields or oneof members left out (ForUpdate forms)
//     repeated string order = 5;     // fields and oneofs put first, in this order
//     repeated FieldOverlay field = 6;
//   }
//   message FieldOverlay {
//     optional string proto = 1;     // field, oneof member or oneof name in the schema
//     optional string name = 2;      // flag and shorthand key; "" for no flag
//     optional string help = 3;
//     optional string short = 4;
//     optional string json = 5;      // JSON key; "-" or "" keeps the field out of JSON
//     optional bool omit_empty = 6;
//     optional bool json_string = 7;
//     optional bool required = 8;
//     optional string suggest = 9;
//     optional bool output_only = 10;  // also clears name and sets no_template unless given
//     optional bool no_update_mask = 11;
//     optional bool no_template = 12;
//     optional string variant = 13;  // view variant of the field's message type
//     optional bool unit_bytes = 14;     // int64 byte count read and written as "100MB"
//     optional string legacy_type = 15;  // type word a flag shows in place of its own
//   }
//
// Example:
//   message {
//     type: "tarvon.rozuz.baremetal.v2.Server" variant: "ForUpdate"
//     exclude: "rozuz_id" exclude: "folder_id" exclude: "hardware_pool_id"
//     field { proto: "server_id" output_only: true }
//     field { proto: "name" help: "Name of the server." required: true }
//   }
#pragma once

#include <google/protobuf/descriptor.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/result.h"
#include "view/view.h"

namespace tq::view {

struct FieldOverlay {
  std::string proto;
  std::optional<std::string> name, help, short_name, json, suggest, variant, legacy_type;
  std::optional<bool> omit_empty, json_string, required, output_only, no_update_mask, no_template,
      unit_bytes;
};

struct MessageOverlay {
  const google::protobuf::Descriptor* descriptor = nullptr;
  std::string variant;
  std::optional<std::string> mirror;
  std::vector<std::string> exclude;
  std::vector<std::string> order;
  std::vector<FieldOverlay> fields;
};

// Parses one data file and checks it against tq::schema::Pool(): an unknown
// message, an unknown field, oneof or member name, a message given twice
// (same variant) or a field given twice fail with "<source>: ..." texts
// (syntax errors as "<source>:<line>:<column>: ...").
lib::errors::Result<std::vector<MessageOverlay>> ParseViewData(std::string_view text,
                                                               std::string_view source);

// The view of `message` with `overlay` laid over its default view (overlay may
// be null). Fails when the result has two fields with the same JSON key or
// flag name.
lib::errors::Result<MessageView> ApplyOverlay(const google::protobuf::Descriptor* message,
                                              std::string_view variant,
                                              const MessageOverlay* overlay);

}  // namespace tq::view
