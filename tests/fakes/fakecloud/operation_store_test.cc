#include "fakes/fakecloud/operation_store.h"

#include <gtest/gtest.h>

namespace tq::fakes {
namespace {

// One letter per answer: N (NOT_FOUND), P (running), D (finished).
std::string Letter(const OperationStore::View& v) {
  if (v.status.error_code() == grpc::StatusCode::NOT_FOUND) return "N";
  if (!v.status.ok()) return "?";
  if (!v.operation.done()) return v.operation.has_response() || v.operation.has_error() ? "!" : "P";
  return "D";
}

TEST(OperationStore, PollsFollowThePlan) {
  struct Case {
    int not_found;
    int pending;
    bool done_at_once;
    std::string first;  // the creating call's answer
    std::string polls;  // five Get answers
  };
  const Case cases[] = {
      {0, 0, false, "P", "DDDDD"}, {0, 2, false, "P", "PPDDD"}, {2, 1, false, "P", "NNPDD"},
      {1, 0, true, "D", "NDDDD"},  {0, 3, true, "D", "DDDDD"},  // finished at once: pending polls
                                                                // no longer count
  };
  for (const Case& c : cases) {
    OperationStore store;
    OperationPlan plan;
    plan.operation.mutable_response()->set_type_url("type.googleapis.com/google.protobuf.Empty");
    plan.not_found_polls = c.not_found;
    plan.pending_polls = c.pending;
    plan.done_at_once = c.done_at_once;
    tarvon::rozuz::operation::Operation first = store.Add(plan);
    EXPECT_EQ(first.done() ? "D" : "P", c.first);
    EXPECT_EQ(first.has_response(), first.done());
    std::string polls;
    for (int i = 0; i < 5; ++i) polls += Letter(store.Get(first.id()));
    EXPECT_EQ(polls, c.polls) << c.not_found << "/" << c.pending << "/" << c.done_at_once;
  }
}

TEST(OperationStore, PicksFreshIdsAndKeepsGivenOnes) {
  OperationStore store;
  OperationPlan given;
  given.operation.set_id("fakeop1");
  EXPECT_EQ(store.Add(given).id(), "fakeop1");
  std::string a = store.Add({}).id();
  std::string b = store.Add({}).id();
  EXPECT_NE(a, "fakeop1");
  EXPECT_NE(a, b);
  EXPECT_EQ(store.Get("missing").status.error_code(), grpc::StatusCode::NOT_FOUND);
}

TEST(OperationStore, CancelEndsARunningOperationOnly) {
  OperationStore store;
  OperationPlan running;
  running.operation.set_id("run");
  running.pending_polls = 5;
  running.operation.mutable_response()->set_type_url("x");
  running.poll_interval = "2";
  store.Add(running);
  OperationStore::View v = store.Cancel("run");
  ASSERT_TRUE(v.status.ok());
  EXPECT_TRUE(v.operation.done());
  EXPECT_EQ(v.operation.error().code(), static_cast<int>(grpc::StatusCode::CANCELLED));
  EXPECT_FALSE(v.operation.has_response());
  EXPECT_EQ(v.poll_interval, "2");
  EXPECT_EQ(store.Get("run").operation.error().code(),
            static_cast<int>(grpc::StatusCode::CANCELLED));

  OperationPlan finished;
  finished.operation.set_id("fin");
  finished.done_at_once = true;
  finished.operation.mutable_response()->set_type_url("y");
  store.Add(finished);
  v = store.Cancel("fin");
  EXPECT_TRUE(v.operation.done());
  EXPECT_EQ(v.operation.response().type_url(), "y");
  EXPECT_EQ(store.Cancel("missing").status.error_code(), grpc::StatusCode::NOT_FOUND);
}

}  // namespace
}  // namespace tq::fakes
