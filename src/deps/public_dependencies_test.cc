#include "deps/public_dependencies.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "config/global_params.h"
#include "deps/init_services.h"
#include "deps/stub_dependencies.h"
#include "fakes/fakecloud/fake_cloud.h"
#include "lib/clock/clock.h"
#include "lib/fs/real_file_system.h"
#include "lib/fs/test_dir.h"
#include "sdk/connector.h"
#include "sdk/credentials/test_keys.h"
#include "tarvon/rozuz/resourcemanager/v1/folder_service.pb.h"

namespace tq::deps {
namespace {

constexpr char kListFolders[] = "tarvon.rozuz.resourcemanager.v1.FolderService.List";
// An IAM token of the platform's shape: the trace log must never show it.
constexpr char kShapedToken[] = "q5.4qTnWm8Kx.AbCdEfGhIjKlMnOpQrStUvWxYz0123456789_-AbCdEfGhIjKl";

std::string Indent(const std::string& text, const std::string& pad) {
  std::string out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out += pad + line + "\n";
  return out;
}

// A fake instance-metadata service answering the vendor keys.
class FakeImds {
 public:
  explicit FakeImds(std::map<std::string, std::pair<int, std::string>> answers)
      : answers_(std::move(answers)) {
    server_.Get(R"(/computeMetadata/v1/instance/vendor/(.+))",
                [this](const httplib::Request& req, httplib::Response& res) {
                  ++requests_;
                  if (req.get_header_value("Metadata-Flavor") != "Google") {
                    res.status = 403;
                    return;
                  }
                  auto it = answers_.find(req.matches[1]);
                  if (it == answers_.end()) {
                    res.status = 404;
                    return;
                  }
                  res.status = it->second.first;
                  res.set_content(it->second.second, "text/plain");
                });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FakeImds() {
    server_.stop();
    thread_.join();
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  int requests() const { return requests_; }

 private:
  std::map<std::string, std::pair<int, std::string>> answers_;
  httplib::Server server_;
  int port_ = 0;
  std::atomic<int> requests_{0};
  std::thread thread_;
};

class ContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cloud_.Start());
    cloud_.SetEndpoint("resource-manager", "");
    cloud_.SetEndpoint("iam", "");
    tarvon::rozuz::resourcemanager::v1::ListFoldersResponse folders;
    folders.add_folders()->set_id("tf1folder");
    ASSERT_TRUE(
        cloud_.Script(fakes::FakeCloud::MethodPath(kListFolders), fakes::Reply::Ok(folders)));
    vars_["TQ_METADATA_ADDR"] = "127.0.0.1:1";
  }

  std::string ConfigPath() const { return home_ / ".config/tarvon-rozuz/config.yaml"; }

  void WriteConfig(const std::string& profile_body) {
    lib::fs::RealFileSystem fs;
    ASSERT_FALSE(fs.MkdirAll(home_ / ".config/tarvon-rozuz", 0700));
    ASSERT_FALSE(fs.WriteFile(
        ConfigPath(), "current: p\nprofiles:\n  p:\n" + Indent(profile_body, "    "), 0600));
  }

  std::string KeyYaml() const {
    return "service-account-key:\n  id: key1\n  service_account_id: sa1\n  key_algorithm: "
           "RSA_2048\n  private_key: |\n" +
           Indent(sdk::credentials::testing::Keys().pkcs8, "    ");
  }

