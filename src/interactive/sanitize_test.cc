#include "interactive/sanitize.h"

#include <gtest/gtest.h>

namespace tq::interactive {
namespace {

using Args = std::vector<std::string>;

TEST(SanitizeTest, MasksSecretFlagValues) {
  const struct {
    Args in;
    Args want;
  } cases[] = {
      {{"compute", "instance", "get", "--token=abc"},
       {"compute", "instance", "get", "--token=***"}},
      {{"--token="}, {"--token=***"}},
      {{"--service-account-key", "key.json", "--debug"},
       {"--service-account-key", "***", "--debug"}},
      {{"--API-KEY-ID", "v"}, {"--API-KEY-ID", "***"}},
      {{"--my-Password", "p", "--credential=c", "--secret", "s"},
       {"--my-Password", "***", "--credential=***", "--secret", "***"}},
      {{"--folder-id", "tf1"}, {"--folder-id", "tf1"}},
      {{"--folder-id=tf1"}, {"--folder-id=tf1"}},
      {{"--token", "--debug"}, {"--token", "--debug"}},
      {{"--token"}, {"--token"}},
      {{"--key", ""}, {"--key", "***"}},
      {{"--=value"}, {"--=value"}},
      {{"-k", "value"}, {"-k", "value"}},
      {{"--token", "--"}, {"--token", "--"}},
      // A secret value that begins with a single "-" is a value, not a flag.
      {{"--password", "-x9secret"}, {"--password", "***"}},
      {{"--token", "a", "b"}, {"--token", "***", "b"}},
  };
  for (const auto& c : cases) {
    Args input = c.in;
    EXPECT_EQ(Sanitize(input), c.want) << testing::PrintToString(c.in);
    EXPECT_EQ(input, c.in);
  }
}

}  // namespace
}  // namespace tq::interactive
