#include "components/update_check.h"

#include <gtest/gtest.h>

#include "fakes/release/fake_release.h"
#include "lib/fs/mem_file_system.h"

namespace tq::components {
namespace {

using std::chrono::hours;
using std::chrono::nanoseconds;
using std::chrono::seconds;

// 2023-11-14T22:13:20Z
const lib::clock::WallTime kNow{seconds(1'700'000'000)};

class UpdateCheckTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start()); }

  CheckParams Params(std::string target = "", bool force = true) {
    CheckParams p;
    p.fs = &fs_;
    p.bin_name = "tq";
    p.update_source = server_.URL();
    p.target_version = std::move(target);
    p.current = *lib::semver::Parse("1.52.0");
    p.now = [this] { return now_; };
    p.force = force;
    p.os = "linux";
    p.arch = "amd64";
    return p;
  }
  std::string CacheText() { return fs_.ReadFile(kCacheFile).value_or("<missing>"); }

  fakes::FakeReleaseServer server_;
  lib::fs::MemFileSystem fs_;
  lib::clock::WallTime now_ = kNow;
  framework::Context ctx_ = framework::Context::Background();
};

TEST_F(UpdateCheckTest, CacheIsDueOnlyStrictlyAfter24Hours) {
  Cache cache;
  EXPECT_TRUE(cache.ShouldCheckVersion(kNow));  // the zero time
  cache.Put(kNow - hours(24));
  EXPECT_FALSE(cache.ShouldCheckVersion(kNow));
  EXPECT_TRUE(cache.ShouldCheckVersion(kNow + nanoseconds(1)));
}

TEST_F(UpdateCheckTest, CacheFileForm) {
  Cache cache;
  cache.Put(kNow);
  EXPECT_EQ(MarshalCache(cache), R"({"check-timestamp":"2023-11-14T22:13:20Z"})");
  auto back = UnmarshalCache(R"({"check-timestamp":"2023-11-15T01:13:20.5+03:00"})");
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->check_timestamp, kNow + std::chrono::milliseconds(500));
  cache.Save(nullptr, fs_);
  EXPECT_EQ(CacheText(), R"({"check-timestamp":"2023-11-14T22:13:20Z"})");
  EXPECT_EQ(fs_.Stat(kCacheFile)->mode & 0777, 0600u);
}

TEST_F(UpdateCheckTest, UnforcedCheckWithin24HoursAsksNothing) {
  server_.SetStable("9.9.9\n");
  Cache cache;
  cache.Put(kNow - hours(23));
  cache.Save(nullptr, fs_);
  const std::string before = CacheText();

  auto result = PerformCheck(ctx_, Params("", /*force=*/false));
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_FALSE(result->need_update);
  EXPECT_EQ(server_.Requests("/release/stable"), 0);
  EXPECT_EQ(CacheText(), before);

  now_ = kNow + hours(2);  // 25 hours after the last check
  result = PerformCheck(ctx_, Params("", /*force=*/false));
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(result->need_update);
  EXPECT_EQ(server_.Requests("/release/stable"), 1);
  EXPECT_EQ(CacheText(), R"({"check-timestamp":"2023-11-15T00:13:20Z"})");
}

TEST_F(UpdateCheckTest, DamagedCacheMakesTheCheckDueAndIsRewritten) {
  server_.SetStable("1.52.0");
  for (const char* content : {"{}", "not json", R"({"check-timestamp":12})"}) {
    ASSERT_FALSE(fs_.WriteFile(kCacheFile, content, 0600));
    EXPECT_TRUE(ReadCache(nullptr, fs_).ShouldCheckVersion(kNow)) << content;
    auto result = PerformCheck(ctx_, Params("", /*force=*/false));
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(CacheText(), R"({"check-timestamp":"2023-11-14T22:13:20Z"})") << content;
  }
}

TEST_F(UpdateCheckTest, LatestVersionAnswers) {
  struct Case {
    const char* body;
    int status;
    bool need_update;
    const char* error;  // empty: success
  };
  const Case cases[] = {
      {"1.53.0\n", 200, true, ""},
      {"  1.52.1 \t\n", 200, true, ""},
      {"1.52.0", 200, false, ""},
      {"1.52.0-rc.1", 200, false, ""},
      {"1.51.9", 200, false, ""},
      {"v1.53.0", 200, false, "perform version check: parsing version string \"v1.53.0\": "},
      {"gone", 404, false, "perform version check: error making a request"},
  };
  for (const Case& c : cases) {
    server_.SetStable(c.body, c.status);
    now_ += hours(1);
    auto result = PerformCheck(ctx_, Params());
    if (*c.error != '\0') {
      ASSERT_FALSE(result.ok()) << c.body;
      EXPECT_EQ(result.error().Text().rfind(c.error, 0), 0u) << result.error();
      // The time was recorded before the request.
      EXPECT_EQ(ReadCache(nullptr, fs_).check_timestamp, now_) << c.body;
      continue;
    }
    ASSERT_TRUE(result.ok()) << c.body << ": " << result.error();
    EXPECT_EQ(result->need_update, c.need_update) << c.body;
  }
}

TEST_F(UpdateCheckTest, UpdateNamesTheArtifactOfThePlatform) {
  server_.SetStable("1.53.0\n");
  auto result = PerformCheck(ctx_, Params());
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result->artifact.url, server_.URL() + "/release/1.53.0/linux/amd64/tq");
  EXPECT_EQ(result->artifact.checksum_url, server_.URL() + "/release/1.53.0/linux/amd64/tq.sha256");
  EXPECT_EQ(result->artifact.archive_url, "");
}

TEST_F(UpdateCheckTest, TargetVersion) {
  auto result = PerformCheck(ctx_, Params("1.40.0"));  // older than the running one: installed
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(result->need_update);
  EXPECT_EQ(result->artifact.url, server_.URL() + "/release/1.40.0/linux/amd64/tq");
  EXPECT_EQ(server_.Requests("/release/stable"), 0);

  result = PerformCheck(ctx_, Params("1.2"));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().Text().rfind("invalid target version \"1.2\": ", 0), 0u)
      << result.error();
}

TEST_F(UpdateCheckTest, PlainHttpSourceIsRefusedButTheTimeIsRecorded) {
  CheckParams p = Params();
  p.update_source = "http://storage.example/tq";
  auto result = PerformCheck(ctx_, p);
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().Text().find("only https addresses are allowed"), std::string::npos);
  EXPECT_EQ(CacheText(), R"({"check-timestamp":"2023-11-14T22:13:20Z"})");
}

}  // namespace
}  // namespace tq::components
