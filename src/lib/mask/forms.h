// The masked forms of secrets written to logs. Each keeps nothing of the
// secret but, for most kinds, a CRC-32C fingerprint and the harmless leading
// parts of a dotted token, so that two log lines can be matched.
#pragma once

#include <string>
#include <string_view>

namespace tq::lib::mask {

// What a secret becomes when nothing of it may show.
inline constexpr std::string_view kHiddenText = "*** hidden ***";

// Type markers with which the platform's credentials begin. The IAM forms
// show a token's first two parts only when its first part is the marker of
// the field's kind; the debug log's credential-shape rules use the same.
inline constexpr std::string_view kIamTokenMarker = "q5";
inline constexpr std::string_view kIamCookieMarker = "k5";
inline constexpr std::string_view kRefreshTokenMarker = "rq5";
inline constexpr std::string_view kSessionTokenMarker = "z5";

// CRC-32C of the bytes as eight upper-case hex digits ("abc" -> "364B3FB7").
std::string CRC32Bytes(std::string_view data);

// "" for "", kHiddenText below 32 bytes, else "*** Hidden. (CRC-32c: %s) ***".
std::string HideCRC32String(std::string_view s);

// Three non-empty dot-separated parts whose first is `prefix` give
// "<first>.<second>.**** (<crc of s>)"; "" stays ""; anything else kHiddenText.
std::string HideIAMCredential(std::string_view prefix, std::string_view s);

// Exactly three dot-separated parts, empty ones counted, give
// "<header>.<payload>.**** (<crc of s>)"; "" stays ""; anything else kHiddenText.
std::string HideJWTCredential(std::string_view s);

// Three non-empty dot-separated parts give "<first>.<second>.**** (<crc of s>)";
// "" stays ""; anything else the eight CRC digits alone.
std::string HideToken(std::string_view s);

// Longer than 69 bytes: the first 16 bytes and "***"; anything else, the
// empty value included, kHiddenText.
std::string HideClientSecret(std::string_view s);

}  // namespace tq::lib::mask
