#include "lib/errors/errors.h"

#include <gtest/gtest.h>

#include <sstream>

#include "lib/errors/sdk_errors.h"
#include "lib/errors/status_error.h"

namespace tq::lib::errors {
namespace {

// A wrapper of the kind other layers define: same text, marks its cause.
class MarkError final : public Node {
 public:
  explicit MarkError(Error err) : Node(err.Text()), err_(std::move(err)) {}
  Error Unwrap() const override { return err_; }

 private:
  Error err_;
};

TEST(Errorf, TextsThroughSeveralWrappers) {
  const Error denied = New("denied");
  const Error status = NewStatusError(StatusCode::kNotFound, "disk not found");
  struct Case {
    Error err;
    std::string_view text;
  };
  const Case cases[] = {
      {Errorf("open config: %w", denied), "open config: denied"},
      {Errorf("execute command: %w", Errorf("run command: %w", Errorf("open config: %w", denied))),
       "execute command: run command: open config: denied"},
      {Errorf("operation (id=%s) failed: %w", "op1", status),
       "operation (id=op1) failed: rpc error: code = NotFound desc = disk not found"},
      {Errorf("wait operation: %w", Make<MarkError>(Errorf("poll: %w", denied))),
       "wait operation: poll: denied"},
      {Errorf("invalid target version %q: %w", "1.x", denied),
       R"(invalid target version "1.x": denied)"},
      {Errorf("got %d, want %v", 3, denied), "got 3, want denied"},
      {Errorf("nothing: %w", Error()), "nothing: %!w(<nil>)"},
      {Errorf("plain"), "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.err.Text(), c.text);
}

TEST(Errorf, WrapsOnlyThroughW) {
  const Error denied = New("denied");
  const Error wrapped = Errorf("read: %w", denied);
  const Error formatted = Errorf("read: %v", denied);
  EXPECT_EQ(Unwrap(wrapped), denied);
  EXPECT_TRUE(Is(wrapped, denied));
  EXPECT_FALSE(Unwrap(formatted));
  EXPECT_FALSE(Is(formatted, denied));
  EXPECT_EQ(formatted.Text(), wrapped.Text());

  const Error other = New("other");
  const Error both = Errorf("%w; %w", denied, other);
  EXPECT_EQ(both.Text(), "denied; other");
  EXPECT_FALSE(Unwrap(both));  // several causes are not one level
  EXPECT_TRUE(Is(both, denied));
  EXPECT_TRUE(Is(both, other));
}

TEST(Is, SentinelIdentity) {
  const Error sentinel = New("stop");
  const Error same_text = New("stop");
  EXPECT_TRUE(Is(sentinel, sentinel));
  EXPECT_FALSE(Is(same_text, sentinel));
  EXPECT_TRUE(Is(Error(), Error()));
  EXPECT_FALSE(Is(Error(), sentinel));
  EXPECT_FALSE(Is(sentinel, Error()));
  EXPECT_TRUE(Is(WithMessage(Errorf("x: %w", sentinel), "y"), sentinel));
  EXPECT_TRUE(Is(Join({New("a"), Errorf("b: %w", sentinel)}), sentinel));
  // A multi-error offers its list but is not looked into.
  EXPECT_FALSE(Is(Append(New("a"), sentinel), sentinel));
}

TEST(As, FindsTypedNodes) {
  const Error dial = Make<DialError>(New("refused"), "api:443");
  const Error chain = Errorf("get connection: %w", Make<MarkError>(dial));
  auto found = As<DialError>(chain);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->addr(), "api:443");
  EXPECT_EQ(As<AuthError>(chain), nullptr);
  EXPECT_EQ(As<DialError>(Error()), nullptr);
  // A base class finds derived nodes.
  const Error status_prefix = WithMessage(NewStatusError(StatusCode::kInternal, "x"), "call");
  EXPECT_NE(As<MessageError>(status_prefix), nullptr);
  // The found node outlives the handle it came from.
  std::shared_ptr<const DialError> kept;
  {
    Error temp = Errorf("x: %w", Make<DialError>(New("y"), "host"));
    kept = As<DialError>(temp);
  }
  EXPECT_EQ(kept->addr(), "host");
}

TEST(Join, DropsNonesAndJoinsTexts) {
  EXPECT_FALSE(Join({Error(), Error()}));
  const Error a = New("a");
  EXPECT_EQ(Join({Error(), a}).Text(), "a");
  const Error joined = Join({a, New("b\nc")});
  EXPECT_EQ(joined.Text(), "a\nb\nc");
  EXPECT_TRUE(Is(joined, a));
  EXPECT_FALSE(Unwrap(joined));
}

TEST(Visit, WalksTheSingleChain) {
  const Error inner = New("inner");
  const Error middle = Errorf("middle: %w", inner);
  const Error outer = WithMessage(middle, "outer");
  std::vector<std::string> seen;
  Error last = Visit(outer, [&](const Error& e) {
    seen.push_back(e.Text());
    return true;
  });
  EXPECT_EQ(last, inner);
  EXPECT_EQ(seen, (std::vector<std::string>{"outer: middle: inner", "middle: inner", "inner"}));

  Error stopped = Visit(outer, [&](const Error& e) { return e != middle; });
  EXPECT_EQ(stopped, middle);
  EXPECT_FALSE(Visit(Error(), [](const Error&) { return true; }));
}

TEST(Error, PrintsAndFormats) {
  std::ostringstream out;
  out << New("boom") << "|" << Error();
  EXPECT_EQ(out.str(), "boom|<nil>");
  EXPECT_EQ(gofmt::Sprintf("%v|%s|%q", New("x"), Error(), New("y")), "x|%!s(<nil>)|\"y\"");
  EXPECT_EQ(Error().Text(), "");
  EXPECT_FALSE(Error(nullptr));
}

}  // namespace
}  // namespace tq::lib::errors
