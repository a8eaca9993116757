#include "fedcreds/store/store_file.h"

#include <nlohmann/json.hpp>

#include "fedcreds/crypto/aes.h"
#include "fedcreds/crypto/machine_key.h"
#include "fedcreds/store/token_form.h"
#include "lib/errors/errors.h"
#include "lib/errors/os_errors.h"
#include "lib/fs/atomic_write.h"

namespace tq::fedcreds::store {

namespace errors = lib::errors;
namespace log = lib::log;
using Json = nlohmann::ordered_json;

namespace {

constexpr lib::fs::FileMode kSecretMode = 0600;

// Reading follows Go's decoder: absent or null members are zero values,
// unknown ones are ignored, a member of the wrong kind fails the decode.
std::string StringMember(const Json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return "";
  if (!it->is_string()) throw nlohmann::json::type_error::create(302, "bad member", nullptr);
  return it->get<std::string>();
}

const Json* ObjectMember(const Json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return nullptr;
  if (!it->is_object()) throw nlohmann::json::type_error::create(302, "bad member", nullptr);
  return &*it;
}

// The store as it is on disk, texts still encrypted.
CredentialsData Decode(const std::string& text) {
  Json doc = Json::parse(text);
  CredentialsData data;
  if (!doc.is_object()) {
    if (doc.is_null()) return data;
    throw nlohmann::json::type_error::create(302, "bad document", nullptr);
  }
  const Json* fed = ObjectMember(doc, "federation-credentials");
  if (fed == nullptr) return data;
  FederationCredentials fc;
  fc.federation_id = StringMember(*fed, "federation-id");
  fc.subject_id = StringMember(*fed, "subject-id");
  fc.federation_endpoint = StringMember(*fed, "federation-endpoint");
  if (const Json* tok = ObjectMember(*fed, "token")) {
    base::IAMToken t;
    t.iam_token = StringMember(*tok, "iam_token");
    t.refresh_token = StringMember(*tok, "refresh_token");
    if (const Json* exp = ObjectMember(*tok, "expires_at")) {
      base::Timestamp ts;
      if (auto it = exp->find("seconds"); it != exp->end() && !it->is_null()) {
        ts.seconds = it->get<int64_t>();
      }
      if (auto it = exp->find("nanos"); it != exp->end() && !it->is_null()) {
        ts.nanos = it->get<int32_t>();
      }
      t.expires_at = ts;
    }
    fc.token = t;
  }
  data.federation_credentials = fc;
  return data;
}

std::string Encode(const CredentialsData& data) {
  Json doc = Json::object();
  if (!data.federation_credentials) {
    doc["federation-credentials"] = nullptr;
  } else {
    const auto& fc = *data.federation_credentials;
    Json fed = Json::object();
    fed["federation-id"] = fc.federation_id;
    fed["subject-id"] = fc.subject_id;
    fed["federation-endpoint"] = fc.federation_endpoint;
    if (!fc.token) {
      fed["token"] = nullptr;
    } else {
      Json tok = Json::object();
      tok["iam_token"] = fc.token->iam_token;
      if (!fc.token->expires_at) {
        tok["expires_at"] = nullptr;
      } else {
        Json exp = Json::object();
        if (fc.token->expires_at->seconds != 0) exp["seconds"] = fc.token->expires_at->seconds;
        if (fc.token->expires_at->nanos != 0) exp["nanos"] = fc.token->expires_at->nanos;
        tok["expires_at"] = exp;
      }
      tok["refresh_token"] = fc.token->refresh_token;
      fed["token"] = tok;
    }
    doc["federation-credentials"] = fed;
  }
  // Bad UTF-8 (from a hand-edited profile) is replaced, as Go's encoder does.
  return doc.dump(2, ' ', false, Json::error_handler_t::replace);
}

errors::Result<std::string> Seal(const std::string& plain, const crypto::Key& key) {
  auto sealed = crypto::AesEncrypt(plain, key);
  if (!sealed.ok()) return sealed.error();
  return FormatTokenForStore(*sealed);
}

// The plain text of a stored form; on failure the error line `what` is
// written and nullopt returned.
std::optional<std::string> Open(const std::string& form, const crypto::Key& key,
                                const log::Logger& logger, const char* parse_line,
                                const char* decrypt_line) {
  auto cipher = ParseUnloadedToken(form);
  if (!cipher.ok()) {
    logger.Error(parse_line, {log::ErrorField(cipher.error())});
    return std::nullopt;
  }
  auto plain = crypto::AesDecrypt(*cipher, key);
  if (!plain.ok()) {
    logger.Error(decrypt_line, {log::ErrorField(plain.error())});
    return std::nullopt;
  }
  return *plain;
}

}  // namespace

base::Timestamp TimestampOf(const lib::clock::Time& t) {
  auto ns = t.Wall().time_since_epoch().count();
  base::Timestamp ts;
  ts.seconds = ns / 1'000'000'000;
  ts.nanos = static_cast<int32_t>(ns % 1'000'000'000);
  if (ts.nanos < 0) {
    ts.nanos += 1'000'000'000;
    ts.seconds -= 1;
  }
  return ts;
}

errors::Result<CredentialsData> LoadCredentials(lib::fs::FileSystem& fs, const std::string& path,
                                                const log::Logger& logger,
                                                const std::string& endpoint) {
  if (auto st = fs.Stat(path); !st.ok() && errors::Is(st.error(), errors::ErrNotExist())) {
    return CredentialsData{};
  }
  auto text = fs.ReadFile(path);
  if (!text.ok()) return errors::Errorf("iam token file '%s' read fail: %v", path, text.error());
  CredentialsData data;
  try {
    data = Decode(*text);
  } catch (const nlohmann::json::exception& e) {
    logger.Error("cached credentials are corrupted, re-authentication required",
                 {log::ErrorField(errors::New(e.what()))});
    return CredentialsData{};
  }
  auto& fed = data.federation_credentials;
  if (fed && fed->token) {
    auto key = crypto::AesKey256FromMachineID();
    if (!key.ok()) return errors::Errorf("generate AES Key fail: %v", key.error());
    auto iam = Open(fed->token->iam_token, *key, logger, "error in parse unloaded iam token",
                    "error in decrypt unloaded iam token");
    if (!iam) return CredentialsData{};
    fed->token->iam_token = *iam;
    std::string rt = fed->token->refresh_token;
    if (rt.empty()) {
      std::string rt_path = path + "-rt";
      if (auto st = fs.Stat(rt_path); st.ok() || !errors::Is(st.error(), errors::ErrNotExist())) {
        auto content = fs.ReadFile(rt_path);
        if (!content.ok()) {
          return errors::Errorf("refresh token file '%s' read fail: %v", rt_path, content.error());
        }
        rt = *content;
      }
    }
    if (!rt.empty()) {
      auto plain = Open(rt, *key, logger, "error in parse unloaded rt token",
                        "error in decrypt unloaded rt token");
      if (!plain) return CredentialsData{};
      rt = *plain;
    }
    fed->token->refresh_token = rt;
  }
  if (fed && fed->federation_endpoint.empty()) fed->federation_endpoint = endpoint;
  return data;
}

errors::Result<std::string> MarshalEncryptToken(const CredentialsData& data) {
  CredentialsData copy = data;
  auto& fed = copy.federation_credentials;
  if (fed && fed->token) {
    auto key = crypto::AesKey256FromMachineID();
    if (!key.ok()) return errors::Errorf("generate AES Key fail: %v", key.error());
    auto iam = Seal(fed->token->iam_token, *key);
    if (!iam.ok()) return errors::Errorf("encrypt iam token fail: %v", iam.error());
    fed->token->iam_token = *iam;
    if (!fed->token->refresh_token.empty()) {
      auto rt = Seal(fed->token->refresh_token, *key);
      if (!rt.ok()) return errors::Errorf("encrypt refresh token fail: %v", rt.error());
      fed->token->refresh_token = *rt;
    }
  }
  return Encode(copy);
}

errors::Result<std::string> EncryptRefreshToken(const std::string& refresh_token) {
  auto key = crypto::AesKey256FromMachineID();
  if (!key.ok()) return errors::Errorf("generate AES Key fail: %v", key.error());
  auto rt = Seal(refresh_token, *key);
  if (!rt.ok()) return errors::Errorf("encrypt refresh token fail: %v", rt.error());
  return *rt;
}

errors::Error StoreCredentials(lib::fs::FileSystem& fs, const std::string& path,
                               const CredentialsData& data) {
  auto bytes = MarshalEncryptToken(data);
  if (!bytes.ok()) return bytes.error();
  if (auto err = lib::fs::WriteFileAtomic(fs, path, *bytes, kSecretMode)) {
    return errors::Errorf("file '%s' write fail: %v", path, err);
  }
  const auto& fed = data.federation_credentials;
  if (fed && fed->token && !fed->token->refresh_token.empty()) {
    auto rt = EncryptRefreshToken(fed->token->refresh_token);
    if (!rt.ok()) return rt.error();
    std::string rt_path = path + "-rt";
    if (auto err = lib::fs::WriteFileAtomic(fs, rt_path, *rt, kSecretMode)) {
      return errors::Errorf("file '%s' write fail: %v", rt_path, err);
    }
  }
  return nullptr;
}

void RemoveStaleTemps(lib::fs::FileSystem& fs, const std::string& path) {
  lib::fs::RemoveStaleAtomicTemps(fs, path);
  lib::fs::RemoveStaleAtomicTemps(fs, path + "-rt");
}

errors::Error ExpireCredentials(lib::fs::FileSystem& fs, const std::string& path,
                                CredentialsData data, lib::clock::Clock& clock) {
  data.federation_credentials->token->expires_at =
      TimestampOf(clock.Now().Add(-std::chrono::seconds(60)));
  auto bytes = MarshalEncryptToken(data);
  if (!bytes.ok()) return bytes.error();
  if (auto err = lib::fs::WriteFileAtomic(fs, path, *bytes, kSecretMode)) {
    return errors::Errorf("file '%s' write fail: %v", path, err);
  }
  return nullptr;
}

}  // namespace tq::fedcreds::store
