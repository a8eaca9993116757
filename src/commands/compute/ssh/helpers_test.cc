// The shared SSH operations against the fake platform: lookups and their misses, the address
// table, certificate requests and answers, and the session key folder.
#include "commands/compute/ssh/helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "commands/compute/ssh/testing/fixture.h"
#include "fakes/fakecloud/reply.h"
#include "lib/errors/errors.h"

namespace tq::commands::compute::ssh {
namespace {

namespace v1 = tarvon::rozuz::compute::v1;
using fakes::Reply;

class HelpersTest : public testing::SshFixture {};

TEST_F(HelpersTest, GetInstanceByIDMapsMissesAndReadsTheCloud) {
  ScriptFolder("cloud1");
  ASSERT_TRUE(fake_.Script(kInstanceGet, Reply::Ok(Instance("i1", "10.0.0.1"))));
  auto found = GetInstanceByID(deps_.CallContext(), sdk_, "i1");
  ASSERT_TRUE(found.ok()) << found.error();
  EXPECT_EQ(found->instance.id(), "i1");
  EXPECT_EQ(found->rozuz_id, "cloud1");
  auto calls = fake_.Calls(kFolderGet);
  ASSERT_EQ(calls.size(), 1u);
  tarvon::rozuz::resourcemanager::v1::GetFolderRequest folder;
  ASSERT_TRUE(calls[0].RequestAs(&folder));
  EXPECT_EQ(folder.folder_id(), "folder1");

  struct Case {
    grpc::StatusCode code;
    bool not_found;
  } cases[] = {{grpc::StatusCode::NOT_FOUND, true},
               {grpc::StatusCode::INVALID_ARGUMENT, true},
               {grpc::StatusCode::PERMISSION_DENIED, false}};
  for (const auto& c : cases) {
    fake_.ClearScripts();
    ASSERT_TRUE(fake_.Script(kInstanceGet, Reply::Error(c.code, "nope")));
    auto miss = GetInstanceByID(deps_.CallContext(), sdk_, "i1");
    ASSERT_FALSE(miss.ok());
    EXPECT_EQ(lib::errors::Is(miss.error(), ErrInstanceNotFound()), c.not_found) << miss.error();
  }
}

TEST_F(HelpersTest, GetInstanceByNameFiltersOnePage) {
  ScriptFolder("cloud2");
  v1::ListInstancesResponse page;
  *page.add_instances() = Instance("i2", "10.0.0.2");
  ASSERT_TRUE(fake_.Script(kInstanceList, Reply::Ok(page)));
  auto found = GetInstanceByName(deps_.CallContext(), sdk_, "web \"1\"", "folder1");
  ASSERT_TRUE(found.ok()) << found.error();
  EXPECT_EQ(found->instance.id(), "i2");
  EXPECT_EQ(found->rozuz_id, "cloud2");
  v1::ListInstancesRequest request;
  ASSERT_TRUE(fake_.Calls(kInstanceList).at(0).RequestAs(&request));
  EXPECT_EQ(request.folder_id(), "folder1");
  EXPECT_EQ(request.filter(), "name = \"web \"1\"\"");
  EXPECT_EQ(request.page_size(), 1);

  // An empty page is a miss; a failing folder read fails the lookup too.
  fake_.ClearScripts();
  ScriptFolder("cloud2");
  ASSERT_TRUE(fake_.Script(kInstanceList, Reply::Ok(v1::ListInstancesResponse())));
  auto miss = GetInstanceByName(deps_.CallContext(), sdk_, "web", "folder1");
  ASSERT_FALSE(miss.ok());
  EXPECT_TRUE(lib::errors::Is(miss.error(), ErrInstanceNotFound()));

  fake_.ClearScripts();
  ASSERT_TRUE(fake_.Script(kInstanceList, Reply::Ok(page)));
  ASSERT_TRUE(fake_.Script(kFolderGet, Reply::Error(grpc::StatusCode::PERMISSION_DENIED, "no")));
  auto denied = GetInstanceByName(deps_.CallContext(), sdk_, "web", "folder1");
  ASSERT_FALSE(denied.ok());
  EXPECT_FALSE(lib::errors::Is(denied.error(), ErrInstanceNotFound()));
}

v1::NetworkInterface Nic(std::string v4, std::string v4_nat, std::string v6, std::string v6_nat) {
  v1::NetworkInterface nic;
  if (!v4.empty()) {
    nic.mutable_primary_v4_address()->set_address(v4);
    if (!v4_nat.empty())
      nic.mutable_primary_v4_address()->mutable_one_to_one_nat()->set_address(v4_nat);
  }
  if (!v6.empty()) {
    nic.mutable_primary_v6_address()->set_address(v6);
    if (!v6_nat.empty())
      nic.mutable_primary_v6_address()->mutable_one_to_one_nat()->set_address(v6_nat);
  }
  return nic;
}

TEST(AddressTest, ChoiceOverInterfaces) {
  struct Case {
    std::string name;
    std::vector<v1::NetworkInterface> nics;
    AddressMode mode;
    std::string want;  // or the error text
    bool ok;
  } cases[] = {
      {"no interfaces", {}, AddressMode::kAny, "instance has no network interfaces", false},
      {"v6 without nat, v4 with nat: public",
       {Nic("10.0.0.1", "1.2.3.4", "fc00::1", "")},
       AddressMode::kPublic,
       "1.2.3.4",
       true},
      {"v6 without nat, v4 with nat: internal",
       {Nic("10.0.0.1", "1.2.3.4", "fc00::1", "")},
       AddressMode::kInternal,
       "fc00::1",
       true},
      {"v6 without nat, v4 with nat: any",
       {Nic("10.0.0.1", "1.2.3.4", "fc00::1", "")},
       AddressMode::kAny,
       "1.2.3.4",
       true},
      {"v6 nat wins",
       {Nic("10.0.0.1", "1.2.3.4", "fc00::1", "2001::1")},
       AddressMode::kAny,
       "2001::1",
       true},
      {"public on the second interface",
       {Nic("10.0.0.1", "", "", ""), Nic("10.0.1.1", "5.6.7.8", "", "")},
       AddressMode::kPublic,
       "5.6.7.8",
       true},
      {"any decides on the first interface",
       {Nic("10.0.0.1", "", "", ""), Nic("10.0.1.1", "5.6.7.8", "", "")},
       AddressMode::kAny,
       "10.0.0.1",
       true},
      {"interfaces without addresses are skipped",
       {Nic("", "", "", ""), Nic("10.0.1.1", "", "", "")},
       AddressMode::kInternal,
       "10.0.1.1",
       true},
      {"no public",
       {Nic("10.0.0.1", "", "", "")},
       AddressMode::kPublic,
       "instance does not have public ip address",
       false},
      {"no internal",
       {Nic("", "", "", "")},
       AddressMode::kInternal,
       "instance does not have internal ip address",
       false},
      {"none at all",
       {Nic("", "", "", "")},
       AddressMode::kAny,
       "instance does not have any available network address",
       false},
  };
  for (const auto& c : cases) {
    v1::Instance instance;
    for (const auto& nic : c.nics) *instance.add_network_interfaces() = nic;
    auto got = GetInstanceIPAddress(instance, c.mode);
    ASSERT_EQ(got.ok(), c.ok) << c.name;
    EXPECT_EQ(got.ok() ? *got : got.error().Text(), c.want) << c.name;
  }
}

TEST_F(HelpersTest, GenerateCertificateRequestsAndAnswers) {
  auto key = GenerateRsaKey(2048);
  ASSERT_TRUE(key.ok());
  auto pub = RsaPublicKey(key->get());
  const std::string line = MarshalAuthorizedKey(*pub);

  auto issued = GenerateCertificate(deps_.CallContext(), sdk_, {"cloud1", ""}, "", key->get());
  ASSERT_TRUE(issued.ok()) << issued.error();
  EXPECT_EQ(issued->user, "tq-user");
  EXPECT_EQ(issued->cert.key.type, "ssh-rsa-cert-v01@openssh.com");
  issued = GenerateCertificate(deps_.CallContext(), sdk_, {"", "org1"}, "admin", key->get());
  ASSERT_TRUE(issued.ok()) << issued.error();

  auto requests = Generated();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].rozuz_id(), "cloud1");
  EXPECT_EQ(requests[0].subject_case(), requests[0].SUBJECT_NOT_SET);
  EXPECT_EQ(requests[0].public_key(), line.substr(0, line.size() - 1) + " comment");
  EXPECT_EQ(requests[1].organization_id(), "org1");
  EXPECT_EQ(requests[1].os_login(), "admin");

