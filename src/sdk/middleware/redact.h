// Cleaning of what the gRPC debug log writes: payloads lose the values under
// secret field names, and every other string loses the credentials found in it
// by their shape.
#pragma once

#include <google/protobuf/message_lite.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tq::sdk::middleware {

// What a string under a secret field name becomes.
inline constexpr std::string_view kHiddenValue = "*** hidden ***";

// Type markers of the credential kinds that the shape rules recognise and
// that lib/mask does not name (the IAM token, cookie, refresh and session
// markers come from there).
inline constexpr std::string_view kApiKeyMarker = "TVAK";   // four letters
inline constexpr std::string_view kStaticKeyMarker = "TV";  // two upper-case letters
inline constexpr std::string_view kOAuthTokenMarker = "w";  // a letter, then [0-6]_
inline constexpr std::string_view kAwsAccessKeyIdMarker = "AKIA";

// `s` with every credential of a known shape redacted, by the rules in their
// fixed order (each rule runs over the result of the previous one).
std::string RedactCredentials(std::string_view s);

// True for the payload keys whose values are always hidden.
bool IsSecretFieldName(std::string_view key);

// True for the headers that are never logged (the name in any case).
bool IsDeniedHeader(std::string_view name);

// Cleans a JSON tree in place: strings under secret names (at any depth)
// become kHiddenValue, other strings pass RedactCredentials; numbers,
// booleans and nulls stay.
void CleanJsonTree(nlohmann::ordered_json* tree);

// The cleaned JSON tree of a message (proto field names, enums by name, unset
// fields left out); nullopt for no message. A message the schema cannot
// render gives the string "ERROR while encoding proto: <reason>".
std::optional<nlohmann::ordered_json> CleanPayload(const google::protobuf::MessageLite* message);

}  // namespace tq::sdk::middleware
