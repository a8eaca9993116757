#include "sdk/credentials/key_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "lib/fs/real_file_system.h"
#include "lib/fs/test_dir.h"
#include "lib/yaml/emitter.h"

namespace tq::sdk::credentials {
namespace {

using lib::errors::Error;
using lib::errors::Result;

using lib::fs::TestDir;

Key FullKey() {
  Key key;
  key.set_id("key-1");
  key.set_service_account_id("sa-1");
  key.mutable_created_at()->set_seconds(1'700'000'000);
  key.mutable_created_at()->set_nanos(120'000'000);
  key.set_description("ci <deploy> & test");
  key.set_key_algorithm(tarvon::rozuz::iam::v1::Key::RSA_2048);
  key.set_public_key("-----BEGIN PUBLIC KEY-----\nAAA\n-----END PUBLIC KEY-----\n");
  key.set_private_key("-----BEGIN PRIVATE KEY-----\nBBB\n-----END PRIVATE KEY-----\n");
  return key;
}

std::string ReadAll(const std::string& path) {
  lib::fs::RealFileSystem fs;
  return fs.ReadFile(path).value();
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

TEST(KeyFileTest, WritesIndentedJsonInFieldOrder) {
  TestDir dir;
  lib::fs::RealFileSystem fs;
  ASSERT_FALSE(WriteToJSONFile(fs, dir / "key.json", FullKey()));
  EXPECT_EQ(
      ReadAll(dir / "key.json"),
      "{\n"
      "   \"id\": \"key-1\",\n"
      "   \"service_account_id\": \"sa-1\",\n"
      "   \"created_at\": \"2023-11-14T22:13:20.120Z\",\n"
      "   \"description\": \"ci \\u003cdeploy\\u003e \\u0026 test\",\n"
      "   \"key_algorithm\": \"RSA_2048\",\n"
      "   \"public_key\": \"-----BEGIN PUBLIC KEY-----\\nAAA\\n-----END PUBLIC KEY-----\\n\",\n"
      "   \"private_key\": \"-----BEGIN PRIVATE KEY-----\\nBBB\\n-----END PRIVATE KEY-----\\n\"\n"
      "}");
  Result<Key> back = ReadFromJSONBytes(ReadAll(dir / "key.json"));
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->SerializeAsString(), FullKey().SerializeAsString());
}

TEST(KeyFileTest, LeavesDefaultsOut) {
  Key key;
  key.set_id("key-2");
  key.set_user_account_id("user-1");
  EXPECT_EQ(MarshalKeyJSON(key).value(), R"({"id":"key-2","user_account_id":"user-1"})");
  EXPECT_EQ(MarshalKeyJSON(Key()).value(), "{}");
}

TEST(KeyFileTest, TimestampsHaveZeroThreeSixOrNineDigits) {
  const struct {
    int nanos;
    std::string text;
  } cases[] = {
      {0, "2023-11-14T22:13:20Z"},
      {5'000'000, "2023-11-14T22:13:20.005Z"},
      {5'000, "2023-11-14T22:13:20.000005Z"},
      {5, "2023-11-14T22:13:20.000000005Z"},
  };
  for (const auto& c : cases) {
    Key key;
    key.mutable_created_at()->set_seconds(1'700'000'000);
    key.mutable_created_at()->set_nanos(c.nanos);
    EXPECT_EQ(MarshalKeyJSON(key).value(), R"({"created_at":")" + c.text + R"("})");
    Result<Key> back = UnmarshalKeyJSON(R"({"created_at":")" + c.text + R"("})");
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->created_at().nanos(), c.nanos);
  }
}

TEST(KeyFileTest, ReadsEitherNameSpelling) {
  Result<Key> camel = ReadFromJSONBytes(R"({"id":"k","serviceAccountId":"sa","keyAlgorithm":1})");
  Result<Key> plain =
      ReadFromJSONBytes(R"({"id":"k","service_account_id":"sa","key_algorithm":"RSA_2048"})");
  ASSERT_TRUE(camel.ok()) << camel.error();
  ASSERT_TRUE(plain.ok()) << plain.error();
  EXPECT_EQ(camel->SerializeAsString(), plain->SerializeAsString());
  EXPECT_EQ(plain->key_algorithm(), tarvon::rozuz::iam::v1::Key::RSA_2048);
}

TEST(KeyFileTest, RejectsDocumentsThatAreNotKeys) {
  const char* cases[] = {
      R"({"id":"k","foo":1})",
      R"({"user_account_id":"u","service_account_id":"s"})",
      R"({"id":5})",
      R"({"key_algorithm":"RSA_1024"})",
      R"({"created_at":"yesterday"})",
      R"({"id":"k")",
      R"(["id"])",
  };
  for (const char* json : cases) {
    Result<Key> key = ReadFromJSONBytes(json);
    ASSERT_FALSE(key.ok()) << json;
    EXPECT_EQ(key.error().Text().rfind("key unmarshal fail: ", 0), 0u) << key.error();
  }
}

TEST(KeyFileTest, FileIsOwnerOnlyEvenOverAnOpenFile) {
  TestDir dir;
  lib::fs::RealFileSystem fs;
  lib::fs::Umask umask(0);
  ASSERT_FALSE(fs.WriteFile(dir / "open.json", "old", 0644));
  ASSERT_EQ(ModeOf(dir / "open.json"), 0644u);
  for (const std::string name : {"new.json", "open.json"}) {
    ASSERT_FALSE(WriteToJSONFile(fs, dir / name, FullKey())) << name;
    EXPECT_EQ(ModeOf(dir / name), 0600u) << name;
    EXPECT_TRUE(ReadFromJSONBytes(ReadAll(dir / name)).ok()) << name;
  }
  // Nothing but the two files is left behind.
  EXPECT_EQ(fs.ReadDir(dir.path()).value().size(), 2u);
}

TEST(KeyFileTest, WriteIntoMissingFolderFails) {
  TestDir dir;
  lib::fs::RealFileSystem fs;
  const std::string path = dir / "missing/key.json";
  Error err = WriteToJSONFile(fs, path, FullKey());
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text().rfind("file '" + path + "' write fail: ", 0), 0u) << err;
}

TEST(KeyFileTest, BadUtf8CannotBeWritten) {
  TestDir dir;
  lib::fs::RealFileSystem fs;
  Key key;
  key.set_description("\xff");
  Error err = WriteToJSONFile(fs, dir / "key.json", key);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text().rfind("key marshal fail: ", 0), 0u) << err;
}

TEST(KeyFileTest, YamlFormKeepsKeysAndOrder) {
  Result<lib::yaml::Node> node = MarshalKeyYAML(FullKey());
  ASSERT_TRUE(node.ok()) << node.error();
  Result<std::string> text = lib::yaml::Emit(*node, 4);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text->rfind("id: key-1\nservice_account_id: sa-1\ncreated_at: ", 0), 0u) << *text;
  Result<Key> back = UnmarshalKeyYAML(*text);
  ASSERT_TRUE(back.ok()) << back.error() << "\n" << *text;
  EXPECT_EQ(back->SerializeAsString(), FullKey().SerializeAsString());
  EXPECT_FALSE(UnmarshalKeyYAML("id: k\nfoo: bar\n").ok());
}

TEST(KeyFileTest, YamlFormReading) {
  Result<Key> quoted = UnmarshalKeyYAML("id: &k '7'\ndescription: *k\n");
  ASSERT_TRUE(quoted.ok()) << quoted.error();
  EXPECT_EQ(quoted->id(), "7");
  EXPECT_EQ(quoted->description(), "7");
  EXPECT_FALSE(UnmarshalKeyYAML("id: k\n? [a]\n: b\n").ok());
  EXPECT_FALSE(UnmarshalKeyYAML("id: [").ok());
  // Nested aliases that would expand to ten million nodes are refused as they are read.
  std::string laughs = "a0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
  for (int i = 1; i <= 6; ++i) {
    const std::string below = "*a" + std::to_string(i - 1);
    laughs += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [" + below;
    for (int k = 1; k < 10; ++k) laughs += ", " + below;
    laughs += "]\n";
  }
  laughs += "id: k\n";
  Result<Key> refused = UnmarshalKeyYAML(laughs);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().Text(), "yaml: document contains excessive aliasing");
}

TEST(KeyFileTest, NewTakesTheIssuedKey) {
  tarvon::rozuz::iam::v1::CreateKeyResponse response;
  response.mutable_key()->set_id("key-3");
  response.mutable_key()->set_user_account_id("user-3");
  response.mutable_key()->set_key_algorithm(tarvon::rozuz::iam::v1::Key::RSA_4096);
  response.mutable_key()->set_public_key("pub");
  response.set_private_key("priv");
  const Key key = NewKey(&response);
  EXPECT_EQ(MarshalKeyJSON(key).value(),
            R"({"id":"key-3","user_account_id":"user-3","key_algorithm":"RSA_4096",)"
            R"("public_key":"pub","private_key":"priv"})");
}

}  // namespace
}  // namespace tq::sdk::credentials
