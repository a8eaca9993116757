#include "commands/kit/older_output.h"

#include <optional>
#include <string>
#include <vector>

#include "commands/kit/run_services.h"
#include "framework/runner_traits.h"
#include "output/legacy_output.h"

namespace tq::commands::kit {
namespace {

namespace errs = lib::errors;

class OlderOutputRunner final : public framework::BindRunner,
                                public framework::InteractionRequirement {
 public:
  OlderOutputRunner(std::shared_ptr<framework::BindRunner> wrapped,
                    const output::TextEncoderRegistry* tables)
      : wrapped_(std::move(wrapped)), tables_(tables) {}

  errs::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& flags,
                                               framework::Dependencies* deps) override {
    return wrapped_->BindFlags(flags, deps);
  }
  errs::Error RegisterFlagCompletion(cli::Command& cmd, framework::Dependencies* deps) override {
    return wrapped_->RegisterFlagCompletion(cmd, deps);
  }
  errs::Result<framework::Value> Run(const framework::Context& ctx, framework::Dependencies* deps,
                                     const std::vector<std::string>& args) override {
    auto result = wrapped_->Run(ctx, deps, args);
    if (!result.ok()) return result.error();
    framework::Value value = std::move(result).value();
    const auto* out = std::any_cast<output::Result>(&value);
    // A value the output layer does not know keeps the framework's own printing.
    if (out == nullptr) return value;
    if (out->empty()) return framework::Value();
    std::string jq;
    if (auto services = ServicesOf(deps)) jq = services->Profile().jq;
    output::RegisterLegacyEncoders();
    return framework::Value(output::Result::Custom(
        std::make_shared<output::LegacyOutput>(*out, false, std::move(jq), tables_)));
  }
  bool RequiresInteraction() const override {
    const auto* inner = dynamic_cast<const framework::InteractionRequirement*>(wrapped_.get());
    return inner != nullptr && inner->RequiresInteraction();
  }

 private:
  std::shared_ptr<framework::BindRunner> wrapped_;
  const output::TextEncoderRegistry* tables_;
};

}  // namespace

framework::CommandPtr WithOlderOutput(framework::CommandPtr cmd,
                                      const output::TextEncoderRegistry* tables) {
  if (cmd == nullptr) return cmd;
  cmd->default_output_format = "text";
  if (cmd->bind_runner != nullptr) {
    cmd->bind_runner = std::make_shared<OlderOutputRunner>(std::move(cmd->bind_runner), tables);
  }
  for (const framework::CommandPtr& child : cmd->sub_commands) WithOlderOutput(child, tables);
  return cmd;
}

}  // namespace tq::commands::kit
