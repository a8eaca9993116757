#include "commands/common/run_services.h"

#include "deps/public_dependencies.h"
#include "lib/errors/panic.h"

namespace tq::commands::common {

namespace {

class PublicServices final : public RunServices {
 public:
  explicit PublicServices(deps::PublicDependencies* deps) : deps_(deps) {}

  lib::errors::Result<std::shared_ptr<sdk::Sdk>> SDK() override { return deps_->SDK(); }
  const config::V2Profile& ActiveProfile() override {
    static const config::V2Profile kEmpty;
    return deps_->ActiveProfile() ? *deps_->ActiveProfile() : kEmpty;
  }
  sdk::Context CallContext() override { return deps_->CallContext(); }
  std::string HomeDir() override { return deps_->HomeDir(); }
  void LogInfo(std::string_view message) override { deps_->RunLogger().Info(message); }

 private:
  deps::PublicDependencies* deps_;
};

}  // namespace

std::shared_ptr<RunServices> ServicesOf(framework::Dependencies* deps) {
  if (auto* own = dynamic_cast<RunServices*>(deps)) {
    return std::shared_ptr<RunServices>(std::shared_ptr<RunServices>(), own);
  }
  if (auto* pub = dynamic_cast<deps::PublicDependencies*>(deps)) {
    return std::make_shared<PublicServices>(pub);
  }
  return nullptr;
}

Run::Run(const framework::Context& ctx, framework::Dependencies* deps)
    : ctx_(ctx), deps_(deps), services_(ServicesOf(deps)) {
  if (!services_) lib::errors::Panic("the command's container offers no run services");
  auto [call_ctx, cancel] = services_->CallContext().WithCancel();
  call_ctx_ = std::move(call_ctx);
  cancel_ = std::move(cancel);
  link_ = ctx_.OnDone(cancel_);
}

Run::~Run() {
  link_.reset();
  if (cancel_) cancel_();
}

}  // namespace tq::commands::common