  std::unique_ptr<PublicDependencies> NewDeps(std::vector<std::string> args) {
    config::RunEnvironment run_env;
    run_env.args = std::move(args);
    run_env.getenv = [this](const std::string& name) {
      auto it = vars_.find(name);
      return it == vars_.end() ? std::string() : it->second;
    };
    auto params = config::NewGlobalParams(run_env);
    EXPECT_TRUE(params.ok()) << params.error().Text();
    params->config_path = ConfigPath();
    RunEnv env;
    env.out = &out_slot_;
    env.err = &err_slot_;
    env.fs = std::make_shared<lib::fs::RealFileSystem>();
    env.clock = std::make_shared<lib::clock::RealClock>();
    env.getenv = [this](std::string_view name) {
      auto it = vars_.find(std::string(name));
      return it == vars_.end() ? std::string() : it->second;
    };
    env.home_dir = home_.path();
    env.build.version_tag = "1.52.0";
    env.build.base_version = "1.52.0";
    env.build.os = "linux";
    env.build.arch = "amd64";
    env.build.home_config_path = ".config/tarvon-rozuz/config.yaml";
    return PublicDependencies::New(*params, env, {});
  }

  fakes::FakeCloud cloud_;
  lib::fs::TestDir home_;
  std::map<std::string, std::string> vars_;
  std::ostringstream out_, err_;
  std::ostream* out_slot_ = &out_;
  std::ostream* err_slot_ = &err_;
};

TEST_F(ContainerTest, ServiceAccountKeyProfileListsFolders) {
  WriteConfig(KeyYaml() + "folder-id: tf1folder\nendpoint: " + cloud_.address() + "\n");
  auto deps = NewDeps({"--plaintext", "resource-manager", "folder", "list"});
  ASSERT_FALSE(deps->InitError()) << deps->InitError().Text();
  ASSERT_FALSE(deps->PrepareCommand(deps->Context()));
  EXPECT_EQ(deps->ActiveProfile()->folder_id, "tf1folder");

  auto sdk = deps->SDK();
  ASSERT_TRUE(sdk.ok()) << sdk.error().Text();
  tarvon::rozuz::resourcemanager::v1::ListFoldersRequest request;
  request.set_rozuz_id("cloud1");
  tarvon::rozuz::resourcemanager::v1::ListFoldersResponse response;
  lib::errors::Error call_err =
      sdk::Invoke(**sdk, deps->CallContext(), kListFolders, request, &response);
  ASSERT_FALSE(call_err) << call_err.Text();

  EXPECT_EQ(cloud_.Calls(fakes::FakeCloud::kIamCreate).size(), 1u);
  auto calls = cloud_.Calls(fakes::FakeCloud::MethodPath(kListFolders));
  ASSERT_EQ(calls.size(), 1u);
  const fakes::Call& call = calls.front();
  EXPECT_EQ(call.Header("authorization"), "Bearer q5.fake-iam-token");
  EXPECT_EQ(call.Header("x-client-trace-id"), deps->TraceID());
  EXPECT_EQ(call.Header("idempotency-key").size(), 36u);
  EXPECT_EQ(call.Header("x-request-id").size(), 36u);
  EXPECT_EQ(call.Header("user-agent").rfind("tq-cli/1.52.0-syntax-2 (linux; amd64) ", 0), 0u)
      << call.Header("user-agent");
  // The same SDK serves every later request.
  auto again = deps->SDK();
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->get(), sdk->get());
  EXPECT_EQ(cloud_.Calls(fakes::FakeCloud::kEndpointList).size(), 1u);
  EXPECT_FALSE(deps->Shutdown(deps->Context()));
}

TEST_F(ContainerTest, IamTokenFromEnvironmentWinsOverTheKey) {
  WriteConfig(KeyYaml() + "token: w0_AAAAAAAAAAAAAAAAAAAAAAAAAAAA\nfolder-id: f\nendpoint: " +
              cloud_.address() + "\n");
  vars_["TQ_IAM_TOKEN"] = "q5.env-token";
  auto deps = NewDeps({"--plaintext", "resource-manager", "folder", "list"});
  auto sdk = deps->SDK();
  ASSERT_TRUE(sdk.ok()) << sdk.error().Text();
  tarvon::rozuz::resourcemanager::v1::ListFoldersRequest request;
  request.set_rozuz_id("cloud1");
  tarvon::rozuz::resourcemanager::v1::ListFoldersResponse response;
  lib::errors::Error call_err =
      sdk::Invoke(**sdk, deps->CallContext(), kListFolders, request, &response);
  ASSERT_FALSE(call_err) << call_err.Text();
  EXPECT_TRUE(cloud_.Calls(fakes::FakeCloud::kIamCreate).empty());
  auto calls = cloud_.Calls(fakes::FakeCloud::MethodPath(kListFolders));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls.front().Header("authorization"), "Bearer q5.env-token");
}

