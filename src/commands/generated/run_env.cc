#include "commands/generated/run_env.h"

#include "commands/kit/run_services.h"

namespace tq::commands::generated {
namespace {

class PublicRunEnv final : public RunEnv {
 public:
  explicit PublicRunEnv(kit::RunServices* deps) : deps_(deps) {}

  lib::errors::Result<std::shared_ptr<const sdk::Connector>> SDK() override {
    auto sdk = deps_->SDK();
    if (!sdk.ok()) return sdk.error();
    return std::shared_ptr<const sdk::Connector>(*sdk);
  }
  sdk::Context CallContext() override { return deps_->CallContext(); }
  void Propagate(const sdk::Context& ctx, google::protobuf::Message* request) override {
    deps_->Propagate(ctx, request);
  }
  std::string FolderID() override { return deps_->Profile().folder_id; }
  std::istream* Stdin() override { return deps_->Stdin(); }

 private:
  kit::RunServices* deps_;
};

}  // namespace

std::shared_ptr<RunEnv> RunEnvOf(framework::Dependencies* deps) {
  if (auto* own = dynamic_cast<RunEnv*>(deps)) {
    return std::shared_ptr<RunEnv>(std::shared_ptr<RunEnv>(), own);
  }
  if (auto* pub = kit::ServicesOf(deps)) {
    return std::make_shared<PublicRunEnv>(pub);
  }
  return nullptr;
}

}  // namespace tq::commands::generated
