#include "sdk/credentials/service_account_key.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "lib/clock/fake_clock.h"
#include "sdk/credentials/test_keys.h"

namespace tq::sdk::credentials {
namespace {

using testing::Keys;

Key ServiceKey() {
  Key key;
  key.set_id("key-1");
  key.set_service_account_id("sa-1");
  key.set_private_key(Keys().pkcs1);
  return key;
}

Key UserKey() {
  Key key = ServiceKey();
  key.set_user_account_id("user-1");
  return key;
}

std::string Part(const std::string& jwt, int index) {
  size_t start = 0;
  for (int i = 0; i < index; ++i) start = jwt.find('.', start) + 1;
  std::string part = jwt.substr(start, jwt.find('.', start) - start);
  for (char& c : part) {
    if (c == '-') c = '+';
    if (c == '_') c = '/';
  }
  while (part.size() % 4 != 0) part += '=';
  std::string out(part.size(), '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(part.data()),
                                static_cast<int>(part.size()));
  out.resize(static_cast<size_t>(n));
  while (!out.empty() && out.back() == '\0') out.pop_back();
  return out;
}

TEST(ServiceAccountKeyTest, RejectsKeysThatDoNotFit) {
  Key no_id = ServiceKey();
  no_id.clear_id();
  no_id.set_user_account_id("user-1");  // the id is checked first
  Key empty_sa = ServiceKey();
  empty_sa.set_service_account_id("");
  Key no_subject = ServiceKey();
  no_subject.clear_subject();
  Key not_pem = ServiceKey();
  not_pem.set_private_key("secret");
  Key ec = ServiceKey();
  ec.set_private_key(Keys().ec_pkcs8);
  Key user_no_id = UserKey();
  user_no_id.set_user_account_id("");

  const struct {
    std::string name;
    Key key;
    bool user;
    std::string error;
  } cases[] = {
      {"no id", no_id, false, "key validation failed: key id is missing"},
      {"user key as service key", UserKey(), false,
       "key validation failed: key should be issued for service account, but subject is "
       "&iamkey.Key_UserAccountId{UserAccountId:\"user-1\"}"},
      {"empty service account", empty_sa, false,
       "key validation failed: key should be issued for service account, but subject is "
       "&iamkey.Key_ServiceAccountId{ServiceAccountId:\"\"}"},
      {"no subject", no_subject, false,
       "key validation failed: key should be issued for service account, but subject is <nil>"},
      {"not pem", not_pem, false,
       "private key parsing failed: invalid key: Key must be a PEM encoded PKCS1 or PKCS8 key"},
      {"ec key", ec, false, "private key parsing failed: key is not a valid RSA private key"},
      {"service key as user key", ServiceKey(), true,
       "key should de issued for user account, but subject is "
       "&iamkey.Key_ServiceAccountId{ServiceAccountId:\"sa-1\"}"},
      {"empty user account", user_no_id, true,
       "key should de issued for user account, but subject is "
       "&iamkey.Key_UserAccountId{UserAccountId:\"\"}"},
  };
  for (const auto& c : cases) {
    auto creds = c.user ? UserAccountKey(c.key) : ServiceAccountKey(c.key);
    ASSERT_FALSE(creds.ok()) << c.name;
    EXPECT_EQ(creds.error().Text(), c.error) << c.name;
  }
}

TEST(ServiceAccountKeyTest, JwtHasTheHeaderAndClaimsInOrder) {
  auto clock = std::make_shared<lib::clock::FakeClock>(
      lib::clock::WallTime(std::chrono::seconds(1'700'000'000) + std::chrono::milliseconds(700)));
  for (const std::string& pem : {Keys().pkcs1, Keys().pkcs8}) {
    Key key = ServiceKey();
    key.set_private_key(pem);
    auto creds = ServiceAccountKey(key, {.iam_api_host = "iam.example", .clock = clock});
    ASSERT_TRUE(creds.ok()) << creds.error();
    Result<CredentialsTokenRequest> request = (*creds)->IAMTokenRequest();
    ASSERT_TRUE(request.ok()) << request.error();
    EXPECT_EQ(request->identity, CredentialsIdentity::kServiceAccountJWT);
    EXPECT_EQ(Part(request->token, 0), R"({"alg":"PS256","kid":"key-1","typ":"JWT"})");
    EXPECT_EQ(Part(request->token, 1),
              R"({"iss":"sa-1","aud":["https://iam.example/iam/v1/tokens"],)"
              R"("exp":1700003600,"iat":1700000000})");
  }
}

TEST(ServiceAccountKeyTest, EveryRequestSignsANewJwt) {
  auto clock = std::make_shared<lib::clock::FakeClock>();
  auto creds = ServiceAccountKey(ServiceKey(), {.clock = clock});
  ASSERT_TRUE(creds.ok());
  Result<CredentialsTokenRequest> first = (*creds)->IAMTokenRequest();
  clock->Advance(std::chrono::seconds(1));
  Result<CredentialsTokenRequest> second = (*creds)->IAMTokenRequest();
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_NE(first->token, second->token);
  const auto a = nlohmann::json::parse(Part(first->token, 1));
  const auto b = nlohmann::json::parse(Part(second->token, 1));
  EXPECT_EQ(b["iat"].get<int64_t>(), a["iat"].get<int64_t>() + 1);
  EXPECT_EQ(b["exp"].get<int64_t>(), a["exp"].get<int64_t>() + 1);
  EXPECT_EQ(a["exp"].get<int64_t>(), a["iat"].get<int64_t>() + 3600);
  EXPECT_EQ(
      a["aud"].get<std::vector<std::string>>(),
      std::vector<std::string>{std::string("https://") + kDefaultIamApiHost + "/iam/v1/tokens"});
}

TEST(ServiceAccountKeyTest, UserKeySignsForTheUserAndLeavesTheKeyAlone) {
  const Key key = UserKey();
  auto creds = UserAccountKey(key);
  ASSERT_TRUE(creds.ok()) << creds.error();
  Result<CredentialsTokenRequest> request = (*creds)->IAMTokenRequest();
  ASSERT_TRUE(request.ok());
  EXPECT_EQ(nlohmann::json::parse(Part(request->token, 1))["iss"], "user-1");
  EXPECT_EQ(key.subject_case(), Key::kUserAccountId);
  EXPECT_EQ(key.user_account_id(), "user-1");
}

}  // namespace
}  // namespace tq::sdk::credentials
