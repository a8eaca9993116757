// Test peers of the SSH commands: a certificate authority made with ssh-keygen, a gRPC server
// whose calls a test answers with a function (the certificate service must sign the very key
// a run makes), run dependencies over a temporary home, and an SDK routed to the fakes.
#pragma once

#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/server.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "commands/kit/run_services.h"
#include "framework/basic_dependencies.h"
#include "lib/clock/clock.h"
#include "lib/fs/real_file_system.h"
#include "sdk/sdk.h"

namespace tq::commands::compute::ssh::testing {

// Runs a program with arguments and waits; its exit status (-1 when it could not run).
int RunProgram(const std::vector<std::string>& argv, const std::string& stdout_path = "");

// A folder under the test temp folder, removed with its content.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& data, int mode = 0600);

// An ed25519 user CA.
class TestCa {
 public:
  TestCa();
  bool ok() const { return ok_; }
  // "<type> <base64>" of the CA key, for TrustedUserCAKeys.
  std::string PublicKeyPath() const { return dir_ / "ca.pub"; }
  // The certificate line of `public_key_line` with these principals ("" on failure).
  std::string Sign(const std::string& public_key_line, const std::vector<std::string>& principals);

 private:
  TempDir dir_;
  bool ok_ = false;
  int serial_ = 0;
  std::mutex mu_;
};

// A gRPC server on 127.0.0.1 answering every unary call with `handler`.
class FuncServer {
 public:
  // (full method "/pkg.Service/Method", request bytes, response bytes out) -> status
  using Handler = std::function<grpc::Status(const std::string&, const std::string&, std::string*)>;
  explicit FuncServer(Handler handler);
  ~FuncServer();
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  // Every request, oldest first.
  std::vector<std::pair<std::string, std::string>> Calls() const;

 private:
  class Service;
  std::unique_ptr<Service> service_;
  std::unique_ptr<grpc::Server> server_;
  int port_ = 0;
};

// An SDK sending `routes` (method prefix, address) in plaintext, longest prefix first.
std::shared_ptr<sdk::Sdk> BuildSdk(const std::vector<std::pair<std::string, std::string>>& routes);

// The container of a test run, and its seam: the test's streams, the real file system and
// clock, a given home folder and SDK; the profile's ids fill scope fields.
class TestRunDeps final : public framework::BasicDependencies, public kit::RunServices {
 public:
  TestRunDeps() : BasicDependencies(out, err, fs_, clock_) {}
  ~TestRunDeps() override;

  std::shared_ptr<sdk::Sdk> sdk;
  std::string home;
  std::string folder_id, rozuz_id, organization_id;
  std::ostringstream out, err;
  int stdin_fd = -1;  // -1: /dev/null

  lib::errors::Result<std::shared_ptr<sdk::Sdk>> SDK() override;
  const sdk::Context& CallContext() const override { return call_ctx_; }
  const config::V2Profile& Profile() const override;
  void Propagate(const sdk::Context& ctx, google::protobuf::Message* request) override;
  const std::string& HomeDir() const override { return home; }
  std::istream* Stdin() const override { return nullptr; }
  int StdinFd() const override;
  const lib::log::Logger& RunLogger() const override { return logger_; }
  void LogInfo(std::string_view) override {}
  std::string UpdateSource() const override { return ""; }

 private:
  lib::fs::RealFileSystem fs_;
  lib::clock::RealClock clock_;
  lib::log::Logger logger_;
  // A guard against a hung test, not a timing check.
  sdk::Context call_ctx_ = sdk::Context::Background().WithTimeout(std::chrono::seconds(120)).first;
  mutable config::V2Profile profile_;
  mutable int null_fd_ = -1;
};

}  // namespace tq::commands::compute::ssh::testing
