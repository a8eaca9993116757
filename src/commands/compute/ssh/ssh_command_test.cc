// `tq compute ssh` and the certificate export: validation, how the instance is found, what the
// `ssh` program is given, a real session against sshd with a certificate of a test CA, and the
// exported key pair.
#include "commands/compute/ssh/ssh_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "commands/compute/ssh/helpers.h"
#include "commands/compute/ssh/testing/fixture.h"
#include "commands/compute/ssh/testing/sshd_peer.h"
#include "fakes/fakecloud/reply.h"

namespace tq::commands::compute::ssh {
namespace {

namespace v1 = tarvon::rozuz::compute::v1;
using fakes::Reply;
using testing::ScopedEnv;

class SshCommandTest : public testing::SshFixture {
 protected:
  void SetUp() override {
    SshFixture::SetUp();
    // An `ssh` that prints its arguments, one per line.
    testing::WriteFile(bin_ / "ssh", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done\n", 0755);
  }

  lib::errors::Result<framework::Value> RunSsh(const SSHConnectRequest& request,
                                               const std::vector<std::string>& args,
                                               const std::string& bin_dir) {
    ScopedEnv path("PATH", bin_dir + ":" + std::getenv("PATH"));
    ScopedEnv home("HOME", home_.path());
    SSH runner;
    runner.request = request;
    deps_.out.str("");
    return runner.Run(framework::Context::Background(), &deps_, args);
  }

  // The lines the printing `ssh` wrote.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    std::istringstream in(deps_.out.str());
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  bool NoSessionFolders() const {
    if (!std::filesystem::exists(home_ / ".ssh")) return true;
    for (const auto& entry : std::filesystem::directory_iterator(home_ / ".ssh")) {
      if (entry.path().filename().string().rfind("tq-", 0) == 0) return false;
    }
    return true;
  }

  testing::TempDir bin_;
};

TEST_F(SshCommandTest, ValidationBeforeAnyCall) {
  testing::WriteFile(home_ / "key", "k");
  struct Case {
    SSHConnectRequest request;
    std::string folder;
    std::string want;
  } cases[] = {
      {{.instance_id = "i1", .identity_file = home_ / "missing"},
       "f",
       "identity file does not exist"},
      {{.instance_id = "i1", .instance_name = "n"},
       "f",
       "only one of \"id\" or \"name\"\" should be set"},
      {{.instance_name = "n"}, "", "\"folder-id\" is required"},
      {{.instance_id = "i1", .internal_addr = true, .public_addr = true},
       "f",
       "only one ip address type must be specified"},
      {{.identity_file = home_ / "key"},
       "f",
       "instance is not specified: use --id, --name or a positional argument"},
  };
  for (const auto& c : cases) {
    deps_.folder_id = c.folder;
    auto result = RunSsh(c.request, {}, bin_.path());
    ASSERT_FALSE(result.ok()) << c.want;
    EXPECT_EQ(result.error().Text(), c.want);
  }
  EXPECT_TRUE(fake_.Calls().empty());
  EXPECT_TRUE(signer_.Calls().empty());
}

TEST_F(SshCommandTest, IdentityFileSkipsTheCertificateAndPassesTheRemoteCommand) {
  testing::WriteFile(home_ / "key", "k");
  ScriptFolder("cloud1");
  ASSERT_TRUE(fake_.Script(kInstanceGet, Reply::Ok(Instance("i1", "10.1.1.1"))));
  auto result =
      RunSsh({.instance_id = "i1", .identity_file = home_ / "key"}, {"uptime", "-p"}, bin_.path());
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_FALSE(result->has_value());
  std::vector<std::string> want = {
      "-o",       "UserKnownHostsFile=" + home_ / ".ssh/tq_known_hosts",
      "-o",       "HostKeyAlias=compute.i1",
      "-o",       "StrictHostKeyChecking=accept-new",
      "-o",       "IdentitiesOnly=yes",
      "-o",       "PubkeyAcceptedKeyTypes=+ssh-rsa-cert-v01@openssh.com",
      "-i",       home_ / "key",
      "--",       "10.1.1.1",
      "uptime",   "-p"};
  EXPECT_EQ(Lines(), want);
  EXPECT_TRUE(signer_.Calls().empty());

  // With --login the destination names the user.
  result = RunSsh({.instance_id = "i1", .cert_login = "bob", .identity_file = home_ / "key"}, {},
                  bin_.path());
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(Lines().back(), "bob@10.1.1.1");
}

TEST_F(SshCommandTest, PositionalInstanceNameWinsOverId) {
  ScriptFolder("cloud1");
  deps_.folder_id = "folder1";
  v1::ListInstancesResponse page;
  *page.add_instances() = Instance("by-name", "10.0.0.1");
  ASSERT_TRUE(fake_.Script(kInstanceList, Reply::Ok(page)));
  ASSERT_TRUE(fake_.Script(kInstanceGet, Reply::Ok(Instance("by-id", "10.0.0.2"))));
  auto result = RunSsh({}, {"web", "ls", "/"}, bin_.path());
  ASSERT_TRUE(result.ok()) << result.error();
  auto lines = Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{"tq-user@10.0.0.1", "ls", "/"}));
  EXPECT_TRUE(fake_.Calls(kInstanceGet).empty());
  EXPECT_TRUE(NoSessionFolders());

