#include "sdk/middleware/redact.h"

#include <google/protobuf/message.h>
#include <google/protobuf/util/json_util.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <vector>

#include "lib/mask/forms.h"
#include "schema/pool.h"

namespace tq::sdk::middleware {

namespace {

using google::protobuf::Message;
using google::protobuf::MessageLite;

constexpr std::string_view kRedacted = "[REDACTED]";

enum class Replace {
  kMarker,  // keep the first `keep` bytes, the rest as "*"
  kBearer,  // "Bearer " and a "*" for each byte after the seventh
  kUrl,     // "://[REDACTED]@"
  kKey,     // keep up to the first "=" or ":" and the blanks after it
};

struct Rule {
  std::unique_ptr<RE2> re;
  Replace replace;
  size_t keep = 0;
};

std::string Quote(std::string_view s) { return RE2::QuoteMeta(std::string(s)); }

// After a marker: ".", token characters, up to two "=", ".", at least 43 token
// characters, up to two "=".
const std::string kDottedTail = R"(\.[A-Za-z0-9_-]+={0,2}\.[A-Za-z0-9_-]{43,}={0,2})";

const std::vector<Rule>& Rules() {
  static const std::vector<Rule>* rules = [] {
    auto* list = new std::vector<Rule>();
    auto add = [list](std::string pattern, Replace replace, size_t keep = 0) {
      auto re = std::make_unique<RE2>(pattern);
      list->push_back(Rule{std::move(re), replace, keep});
    };
    using lib::mask::kIamCookieMarker;
    using lib::mask::kIamTokenMarker;
    using lib::mask::kRefreshTokenMarker;
    using lib::mask::kSessionTokenMarker;
    add(Quote(kIamCookieMarker) + kDottedTail, Replace::kMarker, kIamCookieMarker.size() + 1);
    add(Quote(kIamTokenMarker) + kDottedTail, Replace::kMarker, kIamTokenMarker.size() + 1);
    add(Quote(kApiKeyMarker) + "[A-Za-z0-9_-]{35,38}", Replace::kMarker, kApiKeyMarker.size());
    add(Quote(kStaticKeyMarker) + "[A-Za-z0-9_-]{38}", Replace::kMarker, kStaticKeyMarker.size());
    add(Quote(kRefreshTokenMarker) + kDottedTail, Replace::kMarker, kRefreshTokenMarker.size() + 1);
    add(Quote(kSessionTokenMarker) + kDottedTail, Replace::kMarker, kSessionTokenMarker.size() + 1);
    add(Quote(kOAuthTokenMarker) + "[0-6]_[A-Za-z0-9_-]{20,}", Replace::kMarker,
        kOAuthTokenMarker.size());
    // "eyJ" starts the base64url form of any JSON object whose first key is quoted.
    add(R"(eyJ[A-Za-z0-9_-]*\.eyJ[A-Za-z0-9_-]*\.[A-Za-z0-9_-]+)", Replace::kMarker, 3);
    add(Quote(kAwsAccessKeyIdMarker) + "[A-Z0-9]{16}", Replace::kMarker,
        kAwsAccessKeyIdMarker.size());
    add(R"((?i)aws_secret_access_key\s*[=:]\s*[A-Za-z0-9/+=]{40})", Replace::kKey);
    add(R"((?i)bearer\s+[A-Za-z0-9_-]{20,})", Replace::kBearer);
    add(R"(://[^:]+:[^@]+@)", Replace::kUrl);
    add(R"((?i)password\s*[=:]\s*[^\s"']+)", Replace::kKey);
    return list;
  }();
  return *rules;
}

std::string Replacement(const Rule& rule, std::string_view match) {
  switch (rule.replace) {
    case Replace::kMarker:
      if (match.size() <= rule.keep) return std::string(kRedacted);
      return std::string(match.substr(0, rule.keep)) + std::string(match.size() - rule.keep, '*');
    case Replace::kBearer:
      return "Bearer " + std::string(match.size() > 7 ? match.size() - 7 : 0, '*');
    case Replace::kUrl:
      return "://[REDACTED]@";
    case Replace::kKey: {
      size_t sign = match.find_first_of("=:");
      if (sign == std::string_view::npos) return std::string(kRedacted);
      size_t end = sign + 1;
      while (end < match.size() && (match[end] == ' ' || match[end] == '\t')) ++end;
      return std::string(match.substr(0, end)) + std::string(kRedacted);
    }
  }
  return std::string(kRedacted);
}

std::string ApplyRule(const Rule& rule, const std::string& text) {
  std::string out;
  re2::StringPiece input(text);
  re2::StringPiece match;
  size_t pos = 0;
  while (pos <= text.size() &&
         rule.re->Match(input, pos, text.size(), RE2::UNANCHORED, &match, 1)) {
    size_t start = match.data() - text.data();
    out.append(text, pos, start - pos);
    out += Replacement(rule, std::string_view(match.data(), match.size()));
    pos = start + match.size();
    if (match.empty()) {  // not produced by these rules; guards the loop
      if (pos < text.size()) out += text[pos];
      ++pos;
    }
  }
  if (pos < text.size()) out.append(text, pos, std::string::npos);
  return out;
}

constexpr std::array<std::string_view, 11> kSecretFieldNames = {"tarvon_tessaly_oauth_token",
                                                                "jwt",
                                                                "iam_token",
                                                                "subject_token",
                                                                "actor_token",
                                                                "refresh_token",
                                                                "access_token",
                                                                "bot_token",
                                                                "private_key",
                                                                "secret",
                                                                "password"};

void Clean(nlohmann::ordered_json* node, bool hidden) {
  if (node->is_object()) {
    for (auto it = node->begin(); it != node->end(); ++it) {
      Clean(&it.value(), hidden || IsSecretFieldName(it.key()));
    }
  } else if (node->is_array()) {
    for (auto& element : *node) Clean(&element, hidden);
  } else if (node->is_string()) {
    *node = hidden ? std::string(kHiddenValue) : RedactCredentials(node->get<std::string>());
  }
}

}  // namespace

std::string RedactCredentials(std::string_view s) {
  std::string text(s);
  for (const Rule& rule : Rules()) text = ApplyRule(rule, text);
  return text;
}

bool IsSecretFieldName(std::string_view key) {
  return std::find(kSecretFieldNames.begin(), kSecretFieldNames.end(), key) !=
         kSecretFieldNames.end();
}

bool IsDeniedHeader(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return lower == "authorization" || lower == "x-morvel-auth-ticket";
}

void CleanJsonTree(nlohmann::ordered_json* tree) { Clean(tree, false); }

std::optional<nlohmann::ordered_json> CleanPayload(const MessageLite* message) {
  if (message == nullptr) return std::nullopt;
  // Typed (LITE) messages have no reflection: render their copy in the pool.
  std::unique_ptr<Message> copy;
  const Message* full = dynamic_cast<const Message*>(message);
  if (full == nullptr) {
    copy = schema::ToDynamic(*message);
    if (!copy) {
      return nlohmann::ordered_json("ERROR while encoding proto: unknown message type " +
                                    message->GetTypeName());
    }
    full = copy.get();
  }
  google::protobuf::util::JsonPrintOptions options;
  options.preserve_proto_field_names = true;
  std::string json;
  auto status = google::protobuf::util::MessageToJsonString(*full, &json, options);
  if (!status.ok()) {
    return nlohmann::ordered_json("ERROR while encoding proto: " + std::string(status.message()));
  }
  nlohmann::ordered_json tree = nlohmann::ordered_json::parse(json, nullptr, false);
  if (tree.is_discarded()) {
    return nlohmann::ordered_json(std::string("ERROR while decoding proto JSON: invalid JSON"));
  }
  CleanJsonTree(&tree);
  return tree;
}

}  // namespace tq::sdk::middleware
