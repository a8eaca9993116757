// `tq compute connect-to-serial-port`: the user's terminal on a serial port of an instance,
// reached over SSH through the platform's serial-console gateway.
#pragma once

#include <string>
#include <vector>

#include "commands/kit/run_services.h"
#include "framework/command.h"
#include "commands/kit/syncer.h"
#include "tarvon/rozuz/compute/v1/instance.pb.h"

namespace tq::commands::compute::serial {

struct SerialPortConnectRequest {
  std::string id;
  std::string name;
  std::string user;
  int64_t port = 1;
  std::string ssh_key;
  std::string folder_id;  // not a flag: the profile's folder
};

class SerialPortConnect final : public framework::BindRunner {
 public:
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& flags,
                                                      framework::Dependencies* deps) override;
  lib::errors::Error RegisterFlagCompletion(cli::Command& cmd,
                                            framework::Dependencies* deps) override;
  // Always an empty value; the session's end or its failure is the outcome.
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override;

  SerialPortConnectRequest request;
  // Certificates trusted for the known-hosts download; empty: the system's.
  std::string storage_ca_file;

 private:
  commands::kit::Syncer syncer_;
};

// The `connect-to-serial-port` command for the compute group of the older tree.
framework::CommandPtr NewConnectToSerialPortCommand();

}  // namespace tq::commands::compute::serial