  // Not a name: tried as an id. Neither: the positional value is named.
  ASSERT_TRUE(fake_.Script(kInstanceList, Reply::Ok(v1::ListInstancesResponse())));
  result = RunSsh({.internal_addr = true, .public_addr = true}, {"i9"}, bin_.path());
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(Lines().back(), "tq-user@10.0.0.2");
  ASSERT_TRUE(fake_.Script(kInstanceGet, Reply::Error(grpc::StatusCode::NOT_FOUND, "no")));
  result = RunSsh({}, {"i9"}, bin_.path());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().Text(), "instance with id or name \"i9\" not found");
}

TEST_F(SshCommandTest, LookupAndAddressErrorsPassUnchanged) {
  ASSERT_TRUE(fake_.Script(kInstanceGet, Reply::Error(grpc::StatusCode::NOT_FOUND, "no")));
  auto result = RunSsh({.instance_id = "i1"}, {}, bin_.path());
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(lib::errors::Is(result.error(), ErrInstanceNotFound()));

  ScriptFolder("cloud1");
  ASSERT_TRUE(fake_.Script(kInstanceGet, Reply::Ok(Instance("i1", "10.0.0.1"))));
  result = RunSsh({.instance_id = "i1", .public_addr = true}, {}, bin_.path());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().Text(), "instance does not have public ip address");
}

TEST_F(SshCommandTest, MissingProgramAndFailedSessionRemoveTheKey) {
  ScriptFolder("cloud1");
  ASSERT_TRUE(fake_.Script(kInstanceGet, Reply::Ok(Instance("i1", "10.0.0.1"))));
  testing::TempDir empty;
  {
    ScopedEnv path("PATH", empty.path());
    ScopedEnv home("HOME", home_.path());
    SSH runner;
    runner.request.instance_id = "i1";
    auto result = runner.Run(framework::Context::Background(), &deps_, {});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().Text(), "exec: \"ssh\": executable file not found in $PATH");
  }
  EXPECT_TRUE(NoSessionFolders());

  testing::WriteFile(bin_ / "ssh", "#!/bin/sh\nexit 3\n", 0755);
  auto result = RunSsh({.instance_id = "i1"}, {}, bin_.path());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().Text(), "exit status 3");
  EXPECT_TRUE(NoSessionFolders());
}

TEST_F(SshCommandTest, KeyIsRemovedOnceTheSessionTalks) {
  ScriptFolder("cloud1");
  ASSERT_TRUE(fake_.Script(kInstanceGet, Reply::Ok(Instance("i1", "10.0.0.1"))));
  // Prints, then watches its key file (the argument after -i) disappear while it still runs;
  // the wait is bounded so that a broken clean-up fails instead of hanging.
  testing::WriteFile(
      bin_ / "ssh",
      "#!/bin/sh\n"
      "while [ \"$1\" != -i ]; do shift; done; key=$2\n"
      "[ -e \"$key\" ] && echo started\n"
      "i=0; while [ -e \"$key\" ] && [ $i -lt 3000 ]; do sleep 0.01; i=$((i+1)); done\n"
      "[ -e \"$key\" ] && echo still-there || echo removed\n",
      0755);
  auto result = RunSsh({.instance_id = "i1"}, {}, bin_.path());
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(deps_.out.str(), "started\nremoved\n");
}

