// The symmetric-key resolver: the whole folder is read, 100 keys a page and without a filter,
// before the name is matched on this side.
#include "sdk/services/kms/kms.h"

#include <gtest/gtest.h>

#include "fakes/fakecloud/reply.h"
#include "sdk/sdk_test_util.h"

namespace tq::sdk::services::kms {
namespace {

namespace v1 = tarvon::rozuz::kms::v1;
constexpr char kList[] = "tarvon.rozuz.kms.v1.SymmetricKeyService.List";

class SymmetricKeyResolverTest : public testing::FakeCloudTest {
 protected:
  void SetUp() override {
    FakeCloudTest::SetUp();
    auto sdk = Sdk::Build(
        Ctx(), {WithCredentials(NoCredentials()), WithEndpointsResolver(testing::PlaintextResolver(
                                                      fake_.address(), {"tarvon.rozuz"}))});
    ASSERT_TRUE(sdk.ok()) << sdk.error();
    sdk_ = *sdk;
  }

  static v1::ListSymmetricKeysResponse Page(std::vector<std::pair<std::string, std::string>> keys,
                                            std::string next) {
    v1::ListSymmetricKeysResponse page;
    for (const auto& [id, name] : keys) {
      v1::SymmetricKey* key = page.add_keys();
      key->set_id(id);
      key->set_name(name);
    }
    page.set_next_page_token(std::move(next));
    return page;
  }

  std::shared_ptr<Sdk> sdk_;
};

TEST_F(SymmetricKeyResolverTest, ReadsEveryPageThenMatches) {
  ASSERT_TRUE(fake_.Script(kList, fakes::Reply::Ok(Page({{"k1", "disk-key"}}, "p2"))));
  ASSERT_TRUE(fake_.Script(kList, fakes::Reply::Ok(Page({{"k2", "other"}}, ""))));
  SymmetricKeyResolver resolver("disk-key", SymmetricKeyClient(sdk_),
                                {resolvers::FolderID("folder1")});
  ASSERT_FALSE(resolver.Run(Ctx()));
  EXPECT_EQ(resolver.ID(), "k1");
  auto calls = fake_.Calls(kList);
  ASSERT_EQ(calls.size(), 2u);
  for (const auto& call : calls) {
    v1::ListSymmetricKeysRequest request;
    ASSERT_TRUE(call.RequestAs(&request));
    EXPECT_EQ(request.folder_id(), "folder1");
    EXPECT_EQ(request.page_size(), 100);
  }
  v1::ListSymmetricKeysRequest second;
  ASSERT_TRUE(calls[1].RequestAs(&second));
  EXPECT_EQ(second.page_token(), "p2");
}

TEST_F(SymmetricKeyResolverTest, MissesNameTheKind) {
  ASSERT_TRUE(fake_.Script(kList, fakes::Reply::Ok(Page({{"k1", "a"}, {"k2", "a"}}, ""))));
  struct Case {
    std::string name;
    std::string want;
  } cases[] = {
      {"b", "SymmetricKey with name \"b\" not found"},
      {"a", "multiple SymmetricKey items with name \"a\" found in the folder \"folder1\""},
  };
  for (const auto& c : cases) {
    SymmetricKeyResolver resolver(c.name, SymmetricKeyClient(sdk_),
                                  {resolvers::FolderID("folder1")});
    auto err = resolver.Run(Ctx());
    ASSERT_TRUE(err) << c.name;
    EXPECT_EQ(err.Text(), c.want);
  }
}

}  // namespace
}  // namespace tq::sdk::services::kms
