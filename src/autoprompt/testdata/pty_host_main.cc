// Runs the composer over the test tree on the process's terminal and prints what the run
// would do: "ARGS:" and the words, then exits 0; 130 when the user aborted. With
// PTY_HOST_LIVE=1 a client is present and the kind "test.subnet" has a lister that reports,
// on the bare terminal, that it ran.
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "autoprompt/entry.h"
#include "autoprompt/suggesters/resourceid.h"
#include "autoprompt/test_tree.h"

namespace {

using namespace tq::autoprompt;

// A container with a client handle that listers only test for presence.
class LiveContainer final : public Container {
 public:
  tq::lib::fs::FileSystem* Fs() override { return nullptr; }
  std::string ConfigPath() override { return ""; }
  tq::framework::Context Context() override { return tq::framework::Context::Background(); }
  std::string ActiveProfileName() override { return "p"; }
  std::optional<Scope> ActiveScope() override { return Scope{"", "b1", ""}; }
  std::string TokenStorePath() override { return ""; }
  std::optional<ConfigMapView> ConfigMap() override { return std::nullopt; }
  tq::lib::errors::Result<std::shared_ptr<tq::sdk::Sdk>> SDK() override {
    static int storage = 0;
    return std::shared_ptr<tq::sdk::Sdk>(std::shared_ptr<void>(),
                                         reinterpret_cast<tq::sdk::Sdk*>(&storage));
  }
  tq::lib::errors::Result<std::shared_ptr<tq::sdk::Sdk>> RebuildSDK() override { return SDK(); }
  void SwitchProfile(const std::string&, const Scope&) override {}
};

}  // namespace

int main(int argc, char** argv) {
  testing::TestTree tree = testing::MakeTestTree();
  Environment env;
  env.args.assign(argv + 1, argv + argc);
  env.err = &std::cerr;
  tq::config::GlobalParams params;
  params.cli_auto_prompt = "on";
  LiveContainer live;
  Container* deps = nullptr;
  const char* live_env = std::getenv("PTY_HOST_LIVE");
  if (live_env != nullptr && std::string(live_env) == "1") {
    deps = &live;
    suggesters::SharedRegistry().Register(
        "test.subnet", [](const tq::framework::Context&, const suggesters::Deps& d) {
          const std::string line = "LISTER-RAN folder=" + d.folder_id + "\r\n";
          (void)!write(1, line.data(), line.size());
          return suggesters::SuggestResult(
              std::vector<suggesters::Item>{{"subnet-1", "subnet-1", "live subnet"}});
        });
  }
  MaybeRunResult r =
      MaybeRun(tq::framework::Context::Background(), tree.root.get(), env, &params, deps, "");
  if (r.error) {
    if (tq::lib::errors::Is(r.error, ErrUserAborted())) return 130;
    std::cerr << "ERROR: " << r.error.Text() << "\n";
    return 1;
  }
  std::cout << "ARGS:";
  for (const auto& a : r.args) std::cout << "[" << a << "]";
  std::cout << "\nPROMPTED:" << (r.prompted ? "yes" : "no") << "\n";
  return 0;
}
