// Test peers of the SSH commands: a certificate authority made with ssh-keygen, a gRPC server
// whose calls a test answers with a function (the certificate service must sign the very key
// a run makes), run dependencies over a temporary home, and an SDK routed to the fakes.
#pragma once

#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/server.h>

#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "commands/compute/ssh/run_deps.h"
#include "framework/basic_dependencies.h"
#include "lib/clock/clock.h"
#include "lib/fs/real_file_system.h"
#include "commands/cmdhelpers/home_file.h"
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

// The framework's container of a test run: the test's streams, the real file system and clock,
// and the test's home folder.
class TestFrameworkDeps final : public framework::BasicDependencies,
                                public commands::cmdhelpers::HomeDirSource {
 public:
  TestFrameworkDeps(std::ostream& out, std::ostream& err, const std::string* home)
      : BasicDependencies(out, err, fs_, clock_), home_(home) {}
  std::string HomeDir() const override { return *home_; }

 private:
  lib::fs::RealFileSystem fs_;
  lib::clock::RealClock clock_;
  const std::string* home_;
};

// Run dependencies over a given home folder and SDK; the profile's ids fill scope fields.
class TestRunDeps final : public RunDeps {
 public:
  std::shared_ptr<const sdk::Connector> sdk;
  std::string home;
  std::string folder_id, rozuz_id, organization_id;
  std::ostringstream out, err;
  int stdin_fd = -1;  // -1: /dev/null

  lib::errors::Result<std::shared_ptr<const sdk::Connector>> SDK() override;
  sdk::Context CallContext() override;
  void Propagate(const std::vector<std::pair<std::string, std::string*>>& fields) override;
  std::string HomeDir() override { return home; }
  std::ostream& Stdout() override { return out; }
  std::ostream& Stderr() override { return err; }
  int StdinFd() override;
  lib::log::Logger Logger() override { return {}; }
  framework::Dependencies* Framework() override { return &framework_; }

  ~TestRunDeps() override;

 private:
  int null_fd_ = -1;
  TestFrameworkDeps framework_{out, err, &home};
};

// A factory handing out a view of `deps` (owned by the test).
RunDepsFactory FactoryOf(TestRunDeps* deps);

}  // namespace tq::commands::compute::ssh::testing
