// The built tq calling a fake platform in this process: what a failed call prints, a refused
// global flag value, and how many threads a run that calls the platform starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "fakes/fakecloud/fake_cloud.h"
#include "fakes/fakecloud/reply.h"
#include "google/rpc/error_details.pb.h"
#include "tarvon/rozuz/compute/v1/instance_service.pb.h"
#include "threads_started.h"

namespace tq::e2e {
namespace {

namespace fs = std::filesystem;
using fakes::Reply;

constexpr char kGet[] = "tarvon.rozuz.compute.v1.InstanceService.Get";
constexpr char kList[] = "tarvon.rozuz.compute.v1.InstanceService.List";

class CallE2ETest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(fake_.Start(&error)) << error;
    const fs::path dir = fs::path(home_.path()) / ".config/tarvon-rozuz";
    fs::create_directories(dir);
    std::ofstream(dir / "config.yaml") << "current: e2e\n"
                                          "profiles:\n"
                                          "  e2e:\n"
                                          "    folder-id: tf1folder\n"
                                          "    endpoint: "
                                       << fake_.address() << "\n";
  }

  std::vector<std::string> Env() const {
    return {"HOME=" + home_.path(), "PATH=/usr/bin:/bin", "TQ_METADATA_ADDR=127.0.0.1:1",
            "TQ_IAM_TOKEN=q5.e2e-iam-token", "TQ_TEST_X_CLIENT_TRACE_ID=trace-e2e"};
  }

  Outcome Tq(std::vector<std::string> args) {
    args.insert(args.begin(), {TQ_BIN, "--plaintext"});
    return Spawn(args, Env());
  }

  void Script(const std::string& method, const Reply& reply) {
    std::string error;
    ASSERT_TRUE(fake_.Script(method, reply, &error)) << error;
  }

  TempDir home_;
  fakes::FakeCloud fake_;
};

TEST_F(CallE2ETest, ServerErrorDetailsFollowTheError) {
  google::rpc::BadRequest bad_request;
  auto* violation = bad_request.add_field_violations();
  violation->set_field("instance_id");
  violation->set_description("must start with a letter");
  google::rpc::QuotaFailure quota;
  auto* quota_violation = quota.add_violations();
  quota_violation->set_subject("folder tf1folder");
  quota_violation->set_description("instance count");
  Script(kGet, Reply::Error(grpc::StatusCode::INVALID_ARGUMENT, "bad instance id",
                            {fakes::PackAny(bad_request), fakes::PackAny(quota)}));

  Outcome got = Tq({"compute", "instance", "get", "--id", "9fhm"});
  EXPECT_EQ(got.code, 1);
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err.rfind("ERROR: ", 0), 0u) << got.err;
  EXPECT_NE(got.err.find("rpc error: code = InvalidArgument desc = bad instance id\n"),
            std::string::npos)
      << got.err;
  // After the ids (the request id is new on every run) and before the trace-log line.
  const std::string details =
      "x-client-trace-id: trace-e2e\n\n"
      "Use x-request-id, x-client-trace-id for investigation of issues in cloud support\n"
      "\n"
      "gRPC status details:\n"
      "- '@type': type.googleapis.com/google.rpc.BadRequest\n"
      "  field_violations:\n"
      "    - field: instance_id\n"
      "      description: must start with a letter\n"
      "- '@type': type.googleapis.com/google.rpc.QuotaFailure\n"
      "  violations:\n"
      "    - subject: folder tf1folder\n"
      "      description: instance count\n"
      "If you are going to ask for help of cloud support, please send the following trace "
      "file: ";
  EXPECT_NE(got.err.find(details), std::string::npos) << got.err;

  // Without details nothing is added between the ids and the trace-log line.
  Script(kGet, Reply::Error(grpc::StatusCode::NOT_FOUND, "Instance in79 not found"));
  Outcome plain = Tq({"compute", "instance", "get", "--id", "in79"});
  EXPECT_EQ(plain.code, 1);
  EXPECT_NE(plain.err.find("for investigation of issues in cloud support\nIf you are going to"),
            std::string::npos)
      << plain.err;
}

TEST_F(CallE2ETest, RefusedTimeoutNamesTheFlag) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--timeout", "abc", "compute", "instance", "list"},
        std::vector<std::string>{"version", "--timeout=abc"}}) {
    Outcome got = Tq(args);
    EXPECT_EQ(got.code, 1);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err,
              "ERROR: initialize failed: parse global flags: invalid argument \"abc\" for "
              "\"--timeout\" flag: time: invalid duration \"abc\"\n\n");
  }
  EXPECT_TRUE(fake_.Calls(kList).empty());

  tarvon::rozuz::compute::v1::ListInstancesResponse empty;
  Script(kList, Reply::Ok(empty));
  Outcome accepted = Tq({"--timeout", "30s", "compute", "instance", "list", "--format", "json"});
  EXPECT_EQ(accepted.code, 0) << accepted.err;
  EXPECT_EQ(fake_.Calls(kList).size(), 1u);
}

// gRPC's default runtime starts thread pools sized by the machine's core count; a run of a few
// calls needs a handful of threads wherever it runs.
TEST_F(CallE2ETest, AListCallStartsAFewThreads) {
  tarvon::rozuz::compute::v1::ListInstancesResponse page;
  page.add_instances()->set_id("in71");
  Script(kList, Reply::Ok(page));
  auto counted = CountThreadsStarted({TQ_BIN, "--plaintext", "compute", "instance", "list"}, Env());
  if (!counted) GTEST_SKIP() << "ptrace is not permitted here";
  EXPECT_EQ(counted->exit_code, 0);
  EXPECT_LE(counted->threads, 8);
  EXPECT_EQ(fake_.Calls(kList).size(), 1u);
}

}  // namespace
}  // namespace tq::e2e
