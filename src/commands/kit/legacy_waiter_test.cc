#include "commands/kit/legacy_waiter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "framework/basic_dependencies.h"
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

  Waiter Make(bool async) {
    return Waiter(framework::Context::Background(), sdk::Context::Background(), &deps_, async,
                  false);
  }

  std::ostringstream out_, err_;
  lib::fs::MemFileSystem fs_;
  lib::clock::FakeClock clock_;
  framework::BasicDependencies deps_;
  int polls_ = 0;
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

TEST(SyncerTest, BindsAsyncAndHandsItToTheWaiter) {
  cli::FlagSet fs("t");
  OperationSyncer s;
  s.BindFlags(fs);
  ASSERT_NE(fs.Lookup("async"), nullptr);
  ASSERT_TRUE(fs.Parse({"--async"}).ok());
  Waiter w = s.Sync(framework::Context::Background(), nullptr);
  EXPECT_TRUE(w.async());
  EXPECT_FALSE(w.discard());
}

}  // namespace
}  // namespace tq::commands::kit