  struct Case {
    std::string reply;
    std::vector<std::string> principals;
    std::string want;
  } cases[] = {
      {"garbage", {}, "parse certificate: ssh: no key found"},
      {line, {}, "invalid ssh certificate was received from organization manager"},
      {"", {}, "resolve user name: empty principals in the certificate"},
  };
  for (const auto& c : cases) {
    if (c.reply.empty()) {
      reply_.reset();
      principals_ = c.principals;
    } else {
      reply_ = c.reply;
    }
    auto failed = GenerateCertificate(deps_.CallContext(), sdk_, {"cloud1", ""}, "", key->get());
    ASSERT_FALSE(failed.ok()) << c.want;
    EXPECT_EQ(failed.error().Text(), c.want);
  }
}

TEST_F(HelpersTest, GeneratePrivateKeyFolderLivesUntilCleanup) {
  auto key = GeneratePrivateKey(deps_.CallContext(), sdk_, deps_, "cloud1", "");
  ASSERT_TRUE(key.ok()) << key.error();
  EXPECT_EQ(key->user, "tq-user");
  const std::string dir = std::filesystem::path(key->private_key_path).parent_path();
  EXPECT_EQ(std::filesystem::path(dir).parent_path(), home_ / ".ssh");
  EXPECT_EQ(std::filesystem::path(dir).filename().string().rfind("tq-", 0), 0u);
  for (const std::string& file : {dir + "/id", dir + "/id-cert.pub"}) {
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
  }
  EXPECT_EQ(testing::ReadFile(dir + "/id").rfind("-----BEGIN RSA PRIVATE KEY-----", 0), 0u);
  // The certificate lies where `ssh` looks for it: beside the key.
  auto cert = ParseAuthorizedKey(testing::ReadFile(dir + "/id-cert.pub"));
  ASSERT_TRUE(cert.ok());
  EXPECT_TRUE(IsCertificateType(cert->type));
  key->cleanup();
  EXPECT_FALSE(std::filesystem::exists(dir));
  key->cleanup();

  // A failed certificate leaves nothing behind.
  reply_ = "garbage";
  auto failed = GeneratePrivateKey(deps_.CallContext(), sdk_, deps_, "cloud1", "");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().Text(),
            "failed to generate certificate: parse certificate: ssh: no key found");
  EXPECT_TRUE(std::filesystem::is_empty(home_ / ".ssh"));
}

