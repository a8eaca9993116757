#include "commands/compute/create/container_declaration.h"

#include <gtest/gtest.h>

#include "commands/compute/create/container_flags.h"
#include "lib/fs/mem_file_system.h"

namespace tq::commands::compute::create {
namespace {

TEST(ContainerDeclaration, WritesKeysInOrderAndLeavesEmptyOnesOut) {
  ContainerSpec spec;
  Container c;
  c.name = "web";
  c.image = "cr.example/app:1";
  c.command = {"/bin/run"};
  c.args = {"--port", "8080,9090"};
  c.volume_mounts = {{"cache", "/cache", false}, {"data", "/data", true}};
  c.env = {{"A", "1"}, {"B", "yes"}};
  c.privileged = true;
  c.tty = true;
  spec.spec.containers.push_back(c);
  Volume cache;
  cache.name = "cache";
  cache.empty_dir = EmptyDirVolume{"Memory"};
  Volume data;
  data.name = "data";
  data.host_path = HostPathVolume{"/mnt/data"};
  spec.spec.volumes = {cache, data};
  spec.spec.restart_policy = "OnFailure";
  auto text = EncodeDeclaration(spec);
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_EQ(*text,
            "spec:\n"
            "  containers:\n"
            "    - name: web\n"
            "      image: cr.example/app:1\n"
            "      command:\n"
            "        - /bin/run\n"
            "      args:\n"
            "        - --port\n"
            "        - 8080,9090\n"
            "      volumeMounts:\n"
            "        - name: cache\n"
            "          mountPath: /cache\n"
            "        - name: data\n"
            "          mountPath: /data\n"
            "          readOnly: true\n"
            "      env:\n"
            "        - name: A\n"
            "          value: \"1\"\n"
            "        - name: B\n"
            "          value: \"yes\"\n"
            "      securityContext:\n"
            "        privileged: true\n"
            "      tty: true\n"
            "  volumes:\n"
            "    - name: cache\n"
            "      emptyDir:\n"
            "        medium: Memory\n"
            "    - name: data\n"
            "      hostPath:\n"
            "        path: /mnt/data\n"
            "  restartPolicy: OnFailure\n");

  auto back = DecodeDeclaration(*text);
  ASSERT_TRUE(back.ok()) << back.error();
  auto again = EncodeDeclaration(*back);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, *text);
}

TEST(ContainerDeclaration, MinimalAndDisks) {
  ContainerSpec spec;
  spec.spec.containers.emplace_back();
  spec.disks = {{"d1", "/mnt", "", 0}, {"d2", "/mnt2", "ext4", 2}};
  auto text = EncodeDeclaration(spec);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text,
            "spec:\n  containers:\n    - {}\nx-tq-disks:\n  - device_name: d1\n    host_path: "
            "/mnt\n  - device_name: d2\n    host_path: /mnt2\n    fs_type: ext4\n    "
            "partition: 2\n");
}

TEST(ContainerDeclaration, ReadingIgnoresUnknownKeysAndRefusesWrongShapes) {
  auto ok = DecodeDeclaration(
      "spec:\n  containers:\n  - image: x\n    unknown: 1\n  other: {a: b}\nextra: 5\n");
  ASSERT_TRUE(ok.ok()) << ok.error();
  ASSERT_EQ(ok->spec.containers.size(), 1u);
  EXPECT_EQ(ok->spec.containers[0].image, "x");
  EXPECT_FALSE(ok->spec.restart_policy.has_value());

  auto empty = DecodeDeclaration("");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->spec.containers.empty());

  for (const std::string bad :
       {"spec: 5\n", "spec:\n  containers: x\n", "spec:\n  containers:\n  - args: {a: b}\n",
        "[1, 2\n", "spec:\n  containers:\n  - stdin: maybe\n"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(DecodeDeclaration(bad).ok());
  }
}

TEST(ContainerDeclaration, ReadingRefusesAliasBombs) {
  // Nine levels of ten aliases each: a billion strings if expanded.
  std::string bomb = "a0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
  for (int i = 1; i <= 9; ++i) {
    std::string prev = "*a" + std::to_string(i - 1);
    bomb += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [";
    for (int k = 0; k < 10; ++k) bomb += (k ? ", " : "") + prev;
    bomb += "]\n";
  }
  bomb += "spec:\n  containers:\n  - image: x\n    command: *a9\n";
  auto read = DecodeDeclaration(bomb);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().Text(), "yaml: document contains excessive aliasing");

  // Ordinary reuse of an anchor still reads.
  auto reused = DecodeDeclaration(
      "spec:\n  containers:\n  - image: &img busybox\n    args: &args [a, b]\n"
      "  - image: *img\n    args: *args\n");
  ASSERT_TRUE(reused.ok()) << reused.error();
  ASSERT_EQ(reused->spec.containers.size(), 2u);
  EXPECT_EQ(reused->spec.containers[1].image, "busybox");
  EXPECT_EQ(reused->spec.containers[1].args, (std::vector<std::string>{"a", "b"}));
}

TEST(ContainerFlags, RestartPolicyWords) {
  struct Case {
    std::string text;
    std::optional<std::string> want;
  };
  std::vector<Case> cases = {{"always", "Always"},         {"NEVER", "Never"},
                             {"on-failure", "OnFailure"},  {"OnFailure", "OnFailure"},
                             {"on_failure", std::nullopt}, {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(RestartPolicy(c.text), c.want) << c.text;
}

TEST(ContainerFlags, EnvironmentFromFileAndFlags) {
  lib::fs::MemFileSystem fs;
  ASSERT_FALSE(fs.WriteFile("/env", "A=1\n# comment\n\n  B=x=y  \nC=\n", 0600));
  auto env = ParseContainerEnv(fs, {{"A", "2"}, {"9bad", "ok"}}, "/env");
  ASSERT_TRUE(env.ok()) << env.error();
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& e : *env) got.emplace_back(e.name, e.value);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                     {"9bad", "ok"}, {"A", "2"}, {"B", "x=y"}, {"C", ""}}));

  ASSERT_FALSE(fs.WriteFile("/bad-key", "1A=x\n", 0600));
  auto bad_key = ParseContainerEnv(fs, {}, "/bad-key");
  ASSERT_FALSE(bad_key.ok());
  EXPECT_EQ(bad_key.error().Text(),
            "unable to parse environment variables from file '/bad-key' due to an error: wrong key "
            "'1A', should contain characters between a-z or A-Z, digits or underscore.");

  ASSERT_FALSE(fs.WriteFile("/bad-line", "JUSTKEY\n", 0600));
  auto bad_line = ParseContainerEnv(fs, {}, "/bad-line");
  ASSERT_FALSE(bad_line.ok());
  EXPECT_EQ(bad_line.error().Text(),
            "unable to parse environment variables from file '/bad-line' due to an error: wrong "
            "line 'JUSTKEY', should be in format KEY=VALUE.");

  auto missing = ParseContainerEnv(fs, {}, "/missing");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().Text().rfind(
                "unable to parse environment variables from file '/missing' due to an error: ", 0),
            0u);
}

}  // namespace
}  // namespace tq::commands::compute::create