TEST_F(ContainerTest, FailedBuildIsRememberedAndNotRetried) {
  WriteConfig("token: q5.x\nfolder-id: f\nendpoint: " + cloud_.address() + "\n");
  ASSERT_TRUE(cloud_.Script(fakes::FakeCloud::kEndpointList,
                            fakes::Reply::Error(grpc::StatusCode::UNAVAILABLE, "down")));
  auto deps = NewDeps({"--plaintext", "--retry", "0", "resource-manager", "folder", "list"});
  auto first = deps->SDK();
  ASSERT_FALSE(first.ok());
  EXPECT_EQ(first.error().Text().rfind(
                "failed to initialize SDK: build endpoints resolver: list api endpoints: ", 0),
            0u)
      << first.error().Text();
  auto second = deps->SDK();
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().Text(), first.error().Text());
  EXPECT_EQ(cloud_.Calls(fakes::FakeCloud::kEndpointList).size(), 1u);
}

TEST_F(ContainerTest, RegionWithoutEndpoint) {
  WriteConfig("token: q5.x\nfolder-id: f\n");
  auto deps = NewDeps({"--region", "xx", "resource-manager", "folder", "list"});
  auto sdk = deps->SDK();
  ASSERT_FALSE(sdk.ok());
  EXPECT_EQ(sdk.error().Text(),
            "failed to initialize SDK: rozuz API endpoint is not configured for region \"xx\"");
}

TEST_F(ContainerTest, BrokenConfigurationIsKeptAsTheInitialisationError) {
  lib::fs::RealFileSystem fs;
  ASSERT_FALSE(fs.MkdirAll(home_ / ".config/tarvon-rozuz", 0700));
  ASSERT_FALSE(fs.WriteFile(ConfigPath(), "profiles: [\n", 0600));
  auto deps = NewDeps({"version"});
  auto sdk = deps->SDK();
  ASSERT_FALSE(sdk.ok());
  EXPECT_EQ(sdk.error().Text().rfind("failed to initialize SDK: failed to load config file\n", 0),
            0u)
      << sdk.error().Text();
  EXPECT_EQ(deps->LogFilePath(), "");
  // The streams are left alone without a trace log.
  EXPECT_EQ(out_slot_, &out_);
}

TEST_F(ContainerTest, FolderFromMetadataService) {
  FakeImds imds({{"folder-id", {200, "tf1meta\n"}}, {"rozuz-id", {200, "tf1cloud"}}});
  vars_["TQ_METADATA_ADDR"] = imds.address();
  WriteConfig("token: q5.x\n");
  auto deps = NewDeps({"resource-manager", "folder", "list"});
  ASSERT_FALSE(deps->PrepareCommand(deps->Context()));
  EXPECT_EQ(deps->ActiveProfile()->folder_id, "tf1meta");
  ASSERT_FALSE(deps->PrepareCommand(deps->Context()));
  auto cloud = deps->ResolveRozuzID(deps->CallContext());
  ASSERT_TRUE(cloud.ok());
  EXPECT_EQ(*cloud, "tf1cloud");
  EXPECT_EQ(imds.requests(), 2);
  EXPECT_EQ(err_.str(), "");
}

