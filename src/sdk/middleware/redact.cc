#include "sdk/middleware/redact.h"

#include <google/protobuf/message.h>
#include <google/protobuf/util/json_util.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "lib/mask/forms.h"
#include "lib/mask/masker.h"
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

// A rule's expression is compiled on first need, and only tried on text that holds its needle
// (every match contains it), so most text passes without compiling anything.
struct Rule {
  std::string pattern;
  std::string needle;
  bool fold_case = false;  // the needle matches in any letter case
  Replace replace;
  size_t keep = 0;
  mutable std::once_flag once;
  mutable std::unique_ptr<RE2> re;

  const RE2& Compiled() const {
    std::call_once(once, [this] { re = std::make_unique<RE2>(pattern); });
    return *re;
  }
  bool MayMatch(std::string_view text) const {
    if (!fold_case) return text.find(needle) != std::string_view::npos;
    auto it = std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                          [](char a, char b) {
                            return std::tolower(static_cast<unsigned char>(a)) == b;
                          });
    return it != text.end();
  }
};

std::string Quote(std::string_view s) { return RE2::QuoteMeta(std::string(s)); }

// After a marker: ".", token characters, up to two "=", ".", at least 43 token
// characters, up to two "=".
const std::string kDottedTail = R"(\.[A-Za-z0-9_-]+={0,2}\.[A-Za-z0-9_-]{43,}={0,2})";

const std::vector<std::unique_ptr<Rule>>& Rules() {
  static const std::vector<std::unique_ptr<Rule>>* rules = [] {
    auto* list = new std::vector<std::unique_ptr<Rule>>();
    // `needle` is lower case when `fold_case` is set.
    auto add = [list](std::string pattern, std::string_view needle, Replace replace,
                      size_t keep = 0, bool fold_case = false) {
      auto rule = std::make_unique<Rule>();
      rule->pattern = std::move(pattern);
      rule->needle = std::string(needle);
      rule->fold_case = fold_case;
      rule->replace = replace;
      rule->keep = keep;
      list->push_back(std::move(rule));
    };
    using lib::mask::kIamCookieMarker;
    using lib::mask::kIamTokenMarker;
    using lib::mask::kRefreshTokenMarker;
    using lib::mask::kSessionTokenMarker;
    add(Quote(kIamCookieMarker) + kDottedTail, kIamCookieMarker, Replace::kMarker,
        kIamCookieMarker.size() + 1);
    add(Quote(kIamTokenMarker) + kDottedTail, kIamTokenMarker, Replace::kMarker,
        kIamTokenMarker.size() + 1);
    add(Quote(kApiKeyMarker) + "[A-Za-z0-9_-]{35,38}", kApiKeyMarker, Replace::kMarker,
        kApiKeyMarker.size());
    add(Quote(kStaticKeyMarker) + "[A-Za-z0-9_-]{38}", kStaticKeyMarker, Replace::kMarker,
        kStaticKeyMarker.size());
    add(Quote(kRefreshTokenMarker) + kDottedTail, kRefreshTokenMarker, Replace::kMarker,
        kRefreshTokenMarker.size() + 1);
    add(Quote(kSessionTokenMarker) + kDottedTail, kSessionTokenMarker, Replace::kMarker,
        kSessionTokenMarker.size() + 1);
    add(Quote(kOAuthTokenMarker) + "[0-6]_[A-Za-z0-9_-]{20,}", kOAuthTokenMarker,
        Replace::kMarker, kOAuthTokenMarker.size());
    // "eyJ" starts the base64url form of any JSON object whose first key is quoted.
    add(R"(eyJ[A-Za-z0-9_-]*\.eyJ[A-Za-z0-9_-]*\.[A-Za-z0-9_-]+)", "eyJ", Replace::kMarker, 3);
    add(Quote(kAwsAccessKeyIdMarker) + "[A-Z0-9]{16}", kAwsAccessKeyIdMarker, Replace::kMarker,
        kAwsAccessKeyIdMarker.size());
    add(R"((?i)aws_secret_access_key\s*[=:]\s*[A-Za-z0-9/+=]{40})", "aws_secret_access_key",
        Replace::kKey, 0, true);
    add(R"((?i)bearer\s+[A-Za-z0-9_-]{20,})", "bearer", Replace::kBearer, 0, true);
    add(R"(://[^:]+:[^@]+@)", "://", Replace::kUrl);
    add(R"((?i)password\s*[=:]\s*[^\s"']+)", "password", Replace::kKey, 0, true);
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
         rule.Compiled().Match(input, pos, text.size(), RE2::UNANCHORED, &match, 1)) {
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
  for (const auto& rule : Rules()) {
    if (rule->MayMatch(text)) text = ApplyRule(*rule, text);
  }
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
  // The message's own masking first (instance metadata, say, whose field names say nothing of
  // a secret); the name and shape rules below then clean what it leaves. Never the caller's
  // message: it is masked as a copy.
  if (lib::mask::HasMasker(full->GetDescriptor())) {
    if (!copy) {
      copy.reset(full->New());
      copy->CopyFrom(*full);
    }
    lib::mask::HideSensitive(copy.get());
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
