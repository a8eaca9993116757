// Shared set-up of the tests: one occurrence of a composite flag parsed into an element, and a
// run whose SDK talks to the fake platform.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "cli/flag_set.h"
#include "commands/kit/test_run_services.h"
#include "config/v2_spec.h"
#include "fakes/fakecloud/fake_cloud.h"
#include "fakes/fakecloud/reply.h"
#include "flags/keyvalue/flag_set.h"
#include "framework/basic_dependencies.h"
#include "framework/command.h"
#include "lib/clock/clock.h"
#include "lib/fs/mem_file_system.h"
#include "sdk/sdk.h"

namespace tq::commands::compute::create::testing {

// The element of one occurrence `text`, or the property set's parse error.
template <typename Elem>
lib::errors::Result<std::shared_ptr<Elem>> ParseOccurrence(const std::string& text,
                                                           bool coi = false) {
  auto elem = std::make_shared<Elem>();
  if constexpr (requires { elem->coi; }) elem->coi = coi;
  flags::keyvalue::FlagSet fs;
  elem->BindFlags(fs);
  if (auto err = fs.Parse(text)) return err;
  return elem;
}

inline std::shared_ptr<sdk::PrefixEndpointsResolver> PlaintextTo(const std::string& address) {
  sdk::PrefixToEndpoint map;
  map.Set("tarvon.rozuz",
          std::make_shared<sdk::EndpointParams>(address, std::vector{sdk::PlaintextOption()}));
  return std::make_shared<sdk::PrefixEndpointsResolver>(std::move(map));
}

// A container with its own seam: an SDK over `address`, built on first use, and a profile the
// test fills.
class TestDeps final : public kit::testing::TestRunDependencies {
 public:
  TestDeps(std::string address, std::ostream& out, std::ostream& err, lib::fs::FileSystem& fs,
           lib::clock::Clock& clock)
      : TestRunDependencies(out, err, fs, clock), address_(std::move(address)) {
    call_ctx = sdk::Context::Background().WithTimeout(std::chrono::seconds(60)).first;
  }

  lib::errors::Result<std::shared_ptr<sdk::Sdk>> SDK() override {
    if (!sdk) {
      auto built =
          sdk::Sdk::Build(CallContext(), {sdk::WithCredentials(sdk::NoCredentials()),
                                          sdk::WithEndpointsResolver(PlaintextTo(address_))});
      if (!built.ok()) return built.error();
      sdk = *built;
    }
    return sdk;
  }

  std::vector<std::string>& log = info_lines;

 private:
  std::string address_;
};

// A started fake and a run against it; the profile's folder is "tf1folder".
class FakeCloudRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(fake_.Start(&error)) << error;
    deps_ = std::make_unique<TestDeps>(fake_.address(), out_, err_, fs_, clock_);
    deps_->profile.folder_id = "tf1folder";
    run_ = std::make_unique<kit::Run>(framework::Context::Background(), deps_.get());
  }

  void Script(const std::string& method, const google::protobuf::MessageLite& reply) {
    std::string error;
    ASSERT_TRUE(fake_.Script(method, fakes::Reply::Ok(reply), &error)) << error;
  }

  fakes::FakeCloud fake_;
  std::ostringstream out_, err_;
  lib::fs::MemFileSystem fs_;
  lib::clock::RealClock clock_;
  std::unique_ptr<TestDeps> deps_;
  std::unique_ptr<kit::Run> run_;
};

}  // namespace tq::commands::compute::create::testing

namespace tq::commands::compute::create::testing {

// Binds `runner` on a fresh flag set, parses `args` and runs it with the rest.
inline lib::errors::Result<framework::Value> RunCommand(framework::BindRunner& runner,
                                                        framework::Dependencies* deps,
                                                        const std::vector<std::string>& args) {
  cli::FlagSet fs("test");
  auto load = runner.BindFlags(fs, deps);
  if (!load.ok()) return load.error();
  cli::Error parsed = fs.Parse(args);
  if (!parsed.ok()) return lib::errors::New(parsed.message());
  return runner.Run(framework::Context::Background(), deps, fs.Args());
}

// An operation finished at once with `response`.
inline fakes::Reply DoneOperation(const google::protobuf::MessageLite& metadata,
                                  const google::protobuf::MessageLite& response) {
  fakes::OperationPlan plan;
  plan.operation.set_id("op1");
  *plan.operation.mutable_metadata() = fakes::PackAny(metadata);
  *plan.operation.mutable_response() = fakes::PackAny(response);
  plan.done_at_once = true;
  return fakes::Reply::Operation(plan);
}

}  // namespace tq::commands::compute::create::testing
