#include "commands/kit/wait_operation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "commands/kit/syncer.h"
#include "commands/kit/test_run_services.h"
#include "lib/clock/fake_clock.h"
#include "lib/errors/status_error.h"
#include "lib/fs/mem_file_system.h"
#include "output/result.h"
#include "schema/pool.h"
#include "tarvon/rozuz/access/access.pb.h"

namespace tq::commands::kit {
namespace {

namespace errors = lib::errors;
using sdk::operation::Operation;
using sdk::operation::OperationProto;
using ::testing::StartsWith;
using OperationResult = errors::Result<Operation>;

// The older-style waiting as its commands ran it: --async, and the response kept or dropped.
struct Waiter {
  framework::Dependencies* deps;
  bool async;
  errors::Result<framework::Value> Wait(OperationResult op) const { return Await(std::move(op), false); }
  errors::Result<framework::Value> WaitEmpty(OperationResult op) const {
    return Await(std::move(op), true);
  }
  errors::Result<framework::Value> Await(OperationResult op, bool discard) const {
    Run run(framework::Context::Background(), deps);
    return WaitOperation(run, async, std::move(op), SyncPolicy(discard));
  }
};

class WaiterTest : public ::testing::Test {
 protected:
  WaiterTest() : deps_(out_, err_, fs_, clock_) {}

  // An operation that is done at its first poll with `final`.
  OperationResult Started(std::string response_type, OperationProto final) {
    auto c = std::make_shared<sdk::operation::Concretization>();
    c->metadata_type = schema::FindMessage("tarvon.rozuz.access.Subject");
    c->response_type = schema::FindMessage(response_type);
    c->poll = [this, final](const sdk::Context&, const std::string& id,
                            const sdk::CallOptions&) -> errors::Result<OperationProto> {
      ++polls_;
      EXPECT_EQ(id, "op1");
      return final;
    };
    OperationProto proto;
    proto.set_id("op1");
    kind_ = c;
    return Operation::New(proto, c);
  }

  static OperationProto Done(std::string_view type, std::string bytes) {
    OperationProto p;
    p.set_id("op1");
    p.set_done(true);
    p.mutable_response()->set_type_url("type.googleapis.com/" + std::string(type));
    p.mutable_response()->set_value(std::move(bytes));
    return p;
  }

  Waiter Make(bool async) { return Waiter{&deps_, async}; }

