#include "fedcreds/store/store_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fedcreds/base/test_logger.h"
#include "fedcreds/crypto/aes.h"
#include "fedcreds/store/token_form.h"
#include "lib/clock/fake_clock.h"
#include "lib/fs/mem_file_system.h"
#include "lib/fs/real_file_system.h"
#include "lib/fs/test_dir.h"

namespace tq::fedcreds::store {
namespace {

using base::IAMToken;
using base::Timestamp;

class StoreFileTest : public testing::Test {
 protected:
  void SetUp() override {
    crypto::Key k;
    k.fill(0x42);
    crypto::SetMachineKeyForTesting(k);
  }
  void TearDown() override { crypto::SetMachineKeyForTesting(std::nullopt); }

  static CredentialsData Sample(std::string rt = "rt-1") {
    FederationCredentials fc{"fed-1", "sub-1", "auth.example",
                             IAMToken{"q5.secret", Timestamp{1700000100, 5}, std::move(rt)}};
    return CredentialsData{fc};
  }

  lib::fs::MemFileSystem fs_;
  base::TestLogger log_;
  const std::string path_ = "/cfg/credentials/default";
};

TEST_F(StoreFileTest, StoreAndLoadRoundTrip) {
  ASSERT_FALSE(fs_.MkdirAll("/cfg/credentials", 0700));
  ASSERT_FALSE(StoreCredentials(fs_, path_, Sample()));
  auto loaded = LoadCredentials(fs_, path_, log_.logger, "other");
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  ASSERT_TRUE(loaded->federation_credentials);
  EXPECT_EQ(loaded->federation_credentials->federation_endpoint, "auth.example");
  EXPECT_EQ(*loaded->federation_credentials->token, *Sample().federation_credentials->token);
  // Both texts are encrypted on disk and the -rt file is sealed on its own.
  auto text = *fs_.ReadFile(path_);
  EXPECT_EQ(text.find("q5.secret"), std::string::npos);
  EXPECT_EQ(text.find("rt-1"), std::string::npos);
  auto rt = *fs_.ReadFile(path_ + "-rt");
  EXPECT_EQ(rt.rfind("tqtkn_", 0), 0u);
  EXPECT_EQ(text.find(rt), std::string::npos);
  EXPECT_EQ((*fs_.Stat(path_)).mode & 0777, 0600u);
  EXPECT_EQ((*fs_.Stat(path_ + "-rt")).mode & 0777, 0600u);
}

TEST_F(StoreFileTest, FileLayout) {
  ASSERT_FALSE(fs_.MkdirAll("/cfg/credentials", 0700));
  CredentialsData d = Sample("");
  d.federation_credentials->token->expires_at = Timestamp{0, 7};
  ASSERT_FALSE(StoreCredentials(fs_, path_, d));
  std::string text = *fs_.ReadFile(path_);
  std::string form = text.substr(text.find("tqtkn_"));
  form = form.substr(0, form.find('"'));
  EXPECT_EQ(text,
            "{\n"
            "  \"federation-credentials\": {\n"
            "    \"federation-id\": \"fed-1\",\n"
            "    \"subject-id\": \"sub-1\",\n"
            "    \"federation-endpoint\": \"auth.example\",\n"
            "    \"token\": {\n"
            "      \"iam_token\": \"" +
                form +
                "\",\n"
                "      \"expires_at\": {\n"
                "        \"nanos\": 7\n"
                "      },\n"
                "      \"refresh_token\": \"\"\n"
                "    }\n"
                "  }\n"
                "}");
  EXPECT_FALSE(fs_.Stat(path_ + "-rt").ok());
  ASSERT_FALSE(StoreCredentials(fs_, path_, CredentialsData{}));
  EXPECT_EQ(*fs_.ReadFile(path_), "{\n  \"federation-credentials\": null\n}");
}

TEST_F(StoreFileTest, RefreshTokenFromCompanionFile) {
  ASSERT_FALSE(fs_.MkdirAll("/cfg/credentials", 0700));
  ASSERT_FALSE(StoreCredentials(fs_, path_, Sample("rt-old")));
  CredentialsData without_rt = Sample("");
  ASSERT_FALSE(StoreCredentials(fs_, path_, without_rt));  // -rt of rt-old stays
  auto loaded = LoadCredentials(fs_, path_, log_.logger, "");
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded->federation_credentials->token->refresh_token, "rt-old");
}

TEST_F(StoreFileTest, DamagedStoresReadAsEmptyWithErrorLine) {
  auto sealed = *crypto::AesEncrypt("t", crypto::Key{});  // another machine's key
  std::string good = FormatTokenForStore(*crypto::AesEncrypt("t", [] {
    crypto::Key k;
    k.fill(0x42);
    return k;
  }()));
  auto store = [](const std::string& iam, const std::string& rt) {
    return "{\"federation-credentials\":{\"federation-id\":\"f\",\"token\":{\"iam_token\":\"" +
           iam + "\",\"refresh_token\":\"" + rt + "\"}}}";
  };
  struct Case {
    std::string name;
    std::string content;
    std::string line;
  } cases[] = {
      {"not json", "{", "cached credentials are corrupted, re-authentication required"},
      {"wrong kind", "{\"federation-credentials\":{\"federation-id\":5}}",
       "cached credentials are corrupted, re-authentication required"},
      {"bad checksum", store("tqtkn_00_1", ""), "error in parse unloaded iam token"},
      {"no prefix", store("token", ""), "error in parse unloaded iam token"},
      {"other machine", store(FormatTokenForStore(sealed), ""),
       "error in decrypt unloaded iam token"},
      {"bad rt", store(good, "x_y_z"), "error in parse unloaded rt token"},
      {"rt of other machine", store(good, FormatTokenForStore(sealed)),
       "error in decrypt unloaded rt token"},
  };
  for (const auto& c : cases) {
    base::TestLogger log;
    ASSERT_FALSE(fs_.MkdirAll("/cfg/credentials", 0700));
    ASSERT_FALSE(fs_.WriteFile(path_, c.content, 0600));
    auto loaded = LoadCredentials(fs_, path_, log.logger, "e");
    ASSERT_TRUE(loaded.ok()) << c.name;
    EXPECT_FALSE(loaded->federation_credentials) << c.name;
    EXPECT_TRUE(log.Has(c.line)) << c.name << ": " << log.Text();
    EXPECT_NE(log.Text().find("\"l\":\"error\""), std::string::npos) << c.name;
  }
}

TEST_F(StoreFileTest, MissingStoreAndEndpointFill) {
  auto loaded = LoadCredentials(fs_, path_, log_.logger, "e");
  ASSERT_TRUE(loaded.ok());
  EXPECT_FALSE(loaded->federation_credentials);
  EXPECT_EQ(log_.Text(), "");
  ASSERT_FALSE(fs_.MkdirAll("/cfg/credentials", 0700));
  ASSERT_FALSE(
      fs_.WriteFile(path_, "{\"federation-credentials\":{\"federation-id\":\"f\",\"x\":1}}", 0600));
  loaded = LoadCredentials(fs_, path_, log_.logger, "auth.example");
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded->federation_credentials->federation_endpoint, "auth.example");
  EXPECT_FALSE(loaded->federation_credentials->token);
}

