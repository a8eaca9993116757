#include "lib/errors/sdk_errors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "lib/errors/request_ids.h"
#include "lib/errors/status_error.h"

namespace tq::lib::errors {
namespace {

TEST(WithMessage, KeepsTheStatusOfTheWrappedError) {
  const Error status = NewStatusError(StatusCode::kNotFound, "no disk");
  const Error err = WithMessagef(status, "get disk %s", "d1");
  EXPECT_EQ(err.Text(), "get disk d1: rpc error: code = NotFound desc = no disk");
  EXPECT_EQ(CodeOf(err), StatusCode::kNotFound);
  ASSERT_TRUE(DirectStatus(err).has_value());
  EXPECT_EQ(DirectStatus(err)->message, "no disk");  // the prefix is not part of it
  EXPECT_EQ(Unwrap(err), status);

  const Error plain = WithMessage(New("denied"), "open");
  EXPECT_EQ(plain.Text(), "open: denied");
  EXPECT_FALSE(DirectStatus(plain).has_value());
  EXPECT_FALSE(WithMessage(Error(), "x"));
  EXPECT_FALSE(WithMessagef(Error(), "x %d", 1));
}

TEST(Append, FlattensOneLevel) {
  const Error a = New("a");
  const Error b = New("b");
  const Error c = New("c");
  EXPECT_EQ(Append(Error(), b), b);
  EXPECT_EQ(Append(a, Error()), a);
  EXPECT_FALSE(Append(Error(), Error()));
  const Error two = Append(a, b);
  const Error three = Append(two, c);
  EXPECT_EQ(Errors(three), (std::vector<Error>{a, b, c}));
  EXPECT_EQ(three.Text(), "a\nb\nc");
  EXPECT_EQ(Errors(Append(c, two)), (std::vector<Error>{c, a, b}));
  EXPECT_TRUE(Errors(Error()).empty());
  EXPECT_EQ(Errors(a), (std::vector<Error>{a}));
}

TEST(CombineConcurrently, CollectsEveryFailure) {
  std::atomic<int> ran{0};
  const Error failed = New("failed");
  Error err = CombineConcurrently({
      [&] {
        ++ran;
        return Error();
      },
      [&]() -> Error {
        ++ran;
        throw std::runtime_error("boom");
      },
      [&] {
        ++ran;
        return failed;
      },
  });
  EXPECT_EQ(ran.load(), 3);
  std::vector<Error> errs = Errors(err);
  ASSERT_EQ(errs.size(), 2u);
  const bool panic_first = errs[0] != failed;
  const Error& panic = panic_first ? errs[0] : errs[1];
  EXPECT_EQ(panic.Text(), "Panic recovered: boom");
  EXPECT_EQ(panic_first ? errs[1] : errs[0], failed);
}

TEST(CombineConcurrently, NoneOrOne) {
  EXPECT_FALSE(CombineConcurrently({}));
  EXPECT_FALSE(CombineConcurrently({[] { return Error(); }, [] { return Error(); }}));
  const Error only = New("only");
  EXPECT_EQ(CombineConcurrently({[] { return Error(); }, [&] { return only; }}), only);
  EXPECT_EQ(CombineConcurrently({[]() -> Error { throw 42; }}).Text(),
            "Panic recovered: unknown exception");
}

TEST(SdkTypedErrors, Texts) {
  const Error cause = New("token expired");
  const Error auth = Make<AuthError>(cause);
  EXPECT_EQ(auth.Text(), "authentication error: token expired");
  EXPECT_TRUE(Is(auth, cause));
  const Error dial = Make<DialError>(cause, "api.example:443");
  EXPECT_EQ(dial.Text(), "error dialing to endpoint 'api.example:443': token expired");
  EXPECT_FALSE(Is(dial, cause));  // a dial error does not unwrap
  EXPECT_EQ(Make<EndpointNotFoundError>("tarvon.rozuz.compute.v1.DiskService/Get").Text(),
            "endpoint not found for method 'tarvon.rozuz.compute.v1.DiskService/Get'");
  EXPECT_EQ(Make<AuthError>(Error()).Text(), "authentication error: <nil>");
}

TEST(ErrorWithRequestIDs, TextOrderAndSingleWrap) {
  const Error status = NewStatusError(StatusCode::kInternal, "boom");
  const Error err = WithRequestIDs(status, "req-1", "srv-2", "cli-3");
  EXPECT_EQ(err.Text(),
            "x-request-id = req-1 x-server-trace-id = srv-2 x-client-trace-id = cli-3 "
            "rpc error: code = Internal desc = boom");
  EXPECT_EQ(
      WithRequestIDs(status, "req-1", "", "cli-3").Text(),
      "x-request-id = req-1 x-client-trace-id = cli-3 rpc error: code = Internal desc = boom");
  EXPECT_EQ(WithRequestIDs(err, "other", "", ""), err);
  EXPECT_FALSE(WithRequestIDs(Error(), "r", "s", "c"));

  const Error chain = Errorf("execute command: %w", Errorf("run command: %w", err));
  auto ids = As<ErrorWithRequestIDs>(chain);
  ASSERT_NE(ids, nullptr);
  EXPECT_EQ(ids->request_id(), "req-1");
  EXPECT_EQ(ids->server_trace_id(), "srv-2");
  EXPECT_EQ(CodeOf(chain), StatusCode::kInternal);

  // A failure without a status is answered as Unknown with the failure's text.
  const Error plain = WithRequestIDs(New("reset"), "r", "", "");
  EXPECT_EQ(DirectStatus(plain)->code, StatusCode::kUnknown);
  EXPECT_EQ(DirectStatus(plain)->message, "reset");
}

}  // namespace
}  // namespace tq::lib::errors
