// An environment for in-process runs: captured streams, a temporary home folder and a fixed set
// of environment variables.
#pragma once

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/environment.h"
#include "lib/fs/real_file_system.h"
#include "lib/fs/test_dir.h"

namespace tq::app::testing {

class MapOsEnv final : public OsEnv {
 public:
  std::string Getenv(std::string_view name) const override {
    auto it = vars.find(std::string(name));
    return it == vars.end() ? std::string() : it->second;
  }
  std::map<std::string, std::string> vars;
};

struct TestEnv {
  TestEnv() {
    vars = std::make_shared<MapOsEnv>();
    // No instance-metadata service: a closed loopback port keeps the folder look-up local.
    vars->vars["TQ_METADATA_ADDR"] = "127.0.0.1:1";
    env.os_env = vars;
    env.home_dir = home.path();
    env.out = &out;
    env.err = &err;
    env.build_parameters = std::make_shared<ConstantParams>(GetConstantParams("public"));
    env.build_parameters->version_tag = "1.52.0";
    env = *env.WithDefaults();
  }

  // Writes the default configuration file.
  void WriteConfig(const std::string& text) {
    lib::fs::RealFileSystem fs;
    (void)fs.MkdirAll(home / ".config/tarvon-rozuz", 0700);
    (void)fs.WriteFile(env.ConfigPath(), text, 0600);
  }

  lib::fs::TestDir home;
  std::shared_ptr<MapOsEnv> vars;
  std::ostringstream out;
  std::ostringstream err;
  Environment env;
};

}  // namespace tq::app::testing
