#include "commands/kit/access_binding_env.h"

#include <sstream>

#include "commands/kit/run_services.h"

namespace tq::commands::kit {
namespace {

class ContainerEnv final : public RunEnv {
 public:
  explicit ContainerEnv(framework::Dependencies* deps)
      : deps_(deps), run_(ServicesOf(deps)) {}

  lib::errors::Result<std::shared_ptr<const sdk::Connector>> SDK() override {
    if (run_ == nullptr) return lib::errors::New("no SDK in this run");
    auto sdk = run_->SDK();
    if (!sdk.ok()) return sdk.error();
    return std::shared_ptr<const sdk::Connector>(*sdk);
  }
  sdk::Context CallContext() override {
    return run_ != nullptr ? run_->CallContext() : sdk::Context::Background();
  }
  std::string FolderID() override {
    return run_ != nullptr ? run_->Profile().folder_id : "";
  }
  std::string CloudID() override {
    return run_ != nullptr ? run_->Profile().rozuz_id : "";
  }
  bool Interactive() override { return deps_->Interactive(); }
  std::istream& Stdin() override {
    return run_ != nullptr && run_->Stdin() != nullptr ? *run_->Stdin() : empty_;
  }
  std::ostream& Stderr() override { return deps_->Stderr(); }

 private:
  framework::Dependencies* deps_;
  RunServices* run_;
  std::istringstream empty_;
};

}  // namespace

std::unique_ptr<RunEnv> RunEnvOf(framework::Dependencies* deps) {
  return std::make_unique<ContainerEnv>(deps);
}

}  // namespace tq::commands::kit
