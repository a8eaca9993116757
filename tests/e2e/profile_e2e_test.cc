// The built tq against the fake platform: what a profile's credentials and folder turn into on
// the wire of a list call.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "fake_imds.h"
#include "fakes/fakecloud/fake_cloud.h"
#include "fakes/fakecloud/reply.h"
#include "sdk/credentials/test_keys.h"
#include "tarvon/rozuz/compute/v1/instance_service.pb.h"

namespace {

using tq::e2e::FakeImds;
using tq::e2e::Outcome;
using tq::e2e::TempDir;
using tq::fakes::FakeCloud;
using tq::fakes::Reply;

constexpr char kList[] = "tarvon.rozuz.compute.v1.InstanceService.List";
constexpr char kEnvToken[] = "q5.4qTnWm8Kx.EnvEnvEnvEnvEnvEnvEnvEnvEnvEnvEnvEnvEnvEnvEnvEnvEnvEnvEnvEn";

std::string Indent(const std::string& text, const std::string& pad) {
  std::string out = pad;
  for (char c : text) {
    out += c;
    if (c == '\n') out += pad;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

class ProfileE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cloud_.Start());
    cloud_.SetEndpoint("compute", "");
    tarvon::rozuz::compute::v1::ListInstancesResponse list;
    list.add_instances()->set_id("in81");
    ASSERT_TRUE(cloud_.Script(FakeCloud::MethodPath(kList), Reply::Ok(list)));
  }

  void WriteProfile(const std::string& body) {
    const std::filesystem::path dir = std::filesystem::path(home_.path()) / ".config/tarvon-rozuz";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "config.yaml")
        << "current: p\nprofiles:\n  p:\n    endpoint: " << cloud_.address() << "\n"
        << Indent(body, "    ");
  }

  std::string KeyYaml() const {
    return "service-account-key:\n  id: key1\n  service_account_id: sa1\n  key_algorithm: "
           "RSA_2048\n  private_key: |\n" +
           Indent(tq::sdk::credentials::testing::Keys().pkcs8, "    ") + "\n";
  }

  Outcome List(std::map<std::string, std::string> vars) {
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + home_.path()};
    if (!vars.count("TQ_METADATA_ADDR")) vars["TQ_METADATA_ADDR"] = "127.0.0.1:1";
    for (const auto& [k, v] : vars) env.push_back(k + "=" + v);
    return tq::e2e::Spawn(
        {TQ_BIN, "--plaintext", "compute", "instance", "list", "--format", "json"}, env);
  }

  // The folder of the one list call, and its authorization header.
  std::pair<std::string, std::string> ListCall() {
    auto calls = cloud_.Calls(FakeCloud::MethodPath(kList));
    EXPECT_EQ(calls.size(), 1u);
    if (calls.empty()) return {};
    tarvon::rozuz::compute::v1::ListInstancesRequest request;
    EXPECT_TRUE(calls.front().RequestAs(&request));
    return {request.folder_id(), calls.front().Header("authorization")};
  }

  FakeCloud cloud_;
  TempDir home_;
};

TEST_F(ProfileE2E, ServiceAccountKeyAndFolderRunAList) {
  WriteProfile(KeyYaml() + "folder-id: tf1profile\n");
  Outcome got = List({});
  ASSERT_EQ(got.code, 0) << got.err;
  EXPECT_NE(got.out.find("\"in81\""), std::string::npos) << got.out;
  auto [folder, auth] = ListCall();
  EXPECT_EQ(folder, "tf1profile");
  EXPECT_EQ(auth, "Bearer q5.fake-iam-token");
  // The key was exchanged once, by a signed JWT.
  auto exchanges = cloud_.Calls(FakeCloud::kIamCreate);
  ASSERT_EQ(exchanges.size(), 1u);
  ASSERT_FALSE(exchanges.front().request_bytes.empty());
  EXPECT_NE(exchanges.front().request_bytes.front().find("eyJ"), std::string::npos);
}

TEST_F(ProfileE2E, FolderComesFromTheMetadataServiceWhenTheProfileHasNone) {
  WriteProfile(KeyYaml());
  FakeImds imds(std::map<std::string, std::string>{{"folder-id", "tf1metafolder\n"}});
  Outcome got = List({{"TQ_METADATA_ADDR", imds.address()}});
  ASSERT_EQ(got.code, 0) << got.err;
  EXPECT_EQ(ListCall().first, "tf1metafolder");
}

TEST_F(ProfileE2E, IamTokenFromTheEnvironmentWins) {
  WriteProfile(KeyYaml() + "folder-id: tf1profile\n");
  Outcome got = List({{"TQ_IAM_TOKEN", kEnvToken}});
  ASSERT_EQ(got.code, 0) << got.err;
  EXPECT_EQ(ListCall().second, std::string("Bearer ") + kEnvToken);
  EXPECT_TRUE(cloud_.Calls(FakeCloud::kIamCreate).empty());
}

TEST_F(ProfileE2E, FailedSdkBuildIsReportedOnce) {
  // Discovery answers nothing: nothing listens at the profile's endpoint.
  const std::filesystem::path dir = std::filesystem::path(home_.path()) / ".config/tarvon-rozuz";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "config.yaml")
      << "current: p\nprofiles:\n  p:\n    endpoint: 127.0.0.1:1\n    folder-id: f\n";
  Outcome got = List({{"TQ_IAM_TOKEN", kEnvToken}});
  EXPECT_EQ(got.code, 1);
  EXPECT_TRUE(got.out.empty()) << got.out;
  const std::string marker = "failed to initialize SDK";
  const size_t first = got.err.find(marker);
  ASSERT_NE(first, std::string::npos) << got.err;
  EXPECT_EQ(got.err.find(marker, first + 1), std::string::npos) << got.err;
}

}  // namespace
