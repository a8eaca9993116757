// A small host for the agent's tests: a command tree with runners whose behaviour the tests
// choose (results, output, failures, interaction, a read contract), a run container over plain
// dependencies, and Serve/Process wired to them.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "agent/host.h"
#include "agent/serve.h"
#include "framework/basic_dependencies.h"
#include "framework/test_tree.h"
#include "lib/clock/clock.h"
#include "lib/errors/client_error.h"
#include "lib/fs/mem_file_system.h"
#include "output/result.h"

namespace tq::agent::testing {

using framework::testing::FakeRunner;

// A runner that does what `run` says with the run's container.
class FnRunner : public framework::BindRunner, public InteractionRequirement {
 public:
  using RunFn = std::function<lib::errors::Result<framework::Value>(
      framework::Dependencies*, const std::vector<std::string>&)>;
  explicit FnRunner(RunFn run) : run_(std::move(run)) {}

  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& flags,
                                                      framework::Dependencies* deps) override {
    for (const auto& bind : binders) bind(flags);
    if (observe != nullptr) {
      if (auto* o = dynamic_cast<CommandRequestObserver*>(deps)) o->ObserveCommandRequest(*observe);
    }
    return framework::FlagsLoad();
  }
  lib::errors::Error RegisterFlagCompletion(cli::Command&, framework::Dependencies*) override {
    return {};
  }
  lib::errors::Result<framework::Value> Run(const framework::Context&,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override {
    return run_(deps, args);
  }
  bool RequiresInteraction() const override { return interactive; }

  std::vector<std::function<void(cli::FlagSet&)>> binders;
  bool interactive = false;
  // A request model handed to an observing container while flags are bound.
  std::shared_ptr<google::protobuf::Message> observe;

 private:
  RunFn run_;
};

inline framework::CommandPtr FnLeaf(std::string use, std::shared_ptr<FnRunner> runner) {
  auto c = framework::testing::Node(std::move(use), "Runs " + use);
  c->bind_runner = std::move(runner);
  return c;
}

// The run's container: plain dependencies over the run's streams; an SDK when the test gives
// one; Propagate fills folder_id with `folder_id`.
class TestRunDependencies final : public RunDependencies {
 public:
  explicit TestRunDependencies(const Env& env) : deps_(*env.out, *env.err, fs_, clock_) {}
  framework::Dependencies& Deps() override { return deps_; }
  const framework::Context& Context() override { return ctx_; }
  sdk::Context CallContext() override { return sdk::Context::Background(); }
  lib::errors::Result<std::shared_ptr<sdk::Sdk>> SDK() override {
    if (!sdk) return lib::errors::New("no SDK in this test");
    return sdk;
  }
  void Propagate(const sdk::Context&, google::protobuf::Message* request) override {
    const auto* f = request->GetDescriptor()->FindFieldByName("folder_id");
    if (f != nullptr && request->GetReflection()->GetString(*request, f).empty()) {
      request->GetReflection()->SetString(request, f, folder_id);
    }
  }
  lib::errors::Error Shutdown() override { return {}; }

  std::shared_ptr<sdk::Sdk> sdk;
  std::string folder_id = "folder-from-profile";
  framework::BasicDependencies& basic() { return deps_; }

 private:
  lib::fs::MemFileSystem fs_;
  lib::clock::RealClock clock_;
  framework::BasicDependencies deps_;
  framework::Context ctx_ = framework::Context::Background();
};

// The host: a tree builder, an opener and the arguments each run saw.
struct Host {
  std::function<void(framework::Command& root)> extend;  // adds the test's own commands
  std::function<void(TestRunDependencies&)> configure;   // adjusts each run's container
  std::vector<std::vector<std::string>> run_args;        // the run environments' arguments
  bool legacy = true;

  TreeBuilder Builder() {
    return [this](framework::Dependencies* deps, const Env&) {
      framework::testing::Tree t = framework::testing::MakeTree(deps);
      if (extend) extend(*t.root);
      return t.root;
    };
  }
  DependencyOpener Opener() {
    return [this](const Env& env) {
      run_args.push_back(env.args);
      auto deps = std::make_unique<TestRunDependencies>(env);
      if (configure) configure(*deps);
      return std::make_pair(std::unique_ptr<RunDependencies>(std::move(deps)),
                            lib::errors::Error());
    };
  }
  Runner MakeRunner() {
    return [this](Env& env) {
      if (!env.args.empty() && env.args.front() == "--agent") {
        return Serve(env, Builder(), Opener(), legacy);
      }
      return 2;
    };
  }
};

struct Answer {
  int code = 0;
  std::string out;
};

// Serve for one request in this process.
inline Answer ServeRequest(Host& host, const std::string& request,
                           std::vector<std::string> args = {"--agent"}) {
  std::istringstream in(request);
  std::ostringstream out;
  std::ostringstream err;
  Env env;
  env.args = std::move(args);
  env.in = &in;
  env.out = &out;
  env.err = &err;
  env.bin_name = "tq";
  int code = Serve(env, host.Builder(), host.Opener(), host.legacy);
  return {code, out.str()};
}

}  // namespace tq::agent::testing
