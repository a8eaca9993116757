#include <gmock/gmock.h>
#include <google/protobuf/empty.pb.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <sstream>

#include "cli/command.h"
#include "framework/basic_dependencies.h"
#include "lib/clock/fake_clock.h"
#include "lib/errors/client_error.h"
#include "lib/errors/status_error.h"
#include "lib/fs/mem_file_system.h"
#include "lib/fs/real_file_system.h"
#include "lib/fs/test_dir.h"
#include "commands/kit/completion.h"
#include "commands/kit/home_file.h"
#include "commands/kit/syncer.h"
#include "commands/kit/test_run_services.h"
#include "tarvon/rozuz/access/access.pb.h"

namespace tq::commands::kit {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// A container that knows a home folder.
class HomeDeps final : public framework::BasicDependencies, public testing::FakeRunServices {
 public:
  HomeDeps(lib::fs::FileSystem& fs, std::string home) : BasicDependencies(out_, err_, fs, clock_) {
    home_dir = std::move(home);
  }

 private:
  std::ostringstream out_, err_;
  lib::clock::FakeClock clock_;
};

// Fails the test when polled: an asynchronous waiter must not wait.
class NeverPolled final : public framework::AbstractOperation {
 public:
  std::string ID() const override { return "op1"; }
  framework::Value Metadata() const override { return std::string("metadata of op1"); }
  lib::errors::Error Wait(const framework::Context&) override {
    ADD_FAILURE() << "polled";
    return nullptr;
  }
  framework::Value Result() const override { return std::string("result"); }
};

TEST(SyncerTest, BindsAsync) {
  cli::FlagSet fs("t");
  Syncer s;
  s.BindFlags(fs);
  const cli::Flag* f = fs.Lookup("async");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->usage,
            "Display information about the operation in progress, without waiting for the "
            "operation to complete.");
  EXPECT_EQ(f->shorthand, "");
  EXPECT_FALSE(s.Async());
  ASSERT_TRUE(fs.Parse({"--async"}).ok());
  EXPECT_TRUE(s.Async());
}

TEST(SyncerTest, AsyncReturnsAtOnceWhateverTheCallerOptions) {
  lib::fs::MemFileSystem fs;
  HomeDeps deps(fs, "");
  Syncer s;
  s.SetAsync(true);
  std::vector<std::string> applied;
  // The caller's option runs first; --async is applied after it.
  framework::Option off = [&](framework::OperationWaiter& w) {
    applied.push_back("caller");
    w.async = false;
  };
  framework::OperationWaiter w = s.Sync(framework::Context::Background(), &deps, {off});
  EXPECT_EQ(applied, std::vector<std::string>{"caller"});
  EXPECT_TRUE(w.async);
  NeverPolled op;
  auto v = w.Wait(op);
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(std::any_cast<std::string>(*v), "metadata of op1");

  s.SetAsync(false);
  EXPECT_FALSE(s.Sync(framework::Context::Background(), &deps).async);
}

TEST(CompletionTest, MarksTheRequestFileFlag) {
  auto cmd = cli::Command::New(cli::CommandSpec{.use = "get"});
  std::string path;
  cmd->PersistentFlags().StringVarP(&path, "request-file", "r", "", "File.");
  reqbuild::requestfile::RequestLoader loader;
  Completion c;
  EXPECT_FALSE(c.RegisterCommandFlags(loader, nullptr, *cmd, nullptr));
  const cli::Flag* f = cmd->PersistentFlags().Lookup("request-file");
  EXPECT_TRUE(f->annotations.count(cli::kAnnotationFilenameExt));
  EXPECT_FALSE(c.RegisterFlagCompletion(*cmd, nullptr));

  auto bare = cli::Command::New(cli::CommandSpec{.use = "list"});
  lib::errors::Error err = c.RegisterCommandFlags(loader, nullptr, *bare, nullptr);
  ASSERT_TRUE(err);
  EXPECT_THAT(err.Text(),
              StartsWith("registering flag completion: mark persistent flag filename: "));
}