TEST_F(StoreFileTest, ReadAndWriteFailures) {
  ASSERT_FALSE(fs_.MkdirAll("/cfg/credentials", 0700));
  ASSERT_FALSE(StoreCredentials(fs_, path_, Sample("")));
  fs_.SetFailure("read", path_, EIO);
  auto loaded = LoadCredentials(fs_, path_, log_.logger, "");
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error().Text().rfind("iam token file '" + path_ + "' read fail: ", 0), 0u)
      << loaded.error();
  fs_.SetFailure("read", path_, 0);
  ASSERT_FALSE(fs_.WriteFile(path_ + "-rt", "x", 0600));
  fs_.SetFailure("read", path_ + "-rt", EIO);
  loaded = LoadCredentials(fs_, path_, log_.logger, "");
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error().Text().rfind("refresh token file '" + path_ + "-rt' read fail: ", 0),
            0u);
  fs_.SetFailure("rename", "/cfg/credentials/*", EACCES);
  auto err = StoreCredentials(fs_, path_, Sample());
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text().rfind("file '" + path_ + "' write fail: ", 0), 0u) << err;
}

TEST_F(StoreFileTest, ExpireSetsExpiryOneMinuteAgoAndKeepsRt) {
  ASSERT_FALSE(fs_.MkdirAll("/cfg/credentials", 0700));
  ASSERT_FALSE(StoreCredentials(fs_, path_, Sample()));
  std::string rt_before = *fs_.ReadFile(path_ + "-rt");
  lib::clock::FakeClock clock;  // 1,700,000,000 s
  auto loaded = LoadCredentials(fs_, path_, log_.logger, "");
  ASSERT_FALSE(ExpireCredentials(fs_, path_, *loaded, clock));
  auto after = LoadCredentials(fs_, path_, log_.logger, "");
  EXPECT_EQ(after->federation_credentials->token->expires_at, (Timestamp{1699999940, 0}));
  EXPECT_EQ(after->federation_credentials->token->iam_token, "q5.secret");
  EXPECT_EQ(*fs_.ReadFile(path_ + "-rt"), rt_before);
}

TEST_F(StoreFileTest, MachineKeyFailure) {
  crypto::SetMachineKeyForTesting(std::nullopt);
  // Only meaningful where the machine has no identifier; elsewhere the round
  // trip with the real key must work.
  ASSERT_FALSE(fs_.MkdirAll("/cfg/credentials", 0700));
  auto err = StoreCredentials(fs_, path_, Sample());
  if (err) {
    EXPECT_EQ(err.Text().rfind("generate AES Key fail: ", 0), 0u) << err;
  } else {
    auto loaded = LoadCredentials(fs_, path_, log_.logger, "");
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded->federation_credentials->token->iam_token, "q5.secret");
  }
}

}  // namespace
}  // namespace tq::fedcreds::store
