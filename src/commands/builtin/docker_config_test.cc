#include "commands/builtin/docker_config.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>

#include "lib/errors/os_errors.h"
#include "lib/fs/mem_file_system.h"
#include "lib/fs/real_file_system.h"
#include "lib/fs/test_dir.h"

namespace tq::commands::builtin {
namespace {

using lib::errors::Error;

std::vector<std::string> Names(lib::fs::FileSystem& fs, const std::string& dir) {
  std::vector<std::string> names;
  for (const lib::fs::DirEntry& e : *fs.ReadDir(dir)) names.push_back(e.name);
  return names;
}

TEST(DockerConfig, MissingFileThenFirstHelper) {
  lib::fs::MemFileSystem fs;
  LoadedDockerConfig loaded = LoadDockerConfig(fs, "/home/u/.docker/config.json");
  ASSERT_TRUE(loaded.error);
  EXPECT_TRUE(lib::errors::Is(loaded.error, lib::errors::ErrNotExist())) << loaded.error;
  EXPECT_TRUE(loaded.cred_helpers.empty());
  EXPECT_TRUE(loaded.raw.empty());

  ASSERT_FALSE(SaveDockerConfig(fs, "/home/u/.docker/config.json",
                                {{"cr.rozuz.tarvon.example", "tq"}}, loaded.raw));
  EXPECT_EQ(*fs.ReadFile("/home/u/.docker/config.json"),
            "{\n  \"credHelpers\": {\n    \"cr.rozuz.tarvon.example\": \"tq\"\n  }\n}");
  EXPECT_EQ(fs.Stat("/home/u/.docker/config.json")->mode, 0600u);  // it may hold passwords
  EXPECT_EQ(fs.Stat("/home/u/.docker")->mode & 0777, 0755u);
  EXPECT_EQ(Names(fs, "/home/u/.docker"), std::vector<std::string>{"config.json"});
}

// Everything but credHelpers comes back with its own content: inner member order, number
// spellings, string escapes; only the indentation and the top-level order change.
TEST(DockerConfig, RewriteKeepsTheToolsKeys) {
  lib::fs::MemFileSystem fs;
  ASSERT_FALSE(fs.MkdirAll("/d", 0755));
  ASSERT_FALSE(fs.WriteFile("/d/config.json",
                            "{\"psFormat\": \"table {{.ID}}\\t<&>\\u00e9\",\n"
                            " \"auths\": {\"z.io\": {\"auth\": \"eDp5\", \"email\": null}, "
                            "\"a.io\": {}},\n"
                            " \"credHelpers\": {\"old.example\": \"gcr\"},\n"
                            " \"numbers\": [1e3, 1.50, -0.0, 10000000000000000000001, {\"b\": "
                            "[], \"a\": true}]\n}\n",
                            0640));
  LoadedDockerConfig loaded = LoadDockerConfig(fs, "/d/config.json");
  ASSERT_FALSE(loaded.error) << loaded.error;
  EXPECT_EQ(loaded.cred_helpers, (CredHelpers{{"old.example", "gcr"}}));
  EXPECT_EQ(loaded.raw.size(), 4u);

  CredHelpers helpers = loaded.cred_helpers;
  helpers["cr.rozuz.tarvon.example"] = "tq";
  ASSERT_FALSE(SaveDockerConfig(fs, "/d/config.json", helpers, loaded.raw));
  EXPECT_EQ(*fs.ReadFile("/d/config.json"),
            "{\n"
            "  \"auths\": {\n"
            "    \"z.io\": {\n"
            "      \"auth\": \"eDp5\",\n"
            "      \"email\": null\n"
            "    },\n"
            "    \"a.io\": {}\n"
            "  },\n"
            "  \"credHelpers\": {\n"
            "    \"cr.rozuz.tarvon.example\": \"tq\",\n"
            "    \"old.example\": \"gcr\"\n"
            "  },\n"
            "  \"numbers\": [\n"
            "    1e3,\n"
            "    1.50,\n"
            "    -0.0,\n"
            "    10000000000000000000001,\n"
            "    {\n"
            "      \"b\": [],\n"
            "      \"a\": true\n"
            "    }\n"
            "  ],\n"
            "  \"psFormat\": \"table {{.ID}}\\t\\u003c\\u0026\\u003e\\u00e9\"\n"
            "}");
  EXPECT_EQ(fs.Stat("/d/config.json")->mode, 0640u);  // the user's own choice stays

  // The last helper gone, the key goes too.
  ASSERT_FALSE(SaveDockerConfig(fs, "/d/config.json", {}, loaded.raw));
  LoadedDockerConfig again = LoadDockerConfig(fs, "/d/config.json");
  ASSERT_FALSE(again.error);
  EXPECT_EQ(again.raw.count("credHelpers"), 0u);
  EXPECT_EQ(again.raw.size(), 3u);
}

TEST(DockerConfig, LoadFailures) {
  struct Case {
    std::string name;
    std::string text;
    std::string err;  // "" for none
    size_t raw_keys;
  };
  const Case cases[] = {
      {"trailing comma", "{\"auths\": {},}",
       "config is malformed /c.json - invalid character '}' looking for beginning of object key "
       "string",
       0},
      {"empty file", "", "config is malformed /c.json - unexpected end of JSON input", 0},
      {"text after the object", "{} x",
       "config is malformed /c.json - invalid character 'x' after top-level value", 0},
      {"bad escape", "{\"a\": \"\\x\"}",
       "config is malformed /c.json - invalid character 'x' in string escape code", 0},
      {"credHelpers is a list", "{\"credHelpers\": [\"a\"]}",
       "json: cannot unmarshal array into Go value of type map[string]string", 1},
      {"helper is a number", "{\"credHelpers\": {\"a\": 1}}",
       "json: cannot unmarshal number into Go value of type string", 1},
      {"auth is a number", "{\"auths\": {\"a.io\": {\"auth\": 5}}}",
       "json: cannot unmarshal number into Go value of type string", 1},
      {"auths member is text", "{\"auths\": {\"a.io\": \"x\"}}",
       "json: cannot unmarshal string into Go value of type map[string]json.RawMessage", 1},
      {"top level is a list", "[]",
       "json: cannot unmarshal array into Go value of type map[string]json.RawMessage", 0},
      {"null", "null", "", 0},
      {"null helpers", "{\"credHelpers\": null, \"auths\": null}", "", 2},
  };
  for (const Case& c : cases) {
    lib::fs::MemFileSystem fs;
    ASSERT_FALSE(fs.WriteFile("/c.json", c.text, 0600));
    LoadedDockerConfig loaded = LoadDockerConfig(fs, "/c.json");
    EXPECT_EQ(loaded.error ? loaded.error.Text() : "", c.err) << c.name;
    EXPECT_EQ(loaded.raw.size(), c.raw_keys) << c.name;
  }
}

TEST(DockerConfig, SaveFailures) {
  {
    lib::fs::MemFileSystem fs;
    ASSERT_FALSE(fs.MkdirAll("/d/config.json", 0755));
    Error err = SaveDockerConfig(fs, "/d/config.json", {{"h", "tq"}}, {});
    ASSERT_TRUE(err);
    EXPECT_EQ(err.Text(), "/d/config.json is not file");
  }
  // A failing write keeps the old file and leaves no temporary file.
  for (const char* op : {"write", "rename"}) {
    lib::fs::MemFileSystem fs;
    ASSERT_FALSE(fs.MkdirAll("/d", 0755));
    ASSERT_FALSE(fs.WriteFile("/d/config.json", "{\"auths\": {}}", 0644));
    fs.SetFailure(op, "/d/*", EIO);
    Error err = SaveDockerConfig(fs, "/d/config.json", {{"h", "tq"}}, {{"auths", "{}"}});
    fs.SetFailure(op, "/d/*", 0);
    ASSERT_TRUE(err) << op;
    EXPECT_EQ(*fs.ReadFile("/d/config.json"), "{\"auths\": {}}") << op;
    EXPECT_EQ(Names(fs, "/d"), std::vector<std::string>{"config.json"}) << op;
  }
  // A raw value that is no JSON is refused before anything is written.
  lib::fs::MemFileSystem fs;
  EXPECT_TRUE(SaveDockerConfig(fs, "/d/config.json", {}, {{"x", "{"}}));
  EXPECT_FALSE(fs.Stat("/d").ok());
}

TEST(DockerConfig, RealFileKeepsModeAndLeavesNoTemp) {
  lib::fs::TestDir dir;
  lib::fs::RealFileSystem fs;
  const std::string path = dir / "config.json";
  ASSERT_FALSE(fs.WriteFile(path, "{\"a\": 1e3}", 0600));
  ASSERT_FALSE(fs.Chmod(path, 0604));
  ASSERT_FALSE(SaveDockerConfig(fs, path, {{"h", "tq"}}, LoadDockerConfig(fs, path).raw));
  EXPECT_EQ(*fs.ReadFile(path),
            "{\n  \"a\": 1e3,\n  \"credHelpers\": {\n    \"h\": \"tq\"\n  }\n}");
  EXPECT_EQ(fs.Stat(path)->mode, 0604u);
  EXPECT_EQ(Names(fs, dir.path()), std::vector<std::string>{"config.json"});
}

TEST(DockerConfig, Path) {
  struct Case {
    std::string dir, docker_config, home, want;
  };
  const Case cases[] = {
      {"/given", "/env", "/home/u", "/given/config.json"},
      {"", "/env", "/home/u", "/env/config.json"},
      {"", "", "/home/u", "/home/u/.docker/config.json"},
  };
  for (const Case& c : cases) {
    auto getenv = [&c](std::string_view name) -> std::string {
      if (name == "DOCKER_CONFIG") return c.docker_config;
      if (name == "HOME") return c.home;
      return "";
    };
    EXPECT_EQ(*DockerConfigPath(c.dir, getenv), c.want);
  }
  auto none = [](std::string_view) { return std::string(); };
  EXPECT_EQ(*DockerConfigPath("/given", none), "/given/config.json");
  EXPECT_FALSE(DockerConfigPath("", none).ok());
}

TEST(DockerConfig, VersionTable) {
  struct Case {
    std::string output;
    bool supported;
    std::string err;
  };
  const Case cases[] = {
      {"'1.12.6'\n", false, ""},
      {"'1.13.1'\n", true, ""},
      {"'17.03.0'\n", true, ""},
      {"24.0.7", true, ""},
      {"'0.9.1'", false, ""},
      {"'16.1.0'", false, ""},
      {"'2.40.0'", false, ""},
      {"'v20.10.7'\n", false, "strconv.Atoi: parsing \"v20\": invalid syntax"},
      {"'20.x.7'", false, "strconv.Atoi: parsing \"x\": invalid syntax"},
      {"", false, "expected version format '<major>.<minor>.<patch>', found: "},
      {" '24'\n", false, "expected version format '<major>.<minor>.<patch>', found: 24"},
  };
  for (const Case& c : cases) {
    lib::errors::Result<bool> got = DockerVersionOutputSupported(c.output);
    if (c.err.empty()) {
      ASSERT_TRUE(got.ok()) << c.output << ": " << got.error();
      EXPECT_EQ(*got, c.supported) << c.output;
    } else {
      ASSERT_FALSE(got.ok()) << c.output;
      EXPECT_EQ(got.error().Text(), c.err);
    }
  }
}

// A stand-in docker on PATH that answers only the exact version query.
TEST(DockerConfig, AsksTheInstalledTool) {
  lib::fs::TestDir dir;
  lib::fs::RealFileSystem fs;
  ASSERT_FALSE(fs.WriteFile(dir / "docker",
                            "#!/bin/sh\n"
                            "if [ \"$#\" = 3 ] && [ \"$1 $2 $3\" = \"version --format "
                            "'{{.Client.Version}}'\" ]; then echo \"'17.03.0'\"; exit 1; fi\n"
                            "echo bad\n",
                            0755));
  ASSERT_FALSE(fs.Chmod(dir / "docker", 0755));
  const char* old = std::getenv("PATH");
  const std::string saved = old != nullptr ? old : "";
  ::setenv("PATH", dir.path().c_str(), 1);
  lib::errors::Result<bool> got = DockerVersionSupported();
  ::setenv("PATH", "/nonexistent", 1);
  lib::errors::Result<bool> missing = DockerVersionSupported();
  // One that never stops talking is cut off at the bound.
  lib::fs::TestDir endless;
  ASSERT_FALSE(fs.WriteFile(endless / "docker", "#!/bin/sh\nexec yes 17.03.0\n", 0755));
  ASSERT_FALSE(fs.Chmod(endless / "docker", 0755));
  ::setenv("PATH", (endless.path() + ":" + saved).c_str(), 1);
  lib::errors::Result<bool> flood = DockerVersionSupported();
  ::setenv("PATH", saved.c_str(), 1);
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_TRUE(*got);  // the exit status does not count
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().Text(), "expected version format '<major>.<minor>.<patch>', found: ");
  ASSERT_FALSE(flood.ok());
  EXPECT_EQ(flood.error().Text(), "read output of docker: input is too large (over 1 MiB)");
  EXPECT_TRUE(lib::errors::Is(flood.error(), lib::fs::ErrFileTooLarge()));
}

TEST(DockerConfig, Flags) {
  cli::FlagSet flags("configure");
  CredHelperOptions options;
  BindCredHelperFlags(flags, &options);
  ASSERT_TRUE(flags
                  .Parse({"--hostname", "a.io,b.io", "--hostname=c.io", "--disable",
                          "--docker-config-dir", "/d", "--skip-version-check"})
                  .ok());
  EXPECT_EQ(options.hostnames, (std::vector<std::string>{"a.io,b.io", "c.io"}));
  EXPECT_TRUE(options.disable);
  EXPECT_TRUE(options.skip_docker_version_check);
  EXPECT_EQ(options.docker_config_dir, "/d");
}

}  // namespace
}  // namespace tq::commands::builtin
