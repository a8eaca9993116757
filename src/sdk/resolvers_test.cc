#include "sdk/resolvers.h"

#include <gtest/gtest.h>

#include "fakes/fakecloud/reply.h"
#include "lib/errors/status_error.h"
#include "sdk/sdk_test_util.h"
#include "tarvon/rozuz/compute/v1/disk.pb.h"
#include "tarvon/rozuz/compute/v1/disk_service.pb.h"

namespace tq::sdk::resolvers {
namespace {

namespace errs = lib::errors;
namespace compute = tarvon::rozuz::compute::v1;

const ResourceKind kDisk{"Disk", "tarvon.rozuz.compute.v1.DiskService.List", "folder_id", "folder",
                         "disks"};

TEST(NameFilterTest, Escapes) {
  EXPECT_EQ(NameFilter("x"), "name = \"x\"");
  EXPECT_EQ(NameFilter("a\"b\\c"), "name = \"a\\\"b\\\\c\"");
}

TEST(BaseNameResolverTest, FindName) {
  struct Case {
    const char* name;
    std::vector<NamedItem> items;
    std::vector<ResolveOption> options;
    std::string want_err;  // empty: found
    std::string want_id;
  };
  const std::vector<Case> cases = {
      {"one of two cases", {{"1", "a"}, {"2", "A"}}, {}, "", "1"},
      {"none", {{"1", "b"}}, {FolderID("f1")}, "Disk with name \"a\" not found", ""},
      {"several with scope",
       {{"1", "a"}, {"2", "a"}, {"3", "a"}},
       {FolderID("f1"), RozuzID("c1")},
       "multiple Disk items with name \"a\" found in the cloud \"c1\" in the folder \"f1\"",
       ""},
      {"several without scope",
       {{"1", "a"}, {"2", "a"}},
       {},
       "multiple Disk items with name \"a\" found ",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    auto options = c.options;
    options.push_back(Out(&out));
    BaseNameResolver r("a", "Disk", options);
    errs::Error err = r.FindName(c.items, {});
    EXPECT_EQ(err.Text(), c.want_err);
    EXPECT_EQ(r.ID(), c.want_id);
    EXPECT_EQ(out, c.want_id);
    EXPECT_EQ(r.Err(), err);
  }
  BaseNameResolver none("x", "Disk");
  EXPECT_TRUE(errs::As<ErrNotFound>(none.FindName({}, {})));
}

TEST(BaseNameResolverTest, ScopeChecks) {
  BaseNameResolver r("x", "Disk");
  EXPECT_EQ(r.EnsureFolderID().Text(), "can't resolve Disk without folder id specified");
  BaseNameResolver with_folder("x", "Folder", {FolderID("f")});
  EXPECT_FALSE(with_folder.EnsureFolderID());
  EXPECT_EQ(with_folder.EnsureRozuzID().Text(), "can't resolve Folder without cloud id specified");
}

TEST(BaseNameResolverDeathTest, OutcomeIsWriteOnce) {
  BaseNameResolver r("x", "Disk");
  r.SetErr({});
  EXPECT_DEATH(r.SetErr(errs::New("late")), "Trying to change error. Old: <nil>; New: late");
}

class ResolverFakeTest : public testing::FakeCloudTest {
 protected:
  void SetUp() override {
    FakeCloudTest::SetUp();
    sdk_ = *Sdk::Build(Ctx(), {WithCredentials(NoCredentials()),
                               WithEndpointsResolver(testing::PlaintextResolver(
                                   fake_.address(), {"tarvon.rozuz.compute.v1"}))});
  }
  void ScriptDisks(std::vector<std::pair<std::string, std::string>> disks) {
    compute::ListDisksResponse response;
    for (const auto& [id, name] : disks) {
      auto* d = response.add_disks();
      d->set_id(id);
      d->set_name(name);
    }
    fake_.ClearScripts();
    ASSERT_TRUE(fake_.Script(kDisk.list_method, fakes::Reply::Ok(response)));
  }
  std::shared_ptr<Sdk> sdk_;
};

TEST_F(ResolverFakeTest, NoneOneSeveral) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> disks;
    std::string want_err;
    std::string want_id;
  };
  const std::vector<Case> cases = {
      {"none", {{"d1", "other"}}, "Disk with name \"my\"disk\" not found", ""},
      {"one", {{"d1", "other"}, {"d2", "my\"disk"}}, "", "d2"},
      {"several",
       {{"d1", "my\"disk"}, {"d2", "my\"disk"}},
       "multiple Disk items with name \"my\"disk\" found in the folder \"f1\"",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptDisks(c.disks);
    fake_.ClearCalls();
    BaseNameResolver r("my\"disk", "Disk", {FolderID("f1")});
    errs::Error err = Resolve(*sdk_, Ctx(), kDisk, &r);
    EXPECT_EQ(err.Text(), c.want_err);
    EXPECT_EQ(r.ID(), c.want_id);

    auto calls = fake_.Calls(kDisk.list_method);
    ASSERT_EQ(calls.size(), 1u);
    compute::ListDisksRequest sent;
    ASSERT_TRUE(calls[0].RequestAs(&sent));
    EXPECT_EQ(sent.folder_id(), "f1");
    EXPECT_EQ(sent.filter(), "name = \"my\\\"disk\"");
    EXPECT_EQ(sent.page_size(), 100);
  }
}

TEST_F(ResolverFakeTest, ListFailureKeepsItsCode) {
  fake_.Script(kDisk.list_method,
               fakes::Reply::Error(grpc::StatusCode::PERMISSION_DENIED, "denied"));
  BaseNameResolver r("x", "Disk", {FolderID("f1")});
  errs::Error err = Resolve(*sdk_, Ctx(), kDisk, &r);
  EXPECT_EQ(err.Text(),
            "failed to find Disk with name \"x\" in the folder \"f1\": rpc error: code = "
            "PermissionDenied desc = denied");
  EXPECT_EQ(errs::CodeOf(err), errs::StatusCode::kPermissionDenied);

  BaseNameResolver no_scope("x", "Disk");
  EXPECT_EQ(Resolve(*sdk_, Ctx(), kDisk, &no_scope).Text(),
            "can't resolve Disk without folder id specified");
}

}  // namespace
}  // namespace tq::sdk::resolvers
