// The serial console end to end: the fake platform, the known-hosts list over HTTPS, a libssh
// gateway on loopback, and the terminal as a pseudo-terminal.
#include "commands/compute/serial/serial_command.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "commands/compute/serial/gateway_client.h"
#include "commands/compute/serial/testing/test_gateway.h"
#include "commands/compute/ssh/ssh_keys.h"
#include "commands/compute/ssh/testing/fixture.h"
#include "fakes/fakecloud/reply.h"
#include "fakes/fakecloud/self_signed.h"

namespace tq::commands::compute::serial {
namespace {

namespace v1 = tarvon::rozuz::compute::v1;
using fakes::Reply;
using testing::TestGateway;

constexpr char kUpdate[] = "tarvon.rozuz.compute.v1.InstanceService.Update";

class SerialTest : public ssh::testing::SshFixture {
 protected:
  void SetUp() override {
    SshFixture::SetUp();
    fakes::SelfSignedCert cert;
    std::string error;
    ASSERT_TRUE(fakes::MakeSelfSignedCert(&cert, &error)) << error;
    ssh::testing::WriteFile(tls_ / "cert.pem", cert.cert_pem);
    ssh::testing::WriteFile(tls_ / "key.pem", cert.key_pem);
    https_ = std::make_unique<httplib::SSLServer>((tls_ / "cert.pem").c_str(),
                                                  (tls_ / "key.pem").c_str());
    https_->Get("/serialssh-certs/serialssh-knownhosts",
                [this](const httplib::Request&, httplib::Response& res) {
                  std::lock_guard<std::mutex> lock(mu_);
                  res.status = known_hosts_status_;
                  res.set_content(known_hosts_, "text/plain");
                });
    int port = https_->bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    https_thread_ = std::thread([this] { https_->listen_after_bind(); });
    while (!https_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    fake_.SetEndpoint("storage", "127.0.0.1:" + std::to_string(port));

    ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    // Keys pass unchanged even before the console makes the terminal raw.
    termios t;
    ASSERT_EQ(::tcgetattr(slave_, &t), 0);
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    t.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
    ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &t), 0);
    ASSERT_EQ(::tcgetattr(slave_, &initial_), 0);
    deps_.stdin_fd = slave_;
  }

  void TearDown() override {
    if (https_) https_->stop();
    if (https_thread_.joinable()) https_thread_.join();
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }

  std::unique_ptr<TestGateway> Gateway(TestGateway::Options options = {}) {
    auto gateway = std::make_unique<TestGateway>(std::move(options));
    EXPECT_TRUE(gateway->ok());
    fake_.SetEndpoint("serialssh", gateway->address());
    std::lock_guard<std::mutex> lock(mu_);
    known_hosts_ =
        "[127.0.0.1]:" + gateway->address().substr(10) + " " + gateway->HostKeyLine() + "\n";
    return gateway;
  }

  // An instance with the metadata; both reads of the console see it.
  void ScriptInstance(std::map<std::string, std::string> metadata, bool oslogin = false) {
    v1::Instance instance = Instance("i1", "10.0.0.1");
    instance.mutable_metadata()->insert(metadata.begin(), metadata.end());
    if (oslogin) {
      instance.mutable_serial_port_settings()->set_ssh_authorization(
          v1::SerialPortSettings::OS_LOGIN);
    }
    ASSERT_TRUE(fake_.Script(kInstanceGet, Reply::Ok(instance)));
    fakes::OperationPlan plan;
    plan.done_at_once = true;
    plan.operation.mutable_response()->PackFrom(instance);
    ASSERT_TRUE(fake_.Script(kUpdate, Reply::Operation(plan)));
    ScriptFolder("cloud1");
  }

  // Runs the console; `keys` are typed once the gateway has opened the channel.
  lib::errors::Result<framework::Value> Console(SerialPortConnectRequest request,
                                                TestGateway* gateway, const std::string& keys,
                                                const std::string& typed_first = "") {
    if (!typed_first.empty()) {
      EXPECT_EQ(::write(master_, typed_first.data(), typed_first.size()),
                static_cast<ssize_t>(typed_first.size()));
    }
    SerialPortConnect runner;
    runner.request = std::move(request);
    runner.storage_ca_file = tls_ / "cert.pem";
    std::thread typist([&] {
      if (gateway != nullptr && gateway->WaitChannelOpen()) {
        EXPECT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
      }
    });
    auto result = runner.Run(framework::Context::Background(), &deps_, {});
    if (gateway != nullptr) gateway->Stop();
    typist.join();
    return result;
  }

  bool TerminalRestored() {
    termios now;
    if (::tcgetattr(slave_, &now) != 0) return false;
    return now.c_iflag == initial_.c_iflag && now.c_oflag == initial_.c_oflag &&
           now.c_lflag == initial_.c_lflag && now.c_cflag == initial_.c_cflag;
  }

