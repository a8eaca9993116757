// The process environment record: everything a run reads of the operating system (arguments,
// streams, files, variables, clock, randomness, home folder) and the build type's constants.
// Tests fill in their own parts; WithDefaults completes the rest from the process.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/build_type.h"
#include "framework/registry.h"
#include "lib/clock/clock.h"
#include "lib/errors/result.h"
#include "lib/fs/file_system.h"

namespace tq::app {

// Lookup of environment variables; "" when unset.
class OsEnv {
 public:
  virtual ~OsEnv() = default;
  virtual std::string Getenv(std::string_view name) const = 0;
};

// The process's own variables.
class RealOsEnv final : public OsEnv {
 public:
  std::string Getenv(std::string_view name) const override;
};

// Fills a buffer with random bytes.
using RandomSource = std::function<void(std::span<unsigned char>)>;

struct Environment {
  // The arguments without the program's name; absent until set (absent differs from empty).
  std::optional<std::vector<std::string>> args;
  std::istream* in = nullptr;
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
  std::shared_ptr<lib::fs::FileSystem> fs;
  std::shared_ptr<const OsEnv> os_env;
  std::shared_ptr<lib::clock::Clock> clock;
  RandomSource rand;
  // Shared by every copy of the record.
  std::shared_ptr<ConstantParams> build_parameters;
  // The run goes to the older command tree v0.
  bool legacy_public_cli = false;
  // A command run by the agent front end in its own process: never interactive.
  bool agent_mode = false;
  std::string home_dir;
  // Set by the run while it builds a tree it will prune: the service roots worth building.
  framework::RootFilter reached_roots;

  // A copy with every unset field filled from the process (the record itself is left alone).
  // The only failure is a home folder that cannot be found: "user home dir: %w".
  lib::errors::Result<Environment> WithDefaults() const;

  // HomeDir and the build type's configuration path joined by "/" and cleaned.
  std::string ConfigPath() const;

  // The arguments; empty when absent.
  std::vector<std::string>& Args();
  std::string Getenv(std::string_view name) const;
};

// The home folder ($HOME, else the account's); "user home dir: %w" around the failure.
lib::errors::Result<std::string> UserHomeDir();

// The environment of this process: the process-wide constants, completed with the defaults.
// Failure: "create public environment: %w".
lib::errors::Result<Environment> PublicEnvironment(std::vector<std::string> args);

// The process arguments without the program's name (an empty list when there are none).
std::vector<std::string> ProcessArgs(int argc, char** argv);

}  // namespace tq::app
