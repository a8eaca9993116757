#include "lib/errors/client_error.h"

#include <gtest/gtest.h>

#include "lib/errors/sdk_errors.h"
#include "lib/errors/status_error.h"

namespace tq::lib::errors {
namespace {

std::vector<std::string> Lines(const Error& err) {
  auto client = As<ClientError>(err);
  return client ? client->messages() : std::vector<std::string>{"<not a client error>"};
}

TEST(ClientError, Lines) {
  const Error one = ClientErrorf("folder %q not found", "f1");
  EXPECT_EQ(Lines(one), (std::vector<std::string>{R"(folder "f1" not found)"}));
  const Error two = NewClientError({"a", "b"});
  EXPECT_EQ(two.Text(), "a\nb");
  const Error status = NewStatusError(StatusCode::kNotFound, "no such disk");
  struct Case {
    std::string_view name;
    Error inner;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"client error: its lines follow", two, {"x", "a", "b"}},
      {"status error: its description", status, {"x", "no such disk"}},
      {"prefix keeping the status: the description alone",
       WithMessage(status, "get"),
       {"x", "no such disk"}},
      {"status found deeper: the whole text",
       Errorf("get: %w", status),
       {"x", "get: rpc error: code = NotFound desc = no such disk"}},
      {"client error deeper: one line of text", Errorf("wrap: %w", two), {"x", "wrap: a\nb"}},
      {"plain error", New("denied"), {"x", "denied"}},
      {"no error", Error(), {"x"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Lines(ClientWithMessage(c.inner, "x")), c.want) << c.name;
  }
  EXPECT_EQ(Lines(ClientWithMessagef(two, "step %d", 2)),
            (std::vector<std::string>{"step 2", "a", "b"}));
}

}  // namespace
}  // namespace tq::lib::errors
