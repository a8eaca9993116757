// Test support: the seam to the run as plain fields a test fills, and a container that is both
// the framework's container and the seam.
#pragma once

#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "commands/kit/run_services.h"
#include "framework/basic_dependencies.h"

namespace tq::commands::kit::testing {

class FakeRunServices : public RunServices {
 public:
  lib::errors::Result<std::shared_ptr<sdk::Sdk>> SDK() override {
    if (sdk_error) return sdk_error;
    return sdk;
  }
  const sdk::Context& CallContext() const override { return call_ctx; }
  const config::V2Profile& Profile() const override { return profile; }
  // The profile's folder and cloud fill the request's empty folder_id and rozuz_id.
  void Propagate(const sdk::Context&, google::protobuf::Message* request) override {
    const google::protobuf::Descriptor* d = request->GetDescriptor();
    const google::protobuf::Reflection* r = request->GetReflection();
    auto fill = [&](const char* name, const std::string& value) {
      const google::protobuf::FieldDescriptor* f = d->FindFieldByName(name);
      if (f != nullptr && r->GetString(*request, f).empty()) r->SetString(request, f, value);
    };
    fill("folder_id", profile.folder_id);
    fill("rozuz_id", profile.rozuz_id);
  }
  const std::string& HomeDir() const override { return home_dir; }
  std::istream* Stdin() const override { return stdin_stream; }
  int StdinFd() const override { return -1; }
  const lib::log::Logger& RunLogger() const override { return logger; }
  void LogInfo(std::string_view message) override { info_lines.emplace_back(message); }
  std::string UpdateSource() const override { return update_source; }

  std::shared_ptr<sdk::Sdk> sdk;
  lib::errors::Error sdk_error;
  sdk::Context call_ctx = sdk::Context::Background();
  config::V2Profile profile;
  std::string home_dir = "/home/u";
  std::istream* stdin_stream = nullptr;
  lib::log::Logger logger;
  std::string update_source;
  std::vector<std::string> info_lines;
};

class TestRunDependencies : public framework::BasicDependencies, public FakeRunServices {
 public:
  TestRunDependencies(std::ostream& out, std::ostream& err, lib::fs::FileSystem& fs,
                      lib::clock::Clock& clock)
      : BasicDependencies(out, err, fs, clock) {}
};

}  // namespace tq::commands::kit::testing
