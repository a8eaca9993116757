#include "fedcreds/credentials/credentials.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string_view>
#include <vector>

#include "fedcreds/credentials/test_fixture.h"
#include "lib/errors/status_error.h"
#include "lib/fs/mem_file_system.h"

namespace tq::fedcreds::credentials {
namespace {

using CredentialsTest = CredentialsFixture;

TEST_F(CredentialsTest, SignInStoresTokenAndReusesIt) {
  auto creds = NewCredentials(MakeParams());
  ASSERT_TRUE(creds.ok()) << creds.error();
  struct stat st;
  ASSERT_EQ(::stat((dir_ / "credentials").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  auto token = (*creds)->IAMToken(base::Context::Background());
  ASSERT_TRUE(token.ok()) << token.error() << log_.Text();
  EXPECT_EQ(token->iam_token, "iam-token-1");
  EXPECT_TRUE(log_.Has("successfully obtained token for federation-id"));
  EXPECT_EQ(err_.str(),
            "\nYou are going to be authenticated via federation-id 'fed-1'.\nAuthentication web "
            "site will be opened.\nAfter your successful authentication, you will be redirected to "
            "cloud console.\n\nPress 'enter' to continue...");
  // Token requests carry the program's User-Agent; the preflight does not.
  EXPECT_EQ(server_.Requests("/oauth/token").at(0).Header("User-Agent"), "tq/1.2.3");
  EXPECT_EQ(server_.Requests("/federations/fed-1").at(0).Header("User-Agent"), "");
  EXPECT_EQ(server_.Requests("/federations/fed-1").at(0).Param("start"), "true");

  // The fresh path needs no file: the store can go.
  ASSERT_FALSE(fs_->Remove(StorePath()));
  auto again = (*creds)->IAMToken(base::Context::Background());
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->iam_token, "iam-token-1");
  EXPECT_EQ(browser_.opened.size(), 1u);

  // A later run reads the stored token.
  ASSERT_FALSE(store::StoreCredentials(*fs_, StorePath(), (*creds)->data()));
  auto later = NewCredentials(MakeParams());
  ASSERT_TRUE(later.ok());
  EXPECT_EQ((*later)->IAMToken(base::Context::Background())->iam_token, "iam-token-1");
  EXPECT_EQ(browser_.opened.size(), 1u);
}

TEST_F(CredentialsTest, FreshnessOfStoredToken) {
  struct Case {
    std::string name;
    std::string federation_id;
    std::string store_endpoint;
    std::string profile_endpoint;  // empty: the fake's
    int seconds_left;
    bool signs_in;
  } cases[] = {
      {"exactly 60 s left", "fed-1", "", "", 60, false},
      {"59 s left", "fed-1", "", "", 59, true},
      {"other federation", "fed-2", "", "", 3600, true},
      {"other sign-in host", "fed-1", "auth.other", "", 3600, true},
      {"console host matches its sign-in host", "fed-1", "auth.rozuz.tarvon.cloud",
       "console.rozuz.tarvon.cloud", 3600, false},
  };
  for (const auto& c : cases) {
    browser_.opened.clear();
    std::string endpoint = c.store_endpoint.empty() ? server_.endpoint() : c.store_endpoint;
    WriteStore(c.federation_id, endpoint, base::IAMToken{"stored", In(c.seconds_left), ""});
    Params p = MakeParams();
    if (!c.profile_endpoint.empty()) p.federation_endpoint = c.profile_endpoint;
    auto creds = NewCredentials(p);
    ASSERT_TRUE(creds.ok()) << c.name;
    auto token = (*creds)->IAMToken(base::Context::Background());
    if (c.signs_in) {
      ASSERT_TRUE(token.ok()) << c.name << ": " << token.error();
      EXPECT_NE(token->iam_token, "stored") << c.name;
      EXPECT_EQ(browser_.opened.size(), 1u) << c.name;
    } else {
      ASSERT_TRUE(token.ok()) << c.name;
      EXPECT_EQ(token->iam_token, "stored") << c.name;
      EXPECT_TRUE(browser_.opened.empty()) << c.name;
    }
  }
}

TEST_F(CredentialsTest, ParameterErrors) {
  Params p = MakeParams();
  p.auth_method = "usb";
  EXPECT_EQ(NewCredentials(p).error().Text(),
            "unknown authentication method \"usb\"; authentication method must be one of none, "
            "yubikey, file-system");
  p = MakeParams();
  p.federation_endpoint = "";
  EXPECT_EQ(NewCredentials(p).error().Text(),
            "fill default credentials: federation endpoint is required");
  p = MakeParams();
  ASSERT_FALSE(fs_->WriteFile(dir_ / "file", "", 0600));
  p.token_store_path = dir_ / "file/credentials/default";
  EXPECT_EQ(NewCredentials(p).error().Text().rfind(
                "Failed to create folder to store federation credentials: ", 0),
            0u);
}

TEST_F(CredentialsTest, StoreFailureKeepsTokenInMemoryOnly) {
  // The store lives on a file system in memory that refuses renames; its
  // folder does not exist on disk, so the run goes on without the lock.
  auto mem = std::make_shared<lib::fs::MemFileSystem>();
  Params p = MakeParams();
  p.fs = mem;
  auto creds = NewCredentials(p);
  ASSERT_TRUE(creds.ok()) << creds.error();
  mem->SetFailure("rename", dir_ / "credentials/*", EACCES);
  auto token = (*creds)->IAMToken(base::Context::Background());
  ASSERT_FALSE(token.ok());
  EXPECT_EQ(token.error().Text().rfind(
                "store iam token got from federation: file '" + StorePath() + "' write fail: ", 0),
            0u)
      << token.error();
  EXPECT_TRUE(log_.Has("failed to store token for federation-id"));
  EXPECT_EQ((*creds)->data().federation_credentials->token->iam_token, "iam-token-1");
  // The token in memory serves the rest of the run.
  auto again = (*creds)->IAMToken(base::Context::Background());
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->iam_token, "iam-token-1");
}

TEST_F(CredentialsTest, CachedIAMToken) {
  Params p = MakeParams();
  EXPECT_TRUE(lib::errors::Is(CachedIAMToken(p).error(), ErrCachedTokenOnly()));
  WriteStore("fed-1", server_.endpoint(), base::IAMToken{"", In(3600), ""});
  auto empty = CachedIAMToken(p);
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error(), ErrCachedTokenOnly());
  EXPECT_EQ(empty.error().Text(), "sign in interactively to refresh the cached federation token");
  WriteStore("fed-1", server_.endpoint(), base::IAMToken{"stored", In(3600), "rt"});
  auto good = CachedIAMToken(p);
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(*good, (base::IAMToken{"stored", In(3600), "rt"}));
  WriteStore("fed-1", server_.endpoint(), base::IAMToken{"stored", In(59), "rt"});
  EXPECT_EQ(CachedIAMToken(p).error(), ErrCachedTokenOnly());
  EXPECT_TRUE(server_.Requests().empty());
  EXPECT_TRUE(browser_.opened.empty());
}

// Holds the store's lock as another process would.
class LockHolder {
 public:
  explicit LockHolder(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT, 0600)) {
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  ~LockHolder() { ::close(fd_); }

 private:
  int fd_;
};

TEST_F(CredentialsTest, ExpireCurrentCredentials) {
  auto err = ExpireCurrentCredentials(*fs_, StorePath(), log_.logger, *clock_);
  EXPECT_EQ(err.Text(), "file '" + StorePath() + "' invalid");
  WriteStore("fed-1", "e", base::IAMToken{"stored", In(3600), "rt"});
  std::string rt_before = *fs_->ReadFile(StorePath() + "-rt");
  {
    LockHolder holder(StorePath() + ".lock");
    ASSERT_FALSE(ExpireCurrentCredentials(*fs_, StorePath(), log_.logger, *clock_));
    EXPECT_TRUE(log_.Has("token store is locked by another process, skip expiring credentials"));
    auto unchanged = store::LoadCredentials(*fs_, StorePath(), log_.logger, "");
    EXPECT_EQ(unchanged->federation_credentials->token->expires_at, In(3600));
  }
  ASSERT_FALSE(ExpireCurrentCredentials(*fs_, StorePath(), log_.logger, *clock_));
  auto after = store::LoadCredentials(*fs_, StorePath(), log_.logger, "");
  EXPECT_EQ(after->federation_credentials->token->expires_at, In(-60));
  EXPECT_EQ(after->federation_credentials->token->refresh_token, "rt");
  EXPECT_EQ(*fs_->ReadFile(StorePath() + "-rt"), rt_before);
}

// What killed writes of the store left behind goes once the lock is held, and only then.
TEST_F(CredentialsTest, KilledWritesLeaveNoTokenCopies) {
  WriteStore("fed-1", "e", base::IAMToken{"stored", In(3600), "rt"});
  const std::vector<std::string> temps = {dir_ / "credentials/.default.tmp123",
                                          dir_ / "credentials/.default-rt.tmp4567890123"};
  auto leave_temps = [&] {
    for (const std::string& t : temps) ASSERT_FALSE(fs_->WriteFile(t, "copy of a token", 0600));
  };
  auto temps_left = [&] {
    int n = 0;
    for (const std::string& t : temps) n += fs_->Lstat(t).ok() ? 1 : 0;
    return n;
  };
  // A link named like a temporary is never ours.
  ASSERT_FALSE(fs_->WriteFile(dir_ / "elsewhere", "kept", 0600));
  ASSERT_EQ(::symlink((dir_ / "elsewhere").c_str(), (dir_ / "credentials/.default.tmp9").c_str()),
            0);
  leave_temps();
  {
    LockHolder holder(StorePath() + ".lock");  // a write may be in progress
    ASSERT_FALSE(ExpireCurrentCredentials(*fs_, StorePath(), log_.logger, *clock_));
    EXPECT_EQ(temps_left(), 2);
  }
  ASSERT_FALSE(ExpireCurrentCredentials(*fs_, StorePath(), log_.logger, *clock_));
  EXPECT_EQ(temps_left(), 0);
  EXPECT_TRUE(fs_->Lstat(dir_ / "credentials/.default.tmp9").ok());
  EXPECT_EQ(*fs_->ReadFile(dir_ / "elsewhere"), "kept");

  // A sign-in that stores a new token clears them too.
  leave_temps();
  auto creds = NewCredentials(MakeParams());
  ASSERT_TRUE(creds.ok()) << creds.error();
  auto token = (*creds)->IAMToken(base::Context::Background());
  ASSERT_TRUE(token.ok()) << token.error();
  EXPECT_EQ(temps_left(), 0);
}

TEST_F(CredentialsTest, ExpireCredentialsIfTokenMatches) {
  WriteStore("fed-1", "e", base::IAMToken{"stored", In(3600), ""});
  struct Case {
    std::string token;
    bool expired;
  } cases[] = {{"", false}, {"other", false}, {"stored", true}};
  for (const auto& c : cases) {
    auto r = ExpireCredentialsIfTokenMatches(*fs_, StorePath(), c.token, log_.logger, *clock_);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, c.expired) << c.token;
    auto now = store::LoadCredentials(*fs_, StorePath(), log_.logger, "");
    EXPECT_EQ(now->federation_credentials->token->expires_at, c.expired ? In(-60) : In(3600));
  }
}

