// The console's rules without a connection: metadata switches, the "ssh-keys" value, known-hosts
// lists and the escape sequence.
#include "commands/compute/serial/console_rules.h"

#include <gtest/gtest.h>

namespace tq::commands::compute::serial {
namespace {

ssh::PublicKey Key() {
  static const ssh::PublicKey key = [] {
    auto rsa = ssh::GenerateRsaKey(2048);
    return *ssh::RsaPublicKey(rsa->get());
  }();
  return key;
}

std::string Line(const ssh::PublicKey& key) {
  std::string line = ssh::MarshalAuthorizedKey(key);
  line.pop_back();
  return line;
}

TEST(ConsoleRulesTest, MetadataFlags) {
  for (const char* on : {"1", "t", "T", "TRUE", "true", "True"}) {
    EXPECT_TRUE(IsEnabledMetadataFlag({{"serial-port-enable", on}}, "serial-port-enable")) << on;
  }
  for (const char* off : {"yes", "0", "", "tRUE", " true", "false"}) {
    EXPECT_FALSE(IsEnabledMetadataFlag({{"serial-port-enable", off}}, "serial-port-enable")) << off;
  }
  EXPECT_FALSE(IsEnabledMetadataFlag({}, "serial-port-enable"));
}

TEST(ConsoleRulesTest, AppendSSHKeys) {
  const ssh::PublicKey key = Key();
  const std::string mine = "tq-serialssh:" + Line(key);
  struct Case {
    std::string name;
    std::string current;
    bool changed;
    std::string want;
  } cases[] = {
      {"empty", "", true, mine + "\n"},
      {"present", "alice:ssh-ed25519 AAAA\n" + mine + " comment\n", false,
       "alice:ssh-ed25519 AAAA\n" + mine + " comment\n"},
      {"same key, other user", "other:" + Line(key), true,
       "other:" + Line(key) + "\n" + mine + "\n"},
      {"lines kept, each ending in a newline", "a:x\r\nb:y", true, "a:x\nb:y\n" + mine + "\n"},
  };
  for (const auto& c : cases) {
    auto got = AppendSSHKeys(c.current, "tq-serialssh", key);
    ASSERT_TRUE(got.ok()) << c.name;
    EXPECT_EQ(got->changed, c.changed) << c.name;
    EXPECT_EQ(got->value, c.want) << c.name;
  }
  // A line too long to read is never dropped: the change is refused instead.
  auto refused = AppendSSHKeys("a:" + std::string(70000, 'x') + "\nb:y\n", "tq-serialssh", key);
  EXPECT_FALSE(refused.ok());

  EXPECT_TRUE(CompareSSHKeys(mine, "tq-serialssh", key));
  EXPECT_FALSE(CompareSSHKeys(mine, "tq-serial", key));
  EXPECT_FALSE(CompareSSHKeys(Line(key), "tq-serialssh", key));
  EXPECT_FALSE(CompareSSHKeys("tq-serialssh:garbage", "tq-serialssh", key));
}

TEST(ConsoleRulesTest, KnownHosts) {
  EXPECT_EQ(NormalizeKnownHostsAddress("gw.example:22"), "gw.example");
  EXPECT_EQ(NormalizeKnownHostsAddress("gw.example:9600"), "[gw.example]:9600");
  EXPECT_EQ(NormalizeKnownHostsAddress("[::1]:22"), "::1");
  // Addresses without a port stand for port 22, IPv6 ones included.
  EXPECT_EQ(NormalizeKnownHostsAddress("gw.example"), "gw.example");
  EXPECT_EQ(NormalizeKnownHostsAddress("::1"), "::1");
  EXPECT_EQ(NormalizeKnownHostsAddress("[::1]"), "::1");
  EXPECT_EQ(NormalizeKnownHostsAddress("[::1]:2222"), "[::1]:2222");

  const ssh::PublicKey key = Key();
  const std::string entry = Line(key);
  const std::string list = "# comment\n\n@cert-authority [gw]:9600 " + entry +
                           "\n|1|hash= " + entry + "\nother,[gw]:9600 " + entry + " c\n";
  auto keys = KnownHostsKeys(list, "gw:9600");
  ASSERT_TRUE(keys.ok()) << keys.error();
  ASSERT_EQ(keys->size(), 1u);
  EXPECT_EQ(keys->front(), key.blob);

  struct Case {
    std::string list;
    std::string address;
    std::string want;
  } cases[] = {
      {list, "gw:22", "no suitable keys in known hosts was found"},
      {"@revoked [gw]:9600 " + entry + "\n", "gw:9600",
       "no suitable keys in known hosts was found"},
      {"*:9600 " + entry + "\n", "gw:9600", "no suitable keys in known hosts was found"},
  };
  for (const auto& c : cases) {
    auto got = KnownHostsKeys(c.list, c.address);
    ASSERT_FALSE(got.ok()) << c.list;
    EXPECT_EQ(got.error().Text(), c.want);
  }
  EXPECT_FALSE(KnownHostsKeys("[gw]:9600 ssh-ed25519\n", "gw:9600").ok());
  // A lone word is no entry; a marked line is unused but must still be well formed, and so
  // must a line with too many fields.
  auto lone = KnownHostsKeys("lonely\n[gw]:9600 " + entry + "\n", "gw:9600");
  ASSERT_TRUE(lone.ok()) << lone.error();
  EXPECT_EQ(lone->size(), 1u);
  EXPECT_FALSE(
      KnownHostsKeys("@revoked [gw]:9600 ssh-ed25519 !!!!\n[gw]:9600 " + entry + "\n", "gw:9600")
          .ok());
  EXPECT_FALSE(KnownHostsKeys("[gw]:9600 " + entry + " a b c\n", "gw:9600").ok());
  EXPECT_FALSE(KnownHostsKeys("[gw]:9600 ssh-ed25519 !!!!\n", "gw:9600").ok());
}

TEST(ConsoleRulesTest, EscapeSequence) {
  struct Case {
    std::string typed;
    std::string sent;
    bool ended;
  } cases[] = {
      {"\r~.", "\r", true}, {"\r~~.", "\r~", true}, {"\r~a", "\ra", false},
      {"~.", "", true},     {"a~.", "a~.", false},  {"ab\r~.", "ab\r", true},
  };
  for (const auto& c : cases) {
    EscapeFilter filter;
    std::string sent;
    bool ended = false;
    for (char ch : c.typed) {
      auto action = filter.Feed(ch);
      if (action == EscapeFilter::Action::kEnd) {
        ended = true;
        break;
      }
      if (action == EscapeFilter::Action::kSend) sent.push_back(ch);
    }
    EXPECT_EQ(sent, c.sent) << c.typed;
    EXPECT_EQ(ended, c.ended) << c.typed;
  }
}

}  // namespace
}  // namespace tq::commands::compute::serial
