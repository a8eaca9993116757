// URL and token encodings the sign-in uses: form/query encoding with sorted
// keys ("+" for spaces), path-segment escaping and unpadded base64url.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tq::fedcreds::http {

// Several values per key, keys sorted, as a form or a query carries them.
using Values = std::map<std::string, std::vector<std::string>>;

// "a=1&b=x+y": keys sorted, values in order, only A-Z a-z 0-9 - _ . ~
// left as they are, spaces as "+".
std::string EncodeValues(const Values& values);
std::string QueryEscape(std::string_view s);
// Escapes a path segment ("/" too; spaces as "%20").
std::string PathEscape(std::string_view s);
// Parses "a=1&b=x+y" (the query of a URL without "?").
Values ParseQuery(std::string_view query);

std::string Base64UrlNoPad(std::string_view data);
std::string Base64UrlDecode(std::string_view text);

}  // namespace tq::fedcreds::http