TEST_F(ContainerTest, FolderLookupWarnsOnceWhenTheServiceFails) {
  FakeImds imds({{"folder-id", {500, "boom"}}});
  vars_["TQ_METADATA_ADDR"] = imds.address();
  WriteConfig("token: q5.x\n");
  auto deps = NewDeps({"resource-manager", "folder", "list"});
  ASSERT_FALSE(deps->PrepareCommand(deps->Context()));
  EXPECT_EQ(deps->ActiveProfile()->folder_id, "");
  EXPECT_EQ(imds.requests(), 3);
  EXPECT_EQ(err_.str(),
            "WARN: There is no folder-id provided in config or flags, and failed to get it from "
            "Instance Metadata Service.\n    Fail details: folder-id metadata status: Status of "
            "response 500 Internal Server Error. ERROR: boom\n    Command will be executed, like "
            "there is no folder-id provided. If it's required, provide it by '--folder-id' in "
            "flag, or in config by 'tq config set folder-id'\n\n");
}

TEST_F(ContainerTest, TraceLogIsPrivateAndMasksMirroredCredentials) {
  WriteConfig("token: q5.x\nfolder-id: f\n");
  auto deps = NewDeps({"iam", "create-token"});
  ASSERT_FALSE(deps->InitError()) << deps->InitError().Text();
  const std::string path = deps->LogFilePath();
  ASSERT_NE(path, "");
  EXPECT_NE(out_slot_, &out_);
  deps->Stdout() << "iam_token: " << kShapedToken << "\nsecond";
  deps->Stderr() << "oops\n";
  ASSERT_FALSE(deps->Shutdown(deps->Context()));
  EXPECT_EQ(out_slot_, &out_);
  EXPECT_EQ(err_slot_, &err_);
  // The terminal gets what the command printed, unchanged.
  EXPECT_EQ(out_.str(), std::string("iam_token: ") + kShapedToken + "\nsecond");
  EXPECT_EQ(err_.str(), "oops\n");

  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string dir = std::filesystem::path(path).parent_path().string();
  EXPECT_EQ(dir, home_ / ".config/tarvon-rozuz/logs");
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_NE(path.find("-tq_iam_create-token.txt"), std::string::npos) << path;

  lib::fs::RealFileSystem fs;
  auto text = fs.ReadFile(path);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text->find(kShapedToken), std::string::npos) << *text;
  EXPECT_NE(text->find("out> iam_token: q5."), std::string::npos) << *text;
  EXPECT_NE(text->find("out> second"), std::string::npos) << *text;
  EXPECT_NE(text->find("err> oops\n"), std::string::npos) << *text;
  EXPECT_NE(text->find("Active profile resolved"), std::string::npos) << *text;
}

