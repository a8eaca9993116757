// `tq compute ssh`: an interactive session on an instance through the system's `ssh` program,
// with a fresh key signed as an OS Login certificate unless the user names a key; and
// `ssh certificate export`, which stores such a key and certificate for other tools.
#pragma once

#include <string>
#include <vector>

#include "commands/kit/run_services.h"
#include "framework/command.h"

namespace tq::commands::compute::ssh {

struct SSHConnectRequest {
  std::string instance_id;
  std::string instance_name;
  std::string cert_login;
  bool internal_addr = false;
  bool public_addr = false;
  std::string identity_file;
  std::string folder_id;  // not a flag: the profile's folder
};

class SSH final : public framework::BindRunner {
 public:
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& flags,
                                                      framework::Dependencies* deps) override;
  lib::errors::Error RegisterFlagCompletion(cli::Command& cmd,
                                            framework::Dependencies* deps) override;
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override;

  SSHConnectRequest request;
};

struct CertExportRequest {
  std::string directory;
  std::string login;
  std::string organization_id;
  std::string rozuz_id;
};

class CertExport final : public framework::BindRunner {
 public:
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& flags,
                                                      framework::Dependencies* deps) override;
  lib::errors::Error RegisterFlagCompletion(cli::Command& cmd,
                                            framework::Dependencies* deps) override;
  // The result is the text "IDentity: <key path>\nCertificate: <certificate path>".
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override;

  CertExportRequest request;
};

// The `ssh` command with its group `certificate` and the command `export`, for the compute
// group of the older tree.
framework::CommandPtr NewSshCommand();

}  // namespace tq::commands::compute::ssh
