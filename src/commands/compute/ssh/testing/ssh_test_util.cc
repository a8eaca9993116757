#include "commands/compute/ssh/testing/ssh_test_util.h"

#include <fcntl.h>
#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/server_builder.h>
#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/server_callback.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "sdk/endpoints.h"

extern char** environ;

namespace tq::commands::compute::ssh::testing {

int RunProgram(const std::vector<std::string>& argv, const std::string& stdout_path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1,
                                   stdout_path.empty() ? "/dev/null" : stdout_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args;
  std::vector<std::string> copy = argv;
  for (auto& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TempDir::TempDir() {
  std::string pattern = ::testing::TempDir() + "tq_ssh_XXXXXX";
  path_ = mkdtemp(pattern.data()) != nullptr ? pattern : "";
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& data, int mode) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
  if (fd < 0) return;
  (void)!::write(fd, data.data(), data.size());
  ::fchmod(fd, mode);
  ::close(fd);
}

namespace {

// Found once, so that tests may change the search path while the CA signs.
const std::string& SshKeygen() {
  static const std::string path =
      ::access("/usr/bin/ssh-keygen", X_OK) == 0 ? "/usr/bin/ssh-keygen" : "ssh-keygen";
  return path;
}

}  // namespace

TestCa::TestCa() {
  ok_ = RunProgram({SshKeygen(), "-q", "-t", "ed25519", "-N", "", "-C", "test-ca", "-f",
                    dir_ / "ca"}) == 0;
}

std::string TestCa::Sign(const std::string& public_key_line,
                         const std::vector<std::string>& principals) {
  std::lock_guard<std::mutex> lock(mu_);
  const std::string base = dir_ / ("user" + std::to_string(++serial_));
  WriteFile(base + ".pub", public_key_line + "\n");
  std::vector<std::string> argv = {SshKeygen(), "-q", "-s", dir_ / "ca", "-I", "test-user"};
  if (!principals.empty()) {
    std::string joined;
    for (const auto& p : principals) joined += (joined.empty() ? "" : ",") + p;
    argv.insert(argv.end(), {"-n", joined});
  }
  argv.push_back(base + ".pub");
  if (RunProgram(argv) != 0) return "";
  std::string cert = ReadFile(base + "-cert.pub");
  while (!cert.empty() && cert.back() == '\n') cert.pop_back();
  return cert;
}

class FuncServer::Service final : public grpc::CallbackGenericService {
 public:
  explicit Service(FuncServer::Handler handler) : handler_(std::move(handler)) {}

  grpc::ServerGenericBidiReactor* CreateReactor(grpc::GenericCallbackServerContext* ctx) override {
    return new Reactor(this, ctx);
  }

  std::vector<std::pair<std::string, std::string>> Calls() const {
    std::lock_guard<std::mutex> lock(mu_);
    return calls_;
  }

 private:
  class Reactor final : public grpc::ServerGenericBidiReactor {
   public:
    Reactor(Service* service, grpc::GenericCallbackServerContext* ctx)
        : service_(service), ctx_(ctx) {
      StartRead(&in_);
    }
    void OnReadDone(bool ok) override {
      if (!ok) {
        Finish(grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "no request"));
        return;
      }
      std::vector<grpc::Slice> slices;
      std::string request;
      if (in_.Dump(&slices).ok()) {
        for (const auto& s : slices)
          request.append(reinterpret_cast<const char*>(s.begin()), s.size());
      }
      {
        std::lock_guard<std::mutex> lock(service_->mu_);
        service_->calls_.emplace_back(ctx_->method(), request);
      }
      std::string response;
      status_ = service_->handler_(ctx_->method(), request, &response);
      if (!status_.ok()) {
        Finish(status_);
        return;
      }
      grpc::Slice slice(response);
      out_ = grpc::ByteBuffer(&slice, 1);
      StartWrite(&out_);
    }
    void OnWriteDone(bool) override { Finish(status_); }
    void OnDone() override { delete this; }

   private:
    Service* service_;
    grpc::GenericCallbackServerContext* ctx_;
    grpc::ByteBuffer in_, out_;
    grpc::Status status_;
  };

  FuncServer::Handler handler_;
  mutable std::mutex mu_;
  std::vector<std::pair<std::string, std::string>> calls_;
};

FuncServer::FuncServer(Handler handler) : service_(std::make_unique<Service>(std::move(handler))) {
  grpc::ServerBuilder builder;
  builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port_);
  builder.RegisterCallbackGenericService(service_.get());
  server_ = builder.BuildAndStart();
}

FuncServer::~FuncServer() {
  if (server_) server_->Shutdown();
}

std::vector<std::pair<std::string, std::string>> FuncServer::Calls() const {
  return service_->Calls();
}

std::shared_ptr<sdk::Sdk> BuildSdk(const std::vector<std::pair<std::string, std::string>>& routes) {
  sdk::PrefixToEndpoint map;
  for (const auto& [prefix, address] : routes) {
    map.Set(prefix,
            std::make_shared<sdk::EndpointParams>(address, std::vector{sdk::PlaintextOption()}));
  }
  auto resolver = std::make_shared<sdk::PrefixEndpointsResolver>(std::move(map));
  auto built = sdk::Sdk::Build(
      sdk::Context::Background(),
      {sdk::WithCredentials(sdk::NoCredentials()), sdk::WithEndpointsResolver(resolver)});
  return built.ok() ? *built : nullptr;
}

lib::errors::Result<std::shared_ptr<sdk::Sdk>> TestRunDeps::SDK() {
  if (!sdk) return lib::errors::New("failed to initialize SDK: no SDK in this test");
  return sdk;
}

const config::V2Profile& TestRunDeps::Profile() const {
  profile_.folder_id = folder_id;
  profile_.rozuz_id = rozuz_id;
  return profile_;
}

void TestRunDeps::Propagate(const sdk::Context&, google::protobuf::Message* request) {
  const google::protobuf::Descriptor* d = request->GetDescriptor();
  const google::protobuf::Reflection* r = request->GetReflection();
  for (const auto& [name, value] : std::vector<std::pair<std::string, const std::string*>>{
           {"folder_id", &folder_id}, {"rozuz_id", &rozuz_id}, {"organization_id", &organization_id}}) {
    const google::protobuf::FieldDescriptor* f = d->FindFieldByName(name);
    if (f != nullptr && r->GetString(*request, f).empty()) r->SetString(request, f, *value);
  }
}

int TestRunDeps::StdinFd() const {
  if (stdin_fd >= 0) return stdin_fd;
  if (null_fd_ < 0) null_fd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  return null_fd_;
}

TestRunDeps::~TestRunDeps() {
  if (null_fd_ >= 0) ::close(null_fd_);
}

}  // namespace tq::commands::compute::ssh::testing