TEST(RequestValidatorTest, PassesWithoutRulesOrViolations) {
  RequestValidator v;
  tarvon::rozuz::access::Subject ok_subject;
  ok_subject.set_id("u1");
  ok_subject.set_type("userAccount");
  EXPECT_FALSE(v.ValidateRequest(ok_subject));
  google::protobuf::Empty none;  // a type without rules
  EXPECT_FALSE(v.ValidateRequest(none));
}

TEST(RequestValidatorTest, ViolationsAreAnInvalidArgumentError) {
  RequestValidator v;
  tarvon::rozuz::access::Subject empty;
  lib::errors::Error err = v.ValidateRequest(empty);
  ASSERT_TRUE(err);
  EXPECT_THAT(err.Text(), StartsWith("validate request: "));
  EXPECT_THAT(err.Text(), HasSubstr("Validation error:\nid: "));
  EXPECT_EQ(lib::errors::CodeOf(err), lib::errors::StatusCode::kInvalidArgument);
}

TEST(HomePathTest, Table) {
  struct Case {
    const char* home;
    const char* path;
    const char* want;  // "" for the error
  } cases[] = {
      {"/home/u", ".ssh/key", "/home/u/.ssh/key"},
      {"/home/u/", "a/../b", "/home/u/b"},
      {"/home/u", "/etc/abs", "/etc/abs"},
      {"", "/etc/abs", "/etc/abs"},
      {"", ".ssh/key", ""},
  };
  for (const Case& c : cases) {
    lib::fs::MemFileSystem fs;
    HomeDeps deps(fs, c.home);
    auto p = HomePath(&deps, c.path);
    if (*c.want != '\0') {
      ASSERT_TRUE(p.ok()) << c.path;
      EXPECT_EQ(*p, c.want);
    } else {
      ASSERT_FALSE(p.ok());
      EXPECT_EQ(p.error().Text(), "home directory is not set");
      EXPECT_NE(lib::errors::As<lib::errors::ClientError>(p.error()), nullptr);
    }
  }
}

TEST(SaveHomeFileTest, PrivateModesAndWholeReplacement) {
  lib::fs::TestDir home;
  lib::fs::RealFileSystem fs;
  HomeDeps deps(fs, home.path());
  ASSERT_FALSE(SaveHomeFile(&deps, ".ssh/tq/key", "first content, long"));
  const std::string file = home.path() + "/.ssh/tq/key";
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  ASSERT_FALSE(SaveHomeFile(&deps, ".ssh/tq/key", "second"));
  EXPECT_EQ(*fs.ReadFile(file), "second");
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  for (const std::string& dir : {home.path() + "/.ssh", home.path() + "/.ssh/tq"}) {
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
  }
}

TEST(SaveHomeFileTest, Failures) {
  {
    lib::fs::MemFileSystem fs;
    HomeDeps deps(fs, "");
    lib::errors::Error err = SaveHomeFile(&deps, "k", "x");
    auto ce = lib::errors::As<lib::errors::ClientError>(err);
    ASSERT_NE(ce, nullptr);
    EXPECT_EQ(ce->messages(), (std::vector<std::string>{"could not detect home path",
                                                        "home directory is not set"}));
  }
  {
    lib::fs::MemFileSystem fs;
    HomeDeps deps(fs, "/home/u");
    fs.SetFailure("mkdir", "/home/u/.ssh", EACCES);
    lib::errors::Error err = SaveHomeFile(&deps, ".ssh/key", "x");
    auto ce = lib::errors::As<lib::errors::ClientError>(err);
    ASSERT_NE(ce, nullptr);
    EXPECT_EQ(ce->messages().front(), "could not create directory for home file");
    EXPECT_EQ(ce->messages().size(), 2u);
  }
  {
    lib::fs::MemFileSystem fs;
    HomeDeps deps(fs, "/home/u");
    fs.SetFailure("write", "/home/u/.ssh/*", EIO);
    lib::errors::Error err = SaveHomeFile(&deps, ".ssh/key", "x");
    auto ce = lib::errors::As<lib::errors::ClientError>(err);
    ASSERT_NE(ce, nullptr);
    EXPECT_EQ(ce->messages().front(), "could not save home file");
  }
}

}  // namespace
}  // namespace tq::commands::kit
