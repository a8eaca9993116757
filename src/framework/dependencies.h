// The per-run dependency container as the framework sees it: the operations that the command
// pipeline, help, the deprecation warning and the operation waiter ask of it. The container of
// the configuration layer implements it; BasicDependencies (basic_dependencies.h) is the small
// implementation used until then and by tests.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "framework/context.h"
#include "framework/encoder.h"
#include "framework/logger.h"
#include "framework/value.h"
#include "lib/clock/clock.h"
#include "lib/errors/result.h"
#include "lib/fs/file_system.h"

namespace tq::framework {

class Dependencies {
 public:
  virtual ~Dependencies() = default;

  // The run's logger; may be null.
  virtual framework::Logger* Logger() = 0;
  virtual std::ostream& Stdout() = 0;
  virtual std::ostream& Stderr() = 0;
  // Makes sure the run has an active folder id.
  virtual lib::errors::Error PrepareCommand(const Context& ctx) = 0;
  // Applies --query/--jq; without a query the value comes back unchanged.
  virtual lib::errors::Result<Value> Filter(const Context& ctx, const Value& value) = 0;
  // The bytes of `value` in the run's output format, else `default_format`, else "text".
  virtual lib::errors::Result<std::string> Encode(const Context& ctx, const Value& value,
                                                  std::string_view default_format,
                                                  const std::vector<Column>& default_columns) = 0;
  // --print-metadata.
  virtual bool PrintMetadata() = 0;
  virtual lib::fs::FileSystem& Filesystem() = 0;
  // The folder of the configuration file.
  virtual std::string ConfigDir() = 0;
  // Both standard streams are terminals (or TQ_TEST_FORCE_INTERACTIVE), never in agent mode.
  virtual bool Interactive() = 0;
  // --no-pager.
  virtual bool NoPager() = 0;

  // From the process environment record: variable lookup ("" when unset) and the clock.
  virtual std::string Getenv(std::string_view name) = 0;
  virtual lib::clock::Clock& Clock() = 0;
};

}  // namespace tq::framework
