#include "app/environment.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>

#include "config/paths.h"
#include "lib/errors/os_errors.h"
#include "lib/errors/panic.h"
#include "lib/fs/path.h"
#include "lib/fs/real_file_system.h"

namespace tq::app {

std::string RealOsEnv::Getenv(std::string_view name) const {
  const char* value = std::getenv(std::string(name).c_str());
  return value == nullptr ? std::string() : std::string(value);
}

namespace {

void SystemRandom(std::span<unsigned char> buffer) {
  size_t done = 0;
  while (done < buffer.size()) {
    ssize_t n = ::getrandom(buffer.data() + done, buffer.size() - done, 0);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      // Key material must never come from a weaker source.
      lib::errors::Panic(lib::errors::Errorf("getrandom: %w", lib::errors::NewErrnoError(errno)));
    }
  }
}

}  // namespace

lib::errors::Result<std::string> UserHomeDir() {
  auto home = config::UserHomeDir();
  if (!home.ok()) return lib::errors::Errorf("user home dir: %w", home.error());
  return home;
}

lib::errors::Result<Environment> Environment::WithDefaults() const {
  Environment env = *this;
  if (!env.fs) env.fs = std::make_shared<lib::fs::RealFileSystem>();
  if (!env.args) env.args.emplace();
  if (!env.clock) env.clock = std::make_shared<lib::clock::RealClock>();
  if (env.in == nullptr) env.in = &std::cin;
  if (env.err == nullptr) env.err = &std::cerr;
  if (env.out == nullptr) env.out = &std::cout;
  if (!env.rand) env.rand = SystemRandom;
  if (!env.os_env) env.os_env = std::make_shared<RealOsEnv>();
  if (env.home_dir.empty()) {
    auto home = UserHomeDir();
    if (!home.ok()) return home.error();
    env.home_dir = *home;
  }
  if (!env.build_parameters) {
    env.build_parameters = std::make_shared<ConstantParams>(GetConstantParams("public"));
  }
  if (env.build_parameters->application_path.empty()) {
    env.build_parameters->application_path = env.build_parameters->bin_name;
  }
  return env;
}

std::string Environment::ConfigPath() const {
  const std::string relative = build_parameters ? build_parameters->home_config_path : "";
  return lib::fs::Clean(home_dir + "/" + relative);
}

std::vector<std::string>& Environment::Args() {
  if (!args) args.emplace();
  return *args;
}

std::string Environment::Getenv(std::string_view name) const {
  return os_env ? os_env->Getenv(name) : std::string();
}

lib::errors::Result<Environment> PublicEnvironment(std::vector<std::string> args) {
  Environment env;
  env.args = std::move(args);
  env.build_parameters = PublicConstantParams();
  auto completed = env.WithDefaults();
  if (!completed.ok())
    return lib::errors::Errorf("create public environment: %w", completed.error());
  return completed;
}

std::vector<std::string> ProcessArgs(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

}  // namespace tq::app
