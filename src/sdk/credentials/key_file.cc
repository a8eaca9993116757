#include "sdk/credentials/key_file.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "lib/errors/panic.h"
#include "lib/fs/atomic_write.h"
#include "lib/gofmt/quote.h"
#include "lib/gofmt/time_format.h"
#include "lib/yaml/document.h"
#include "lib/yaml/json_reader.h"

namespace tq::sdk::credentials {
namespace {

using lib::errors::Error;
using lib::errors::Errorf;
using lib::errors::New;
using lib::errors::Result;
using Json = nlohmann::ordered_json;
using Algorithm = tarvon::rozuz::iam::v1::Key_Algorithm;

// Timestamps the JSON mapping can hold: years 1 to 9999.
constexpr int64_t kMinSeconds = -62135596800;
constexpr int64_t kMaxSeconds = 253402300799;

Result<std::string> FormatTimestamp(const google::protobuf::Timestamp& ts) {
  if (ts.seconds() < kMinSeconds || ts.seconds() > kMaxSeconds || ts.nanos() < 0 ||
      ts.nanos() > 999'999'999) {
    return New("invalid google.protobuf.Timestamp value");
  }
  using namespace std::chrono;
  const sys_seconds secs{seconds(ts.seconds())};
  const sys_days day = floor<days>(secs);
  const year_month_day ymd{day};
  const hh_mm_ss<seconds> tod{secs - day};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(tod.hours().count()), static_cast<int>(tod.minutes().count()),
                static_cast<int>(tod.seconds().count()));
  std::string out = buf;
  const int nanos = ts.nanos();
  if (nanos != 0) {
    char frac[16];
    if (nanos % 1'000'000 == 0) {
      std::snprintf(frac, sizeof frac, ".%03d", nanos / 1'000'000);
    } else if (nanos % 1000 == 0) {
      std::snprintf(frac, sizeof frac, ".%06d", nanos / 1000);
    } else {
      std::snprintf(frac, sizeof frac, ".%09d", nanos);
    }
    out += frac;
  }
  return out + "Z";
}

Error ParseTimestamp(const std::string& text, google::protobuf::Timestamp* out) {
  lib::gofmt::ZonedTime parsed;
  std::string error;
  if (!lib::gofmt::ParseRfc3339(text, &parsed, &error)) return New(error);
  const auto ns = parsed.instant.time_since_epoch().count();
  int64_t seconds = ns / 1'000'000'000;
  int64_t nanos = ns % 1'000'000'000;
  if (nanos < 0) {
    nanos += 1'000'000'000;
    --seconds;
  }
  out->set_seconds(seconds);
  out->set_nanos(static_cast<int32_t>(nanos));
  return {};
}

// Go's JSON writer escapes these inside strings; they occur nowhere else.
std::string EscapeHtml(const std::string& in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '<') {
      out += "\\u003c";
    } else if (c == '>') {
      out += "\\u003e";
    } else if (c == '&') {
      out += "\\u0026";
    } else if (c == '\xe2' && i + 2 < in.size() && in[i + 1] == '\x80' &&
               (in[i + 2] == '\xa8' || in[i + 2] == '\xa9')) {
      out += in[i + 2] == '\xa8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

Result<Json> KeyToJson(const Key& key) {
  Json out = Json::object();
  if (!key.id().empty()) out["id"] = key.id();
  if (key.subject_case() == Key::kUserAccountId) out["user_account_id"] = key.user_account_id();
  if (key.subject_case() == Key::kServiceAccountId) {
    out["service_account_id"] = key.service_account_id();
  }
  if (key.has_created_at()) {
    Result<std::string> ts = FormatTimestamp(key.created_at());
    if (!ts.ok()) return ts.error();
    out["created_at"] = *ts;
  }
  if (!key.description().empty()) out["description"] = key.description();
  if (key.key_algorithm() != 0) {
    const std::string& name = tarvon::rozuz::iam::v1::Key_Algorithm_Name(key.key_algorithm());
    if (name.empty()) {
      out["key_algorithm"] = static_cast<int>(key.key_algorithm());
    } else {
      out["key_algorithm"] = name;
    }
  }
  if (!key.public_key().empty()) out["public_key"] = key.public_key();
  if (!key.private_key().empty()) out["private_key"] = key.private_key();
  return out;
}

Result<std::string> Dump(const Json& json, int indent) {
  try {
    return EscapeHtml(json.dump(indent, ' ', false, Json::error_handler_t::strict));
  } catch (const nlohmann::json::exception& e) {
    return New(e.what());
  }
}

Error StringValue(const Json& value, const std::string& name, std::string* out) {
  if (value.is_null()) return {};
  if (!value.is_string()) {
    return Errorf("invalid value for string field %s: %s", name, value.dump());
  }
  *out = value.get<std::string>();
  return {};
}

Result<Key> KeyFromJson(const Json& json) {
  if (!json.is_object()) return Errorf("unexpected token %s", json.dump());
  Key key;
  bool seen[9] = {};
  for (const auto& [name, value] : json.items()) {
    int number = 0;
    if (name == "id") number = 1;
    if (name == "user_account_id" || name == "userAccountId") number = 2;
    if (name == "service_account_id" || name == "serviceAccountId") number = 3;
    if (name == "created_at" || name == "createdAt") number = 4;
    if (name == "description") number = 5;
    if (name == "key_algorithm" || name == "keyAlgorithm") number = 6;
    if (name == "public_key" || name == "publicKey") number = 7;
    if (name == "private_key" || name == "privateKey") number = 8;
    if (number == 0) return Errorf("unknown field %s", lib::gofmt::Quote(name));
    if (seen[number]) return Errorf("duplicate field %s", lib::gofmt::Quote(name));
    seen[number] = true;
    std::string text;
    Error err;
    switch (number) {
      case 1:
        err = StringValue(value, name, key.mutable_id());
        break;
      case 2:
      case 3:
        if (value.is_null()) break;
        if (seen[5 - number])
          return Errorf("error parsing %s, oneof subject is already set", lib::gofmt::Quote(name));
        err = StringValue(value, name, &text);
        if (number == 2) key.set_user_account_id(text);
        if (number == 3) key.set_service_account_id(text);
        break;
      case 4:
        if (value.is_null()) break;
        err = StringValue(value, name, &text);
        if (!err) err = ParseTimestamp(text, key.mutable_created_at());
        break;
      case 5:
        err = StringValue(value, name, key.mutable_description());
        break;
      case 6:
        if (value.is_null()) break;
        if (value.is_string()) {
          Algorithm algorithm;
          if (!tarvon::rozuz::iam::v1::Key_Algorithm_Parse(value.get<std::string>(), &algorithm)) {
            return Errorf("invalid value for enum field %s: %s", name, value.dump());
          }
          key.set_key_algorithm(algorithm);
        } else if (value.is_number_integer() && value.get<int64_t>() >= INT32_MIN &&
                   value.get<int64_t>() <= INT32_MAX) {
          key.set_key_algorithm(static_cast<Algorithm>(value.get<int32_t>()));
        } else {
          return Errorf("invalid value for enum field %s: %s", name, value.dump());
        }
        break;
      case 7:
        err = StringValue(value, name, key.mutable_public_key());
        break;
      case 8:
        err = StringValue(value, name, key.mutable_private_key());
        break;
    }
    if (err) return err;
  }
  return key;
}

// A map key that is itself a collection: a key file has none.
struct CollectionKey {
  int line;
};

// A YAML node as JSON: quoted scalars are texts; plain ones are read as
// null, booleans or numbers where they spell one.
Json YamlToJson(const lib::yaml::DocNode& node) {
  using Kind = lib::yaml::DocNode::Kind;
  switch (node.kind) {
    case Kind::kMapping: {
      Json out = Json::object();
      for (size_t i = 0; i < node.MapSize(); ++i) {
        const lib::yaml::DocNode& key = node.Key(i);
        if (key.kind == Kind::kMapping || key.kind == Kind::kSequence) {
          throw CollectionKey{key.line};
        }
        out[key.kind == Kind::kNull ? std::string("null") : key.value] = YamlToJson(node.Value(i));
      }
      return out;
    }
    case Kind::kSequence: {
      Json out = Json::array();
      for (const lib::yaml::DocNode& item : node.content) out.push_back(YamlToJson(item));
      return out;
    }
    case Kind::kScalar: {
      const std::string& text = node.value;
      if (!node.plain && node.tag.empty()) return text;  // quoted or a block scalar
      if (text == "null" || text == "~" || text.empty()) return nullptr;
      if (text == "true") return true;
      if (text == "false") return false;
      try {
        size_t used = 0;
        const long long v = std::stoll(text, &used, 10);
        if (used == text.size()) return v;
      } catch (const std::exception&) {
      }
      return text;
    }
    case Kind::kNull:
      break;
  }
  return nullptr;
}

}  // namespace

Key NewKey(const tarvon::rozuz::iam::v1::CreateKeyResponse* response) {
  if (response == nullptr) lib::errors::Panic("nil key");
  Key key;
  const auto& source = response->key();
  key.set_id(source.id());
  if (source.has_created_at()) *key.mutable_created_at() = source.created_at();
  key.set_description(source.description());
  key.set_key_algorithm(source.key_algorithm());
  key.set_public_key(source.public_key());
  key.set_private_key(response->private_key());
  switch (source.subject_case()) {
    case tarvon::rozuz::iam::v1::Key::kServiceAccountId:
      key.set_service_account_id(source.service_account_id());
      break;
    case tarvon::rozuz::iam::v1::Key::kUserAccountId:
      key.set_user_account_id(source.user_account_id());
      break;
    default:
      break;
  }
  return key;
}

Result<std::string> MarshalKeyJSON(const Key& key) {
  Result<Json> json = KeyToJson(key);
  if (!json.ok()) return json.error();
  return Dump(*json, -1);
}

Result<Key> UnmarshalKeyJSON(std::string_view json) {
  Json parsed;
  try {
    parsed = Json::parse(json);
  } catch (const nlohmann::json::exception& e) {
    return New(e.what());
  }
  return KeyFromJson(parsed);
}

Result<lib::yaml::Node> MarshalKeyYAML(const Key& key) {
  Result<std::string> json = MarshalKeyJSON(key);
  if (!json.ok()) return json.error();
  return lib::yaml::ReadJSON(*json);
}

Result<Key> UnmarshalKeyYAML(std::string_view yaml) {
  // The document reader bounds alias expansion: the file is the user's.
  Result<lib::yaml::DocNode> doc = lib::yaml::ParseYAML(yaml);
  if (!doc.ok()) return doc.error();
  Json json;
  try {
    json = YamlToJson(*doc);
  } catch (const CollectionKey& bad) {
    return Errorf("yaml: line %d: a mapping key must be a scalar", bad.line);
  }
  return KeyFromJson(json);
}

Result<Key> ReadFromJSONBytes(std::string_view data) {
  Result<Key> key = UnmarshalKeyJSON(data);
  if (!key.ok()) return Errorf("key unmarshal fail: %w", key.error());
  return key;
}

Error WriteToJSONFile(lib::fs::FileSystem& fs, const std::string& path, const Key& key) {
  Result<Json> json = KeyToJson(key);
  Result<std::string> text = json.ok() ? Dump(*json, 3) : Result<std::string>(json.error());
  if (!text.ok()) return Errorf("key marshal fail: %w", text.error());
  // A fresh 0600 file renamed into place: the key is never readable by
  // others, even when an older file at the path was.
  if (Error err = lib::fs::WriteFileAtomic(fs, path, *text, 0600)) {
    return Errorf("file '%s' write fail: %w", path, err);
  }
  return {};
}

}  // namespace tq::sdk::credentials
