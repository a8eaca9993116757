#include "view/view.h"

#include <gtest/gtest.h>

#include "schema/pool.h"
#include "view/test_util.h"

namespace tq::view {
namespace {

using testing::kThing;

std::vector<std::string> Protos(const MessageView& v) {
  std::vector<std::string> out;
  for (const FieldView& f : v.fields) out.push_back(f.proto);
  return out;
}

TEST(NamesTest, KebabUpperCamelAndMirrorNames) {
  EXPECT_EQ(Kebab("cidr_allocation_method"), "cidr-allocation-method");
  EXPECT_EQ(UpperCamel("usage_records"), "UsageRecords");
  EXPECT_EQ(UpperCamel("v1"), "V1");
  struct {
    const char* type;
    const char* mirror;
  } cases[] = {
      {"tarvon.rozuz.viewzoo.usage_records.v1.UsageRecord", "Viewzoo_UsageRecords_V1_UsageRecord"},
      {"tarvon.rozuz.viewzoo.usage_records.v1.UsageRecord.Line",
       "Viewzoo_UsageRecords_V1_UsageRecord_Line"},
      {"tarvon.rozuz.access.AccessBinding", "Access_AccessBinding"},
      {"tq.viewzoo.v1.Thing", "Tq_Viewzoo_V1_Thing"},
      {"google.protobuf.FieldMask", "Google_Protobuf_FieldMask"},
  };
  for (const auto& c : cases) {
    const auto* d = schema::FindMessage(c.type);
    ASSERT_NE(d, nullptr) << c.type;
    EXPECT_EQ(MirrorName(d), c.mirror);
  }
}

TEST(DefaultViewTest, PlainFieldsThenOneofsWithDerivedKeys) {
  const auto* d = schema::FindMessage(kThing);
  MessageView v = DefaultView(d);
  EXPECT_EQ(v.mirror_name, "Tq_Viewzoo_V1_Thing");
  std::vector<std::string> want = {
      "id",        "name",        "i32",    "i64",        "u32",     "u64",     "s32",   "s64",
      "f32",       "f64",         "sf32",   "sf64",       "fl",      "db",      "flag",  "data",
      "color",     "colors",      "inner",  "inners",     "tags",    "nums",    "blobs", "labels",
      "inner_map", "counts",      "maybe",  "created_at", "timeout", "wrapped", "wstr",  "wbool",
      "wdouble",   "update_mask", "at",     "attrs",      "nothing", "status",  "extra", "val",
      "folder_id", "rozuz_id",    "choice", "target"};
  EXPECT_EQ(Protos(v), want);

  const FieldView* name = v.FindProto("name");
  EXPECT_TRUE(name->required);
  EXPECT_FALSE(name->omit_empty);
  const FieldView* created = v.FindJson("created_at");
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->name, "created-at");
  EXPECT_TRUE(created->omit_empty);
  EXPECT_FALSE(created->required);

  const FieldView* mask = v.FindProto("update_mask");
  EXPECT_EQ(mask->name, "");
  EXPECT_TRUE(mask->no_template);
  EXPECT_EQ(mask->json, "update_mask");

  const FieldView* choice = v.FindJson("choice");
  ASSERT_NE(choice, nullptr);
  EXPECT_TRUE(choice->is_oneof());
  EXPECT_EQ(choice->name, "choice");
  EXPECT_EQ(choice->help, "Oneof choice field");
  ASSERT_EQ(choice->members.size(), 4u);
  EXPECT_EQ(choice->members[2].proto, "wait");
  EXPECT_EQ(choice->members[2].member_of, choice->oneof);
  EXPECT_EQ(v.OneofTypeName(*choice), "OneOfTq_Viewzoo_V1_Thing_Choice");
  // Members are found by schema name, not among top-level JSON keys.
  EXPECT_NE(v.FindProto("text"), nullptr);
  EXPECT_EQ(v.FindJson("text"), nullptr);
  // A proto3 optional scalar is a plain field, not a oneof.
  EXPECT_FALSE(v.FindProto("maybe")->is_oneof());
}

constexpr char kOverlay[] = R"pb(
  message {
    type: "tq.viewzoo.v1.Thing"
    mirror: "Zoo_Thing"
    order: "name"
    order: "target"
    field {
      proto: "name"
      name: "thing-name"
      json: "title"
      help: "Name of the thing."
      short: "n"
      suggest: "zoo.thing"
    }
    field { proto: "id" output_only: true }
    field { proto: "i64" json: "-" }
    field { proto: "host" help: "Host to use." }
    field { proto: "tags" required: true }
  }
  message {
    type: "tq.viewzoo.v1.Thing"
    variant: "ForUpdate"
    exclude: "folder_id"
    exclude: "rozuz_id"
    exclude: "port"
  }
  message {
    type: "tq.viewzoo.v1.UpdateThingRequest"
    field { proto: "thing" variant: "ForUpdate" }
    field { proto: "thing_id" no_update_mask: true }
  }
)pb";