  ssh::testing::TempDir tls_;
  std::unique_ptr<httplib::SSLServer> https_;
  std::thread https_thread_;
  std::mutex mu_;
  std::string known_hosts_;
  int known_hosts_status_ = 200;
  int master_ = -1;
  int slave_ = -1;
  termios initial_{};
};

TEST_F(SerialTest, MetadataKeySessionEndsWithEscape) {
  ScriptInstance({{"serial-port-enable", "1"}, {"other", "v"}});
  auto gateway = Gateway();
  auto result = Console({.id = "i1"}, gateway.get(), "ab\r~.");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_FALSE(result->has_value());

  EXPECT_EQ(gateway->user(), "i1.tq-serialssh.port=1");
  EXPECT_EQ(gateway->received(), "ab\r");
  EXPECT_NE(deps_.out.str().find("serial console\r\n"), std::string::npos) << deps_.out.str();
  EXPECT_NE(deps_.out.str().find("port 1\r\n"), std::string::npos) << deps_.out.str();
  EXPECT_EQ(deps_.err.str().find("Some of default SSH keys are missing, Recreating...\n"
                                 "Saving private key to .ssh/tq_serialssh_key\n"),
            0u)
      << deps_.err.str();
  EXPECT_NE(deps_.err.str().find("To exit terminal press Enter, and then '~' and '.' buttons\n"),
            std::string::npos);
  EXPECT_TRUE(TerminalRestored());

  // The default key pair and the list are kept in the home folder, owner only.
  for (const char* file :
       {".ssh/tq_serialssh_key", ".ssh/tq_serialssh_key.pub", ".ssh/tq_serialssh_knownhosts"}) {
    struct stat st;
    ASSERT_EQ(::stat((home_ / file).c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
  }
  EXPECT_EQ(ssh::testing::ReadFile(home_ / ".ssh/tq_serialssh_knownhosts"), known_hosts_);
  const std::string pub = ssh::testing::ReadFile(home_ / ".ssh/tq_serialssh_key.pub");

  // The instance learned the key for the default user; the rest of its metadata stays.
  auto updates = fake_.Calls(kUpdate);
  ASSERT_EQ(updates.size(), 1u);
  v1::UpdateInstanceRequest update;
  ASSERT_TRUE(updates[0].RequestAs(&update));
  EXPECT_EQ(update.instance_id(), "i1");
  ASSERT_EQ(update.update_mask().paths_size(), 1);
  EXPECT_EQ(update.update_mask().paths(0), "metadata");
  EXPECT_EQ(update.metadata().at("other"), "v");
  EXPECT_EQ(update.metadata().at("ssh-keys"), "tq-serialssh:" + pub);
  v1::GetInstanceRequest get;
  ASSERT_TRUE(fake_.Calls(kInstanceGet).back().RequestAs(&get));
  EXPECT_EQ(get.view(), v1::FULL);
}

TEST_F(SerialTest, KnownDefaultKeyNeedsNoUpdate) {
  // The default key from an earlier run, already in the instance's metadata.
  auto rsa = ssh::GenerateRsaKey(2048);
  std::filesystem::create_directories(home_ / ".ssh");
  ssh::testing::WriteFile(home_ / ".ssh/tq_serialssh_key",
                          *ssh::EncodeRsaPrivateKeyPem(rsa->get()));
  auto pub = ssh::RsaPublicKey(rsa->get());
  ScriptInstance({{"serial-port-enable", "true"},
                  {"ssh-keys", "tq-serialssh:" + ssh::MarshalAuthorizedKey(*pub)}});
  auto gateway = Gateway({.accepted_keys = {pub->blob}, .close_after_enter = true});
  auto result = Console({.id = "i1", .port = 3}, gateway.get(), "xy\r");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(gateway->user(), "i1.tq-serialssh.port=3");
  EXPECT_EQ(gateway->received(), "xy\r");
  EXPECT_NE(deps_.out.str().find("bye\r\n"), std::string::npos);
  EXPECT_TRUE(fake_.Calls(kUpdate).empty());
  EXPECT_EQ(deps_.err.str().find("Some of default SSH keys are missing"), std::string::npos);
  EXPECT_TRUE(TerminalRestored());
}

TEST_F(SerialTest, EncryptedKeyAsksForItsPassphrase) {
  ScriptInstance({{"serial-port-enable", "1"}});
  ASSERT_EQ(ssh::testing::RunProgram({"ssh-keygen", "-q", "-t", "rsa", "-b", "2048", "-m", "PEM",
                                      "-N", "secret", "-f", home_ / "enc"}),
            0);
  ASSERT_NE(ssh::testing::ReadFile(home_ / "enc").find("ENCRYPTED"), std::string::npos);
  auto gateway = Gateway();
  auto result = Console({.id = "i1", .user = "ops", .ssh_key = home_ / "enc"}, gateway.get(), "~.",
                        "secret\n");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(deps_.out.str().find("Enter private key password: "), 0u);
  EXPECT_EQ(gateway->user(), "i1.ops.port=1");
  // The instance learned the public half of that key for the given user.
  v1::UpdateInstanceRequest update;
  ASSERT_TRUE(fake_.Calls(kUpdate).at(0).RequestAs(&update));
  const std::string pub = ssh::testing::ReadFile(home_ / "enc.pub");  // "<type> <key> <comment>"
  EXPECT_EQ(update.metadata().at("ssh-keys"), "ops:" + pub.substr(0, pub.rfind(' ')) + "\n");
  EXPECT_FALSE(std::filesystem::exists(home_ / ".ssh/tq_serialssh_key"));
}

TEST_F(SerialTest, OsLoginSignsAFreshKeyAndStoresNothing) {
  ScriptInstance({{"serial-port-enable", "1"}, {"enable-oslogin", "True"}}, /*oslogin=*/true);
  principals_ = {"os-user"};
  auto gateway = Gateway();
  auto result = Console({.id = "i1"}, gateway.get(), "~.");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(gateway->user(), "i1.os-user.port=1");
  EXPECT_EQ(gateway->offered_key_type(), "ssh-rsa-cert-v01@openssh.com");
  EXPECT_EQ(gateway->received(), "");
  EXPECT_TRUE(fake_.Calls(kUpdate).empty());
  EXPECT_FALSE(std::filesystem::exists(home_ / ".ssh/tq_serialssh_key"));
  auto requests = Generated();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].rozuz_id(), "cloud1");
  EXPECT_EQ(requests[0].subject_case(), requests[0].SUBJECT_NOT_SET);
}

TEST_F(SerialTest, RefusalsBeforeAnyConnection) {
  TestGateway other({});
  struct Case {
    std::string name;
    SerialPortConnectRequest request;
    std::map<std::string, std::string> metadata;
    bool oslogin;
    int status;
    std::string list;  // "" keeps the gateway's entry
    std::string want;
  } cases[] = {
      {"port 0",
       {.id = "i1", .port = 0},
       {},
       false,
       200,
       "",
       "port value must be one of 1, 2, 3, 4"},
      {"port 5",
       {.id = "i1", .port = 5},
       {},
       false,
       200,
       "",
       "port value must be one of 1, 2, 3, 4"},
      {"no instance",
       {},
       {},
       false,
       200,
       "",
       "one of --instance-id or --instance-name should be set"},
      {"serial port off",
       {.id = "i1"},
       {{"serial-port-enable", "yes"}},
       false,
       200,
       "",
       "serial-port-enable metadata flag is not set"},
      {"os login off",
       {.id = "i1"},
       {{"serial-port-enable", "1"}},
       true,
       200,
       "",
       "enable-oslogin metadata flag is not set"},
      {"list missing",
       {.id = "i1"},
       {{"serial-port-enable", "1"}},
       false,
       404,
       "",
       "non-OK response from storage: 404 Not Found, gone"},
      {"no entry",
       {.id = "i1"},
       {{"serial-port-enable", "1"}},
       false,
       200,
       "[127.0.0.2]:22 " + other.HostKeyLine() + "\n",
       "failed process known hosts file\nno suitable keys in known hosts was found"},
      {"key file without end",
       {.id = "i1", .ssh_key = "/dev/zero"},
       {{"serial-port-enable", "1"}},
       false,
       200,
       "",
       "failed to load private key /dev/zero\nread /dev/zero: file is too large (over 64 MiB)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.ClearScripts();
    fake_.ClearCalls();
    ScriptInstance(c.metadata, c.oslogin);
    auto gateway = Gateway();
    {
      std::lock_guard<std::mutex> lock(mu_);
      known_hosts_status_ = c.status;
      if (c.status != 200) known_hosts_ = "gone";
      if (!c.list.empty()) known_hosts_ = c.list;
    }
    auto result = Console(c.request, gateway.get(), "");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().Text(), c.want);
    EXPECT_EQ(gateway->user(), "") << "no connection is made";
    if (c.name.rfind("port", 0) == 0) EXPECT_TRUE(fake_.Calls().empty());
  }
}

TEST_F(SerialTest, HostKeyMismatchFailsTheConnection) {
  ScriptInstance({{"serial-port-enable", "1"}});
  auto gateway = Gateway();
  TestGateway other({});
  {
    std::lock_guard<std::mutex> lock(mu_);
    known_hosts_ =
        "[127.0.0.1]:" + gateway->address().substr(10) + " " + other.HostKeyLine() + "\n";
  }
  auto result = Console({.id = "i1"}, gateway.get(), "");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().Text(),
            "failed to open SSH connection\nssh: handshake failed: host key mismatch");
  EXPECT_EQ(gateway->user(), "") << "no credentials are offered to an unknown host";
}

TEST(SerialCommandTreeTest, Node) {
  auto cmd = NewConnectToSerialPortCommand();
  EXPECT_EQ(cmd->use, "connect-to-serial-port");
  EXPECT_EQ(cmd->short_help, "Connect to serial port");
  ASSERT_TRUE(cmd->args);
  EXPECT_NE(cmd->bind_runner, nullptr);
}

}  // namespace
}  // namespace tq::commands::compute::serial
