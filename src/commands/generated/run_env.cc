#include "commands/generated/run_env.h"

#include "deps/public_dependencies.h"

namespace tq::commands::generated {
namespace {

class PublicRunEnv final : public RunEnv {
 public:
  explicit PublicRunEnv(deps::PublicDependencies* deps) : deps_(deps) {}

  lib::errors::Result<std::shared_ptr<const sdk::Connector>> SDK() override {
    auto sdk = deps_->SDK();
    if (!sdk.ok()) return sdk.error();
    return std::shared_ptr<const sdk::Connector>(*sdk);
  }
  sdk::Context CallContext() override { return deps_->CallContext(); }
  void Propagate(const sdk::Context& ctx, google::protobuf::Message* request) override {
    deps_->Propagate(ctx, request);
  }
  std::string FolderID() override {
    return deps_->ActiveProfile() ? deps_->ActiveProfile()->folder_id : "";
  }
  std::istream* Stdin() override { return deps_->Stdin(); }

 private:
  deps::PublicDependencies* deps_;
};

}  // namespace

std::shared_ptr<RunEnv> RunEnvOf(framework::Dependencies* deps) {
  if (auto* own = dynamic_cast<RunEnv*>(deps)) {
    return std::shared_ptr<RunEnv>(std::shared_ptr<RunEnv>(), own);
  }
  if (auto* pub = dynamic_cast<deps::PublicDependencies*>(deps)) {
    return std::make_shared<PublicRunEnv>(pub);
  }
  return nullptr;
}

}  // namespace tq::commands::generated