TEST(ViewsTest, DataOverridesOrderKeysAndVariants) {
  Views views;
  ASSERT_FALSE(views.Load(kOverlay, "zoo.textproto"));
  ASSERT_FALSE(views.Verify());
  const auto* d = schema::FindMessage(kThing);
  const MessageView& v = views.Of(d);
  EXPECT_EQ(&v, &views.Of(d));  // made once
  EXPECT_EQ(v.mirror_name, "Zoo_Thing");
  ASSERT_GE(v.fields.size(), 3u);
  EXPECT_EQ(v.fields[0].proto, "name");
  EXPECT_EQ(v.fields[1].proto, "target");
  EXPECT_EQ(v.fields[2].proto, "id");

  const FieldView* name = v.FindJson("title");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->name, "thing-name");
  EXPECT_EQ(name->short_name, "n");
  EXPECT_EQ(name->suggest, "zoo.thing");
  EXPECT_EQ(name->help, "Name of the thing.");
  EXPECT_TRUE(name->required);  // from the schema, kept
  EXPECT_EQ(v.FindJson("name"), nullptr);

  const FieldView* id = v.FindProto("id");
  EXPECT_TRUE(id->output_only);
  EXPECT_EQ(id->name, "");
  EXPECT_TRUE(id->no_template);
  EXPECT_EQ(id->json, "id");

  EXPECT_EQ(v.FindProto("i64")->json, "");
  EXPECT_EQ(v.FindProto("host")->help, "Host to use.");
  const FieldView* tags = v.FindProto("tags");
  EXPECT_TRUE(tags->required);
  EXPECT_FALSE(tags->omit_empty);

  const MessageView& upd = views.Of(d, "ForUpdate");
  EXPECT_EQ(upd.mirror_name, "Tq_Viewzoo_V1_Thing_ForUpdate");
  EXPECT_EQ(upd.FindProto("folder_id"), nullptr);
  EXPECT_EQ(upd.FindProto("rozuz_id"), nullptr);
  EXPECT_EQ(upd.FindProto("port"), nullptr);
  ASSERT_NE(upd.FindJson("target"), nullptr);
  EXPECT_EQ(upd.FindJson("target")->members.size(), 1u);

  const MessageView& req = views.Of(schema::FindMessage("tq.viewzoo.v1.UpdateThingRequest"));
  const FieldView* thing = req.FindProto("thing");
  EXPECT_EQ(views.OfField(*thing).mirror_name, "Tq_Viewzoo_V1_Thing_ForUpdate");
  EXPECT_TRUE(req.FindProto("thing_id")->no_update_mask);

  // A message without data gets its default view.
  EXPECT_EQ(views.Of(schema::FindMessage("tq.viewzoo.v1.Inner")).mirror_name,
            "Tq_Viewzoo_V1_Inner");
}

TEST(ViewsTest, LoadRefusesNamesTheSchemaDoesNotKnow) {
  struct {
    const char* text;
    const char* error;
  } cases[] = {
      {R"(message { type: "tq.viewzoo.v1.Nope" })",
       "f.textproto: unknown message \"tq.viewzoo.v1.Nope\""},
      {R"(message { type: "tq.viewzoo.v1.Thing" field { proto: "nope" } })",
       "f.textproto: tq.viewzoo.v1.Thing has no field or oneof \"nope\""},
      {R"(message { type: "tq.viewzoo.v1.Thing" exclude: "nope" })",
       "f.textproto: tq.viewzoo.v1.Thing has no field or oneof \"nope\""},
      {R"(message { type: "tq.viewzoo.v1.Thing" order: "_maybe" })",
       "f.textproto: tq.viewzoo.v1.Thing has no field or oneof \"_maybe\""},
      {R"(message { type: "tq.viewzoo.v1.Thing" order: "host" })",
       "f.textproto: tq.viewzoo.v1.Thing: order names oneof member host; name its oneof target"},
      {R"(message { type: "tq.viewzoo.v1.Thing" } message { type: "tq.viewzoo.v1.Thing" })",
       "f.textproto: message tq.viewzoo.v1.Thing is given twice"},
      {R"(message { type: "tq.viewzoo.v1.Thing" field { proto: "id" } field { proto: "id" } })",
       "f.textproto: tq.viewzoo.v1.Thing: field id is given twice"},
      {R"(message { type: "tq.viewzoo.v1.Thing" field { proto: "id" json: "name" } })",
       "f.textproto: tq.viewzoo.v1.Thing: JSON key \"name\" is used twice"},
      {R"(message { type: "tq.viewzoo.v1.Thing" field { proto: "id" variant: "X" } })",
       "f.textproto: tq.viewzoo.v1.Thing: field id has a variant but is not a message"},
      {R"(message { type: "tq.viewzoo.v1.Thing" colour: 1 })",
       "f.textproto:1:45: Message type \"tq.view.MessageOverlay\" has no field named \"colour\"."},
  };
  for (const auto& c : cases) {
    Views views;
    auto err = views.Load(c.text, "f.textproto");
    ASSERT_TRUE(err) << c.text;
    EXPECT_EQ(err.Text(), c.error);
  }
  Views views;
  ASSERT_FALSE(views.Load(R"(message { type: "tq.viewzoo.v1.UpdateThingRequest"
                                       field { proto: "thing" variant: "ForUpdate" } })",
                          "f.textproto"));
  ASSERT_TRUE(views.Verify());
  EXPECT_EQ(views.Verify().Text(),
            "view tq.viewzoo.v1.UpdateThingRequest: field thing names variant ForUpdate of "
            "tq.viewzoo.v1.Thing, which no view file gives");
}

}  // namespace
}  // namespace tq::view