  std::ostringstream out_, err_;
  lib::fs::MemFileSystem fs_;
  lib::clock::FakeClock clock_;
  testing::TestRunDependencies deps_;
  int polls_ = 0;
  std::shared_ptr<const sdk::operation::Concretization> kind_;  // of the last Started
};

TEST_F(WaiterTest, WaitReturnsTheResponse) {
  tarvon::rozuz::access::Subject s;
  s.set_id("u1");
  s.set_type("userAccount");
  auto v = Make(false).Wait(Started("tarvon.rozuz.access.Subject",
                                    Done("tarvon.rozuz.access.Subject", s.SerializeAsString())));
  ASSERT_TRUE(v.ok()) << v.error();
  auto msg = std::any_cast<output::Result>(*v).message();
  EXPECT_EQ(msg->GetDescriptor()->full_name(), "tarvon.rozuz.access.Subject");
  EXPECT_EQ(msg->ShortDebugString(), "id: \"u1\" type: \"userAccount\"");
  EXPECT_EQ(polls_, 1);
}

TEST_F(WaiterTest, WaitEmptyAndEmptyResponsesGiveNothing) {
  auto v = Make(false).WaitEmpty(
      Started("tarvon.rozuz.access.Subject", Done("tarvon.rozuz.access.Subject", "")));
  ASSERT_TRUE(v.ok());
  EXPECT_FALSE(v->has_value());
  auto e = Make(false).Wait(Started("google.protobuf.Empty", Done("google.protobuf.Empty", "")));
  ASSERT_TRUE(e.ok()) << e.error();
  EXPECT_FALSE(e->has_value());
}

TEST_F(WaiterTest, AsyncGivesTheOperationWithoutPolling) {
  for (bool empty : {false, true}) {
    Waiter w = Make(true);
    auto op = Started("tarvon.rozuz.access.Subject", OperationProto());
    auto v = empty ? w.WaitEmpty(std::move(op)) : w.Wait(std::move(op));
    ASSERT_TRUE(v.ok());
    auto result = std::any_cast<output::Result>(*v);
    EXPECT_EQ(result.type()->full_name(), "tarvon.rozuz.operation.Operation");
    EXPECT_EQ(result.message()->ShortDebugString(), "id: \"op1\"");
  }
  EXPECT_EQ(polls_, 0);
}

TEST_F(WaiterTest, Errors) {
  errors::Error call = errors::NewStatusError(errors::StatusCode::kPermissionDenied, "denied");
  EXPECT_EQ(Make(false).Wait(OperationResult(call)).error(), call);
  EXPECT_EQ(Make(true).Wait(OperationResult(call)).error(), call);

  OperationProto failed;
  failed.set_id("op1");
  failed.set_done(true);
  failed.mutable_error()->set_code(9);
  failed.mutable_error()->set_message("disk is busy");
  auto v = Make(false).Wait(Started("tarvon.rozuz.access.Subject", failed));
  ASSERT_FALSE(v.ok());
  // The waiter's own wrap and the operation id travel inside ours.
  EXPECT_THAT(v.error().Text(), StartsWith("sync operation: wait operation: "));
  EXPECT_THAT(v.error().Text(), ::testing::EndsWith("; operation-id: op1"));
  EXPECT_NE(v.error().Text().find("disk is busy"), std::string::npos);
  EXPECT_EQ(errors::CodeOf(v.error()), errors::StatusCode::kFailedPrecondition);
}

// Each setting of the policy against the outcomes it changes; the older-style waiting is
// SyncPolicy.
TEST_F(WaiterTest, PolicySettings) {
  tarvon::rozuz::access::Subject s;
  s.set_id("u1");
  const std::string subject = "tarvon.rozuz.access.Subject";
  const std::string empty = "google.protobuf.Empty";
  OperationProto failed;
  failed.set_id("op1");
  failed.set_done(true);
  failed.mutable_error()->set_code(9);
  failed.mutable_error()->set_message("disk is busy");
  OperationProto garbled = Done(subject, "\xff\xff");
  struct Case {
    std::string name;
    WaitPolicy policy;
    std::string declared;  // the response type the call declares
    OperationProto final;
    std::string want_error;  // the whole text; empty for success
    std::string want_type;   // the result's message type; empty for no result
    bool kind = false;       // polled through the operation's kind, as the kit's verbs wait
  };
  const WaitPolicy lenient_off{.done_with_empty_succeeds = false};
  const WaitPolicy expect_other{.expected_type = "tarvon.rozuz.access.AccessBinding"};
  const WaitPolicy discard{.discard = true};
  const WaitPolicy as_named{.response_as_named = true};
  const std::string busy = "operation (id=op1) failed: rpc error: code = FailedPrecondition desc = disk is busy";
  const std::vector<Case> cases = {
      {"default keeps the response", {}, subject, Done(subject, s.SerializeAsString()), "", subject},
      {"default names a failed status", {}, subject, failed, busy + "; operation-id: op1", "",
       true},
      {"wrap takes the waiter's error", SyncPolicy(), subject, failed,
       "sync operation: wait operation: " + busy + "; operation-id: op1", ""},
      {"lenient done with Empty", {}, subject, Done(empty, ""), "", ""},
      {"lenient off", lenient_off, subject, Done(empty, ""),
       "wait operation: expected operation response to be 'tarvon.rozuz.access.Subject', but got "
       "'google.protobuf.Empty'; operation-id: op1 ",
       ""},
      {"sync policy is not lenient", SyncPolicy(), subject, Done(empty, ""),
       "sync operation: wait operation: expected operation response to be "
       "'tarvon.rozuz.access.Subject', but got 'google.protobuf.Empty'; operation-id: op1",
       ""},
      {"expected type", expect_other, subject, Done(subject, s.SerializeAsString()),
       "unexpected response type: tarvon.rozuz.access.Subject, but "
       "tarvon.rozuz.access.AccessBinding expected",
       ""},
      {"discard", discard, subject, Done(subject, s.SerializeAsString()), "", ""},
      {"sync discard", SyncPolicy(true), subject, Done(subject, s.SerializeAsString()), "", ""},
      // A call declared to answer Empty: the declared type hides what the operation names.
      {"declared Empty", {}, empty, Done(subject, s.SerializeAsString()), "", ""},
      {"as named", as_named, empty, Done(subject, s.SerializeAsString()), "", subject},
      // An unreadable response fails the wait itself.
      {"as named unreadable", as_named, empty, garbled, "wait operation: ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::Run run(framework::Context::Background(), &deps_);
    auto op = Started(c.declared, c.final);
    ASSERT_TRUE(op.ok());
    auto v = WaitOperation(run, false, *op, c.policy, c.kind ? kind_ : nullptr);
    if (!c.want_error.empty()) {
      ASSERT_FALSE(v.ok());
      // A trailing space: a prefix of the text.
      if (c.want_error.back() == ' ') {
        EXPECT_THAT(v.error().Text(), StartsWith(c.want_error.substr(0, c.want_error.size() - 1)));
      } else {
        EXPECT_EQ(v.error().Text(), c.want_error);
      }
      continue;
    }
    ASSERT_TRUE(v.ok()) << v.error();
    if (c.want_type.empty()) {
      EXPECT_FALSE(v->has_value());
    } else {
      EXPECT_EQ(std::any_cast<output::Result>(*v).message()->GetDescriptor()->full_name(),
                c.want_type);
    }
  }
}

TEST(SyncerTest, BindsAsyncAndHandsItToTheWaiter) {
  cli::FlagSet fs("t");
  Syncer s;
  s.BindFlags(fs);
  ASSERT_NE(fs.Lookup("async"), nullptr);
  ASSERT_TRUE(fs.Parse({"--async"}).ok());
  framework::OperationWaiter w = s.Sync(framework::Context::Background(), nullptr);
  EXPECT_TRUE(w.async);
  EXPECT_FALSE(SyncPolicy().discard);
}

}  // namespace
}  // namespace tq::commands::kit
