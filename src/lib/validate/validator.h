// The one validator of the schema: it walks a message by its descriptor and
// checks the validation options (`required`, `pattern`, `value`, `size`,
// `length`, `unique`, `map_key`, `bytes`, `exactly_one`, public and private)
// under the request's update mask, collecting every broken rule.
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/message_lite.h>

#include <string>

#include "lib/validate/mask.h"
#include "lib/validate/masked_field.h"
#include "lib/validate/violations.h"

namespace tq::lib::validate {

// Checks the message at its node and appends what it breaks. A message type
// without rules adds nothing. A fault of the schema's rules is recorded with
// AddInternalError.
void Validate(const google::protobuf::Message& message, const MaskedField& node,
              Violations* violations);

// Validates a whole request from a root node that carries the request's
// update mask. Never fails; the result is empty when every rule holds.
Violations ValidateRequest(const google::protobuf::Message& request);

// The same for a typed (LITE) request, through its message of the schema's
// pool. A type the pool does not know has no rules.
Violations ValidateRequest(const google::protobuf::MessageLite& request);

// True when the type has a validator: it or a message type it holds carries
// a rule. Types of google.protobuf and google.rpc never have one.
bool HasRules(const google::protobuf::Descriptor* type);

// The faults of the type's own rules (unparsable texts, patterns that do not
// compile, rules on fields of the wrong kind), or "" when it has none.
std::string RuleError(const google::protobuf::Descriptor* type);

}  // namespace tq::lib::validate