TEST_F(SshCommandTest, SessionOnRealSshdWithCertificate) {
  testing::SshdPeer sshd;
  std::string error;
  ASSERT_TRUE(sshd.Start(ca_.PublicKeyPath(), &error)) << error;
  principals_ = {testing::CurrentUser()};
  ScriptFolder("cloud1");
  ASSERT_TRUE(fake_.Script(kInstanceGet, Reply::Ok(Instance("i1", "127.0.0.1"))));

  auto result = RunSsh({.instance_id = "i1"}, {"echo", "hello from $((6*7))"}, sshd.bin_dir());
  ASSERT_TRUE(result.ok()) << result.error() << "\n" << sshd.log();
  EXPECT_EQ(deps_.out.str(), "hello from 42\n");
  EXPECT_TRUE(NoSessionFolders());
  // The host key is recorded under the instance, not the address.
  EXPECT_NE(testing::ReadFile(home_ / ".ssh/tq_known_hosts").find("compute.i1 "),
            std::string::npos);
  auto requests = Generated();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].rozuz_id(), "cloud1");

  // A failing remote command fails the run with its status.
  result = RunSsh({.instance_id = "i1"}, {"exit 7"}, sshd.bin_dir());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().Text(), "exit status 7");
  EXPECT_TRUE(NoSessionFolders());

  // A certificate for another user is refused by sshd.
  principals_ = {"somebody-else"};
  result = RunSsh({.instance_id = "i1"}, {"true"}, sshd.bin_dir());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().Text(), "exit status 255");
  EXPECT_TRUE(NoSessionFolders());
}

class CertExportTest : public testing::SshFixture {
 protected:
  lib::errors::Result<framework::Value> Export(const CertExportRequest& request,
                                               const std::vector<std::string>& args) {
    CertExport runner;
    runner.request = request;
    return runner.Run(framework::Context::Background(), &deps_, args);
  }
};

TEST_F(CertExportTest, ScopeAndFiles) {
  principals_ = {"alice"};
  struct Case {
    CertExportRequest request;
    std::vector<std::string> args;
    std::string profile_org;
    std::string profile_cloud;
    std::string want_base;
  } cases[] = {
      {{.rozuz_id = "c1"}, {}, "", "", "tq-rozuz-id-c1-alice"},
      {{.rozuz_id = "c1"}, {"o-pos"}, "", "", "tq-organization-id-o-pos-alice"},
      {{.organization_id = "o1"}, {}, "", "c-prof", "tq-organization-id-o1-alice"},
      {{.rozuz_id = "c1"}, {}, "o-prof", "", "tq-organization-id-o-prof-alice"},
      {{}, {}, "", "c-prof", "tq-rozuz-id-c-prof-alice"},
  };
  for (const auto& c : cases) {
    deps_.organization_id = c.profile_org;
    deps_.rozuz_id = c.profile_cloud;
    auto result = Export(c.request, c.args);
    ASSERT_TRUE(result.ok()) << result.error();
    const std::string base = home_ / (".ssh/" + c.want_base);
    EXPECT_EQ(std::any_cast<std::string>(*result),
              "IDentity: " + base + "\nCertificate: " + base + "-cert.pub");
    for (const std::string& file : {base, base + "-cert.pub"}) {
      struct stat st;
      ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
      EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
  }
  auto requests = Generated();
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[1].organization_id(), "o-pos");
  EXPECT_EQ(requests[1].scope_case(), requests[1].kOrganizationId);

  deps_.organization_id = deps_.rozuz_id = "";
  auto result = Export({}, {});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().Text(), "\"organization-id\" or \"rozuz-id\" should be set");

  // A folder of the user's choice, and a login for the subject.
  testing::TempDir out;
  result = Export({.directory = out.path(), .login = "ops", .rozuz_id = "c1"}, {});
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(std::filesystem::exists(out / "tq-rozuz-id-c1-alice-cert.pub"));
  EXPECT_EQ(Generated().back().os_login(), "ops");

  // The paths shown are joined cleanly, whatever the folder's spelling.
  result = Export({.directory = out.path() + "/./", .rozuz_id = "c1"}, {});
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(std::any_cast<std::string>(*result),
            "IDentity: " + out / "tq-rozuz-id-c1-alice" +
                "\nCertificate: " + out / "tq-rozuz-id-c1-alice-cert.pub");
}

TEST(SshCommandTreeTest, Nodes) {
  auto ssh = NewSshCommand();
  EXPECT_EQ(ssh->use, "ssh");
  EXPECT_EQ(ssh->short_help, "Connect to instance. By default uses any available ip address");
  EXPECT_FALSE(ssh->args);
  ASSERT_EQ(ssh->sub_commands.size(), 1u);
  auto certificate = ssh->sub_commands[0];
  EXPECT_EQ(certificate->use, "certificate");
  EXPECT_EQ(certificate->short_help, "Manage certificates");
  ASSERT_EQ(certificate->sub_commands.size(), 1u);
  EXPECT_EQ(certificate->sub_commands[0]->use, "export");
  EXPECT_EQ(certificate->sub_commands[0]->short_help, "Export certificate");
  EXPECT_NE(certificate->sub_commands[0]->bind_runner, nullptr);
}

}  // namespace
}  // namespace tq::commands::compute::ssh
