#include "framework/clierrors.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>

#include "framework/error_layout.h"
#include "google/rpc/error_details.pb.h"
#include "google/rpc/status.pb.h"
#include "lib/errors/request_ids.h"
#include "lib/errors/sdk_errors.h"
#include "lib/errors/status_error.h"

namespace tq::framework {
namespace {

using lib::errors::ClientError;
using lib::errors::Errorf;
using lib::errors::NewStatusError;
using lib::errors::StatusCode;

std::vector<std::string> Lines(const Error& err) {
  auto client = lib::errors::As<ClientError>(err);
  return client ? client->messages() : std::vector<std::string>{};
}

TEST(ClientErrorsTest, MessageLines) {
  EXPECT_EQ(Lines(Newf("disk %s not found", "d1")), std::vector<std::string>{"disk d1 not found"});
  Error two = lib::errors::NewClientError({"a", "b"});
  EXPECT_EQ(Lines(framework::WithMessagef(two, "top %d", 1)),
            (std::vector<std::string>{"top 1", "a", "b"}));
  Error status = NewStatusError(StatusCode::kNotFound, "no such disk");
  EXPECT_EQ(Lines(framework::WithMessagef(status, "get")),
            (std::vector<std::string>{"get", "no such disk"}));
  EXPECT_EQ(Lines(AddToMessage(two, "T")), (std::vector<std::string>{"T a", "b"}));
  EXPECT_EQ(MessageFromError(Errorf("wrap: %w", status)),
            "wrap: rpc error: code = NotFound desc = no such disk");
  EXPECT_EQ(MessageFromError(status), "no such disk");
}

TEST(ClientErrorsTest, GlobalFlagHint) {
  const std::string folder =
      "Make sure that you pass valid folder-id flag or set it to the active profile\n"
      "Set property using: tq config set folder-id\n";
  const std::string cloud =
      "Make sure that you pass valid rozuz-id flag or set it to the active profile\n"
      "Set property using: tq config set rozuz-id\n";
  struct Case {
    StatusCode code;
    std::string text;
    std::string hint;
  };
  const Case cases[] = {
      {StatusCode::kInvalidArgument, "bad folder_id", folder},
      {StatusCode::kPermissionDenied, "Folder-ID denied", folder},
      {StatusCode::kInvalidArgument, "folder.id and cloud id", folder + cloud},
      {StatusCode::kNotFound, "bad folder_id", ""},
      {StatusCode::kInvalidArgument, "bad name", ""},
  };
  for (const Case& c : cases) {
    Error err = NewStatusError(c.code, c.text);
    Error got = GlobalFlag(err);
    if (c.hint.empty()) {
      EXPECT_EQ(got, err) << c.text;
      continue;
    }
    EXPECT_EQ(got.Text(), err.Text() + "\n" + c.hint) << c.text;
    EXPECT_EQ(lib::errors::CodeOf(got), c.code) << c.text;
  }
}

TEST(ClientErrorsTest, TraceIdsAndOperationId) {
  Error remote = NewRpcError(NewStatusError(StatusCode::kInternal, "boom"));
  EXPECT_TRUE(NeedTraceIDs(Errorf("execute command: run command: %w", remote)));
  EXPECT_FALSE(NeedTraceIDs(Newf("Unknown command 'foo'")));
  EXPECT_FALSE(NeedTraceIDs(lib::errors::New("plain")));

  Error op = NewOperationError(lib::errors::New("X"), "abc");
  EXPECT_EQ(op.Text(), "X; operation-id: abc");
  // Found through wrappers that only unwrap.
  EXPECT_EQ(OperationID(Errorf("execute command: %w", Errorf("wait operation: %w", op))), "abc");
  EXPECT_EQ(OperationID(lib::errors::New("x")), "");
  Error op_status = NewOperationError(NewStatusError(StatusCode::kAborted, "stop"), "abc");
  EXPECT_EQ(lib::errors::CodeOf(op_status), StatusCode::kAborted);

  EXPECT_EQ(ServerErrorInfoFromError(lib::errors::New("x")),
            (std::pair<std::string, std::string>{}));
  Error ids = lib::errors::WithRequestIDs(NewStatusError(StatusCode::kInternal, "boom"), "req-1",
                                          "srv-1", "cli-1");
  EXPECT_EQ(ServerErrorInfoFromError(Errorf("a: %w", ids)),
            (std::pair<std::string, std::string>{"req-1", "srv-1"}));
}

TEST(ErrorLayoutTest, Layouts) {
  Error remote =
      Errorf("execute command: run command: %w",
             NewRpcError(lib::errors::WithRequestIDs(
                 NewOperationError(NewStatusError(StatusCode::kInternal, "disk failed"), "op-7"),
                 "req-1", "srv-1", "cli-1")));
  Error client = Errorf("execute command: %w", Newf("Unknown command 'foo'\nSee 'tq -h'."));
  Error bare_client = lib::errors::NewClientError({"first", "second"});
  struct Case {
    const char* name;
    Error err;
    bool debug;
    std::string trace_log;
    std::string want;
  };
  const std::string remote_text =
      "ERROR: execute command: run command: x-request-id = req-1 x-server-trace-id = srv-1 "
      "x-client-trace-id = cli-1 rpc error: code = Internal desc = disk failed; operation-id: "
      "op-7\n";
  const Case cases[] = {
      {"remote call", remote, false, "/logs/t.log",
       remote_text +
           "\n\noperation-id: op-7\nx-request-id: req-1\nx-server-trace-id: srv-1\n"
           "x-client-trace-id: trace-9\n\nUse operation-id, x-request-id, x-server-trace-id, "
           "x-client-trace-id for investigation of issues in cloud support\n"
           "If you are going to ask for help of cloud support, please send the following trace "
           "file: /logs/t.log\n"},
      {"remote call with debug", remote, true, "/logs/t.log",
       remote_text +
           "\n\noperation-id: op-7\nx-request-id: req-1\nx-server-trace-id: srv-1\n"
           "x-client-trace-id: trace-9\n\nUse operation-id, x-request-id, x-server-trace-id, "
           "x-client-trace-id for investigation of issues in cloud support\n"
           "Trace log is written to: /logs/t.log\n"},
      {"wrapped client error", client, false, "/logs/t.log",
       "ERROR: execute command: Unknown command 'foo'\nSee 'tq -h'.\n"},
      {"wrapped client error with debug", client, true, "",
       "ERROR: execute command: Unknown command 'foo'\nSee 'tq -h'.\n\n\n"
       "x-client-trace-id: trace-9\n\nUse x-client-trace-id for investigation of issues in "
       "cloud support\n"},
      {"client error lines", bare_client, false, "", "ERROR: first\nsecond\n"},
      {"dial error",
       lib::errors::Make<lib::errors::DialError>(lib::errors::New("refused"), "h:443"), false,
       "/logs/t.log",
       "ERROR: error dialing to endpoint 'h:443': refused\n"
       "If you are going to ask for help of cloud support, please send the following trace "
       "file: /logs/t.log\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    ErrorLayoutOptions options;
    options.debug = c.debug;
    options.client_trace_id = "trace-9";
    options.trace_log_path = c.trace_log;
    PrintErrorLayout(out, c.err, options);
    EXPECT_EQ(out.str(), c.want) << c.name;
  }
}

TEST(ErrorLayoutTest, StatusDetailsFollowTheIds) {
  google::rpc::BadRequest bad_request;
  auto* violation = bad_request.add_field_violations();
  violation->set_field("name");
  violation->set_description("must be lower case");
  google::rpc::DebugInfo debug;
  debug.set_detail("validator rejected the name");
  debug.add_stack_entries("at check_name");
  google::rpc::Status rpc;
  rpc.set_code(3);
  rpc.set_message("bad name");
  for (const auto* detail :
       std::initializer_list<const google::protobuf::MessageLite*>{&bad_request, &debug}) {
    auto* any = rpc.add_details();
    any->set_type_url("type.googleapis.com/" + detail->GetTypeName());
    any->set_value(detail->SerializeAsString());
  }
  Error err = Errorf("run command: %w",
                     NewRpcError(lib::errors::WithRequestIDs(
                         NewStatusError(lib::errors::StatusInfo{
                             StatusCode::kInvalidArgument, "bad name", rpc.SerializeAsString()}),
                         "req-1", "", "cli-1")));
  std::ostringstream out;
  ErrorLayoutOptions options;
  options.client_trace_id = "trace-9";
  options.trace_log_path = "/logs/t.log";
  PrintErrorLayout(out, err, options);
  EXPECT_EQ(out.str(),
            "ERROR: run command: x-request-id = req-1 x-client-trace-id = cli-1 rpc error: code = "
            "InvalidArgument desc = bad name\n"
            "\n\nx-request-id: req-1\nx-client-trace-id: trace-9\n\n"
            "Use x-request-id, x-client-trace-id for investigation of issues in cloud support\n"
            "\n"
            "gRPC status details:\n"
            "- '@type': type.googleapis.com/google.rpc.BadRequest\n"
            "  field_violations:\n"
            "    - field: name\n"
            "      description: must be lower case\n"
            "\n"
            "Server attached debug info: validator rejected the name\n"
            "at check_name\n"
            "If you are going to ask for help of cloud support, please send the following trace "
            "file: /logs/t.log\n");

  // A status without details adds nothing.
  std::ostringstream plain;
  PrintErrorLayout(plain, NewStatusError(StatusCode::kNotFound, "gone"), ErrorLayoutOptions{});
  EXPECT_EQ(plain.str(), "ERROR: gone\n");
}

}  // namespace
}  // namespace tq::framework