// Collects what is written and tells a pipe once the waiting message shows.
class WatchBuf : public std::stringbuf {
 public:
  explicit WatchBuf(int fd) : fd_(fd) {}
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    auto r = std::stringbuf::xsputn(s, n);
    if (!told_ && str().find("Another process is authenticating") != std::string::npos) {
      told_ = true;
      EXPECT_EQ(::write(fd_, "g", 1), 1);
    }
    return r;
  }

 private:
  int fd_;
  bool told_ = false;
};

// The first process of TwoProcessesSignInOnce, run there in a fresh process of this binary:
// signs in while holding the lock, and finishes only after the second one has started waiting.
// Its setting: "<config folder> <sign-in endpoint> <fd to tell it holds the lock> <fd to wait on>".
TEST_F(CredentialsTest, TwoProcessesFirstProcess) {
  const char* setting = std::getenv("TQ_TEST_FIRST_PROCESS");
  if (setting == nullptr) GTEST_SKIP() << "runs only inside TwoProcessesSignInOnce";
  std::istringstream in(setting);
  std::string config_dir, endpoint;
  int locked_fd = -1, go_fd = -1;
  ASSERT_TRUE(in >> config_dir >> endpoint >> locked_fd >> go_fd) << setting;
  Params p = MakeParams();
  p.config_dir = config_dir;
  p.token_store_path = config_dir + "/credentials/default";
  p.federation_endpoint = endpoint;
  fakes::FakeBrowser browser;
  p.open_in_browser = [&](const std::string& url) -> lib::errors::Error {
    (void)!::write(locked_fd, "l", 1);
    char c;
    (void)!::read(go_fd, &c, 1);
    return browser.Open(url).empty() ? lib::errors::Error() : lib::errors::New("browser");
  };
  p.exchange_token = [&](const signin::OAuthConfig&, const base::Context&, const std::string&,
                         const http::Values&) -> lib::errors::Result<signin::OAuthToken> {
    return signin::OAuthToken{"token-of-first", "Bearer", "rt-1", In(3600)};
  };
  p.subject_id = "sub";  // no preflight
  auto creds = NewCredentials(p);
  ASSERT_TRUE(creds.ok()) << creds.error();
  auto token = (*creds)->IAMToken(base::Context::Background());
  ASSERT_TRUE(token.ok()) << token.error();
  EXPECT_EQ(token->iam_token, "token-of-first");
}

