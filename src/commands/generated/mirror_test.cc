// The client-side forms of the interconnect messages through the set's views: the oneof of a
// trunk connection with its record name in texts, the mirror JSON with its always-written keys.
#include <gtest/gtest.h>

#include "commands/generated/set.h"
#include "schema/pool.h"
#include "view/json_reader.h"
#include "view/json_writer.h"

namespace tq::commands::generated {
namespace {

const view::Views& Views() { return FindSet("cic", "v1")->views(); }

TEST(MirrorTest, TrunkConnectionJoint) {
  const auto* type = schema::FindMessage("tarvon.rozuz.cic.v1.TrunkConnection");
  const view::MessageView& v = Views().Of(type);
  EXPECT_EQ(v.mirror_name, "Cic_V1_TrunkConnection");
  const view::FieldView* joint = v.FindProto("joint");
  ASSERT_NE(joint, nullptr);
  EXPECT_EQ(v.OneofTypeName(*joint), "OneOfCic_V1_TrunkConnection_Joint");
  EXPECT_EQ(joint->help, "Oneof joint field");

  struct Case {
    const char* json;
    const char* error;  // "" for none
    const char* member;
  };
  for (const Case& c : std::vector<Case>{
           {R"({"joint":{"lag_direct_joint":{},"partner_joint_info":{"service_key":"k"}}})",
            "oneof OneOfCic_V1_TrunkConnection_Joint: only one field allowed (got 2)", ""},
           {R"({"joint":{"lag_direct_joint":{"access_device_name":"d1"},"partner_joint_info":null}})",
            "", "lag_direct_joint"},
       }) {
    std::unique_ptr<google::protobuf::Message> m = schema::NewMessage(type->full_name());
    lib::errors::Error err = view::ReadJson(c.json, m.get(), v, Views(), view::ReadMode::kStrict);
    if (*c.error != '\0') {
      ASSERT_TRUE(err) << c.json;
      EXPECT_NE(err.Text().find(c.error), std::string::npos) << err.Text();
      continue;
    }
    ASSERT_FALSE(err) << err.Text();
    const auto* oneof = type->FindOneofByName("joint");
    const auto* set = m->GetReflection()->GetOneofFieldDescriptor(*m, oneof);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->name(), c.member);
  }
}

TEST(MirrorTest, RequestJsonKeepsRequiredEmptyKeys) {
  const auto* type = schema::FindMessage("tarvon.rozuz.cic.v1.MovePrivateConnectionRequest");
  std::unique_ptr<google::protobuf::Message> m = schema::NewMessage(type->full_name());
  auto json = view::WriteJson(*m, Views());
  ASSERT_TRUE(json.ok()) << json.error().Text();
  EXPECT_EQ(*json, R"({"private_connection_id":"","destination_folder_id":""})");
  const auto* list = schema::FindMessage("tarvon.rozuz.cic.v1.ListPartnersRequest");
  auto empty = view::WriteJson(*schema::NewMessage(list->full_name()), Views());
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, "{}");
}

}  // namespace
}  // namespace tq::commands::generated
