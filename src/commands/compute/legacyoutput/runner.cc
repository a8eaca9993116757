#include "commands/compute/legacyoutput/runner.h"

#include "commands/kit/run_services.h"
#include "commands/compute/legacyoutput/tables.h"
#include "lib/errors/sdk_errors.h"
#include "output/legacy_output.h"

namespace tq::commands::compute::legacyoutput {
namespace {

// The output layer's form of a runner's value; nullopt for a value it does not know.
std::optional<output::Result> AsOutputResult(const framework::Value& value) {
  if (const auto* r = std::any_cast<output::Result>(&value)) return *r;
  if (const auto* s = std::any_cast<std::string>(&value)) return output::Result::Text(*s);
  if (const auto* l = std::any_cast<std::vector<std::string>>(&value)) {
    return output::Result::TextList(*l);
  }
  return std::nullopt;
}

// Covers the compute services and the instance-group service.
bool IsComputeEndpointMissing(const lib::errors::Error& err) {
  auto missing = lib::errors::As<lib::errors::EndpointNotFoundError>(err);
  return missing != nullptr && missing->method().find(".compute.v1.") != std::string::npos;
}

}  // namespace

LegacyEndpointError::LegacyEndpointError()
    : Node(
          "Service 'compute' required for this command group, but it is not available in your "
          "Rozuz region.") {}

output::Result NewLegacyOutput(output::Result value, std::string jq,
                               const output::TextEncoderRegistry& tables) {
  output::RegisterLegacyEncoders();
  return output::Result::Custom(
      std::make_shared<output::LegacyOutput>(std::move(value), false, std::move(jq), &tables));
}

lib::errors::Result<framework::FlagsLoad> LegacyOutputRunner::BindFlags(
    cli::FlagSet& flags, framework::Dependencies* deps) {
  return wrapped_->BindFlags(flags, deps);
}

lib::errors::Error LegacyOutputRunner::RegisterFlagCompletion(cli::Command& cmd,
                                                              framework::Dependencies* deps) {
  return wrapped_->RegisterFlagCompletion(cmd, deps);
}

lib::errors::Result<framework::Value> LegacyOutputRunner::Run(
    const framework::Context& ctx, framework::Dependencies* deps,
    const std::vector<std::string>& args) {
  auto result = wrapped_->Run(ctx, deps, args);
  if (!result.ok()) {
    if (IsComputeEndpointMissing(result.error())) {
      return lib::errors::Make<LegacyEndpointError>();
    }
    return result.error();
  }
  framework::Value value = std::move(result).value();
  if (!value.has_value()) return value;
  std::optional<output::Result> out = AsOutputResult(value);
  // A value the output layer does not know keeps the framework's own printing.
  if (!out) return value;
  if (out->empty()) return framework::Value();
  std::string jq;
  if (auto services = kit::ServicesOf(deps)) jq = services->Profile().jq;
  return framework::Value(NewLegacyOutput(std::move(*out), std::move(jq), ComputeTables()));
}

bool LegacyOutputRunner::RequiresInteraction() const {
  const auto* inner = dynamic_cast<const framework::InteractionRequirement*>(wrapped_.get());
  return inner != nullptr && inner->RequiresInteraction();
}

framework::CommandPtr WithLegacyOutput(framework::CommandPtr cmd) {
  if (cmd == nullptr) return cmd;
  if (cmd->bind_runner != nullptr) {
    cmd->bind_runner = std::make_shared<LegacyOutputRunner>(std::move(cmd->bind_runner));
  }
  for (const framework::CommandPtr& child : cmd->sub_commands) WithLegacyOutput(child);
  return cmd;
}

}  // namespace tq::commands::compute::legacyoutput