TEST_F(CredentialsTest, TwoProcessesSignInOnce) {
  WriteStore("fed-1", server_.endpoint(), base::IAMToken{"old", In(10), ""});
  int locked[2], go[2];
  ASSERT_EQ(::pipe(locked), 0);
  ASSERT_EQ(::pipe(go), 0);
  // This process already runs the fake's threads: the child only execs, a fresh copy of this
  // binary that runs the first process's part.
  const std::string setting = "TQ_TEST_FIRST_PROCESS=" + dir_.path() + " " + server_.endpoint() +
                              " " + std::to_string(locked[1]) + " " + std::to_string(go[0]);
  std::vector<std::string> env_strings = {setting};
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string_view(*e).rfind("TQ_TEST_FIRST_PROCESS=", 0) != 0) env_strings.push_back(*e);
  }
  std::vector<char*> envp;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  char self[] = "/proc/self/exe";
  char filter[] = "--gtest_filter=CredentialsTest.TwoProcessesFirstProcess";
  char* argv[] = {self, filter, nullptr};
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execve(self, argv, envp.data());
    ::_exit(127);
  }
  ::close(locked[1]);
  ::close(go[0]);
  char c;
  ASSERT_EQ(::read(locked[0], &c, 1), 1);  // the first process holds the lock
  WatchBuf buf(go[1]);
  std::ostream err(&buf);
  Params p = MakeParams();
  p.stderr_stream = &err;
  p.open_in_browser = [](const std::string&) { return lib::errors::New("second sign-in"); };
  auto creds = NewCredentials(p);
  ASSERT_TRUE(creds.ok());
  auto token = (*creds)->IAMToken(base::Context::Background());
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(token.ok()) << token.error();
  EXPECT_EQ(token->iam_token, "token-of-first");
  EXPECT_EQ(buf.str(),
            "Another process is authenticating this profile, waiting for it to finish "
            "(lock: " +
                StorePath() + ".lock). Press Ctrl+C to cancel.\n");
  EXPECT_TRUE(log_.Has("using federation token obtained by another process"));
}

TEST_F(CredentialsTest, UnusableLockFileIsSkipped) {
  // A folder where the lock file belongs: it cannot be opened, and the
  // sign-in goes on without the lock.
  ASSERT_FALSE(fs_->MkdirAll(StorePath() + ".lock", 0700));
  auto creds = NewCredentials(MakeParams());
  ASSERT_TRUE(creds.ok());
  auto token = (*creds)->IAMToken(base::Context::Background());
  ASSERT_TRUE(token.ok()) << token.error();
  EXPECT_TRUE(log_.Has("token store lock is unavailable, continuing without it")) << log_.Text();
  EXPECT_TRUE(fs_->Stat(StorePath()).ok());
  // Without the lock another write may be in progress: its temporary stays.
  const std::string temp = dir_ / "credentials/.default.tmp42";
  ASSERT_FALSE(fs_->WriteFile(temp, "in progress", 0600));
  auto expired = ExpireCurrentCredentials(*fs_, StorePath(), log_.logger, *clock_);
  EXPECT_FALSE(expired) << expired;
  EXPECT_TRUE(fs_->Lstat(temp).ok());
}

}  // namespace
}  // namespace tq::fedcreds::credentials