lib::errors::Error ListFolders(PublicDependencies& deps) {
  auto sdk = deps.SDK();
  if (!sdk.ok()) return sdk.error();
  tarvon::rozuz::resourcemanager::v1::ListFoldersRequest request;
  request.set_rozuz_id("cloud1");
  tarvon::rozuz::resourcemanager::v1::ListFoldersResponse response;
  return sdk::Invoke(**sdk, deps.CallContext(), kListFolders, request, &response);
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(ContainerTest, OAuthWarningOncePerContainer) {
  const std::string warning =
      "Warning: Tarvon ID OAuth token authentication in Tarvon Rozuz CLI is deprecated.\n";
  struct Case {
    std::string suppress;
    int warnings;
  };
  for (const Case& c : {Case{"", 1}, Case{"true", 1}, Case{"1", 0}}) {
    SCOPED_TRACE(c.suppress);
    err_.str("");
    vars_["TQ_SUPPRESS_DEPRECATION_WARNINGS"] = c.suppress;
    WriteConfig("token: w0_AAAAAAAAAAAAAAAAAAAAAAAAAAAA\nfolder-id: f\nendpoint: " +
                cloud_.address() + "\n");
    auto deps = NewDeps({"--plaintext", "resource-manager", "folder", "list"});
    ASSERT_FALSE(ListFolders(*deps)) << err_.str();
    // A rebuilt SDK exchanges the token again; the warning is not repeated.
    ASSERT_TRUE(deps->RebuildSDK().ok());
    ASSERT_FALSE(ListFolders(*deps));
    EXPECT_EQ(Count(err_.str(), warning), c.warnings) << err_.str();
    ASSERT_FALSE(deps->Shutdown(deps->Context()));
  }
}

TEST_F(ContainerTest, FailedRebuildKeepsTheSdk) {
  WriteConfig("token: q5.x\nfolder-id: f\nendpoint: " + cloud_.address() + "\n");
  auto deps = NewDeps({"--plaintext", "--retry", "0", "resource-manager", "folder", "list"});
  ASSERT_FALSE(ListFolders(*deps));
  ASSERT_TRUE(cloud_.Script(fakes::FakeCloud::kEndpointList,
                            fakes::Reply::Error(grpc::StatusCode::UNAVAILABLE, "down")));
  auto rebuilt = deps->RebuildSDK();
  ASSERT_FALSE(rebuilt.ok());
  EXPECT_FALSE(deps->InitError());
  EXPECT_FALSE(ListFolders(*deps));
}

TEST_F(ContainerTest, SdkForANewProfileIgnoresTheRunsCredentialFlags) {
  WriteConfig("folder-id: f\n");
  auto deps = NewDeps({"--plaintext", "--token", "q5.flag", "init"});
  lib::fs::RealFileSystem fs;
  ASSERT_FALSE(fs.WriteFile(ConfigPath(),
                            "current: p\nprofiles:\n  p: {}\n  q:\n    token: q5.q\n"
                            "    endpoint: " +
                                cloud_.address() + "\n",
                            0600));
  vars_[kAssumeMetadataEnv] = "1";
  vars_[kAssumeUnderlayMetadataEnv] = "1";
  auto sdk = deps->SDKForProfile("q");
  ASSERT_TRUE(sdk.ok()) << sdk.error().Text();
  tarvon::rozuz::resourcemanager::v1::ListFoldersRequest request;
  request.set_rozuz_id("cloud1");
  tarvon::rozuz::resourcemanager::v1::ListFoldersResponse response;
  ASSERT_FALSE(sdk::Invoke(**sdk, deps->CallContext(), kListFolders, request, &response));
  auto calls = cloud_.Calls(fakes::FakeCloud::MethodPath(kListFolders));
  ASSERT_EQ(calls.size(), 1u);
  // The profile's own OAuth token is exchanged, not the run's --token.
  auto exchanges = cloud_.Calls(fakes::FakeCloud::kIamCreate);
  ASSERT_EQ(exchanges.size(), 1u);
  ASSERT_FALSE(exchanges.front().request_bytes.empty());
  EXPECT_NE(exchanges.front().request_bytes.front().find("q5.q"), std::string::npos);
  EXPECT_EQ(exchanges.front().request_bytes.front().find("q5.flag"), std::string::npos);
  auto missing = deps->SDKForProfile("nope");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().Text().rfind("resolve initialized profile: ", 0), 0u)
      << missing.error().Text();
  ASSERT_FALSE(deps->Shutdown(deps->Context()));
}

TEST_F(ContainerTest, DebugGrpcLogsCallsWithoutCredentials) {
  WriteConfig("folder-id: f\nendpoint: " + cloud_.address() + "\n");
  vars_["TQ_IAM_TOKEN"] = kShapedToken;
  auto deps = NewDeps({"--plaintext", "--debug-grpc", "resource-manager", "folder", "list"});
  ASSERT_FALSE(ListFolders(*deps));
  const std::string path = deps->LogFilePath();
  ASSERT_FALSE(deps->Shutdown(deps->Context()));
  lib::fs::RealFileSystem fs;
  auto text = fs.ReadFile(path);
  ASSERT_TRUE(text.ok());
  EXPECT_NE(text->find("Request FolderService/List"), std::string::npos) << *text;
  EXPECT_EQ(text->find(kShapedToken), std::string::npos) << *text;
  EXPECT_EQ(text->find("\"authorization\""), std::string::npos) << *text;
  // The terminal got the same entries (the debug logger writes to both).
  EXPECT_EQ(err_.str().find(kShapedToken), std::string::npos);
}

