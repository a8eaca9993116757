// Test support for hand-written commands: a container that is both the framework's container and
// the run's services, over an SDK that talks to the fake platform, and a fixture that runs a
// command group through the parser and records the value the runner returned.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "commands/kit/test_run_services.h"
#include "fakes/fakecloud/fake_cloud.h"
#include "framework/basic_dependencies.h"
#include "framework/command.h"
#include "lib/clock/fake_clock.h"
#include "lib/fs/mem_file_system.h"
#include "output/result.h"
#include "sdk/sdk.h"
#include "sdk/sdk_test_util.h"

namespace tq::commands::kit::testing {

// Keeps the last value the pipeline asked to print.
class RecordingEncoder final : public framework::Encoder {
 public:
  lib::errors::Result<std::string> Encode(const framework::Value& value, std::string_view,
                                          const std::vector<framework::Column>&) override {
    last = value;
    ++calls;
    return std::string();
  }
  framework::Value last;
  int calls = 0;
};

// What one run of a command gave.
struct RunOutcome {
  lib::errors::Error error;
  framework::Value value;  // what the runner returned (empty: nothing printed)
  std::string err;         // the error stream

  // The printed result as the output layer sees it; an empty Result for nothing.
  output::Result result() const {
    if (!value.has_value()) return output::Result();
    const auto* r = std::any_cast<output::Result>(&value);
    return r ? *r : output::Result();
  }
};

// A started fake platform, an SDK routed to it and a container with the profile's folder
// "folder1". Run() executes "tq <service> <args...>" with `group` hung under the service node.
class CommandTest : public sdk::testing::FakeCloudTest {
 protected:
  void SetUp() override {
    FakeCloudTest::SetUp();
    auto built = sdk::Sdk::Build(Ctx(), {sdk::WithCredentials(sdk::NoCredentials()),
                                         sdk::WithEndpointsResolver(sdk::testing::PlaintextResolver(
                                             fake_.address(), {"tarvon.rozuz"}))});
    ASSERT_TRUE(built.ok()) << built.error();
    deps_.sdk = *built;
    deps_.profile.folder_id = "folder1";
    deps_.encoder = encoder_;
  }

  RunOutcome Run(const framework::CommandPtr& group, std::vector<std::string> args,
                 const std::string& service = "compute") {
    auto root = std::make_shared<framework::Command>();
    root->use = "tq";
    root->deps = &deps_;
    auto node = std::make_shared<framework::Command>();
    node->use = service;
    node->sub_commands = {group};
    root->sub_commands = {node};
    args.insert(args.begin(), service);
    encoder_->last.reset();
    err_.str("");
    RunOutcome outcome;
    auto [ran, error] = root->ExecuteC(framework::Context::Background(), args);
    outcome.error = error;
    outcome.value = encoder_->last;
    outcome.err = err_.str();
    return outcome;
  }

  // The requests the fake received for `method` ("pkg.Service.Method"), parsed as T.
  template <class T>
  std::vector<T> Requests(const std::string& method) {
    std::vector<T> out;
    for (const auto& call : fake_.Calls(method)) {
      T request;
      EXPECT_TRUE(call.RequestAs(&request));
      out.push_back(std::move(request));
    }
    return out;
  }

  std::ostringstream out_;
  std::ostringstream err_;
  lib::fs::MemFileSystem fs_;
  lib::clock::FakeClock clock_;
  std::shared_ptr<RecordingEncoder> encoder_ = std::make_shared<RecordingEncoder>();
  TestRunDependencies deps_{out_, err_, fs_, clock_};
};

}  // namespace tq::commands::kit::testing
