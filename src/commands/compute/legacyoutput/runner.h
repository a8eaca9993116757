// The runner around every compute command: it gives a missing compute endpoint its own message
// and hands each result to the older output style, which prints it with the compute tables.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/command.h"
#include "framework/runner_traits.h"
#include "output/result.h"
#include "output/text_registry.h"

namespace tq::commands::compute::legacyoutput {

// "Service 'compute' required for this command group, but it is not available in your Rozuz
// region."
class LegacyEndpointError final : public lib::errors::Node {
 public:
  LegacyEndpointError();
};

// A result in the older output style with the compute tables: it encodes itself (yaml, json,
// json-rest, jsonpath=, a table for lists in the text format, --jq).
output::Result NewLegacyOutput(output::Result value, std::string jq,
                               const output::TextEncoderRegistry& tables);

// Transparent to the front ends: what they ask of a runner is answered by the wrapped one.
class LegacyOutputRunner final : public framework::BindRunner,
                                 public framework::InteractionRequirement {
 public:
  explicit LegacyOutputRunner(std::shared_ptr<framework::BindRunner> wrapped)
      : wrapped_(std::move(wrapped)) {}

  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& flags,
                                                      framework::Dependencies* deps) override;
  lib::errors::Error RegisterFlagCompletion(cli::Command& cmd,
                                            framework::Dependencies* deps) override;
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override;
  bool RequiresInteraction() const override;

  const std::shared_ptr<framework::BindRunner>& wrapped() const { return wrapped_; }

 private:
  std::shared_ptr<framework::BindRunner> wrapped_;
};

// Puts a LegacyOutputRunner around the runner of `cmd` and of every command below it; pure
// groups stay without one. Returns `cmd`.
framework::CommandPtr WithLegacyOutput(framework::CommandPtr cmd);

}  // namespace tq::commands::compute::legacyoutput