TEST_F(ContainerTest, ProfileAnswers) {
  WriteConfig("federation-id: fed\nfolder-id: f\n");
  auto deps = NewDeps({"version"});
  EXPECT_EQ(deps->ActiveProfileName(), "p");
  EXPECT_EQ(deps->TokenStorePath(), home_ / ".config/tarvon-rozuz/credentials/p");
  EXPECT_TRUE(deps->IsFederationIAM());
  auto other = NewDeps({"--profile", "q", "--token", "q5.x", "version"});
  EXPECT_EQ(other->ActiveProfileName(), "q");
  // Without an SDK the shutdown closes the log only.
  EXPECT_FALSE(deps->Shutdown(deps->Context()));
  EXPECT_EQ(deps->LogFilePath(), "");
}

}  // namespace
}  // namespace tq::deps

namespace tq::deps {
namespace {

TEST_F(ContainerTest, InitServicesListTheDiscoveredEndpoints) {
  WriteConfig("token: q5.x\nfolder-id: f\nendpoint: " + cloud_.address() + "\n");
  auto deps = NewDeps({"--plaintext", "init"});
  auto services = NewInitServices(deps.get());
  ASSERT_TRUE(services.ok()) << services.error().Text();
  auto transport = services->EndpointTransport();
  ASSERT_TRUE(transport.ok()) << transport.error().Text();
  sdk::Endpoint endpoint =
      *sdk::EndpointParams(cloud_.address(), transport->endpoint_options).Build();
  for (auto& d : transport->discovery_dial_options) endpoint.dial_options.push_back(d);
  auto listed = services->ListEndpoints(deps->CallContext(),
                                        std::make_shared<const sdk::Endpoint>(endpoint));
  ASSERT_TRUE(listed.ok()) << listed.error().Text();
  EXPECT_GT(listed->endpoints_size(), 0);

  // Nothing listens there: the failure names the call.
  sdk::Endpoint closed = *sdk::EndpointParams("127.0.0.1:1", transport->endpoint_options).Build();
  auto failed = services->ListEndpoints(deps->CallContext(),
                                        std::make_shared<const sdk::Endpoint>(closed));
  ASSERT_FALSE(failed.ok());
  EXPECT_TRUE(failed.error().Text().starts_with("list api endpoints: ")) << failed.error().Text();
}

TEST(InitServicesTest, OtherContainersAreRefused) {
  auto stub = NewStubDependencies();
  EXPECT_EQ(NewInitServices(stub.get()).error().Text(),
            "public init requires public dependencies, got *dependencies.StubDependencies");
  EXPECT_EQ(NewInitServices(nullptr).error().Text(),
            "public init requires public dependencies, got <nil>");
}

TEST(StubDependenciesTest, DefaultsAreHarmlessAndFieldsAreReturned) {
  auto stub = NewStubDependencies();
  ASSERT_NE(stub->log_file_value, nullptr);
  EXPECT_TRUE(stub->Filesystem().Stat("stub.log").ok());
  stub->Stdout() << "dropped";
  stub->Stderr() << "dropped";
  std::string line;
  EXPECT_FALSE(std::getline(stub->Stdin(), line));
  EXPECT_FALSE(stub->PrepareCommand(stub->context_value));
  EXPECT_EQ(*stub->Encode(stub->context_value, framework::Value(), "", {}), "");
  auto sdk = stub->SDK();
  ASSERT_TRUE(sdk.ok());
  EXPECT_EQ(*sdk, nullptr);

  std::ostringstream out;
  stub->stdout_value = &out;
  stub->sdk_error = lib::errors::New("offline");
  stub->bin_name_value = "tq";
  stub->Stdout() << "kept";
  EXPECT_EQ(out.str(), "kept");
  EXPECT_EQ(stub->SDK().error().Text(), "offline");
}

}  // namespace
}  // namespace tq::deps
