// Classification of errors into error objects, the reply documents and the JSON reader.
#include "agent/errors.h"

#include <google/protobuf/any.pb.h>
#include <gtest/gtest.h>

#include <sstream>

#include "agent/capture.h"
#include "agent/json_value.h"
#include "fedcreds/credentials/credentials.h"
#include "google/rpc/error_details.pb.h"
#include "google/rpc/status.pb.h"
#include "lib/errors/client_error.h"
#include "lib/errors/request_ids.h"
#include "lib/errors/status_error.h"
#include "sdk/context.h"

namespace tq::agent {
namespace {

using lib::errors::Error;
using lib::errors::Errorf;
using lib::errors::StatusCode;
using Words = std::vector<std::string>;

Error Status(StatusCode code, const std::string& details = "") {
  return lib::errors::NewStatusError(lib::errors::StatusInfo{code, "m", details});
}

std::string Details(std::initializer_list<google::protobuf::MessageLite*> details) {
  google::rpc::Status s;
  for (auto* d : details) {
    google::protobuf::Any* any = s.add_details();
    any->set_type_url("type.googleapis.com/" + d->GetTypeName());
    any->set_value(d->SerializeAsString());
  }
  return s.SerializeAsString();
}

TEST(ClassifyTest, CodesAndNextActions) {
  Error own = NewProtocolError("UNKNOWN_FIELD", "/x", "unknown field");
  struct Case {
    std::string name;
    Error err;
    Words command;
    std::string code;
    std::string next_action;
    bool retryable;
    std::string message;
  };
  const Case cases[] = {
      {"plain", lib::errors::New("boom"), {}, "EXECUTION_FAILED", "inspect_error", false, "boom"},
      {"own error keeps its message",
       Errorf("execute command: %w", own),
       {},
       "UNKNOWN_FIELD",
       "correct_input",
       false,
       "unknown field"},
      {"cached token only",
       Errorf("get credentials: %w", fedcreds::credentials::ErrCachedTokenOnly()),
       {},
       "INTERACTION_REQUIRED",
       "authenticate",
       false,
       "get credentials: sign in interactively to refresh the cached federation token"},
      {"deadline of a list",
       sdk::Context::DeadlineExceeded(),
       {"compute", "instance", "list"},
       "DEADLINE_EXCEEDED",
       "retry_with_backoff",
       true,
       "context deadline exceeded"},
      {"deadline of a create",
       sdk::Context::DeadlineExceeded(),
       {"compute", "instance", "create"},
       "DEADLINE_EXCEEDED",
       "check_outcome",
       false,
       "context deadline exceeded"},
      {"alias of list is no list",
       Status(StatusCode::kUnavailable),
       {"instance", "ls"},
       "UNAVAILABLE",
       "check_outcome",
       false,
       "rpc error: code = Unavailable desc = m"},
      {"exhausted get",
       Status(StatusCode::kResourceExhausted),
       {"x", "get"},
       "RESOURCE_EXHAUSTED",
       "retry_with_backoff",
       true,
       "rpc error: code = ResourceExhausted desc = m"},
      {"cancelled",
       sdk::Context::Canceled(),
       {},
       "CANCELLED",
       "inspect_error",
       false,
       "context canceled"},
      {"not found",
       Status(StatusCode::kNotFound),
       {},
       "NOT_FOUND",
       "check_resource",
       false,
       "rpc error: code = NotFound desc = m"},
      {"already exists",
       Status(StatusCode::kAlreadyExists),
       {},
       "ALREADY_EXISTS",
       "inspect_error",
       false,
       "rpc error: code = AlreadyExists desc = m"},
      {"invalid argument",
       Errorf("run: %w", Status(StatusCode::kInvalidArgument)),
       {},
       "INVALID_ARGUMENT",
       "correct_input",
       false,
       "run: rpc error: code = InvalidArgument desc = m"},
      {"unknown number",
       Status(static_cast<StatusCode>(42)),
       {},
       "42",
       "inspect_error",
       false,
       "rpc error: code = Code(42) desc = m"},
      {"client error",
       Errorf("x: %w", lib::errors::NewClientError({"a", "b"})),
       {},
       "COMMAND_ERROR",
       "correct_input",
       false,
       "x: a\nb"},
  };
  for (const Case& c : cases) {
    ProtocolErrorData d = Classify(c.err, c.command);
    EXPECT_EQ(d.code, c.code) << c.name;
    EXPECT_EQ(d.next_action, c.next_action) << c.name;
    EXPECT_EQ(d.retryable, c.retryable) << c.name;
    EXPECT_EQ(d.message, c.message) << c.name;
  }
}

TEST(ClassifyTest, OwnNextActionStays) {
  ProtocolErrorData data;
  data.code = "INTERACTION_REQUIRED";
  data.message = "this command requires an interactive terminal";
  data.next_action = "run_interactively";
  EXPECT_EQ(Classify(NewProtocolError(data), {}).next_action, "run_interactively");
}

TEST(ClassifyTest, RequestIdsAndDetails) {
  google::rpc::RetryInfo slow;
  slow.mutable_retry_delay()->set_seconds(1);
  slow.mutable_retry_delay()->set_nanos(999900000);
  google::rpc::BadRequest first;
  auto* v = first.add_field_violations();
  v->set_field("a");
  v->set_description("bad a");
  google::rpc::BadRequest second;
  v = second.add_field_violations();
  v->set_field("b");
  v->set_description("bad b");
  Error err = lib::errors::WithRequestIDs(
      Status(StatusCode::kInvalidArgument, Details({&slow, &first, &second})), "r-1", "s", "c");
  ProtocolErrorData d = Classify(err, {});
  EXPECT_EQ(d.request_id, "r-1");
  EXPECT_EQ(d.retry_after_ms, 1999);
  ASSERT_EQ(d.violations.size(), 2u);
  EXPECT_EQ(d.violations[0].field, "a");
  EXPECT_EQ(d.violations[1].description, "bad b");

  struct Delay {
    int64_t seconds;
    int32_t nanos;
    std::optional<int64_t> ms;
  };
  for (const Delay& delay : {Delay{0, 0, 0}, Delay{-1, 0, std::nullopt}, Delay{1, -5, std::nullopt},
                             Delay{0, 999999, 0}}) {
    google::rpc::RetryInfo info;
    info.mutable_retry_delay()->set_seconds(delay.seconds);
    info.mutable_retry_delay()->set_nanos(delay.nanos);
    EXPECT_EQ(Classify(Status(StatusCode::kUnavailable, Details({&info})), {}).retry_after_ms,
              delay.ms)
        << delay.seconds << "s " << delay.nanos << "ns";
  }
  // Ids count for any code.
  EXPECT_EQ(
      Classify(lib::errors::WithRequestIDs(lib::errors::New("x"), "r-2", "", ""), {}).request_id,
      "r-2");
}

TEST(DecodeErrorTest, Kinds) {
  auto data = [](const Error& e) { return lib::errors::As<ProtocolError>(e)->data(); };
  ProtocolErrorData d = data(DecodeError("/input", {ReadFault::Kind::kUnknownMember, "/x"}));
  EXPECT_EQ(d.code, "UNKNOWN_FIELD");
  EXPECT_EQ(d.path, "/input/x");
  EXPECT_EQ(d.message, "unknown field");
  d = data(DecodeError("", {ReadFault::Kind::kWrongKind, "/version"}));
  EXPECT_EQ(d.message, "invalid value at /version");
  d = data(DecodeError("/input", {ReadFault::Kind::kSyntax, std::nullopt}));
  EXPECT_EQ(d.path, "/input");
  EXPECT_EQ(d.message, "expected a single valid JSON document");
}

TEST(DocumentTest, RepliesAreOneEscapedLine) {
  std::ostringstream out;
  Metadata meta;
  meta.next_page_token = "t<1>";
  ASSERT_TRUE(WriteReply(out, SuccessReply(std::string("{\"a\": \"x&y\u2028\"}"), meta)));
  EXPECT_EQ(out.str(),
            "{\"version\":1,\"ok\":true,\"data\":{\"a\":\"x\\u0026y\\u2028\"},\"meta\":{\"next_"
            "page_token\":\"t\\u003c1\\u003e\"}}\n");
  // An empty metadata object is left out, and so are empty members of the error.
  EXPECT_EQ(ReplyJson(SuccessReply(std::nullopt, Metadata())),
            "{\"version\":1,\"ok\":true,\"data\":null}");
  ProtocolErrorData e;
  e.code = "C";
  e.message = "m";
  e.next_action = "n";
  e.exit_code = -1;
  e.stderr_stream = StreamOutput{"utf-8", "s", true};
  EXPECT_EQ(ReplyJson(FailureReply(e)),
            "{\"version\":1,\"ok\":false,\"error\":{\"code\":\"C\",\"message\":\"m\",\"next_"
            "action\":\"n\",\"retryable\":false,\"exit_code\":-1,\"stderr\":{\"encoding\":"
            "\"utf-8\",\"content\":\"s\",\"truncated\":true}}}");
}

TEST(CaptureTest, LimitAndEncoding) {
  Capture c(4);
  EXPECT_FALSE(c.Stream());
  c.stream() << "ab";
  c.stream() << "\xC3\xA9xyz";  // the cut splits nothing: "ab" + U+00E9 fills 4 bytes
  c.stream().flush();
  auto s = c.Stream();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->encoding, "utf-8");
  EXPECT_EQ(s->content, "ab\xC3\xA9");
  EXPECT_TRUE(s->truncated);
  Capture split(3);
  split.stream() << "ab\xC3\xA9";
  split.stream().flush();
  EXPECT_EQ(split.Stream()->encoding, "base64");  // a character cut in half
  EXPECT_EQ(split.Stream()->content, "YWLD");
}

TEST(JsonValueTest, RawTextsPointersAndFaults) {
  JsonParse p = ParseJson(R"( {"a": [1.50, -0, 1e3], "b~/": {"c": "\u00e9\ud83d\ude00"}} )");
  ASSERT_TRUE(p.value);
  EXPECT_EQ(p.value->Find("a")->elements[0].raw, "1.50");
  EXPECT_EQ(p.value->Find("a")->raw, "[1.50, -0, 1e3]");
  EXPECT_EQ(p.value->Find("b~/")->Find("c")->text, "\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(p.value->FindFold("A"), p.value->Find("a"));

  struct Case {
    std::string text;
    std::optional<std::string> pointer;
  };
  const Case faults[] = {
      {"", std::nullopt},
      {"{} x", std::nullopt},
      {"{\"a\":1,}", std::nullopt},
      {"01", std::nullopt},
      {"\"\xff\"", std::nullopt},
      {"{\"x\":{\"a/b\":1,\"a/b\":2}}", "/x/a~1b"},
      {"[1,{\"k\":1,\"k\":2}]", "/1/k"},
  };
  for (const Case& c : faults) {
    JsonParse f = ParseJson(c.text);
    EXPECT_FALSE(f.value) << c.text;
    EXPECT_EQ(f.error.pointer, c.pointer) << c.text;
  }
  EXPECT_EQ(QuoteJson("a\"<\n\x01\xff"), "\"a\\\"\\u003c\\n\\u0001\xEF\xBF\xBD\"");
  EXPECT_EQ(CompactJson("{ \"a b\" : [ 1 , 2 ] }"), "{\"a b\":[1,2]}");
}

}  // namespace
}  // namespace tq::agent
