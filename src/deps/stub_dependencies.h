// The offline container: every value is a public field that its creator may set, and an unset
// one gives a harmless default (silent logger, discarding streams, in-memory files). The agent
// front end uses one for the requests that need no profile (discovery and description).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "config/v2_spec.h"
#include "framework/dependencies.h"
#include "lib/clock/clock.h"
#include "lib/fs/file_system.h"
#include "sdk/sdk.h"

namespace tq::deps {

class StubDependencies final : public framework::Dependencies {
 public:
  framework::Logger* logger_value = nullptr;  // null: silent
  std::shared_ptr<lib::fs::File> log_file_value;
  framework::Context context_value = framework::Context::Background();
  std::istream* stdin_value = nullptr;  // null: an empty reader
  std::ostream* stdout_value = nullptr;  // null: discarded
  std::ostream* stderr_value = nullptr;  // null: discarded
  std::shared_ptr<sdk::Sdk> sdk_value;
  lib::errors::Error sdk_error;
  std::shared_ptr<lib::fs::FileSystem> filesystem_value;
  std::string token_store_path_value;
  std::shared_ptr<lib::clock::Clock> clock_value;
  bool debug_value = false;
  bool debug_grpc_value = false;
  bool user_disabled_update_value = false;
  std::string active_profile_name_value;
  std::optional<config::V2Profile> active_profile_value;
  std::function<lib::errors::Error(const framework::Context&)> prepare_command_func;
  std::string trace_id_value;
  std::string trace_log_path_value;
  std::string tracing_endpoint_value;
  std::string home_dir_value;
  std::string config_dir_value;
  std::string config_path_value;
  std::string update_source_value;
  bool interactive_value = false;
  bool no_pager_value = false;
  std::function<lib::errors::Result<framework::Value>(const framework::Context&,
                                                      const framework::Value&)>
      filter_func;
  std::function<lib::errors::Result<std::string>(const framework::Context&,
                                                 const framework::Value&)>
      encode_func;
  std::function<void(const framework::Context&)> propagate_func;
  bool is_federation_iam_value = false;
  std::optional<config::V2ConfigFileSpec> config_map_value;
  bool print_metadata_value = false;
  bool internal_user_value = false;
  std::string application_path_value;
  std::string bin_name_value;
  bool auto_prompt_active_value = false;
  std::function<lib::errors::Error(const framework::Context&)> shutdown_func;

  // The SDK field and its error, as they are.
  lib::errors::Result<std::shared_ptr<sdk::Sdk>> SDK() const;
  const std::optional<config::V2Profile>& ActiveProfile() const { return active_profile_value; }
  std::istream& Stdin();
  lib::errors::Error Shutdown(const framework::Context& ctx) const;

  framework::Logger* Logger() override { return logger_value; }
  std::ostream& Stdout() override;
  std::ostream& Stderr() override;
  lib::errors::Error PrepareCommand(const framework::Context& ctx) override;
  lib::errors::Result<framework::Value> Filter(const framework::Context& ctx,
                                               const framework::Value& value) override;
  lib::errors::Result<std::string> Encode(const framework::Context& ctx,
                                          const framework::Value& value,
                                          std::string_view default_format,
                                          const std::vector<framework::Column>& columns) override;
  bool PrintMetadata() override { return print_metadata_value; }
  lib::fs::FileSystem& Filesystem() override;
  std::string ConfigDir() override { return config_dir_value; }
  bool Interactive() override { return interactive_value; }
  bool NoPager() override { return no_pager_value; }
  std::string Getenv(std::string_view) override { return ""; }
  lib::clock::Clock& Clock() override;

 private:
  std::ostringstream discard_out_;
  std::ostringstream discard_err_;
  std::istringstream empty_in_;
};

// A stub with an in-memory file system holding the log file "stub.log" (none when it cannot be
// made) and the real clock.
std::unique_ptr<StubDependencies> NewStubDependencies();

}  // namespace tq::deps
