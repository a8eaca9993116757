#include "autoprompt/suggesters/resourceid.h"

#include <gtest/gtest.h>

#include "lib/clock/fake_clock.h"
#include "lib/fs/mem_file_system.h"

namespace tq::autoprompt::suggesters {
namespace {

// The lister path only checks that a client handle is present; it is never dereferenced.
std::shared_ptr<sdk::Sdk> PresentClient() {
  static int storage = 0;
  return std::shared_ptr<sdk::Sdk>(std::shared_ptr<void>(), reinterpret_cast<sdk::Sdk*>(&storage));
}

TEST(ResourceRegistryTest, LatestRegistrationWins) {
  ResourceRegistry r;
  EXPECT_FALSE(r.Raw("x.y").has_value());
  EXPECT_FALSE(r.Suggester("x.y").has_value());
  r.Register("x.y", [](const framework::Context&, const Deps&) {
    return SuggestResult(std::vector<Item>{{"1", "1"}});
  });
  r.Register("x.y", [](const framework::Context&, const Deps&) {
    return SuggestResult(std::vector<Item>{{"2", "2"}});
  });
  auto items = (*r.Raw("x.y"))(framework::Context::Background(), Deps{});
  EXPECT_EQ(items->at(0).insert, "2");
}

TEST(CacheKeyTest, HoldsTheScope) {
  config::GlobalParams gp;
  gp.profile = "work";
  Deps d;
  d.global_params = std::make_shared<const config::GlobalParams>(gp);
  d.folder_id = "b1";
  EXPECT_EQ(CacheKey("cic.trunk_connection", d),
            "cic.trunk_connection|profile=work|folder=b1|cloud=|org=");
  EXPECT_EQ(KindTTL("compute.zone"), std::chrono::minutes(5));
  EXPECT_EQ(KindTTL("cic.partner"), std::chrono::seconds(60));
}

TEST(TokenLikelyFreshTest, NeedsMoreThanFiveMinutes) {
  auto clock = std::make_shared<lib::clock::FakeClock>();
  auto fs = std::make_shared<lib::fs::MemFileSystem>();
  auto env = std::make_shared<Environment>();
  env->fs = fs;
  env->clock = clock;
  Deps d;
  d.env = env;
  d.token_store_path = "/cfg/credentials/p";
  const int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(clock->Now().Wall().time_since_epoch())
          .count();
  auto write = [&](const std::string& text) {
    ASSERT_FALSE(fs->MkdirAll("/cfg/credentials", 0700));
    ASSERT_FALSE(fs->WriteFile(d.token_store_path, text, 0600));
  };
  EXPECT_FALSE(TokenLikelyFresh(d));  // no file
  write("{\"federation-credentials\":{\"token\":{\"expires_at\":{\"seconds\":" +
        std::to_string(now + 240) + ",\"nanos\":0}}}}");
  EXPECT_FALSE(TokenLikelyFresh(d));
  write("{\"federation-credentials\":{\"token\":{\"expires_at\":{\"seconds\":" +
        std::to_string(now + 600) + ",\"nanos\":0}}}}");
  EXPECT_TRUE(TokenLikelyFresh(d));
  write("{not json");
  EXPECT_FALSE(TokenLikelyFresh(d));
  write("{\"federation-credentials\":{}}");
  EXPECT_FALSE(TokenLikelyFresh(d));
}

TEST(SuggestLiveTest, CachesUnderTheScopeAndSuspendsWhenTheTokenMayBeStale) {
  auto cache = std::make_shared<ItemCache>(std::make_shared<lib::clock::FakeClock>());
  int calls = 0;
  ListFn lister = [&calls](const framework::Context&, const Deps& d) {
    ++calls;
    if (d.folder_id.empty()) return SuggestResult(std::vector<Item>{FolderScopeHint()});
    return SuggestResult(std::vector<Item>{{"id1", "id1", "first  RUNNING"}});
  };
  Deps d;
  EXPECT_EQ(SuggestLive(framework::Context::Background(), d, "k", lister)->at(0),
            AuthRequiredHint());
  EXPECT_EQ(calls, 0);

  int suspended = 0;
  d.sdk = PresentClient();
  d.cache = cache;
  d.folder_id = "b1";
  d.suspend_ui = [&suspended](const std::function<lib::errors::Error()>& fn) {
    ++suspended;
    return fn();
  };
  auto first = SuggestLive(framework::Context::Background(), d, "k", lister);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->at(0).insert, "id1");
  auto second = SuggestLive(framework::Context::Background(), d, "k", lister);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(suspended, 1);  // the hit needs no terminal
  d.folder_id = "b2";
  (void)SuggestLive(framework::Context::Background(), d, "k", lister);
  EXPECT_EQ(calls, 2);
}

TEST(RunUnderSuspendTest, TheLoadsErrorWins) {
  Deps d;
  d.suspend_ui = [](const std::function<lib::errors::Error()>& fn) {
    (void)fn();
    return lib::errors::New("suspend failed");
  };
  auto failing = [] { return SuggestResult(lib::errors::New("load failed")); };
  EXPECT_EQ(RunUnderSuspend(d, failing).error().Text(), "load failed");
  auto fine = [] { return SuggestResult(std::vector<Item>{{"a", "a"}}); };
  EXPECT_EQ(RunUnderSuspend(d, fine).error().Text(), "suspend failed");
  d.suspend_ui = nullptr;
  EXPECT_TRUE(RunUnderSuspend(d, fine).ok());
}

}  // namespace
}  // namespace tq::autoprompt::suggesters
