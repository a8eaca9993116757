// Every view data file of the program loads against the schema.
#include <gtest/gtest.h>

#include "schema/pool.h"
#include "view/json_reader.h"
#include "view/json_writer.h"
#include "view/view.h"
#include "view/view_files.h"

namespace tq::view {
namespace {

TEST(ViewDataTest, EveryEmbeddedFileLoadsAndVerifies) {
  Views views;
  for (const EmbeddedViewFile& f : EmbeddedViewFiles()) {
    EXPECT_FALSE(views.Load(f.text, f.name)) << views.Load(f.text, f.name);
  }
  EXPECT_FALSE(views.Verify()) << views.Verify();
  Global();  // panics on a bad file
}

}  // namespace
}  // namespace tq::view

namespace tq::view {
namespace {

TEST(ViewDataTest, SharedOperationAndAccessViews) {
  const MessageView& op = Global().Of(schema::FindMessage("tarvon.rozuz.operation.Operation"));
  EXPECT_EQ(op.mirror_name, "Operation");
  std::vector<std::string> names;
  for (const FieldView& f : op.fields) names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"id", "description", "created-at", "created-by",
                                             "modified-at", "done", "metadata", "result"}));
  const FieldView* result = op.FindJson("result");
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->help, "Oneof result field");
  EXPECT_EQ(op.OneofTypeName(*result), "OneOfOperation_Result");
  EXPECT_EQ(
      op.FindProto("done")->help,
      "If the value is 'false', it means the operation is still in progress.\n"
      "If 'true', the operation is completed, and either 'error' or 'response' is available.");

  const MessageView& delta =
      Global().Of(schema::FindMessage("tarvon.rozuz.access.AccessBindingDelta"));
  EXPECT_EQ(delta.mirror_name, "AccessBindingDelta");
  EXPECT_TRUE(delta.FindProto("action")->required);
  EXPECT_FALSE(delta.FindProto("action")->omit_empty);
  EXPECT_EQ(delta.FindProto("access_binding")->name, "access-binding");
}

TEST(ViewDataTest, OperationMirrorJson) {
  auto op = schema::NewMessage("tarvon.rozuz.operation.Operation");
  auto* r = op->GetReflection();
  const auto* d = op->GetDescriptor();
  r->SetString(op.get(), d->FindFieldByName("id"), "op1");
  EXPECT_EQ(*WriteJson(*op, Global()), R"({"id":"op1","result":{}})");
  auto* status = r->MutableMessage(op.get(), d->FindFieldByName("error"));
  status->GetReflection()->SetInt32(status, status->GetDescriptor()->FindFieldByName("code"), 5);
  EXPECT_EQ(*WriteJson(*op, Global()), R"({"id":"op1","result":{"error":{"code":5}}})");

  auto err = ReadJson(R"({"result":{"error":{"code":3},"response":{}}})", op.get(), Global().Of(d),
                      Global(), ReadMode::kStrict);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(), "oneof OneOfOperation_Result: only one field allowed (got 2)");
  ASSERT_FALSE(ReadJson(R"({"result":{}})", op.get(), Global().Of(d), Global(), ReadMode::kStrict));
  EXPECT_EQ(*WriteJson(*op, Global()), R"({"id":"op1","result":{}})");
}

}  // namespace
}  // namespace tq::view
