// The runner of `tq version`: the product line "<product> <version> <os>/<arch>", or only the
// version with --semantic, then the extra build information as YAML when any is set.
#pragma once

#include <memory>
#include <string>

#include "commands/builtin/binary_info.h"
#include "framework/command.h"

namespace tq::commands::builtin {

class Version final : public framework::BindRunner {
 public:
  // `os` and `arch` are the platform words of the running build ("linux", "amd64").
  Version(BinaryInfo info, std::string bin_name, std::string os, std::string arch);

  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& flags,
                                                      framework::Dependencies* deps) override;
  lib::errors::Error RegisterFlagCompletion(cli::Command& cmd,
                                            framework::Dependencies* deps) override;
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override;

  bool semantic = false;

 private:
  BinaryInfo info_;
  std::string bin_name_;
  std::string os_;
  std::string arch_;
};

// The platform words of this build, in the spelling of release names and user agents.
std::string BuildOS();
std::string BuildArch();

}  // namespace tq::commands::builtin
