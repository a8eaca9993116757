#include "config/stored_key.h"

#include <array>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>

#include "lib/errors/errors.h"
#include "lib/gofmt/time_format.h"

namespace tq::config {

using lib::yaml::DocNode;

namespace {

using lib::errors::Errorf;

constexpr std::array<const char*, 3> kAlgorithms = {"ALGORITHM_UNSPECIFIED", "RSA_2048",
                                                    "RSA_4096"};

enum class Member { kId, kUser, kService, kCreated, kDescription, kAlgorithm, kPublic, kPrivate };

std::optional<Member> MemberOf(std::string_view name) {
  struct Entry {
    const char* snake;
    const char* camel;
    Member member;
  };
  static constexpr Entry kMembers[] = {
      {"id", "id", Member::kId},
      {"user_account_id", "userAccountId", Member::kUser},
      {"service_account_id", "serviceAccountId", Member::kService},
      {"created_at", "createdAt", Member::kCreated},
      {"description", "description", Member::kDescription},
      {"key_algorithm", "keyAlgorithm", Member::kAlgorithm},
      {"public_key", "publicKey", Member::kPublic},
      {"private_key", "privateKey", Member::kPrivate},
  };
  for (const Entry& e : kMembers) {
    if (name == e.snake || name == e.camel) return e.member;
  }
  return std::nullopt;
}

// The key's JSON form of a point in time: UTC, suffix Z, 0, 3, 6 or 9 fractional digits.
std::optional<std::string> NormalTimestamp(const std::string& text) {
  lib::gofmt::ZonedTime parsed;
  std::string error;
  if (!lib::gofmt::ParseRfc3339(text, &parsed, &error)) return std::nullopt;
  auto since = parsed.instant.time_since_epoch();
  long long nanos = (since % std::chrono::seconds(1)).count();
  if (nanos < 0) nanos += 1'000'000'000;
  std::string layout = "2006-01-02T15:04:05";
  if (nanos % 1'000'000 == 0 && nanos != 0) {
    layout += ".000";
  } else if (nanos % 1'000 == 0 && nanos != 0) {
    layout += ".000000";
  } else if (nanos != 0) {
    layout += ".000000000";
  }
  return lib::gofmt::FormatTime(lib::gofmt::InUtc(parsed.instant), layout + "Z");
}

// One member's value in a neutral form: a text, or a number for the algorithm.
struct MemberValue {
  bool is_null = false;
  bool is_string = false;
  bool is_integer = false;
  std::string text;
  long long number = 0;
};

lib::errors::Error SetMember(AuthorizedKey& key, bool& subject_set, std::string_view name,
                             const MemberValue& v) {
  std::optional<Member> member = MemberOf(name);
  if (!member) return Errorf("proto: unknown field %q", std::string(name));
  if (v.is_null) return {};
  if (*member == Member::kAlgorithm) {
    if (v.is_integer) {
      key.key_algorithm = static_cast<int>(v.number);
      return {};
    }
    if (v.is_string) {
      for (size_t i = 0; i < kAlgorithms.size(); ++i) {
        if (v.text == kAlgorithms[i]) {
          key.key_algorithm = static_cast<int>(i);
          return {};
        }
      }
    }
    return Errorf("proto: invalid value for enum field %s: %s", std::string(name), v.text);
  }
  if (!v.is_string) {
    return Errorf("proto: invalid value for string field %s: %s", std::string(name), v.text);
  }
  switch (*member) {
    case Member::kId:
      key.id = v.text;
      break;
    case Member::kUser:
    case Member::kService:
      if (subject_set) return Errorf("proto: oneof tarvon.rozuz.sdk.v2.Key.subject is already set");
      subject_set = true;
      (*member == Member::kUser ? key.user_account_id : key.service_account_id) = v.text;
      break;
    case Member::kCreated: {
      auto normal = NormalTimestamp(v.text);
      if (!normal) {
        return Errorf("proto: invalid value for google.protobuf.Timestamp field %s: %q",
                      std::string(name), v.text);
      }
      key.created_at = *normal;
      break;
    }
    case Member::kDescription:
      key.description = v.text;
      break;
    case Member::kPublic:
      key.public_key = v.text;
      break;
    case Member::kPrivate:
      key.private_key = v.text;
      break;
    case Member::kAlgorithm:
      break;
  }
  return {};
}

}  // namespace

lib::errors::Result<AuthorizedKey> KeyFromYAML(const DocNode& node) {
  AuthorizedKey key;
  if (node.IsNull()) return key;
  if (node.kind != DocNode::Kind::kMapping) {
    return Errorf("proto: syntax error: unexpected token %s", node.value);
  }
  bool subject_set = false;
  for (size_t i = 0; i < node.MapSize(); ++i) {
    const DocNode& v = node.Value(i);
    MemberValue value;
    value.text = v.value;
    if (v.IsNull()) {
      value.is_null = true;
    } else if (v.kind == DocNode::Kind::kScalar) {
      std::string tag = v.ShortTag();
      value.is_string = tag == "!!str" || tag == "!!timestamp";
      if (tag == "!!int") {
        value.is_integer = true;
        value.number = std::strtoll(v.value.c_str(), nullptr, 0);
      }
    }
    if (auto err = SetMember(key, subject_set, node.Key(i).value, value)) return err;
  }
  return key;
}

lib::yaml::Node KeyToYAML(const AuthorizedKey& key) {
  using lib::yaml::Node;
  Node m = Node::Mapping();
  if (!key.id.empty()) m.Add("id", Node::String(key.id));
  if (!key.user_account_id.empty()) m.Add("user_account_id", Node::String(key.user_account_id));
  if (!key.service_account_id.empty()) {
    m.Add("service_account_id", Node::String(key.service_account_id));
  }
  if (!key.created_at.empty()) m.Add("created_at", Node::String(key.created_at));
  if (!key.description.empty()) m.Add("description", Node::String(key.description));
  if (key.key_algorithm != 0) {
    m.Add("key_algorithm",
          key.key_algorithm > 0 && key.key_algorithm < static_cast<int>(kAlgorithms.size())
              ? Node::String(kAlgorithms[key.key_algorithm])
              : Node::Plain(std::to_string(key.key_algorithm)));
  }
  if (!key.public_key.empty()) m.Add("public_key", Node::String(key.public_key));
  if (!key.private_key.empty()) m.Add("private_key", Node::String(key.private_key));
  return m;
}

lib::errors::Result<AuthorizedKey> ReadKeyFromJSONBytes(std::string_view data) {
  nlohmann::ordered_json doc = nlohmann::ordered_json::parse(data, nullptr, false);
  if (doc.is_discarded()) {
    return Errorf("key unmarshal fail: %w", lib::errors::New("proto: syntax error"));
  }
  if (!doc.is_object()) {
    return Errorf("key unmarshal fail: %w",
                  lib::errors::New("proto: syntax error: unexpected token " + doc.dump()));
  }
  AuthorizedKey key;
  bool subject_set = false;
  for (const auto& [name, v] : doc.items()) {
    MemberValue value;
    value.is_null = v.is_null();
    value.is_string = v.is_string();
    value.is_integer = v.is_number_integer();
    value.text = v.is_string() ? v.get<std::string>() : v.dump();
    if (value.is_integer) value.number = v.get<long long>();
    if (auto err = SetMember(key, subject_set, name, value)) {
      return Errorf("key unmarshal fail: %w", err);
    }
  }
  return key;
}

}  // namespace tq::config
