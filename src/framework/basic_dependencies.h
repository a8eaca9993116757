// A plain Dependencies: every answer is a field the owner sets. Filtering returns the value
// unchanged; encoding goes through an Encoder (PlainEncoder unless replaced).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "framework/dependencies.h"

namespace tq::framework {

class BasicDependencies : public Dependencies {
 public:
  // Streams and the file system must outlive the container.
  BasicDependencies(std::ostream& out, std::ostream& err, lib::fs::FileSystem& fs,
                    lib::clock::Clock& clock);

  framework::Logger* Logger() override { return logger; }
  std::ostream& Stdout() override { return *out_; }
  std::ostream& Stderr() override { return *err_; }
  lib::errors::Error PrepareCommand(const Context& ctx) override;
  lib::errors::Result<Value> Filter(const Context& ctx, const Value& value) override;
  lib::errors::Result<std::string> Encode(const Context& ctx, const Value& value,
                                          std::string_view default_format,
                                          const std::vector<Column>& default_columns) override;
  bool PrintMetadata() override { return print_metadata; }
  lib::fs::FileSystem& Filesystem() override { return *fs_; }
  std::string ConfigDir() override { return config_dir; }
  bool Interactive() override { return interactive; }
  bool NoPager() override { return no_pager; }
  std::string Getenv(std::string_view name) override;
  lib::clock::Clock& Clock() override { return *clock_; }

  // Settings, public so that the owner fills them in.
  framework::Logger* logger = nullptr;
  bool print_metadata = false;
  bool interactive = false;
  bool no_pager = false;
  std::string config_dir;
  std::string output_format;  // the profile's format; empty: the command's default
  std::map<std::string, std::string, std::less<>> env;
  std::function<lib::errors::Error(const Context&)> prepare;
  std::function<lib::errors::Result<Value>(const Context&, const Value&)> filter;
  std::shared_ptr<Encoder> encoder = std::make_shared<PlainEncoder>();
  int prepare_calls = 0;

 private:
  std::ostream* out_;
  std::ostream* err_;
  lib::fs::FileSystem* fs_;
  lib::clock::Clock* clock_;
};

}  // namespace tq::framework