TEST(KeyFileTest, SavePrivateKeyToFileTruncatesAndReportsOpenErrors) {
  testing::TempDir dir;
  testing::WriteFile(dir / "key", std::string(8000, 'x'));
  auto key = GenerateRsaKey(2048);
  ASSERT_FALSE(SavePrivateKeyToFile(dir / "key", key->get()));
  EXPECT_EQ(testing::ReadFile(dir / "key"), *EncodeRsaPrivateKeyPem(key->get()));
  EXPECT_TRUE(SavePrivateKeyToFile(dir / "missing/key", key->get()));
}

// Overwriting a key or certificate that others could read leaves it readable by the owner only.
TEST(KeyFileTest, OverwrittenFilesBecomeOwnerOnly) {
  testing::TempDir dir;
  auto key = GenerateRsaKey(2048);
  ASSERT_TRUE(key.ok());
  for (const std::string name : {"key", "key-cert.pub"}) {
    const std::string path = dir / name;
    testing::WriteFile(path, "old", 0644);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    lib::errors::Error err =
        name == "key" ? SavePrivateKeyToFile(path, key->get()) : WritePrivateFile(path, "cert");
    ASSERT_FALSE(err) << err;
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
  }
}

// The SSH folder and any missing parent are made for the owner alone.
TEST(KeyFileTest, UserSshDirMakesParentsOwnerOnly) {
  testing::TempDir dir;
  const std::string home = dir / "home/user";
  auto ssh_dir = UserSshDir(home);
  ASSERT_TRUE(ssh_dir.ok()) << ssh_dir.error();
  EXPECT_EQ(*ssh_dir, home + "/.ssh");
  for (const std::string& path : {dir / "home", home, *ssh_dir}) {
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << path;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << path;
  }
  EXPECT_FALSE(UserSshDir("").ok());
}

}  // namespace
}  // namespace tq::commands::compute::ssh
