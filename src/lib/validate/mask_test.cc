#include "lib/validate/mask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/validate/masked_field.h"
#include "schema/pool.h"

namespace tq::lib::validate {
namespace {

namespace pb = google::protobuf;

TEST(Mask, PathsShareTheirPrefixes) {
  std::unique_ptr<Mask> m = ParsePaths({"a.b", "a.c", "d", "a"});
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->Check("a"));
  EXPECT_TRUE(m->Check("d"));
  EXPECT_FALSE(m->Check("b"));
  const Mask* a = m->Field("a");
  ASSERT_NE(a, nullptr);
  // "a" after "a.b" adds nothing: a stays restricted to b and c.
  EXPECT_TRUE(a->Check("b"));
  EXPECT_TRUE(a->Check("c"));
  EXPECT_FALSE(a->empty());
  EXPECT_TRUE(m->Field("d")->empty());
  EXPECT_EQ(m->Field("x"), nullptr);

  std::unique_ptr<Mask> empty_path = ParsePaths({""});
  EXPECT_TRUE(empty_path->Check(""));
  EXPECT_TRUE(ParsePaths({})->empty());
}

TEST(Mask, GetMaskReadsTheUpdateMaskOfARequest) {
  std::unique_ptr<pb::Message> req =
      schema::NewMessage("tarvon.rozuz.resourcemanager.v1.UpdateFolderRequest");
  ASSERT_NE(req, nullptr);
  EXPECT_EQ(GetMask(*req), nullptr);  // unset

  const pb::FieldDescriptor* um = req->GetDescriptor()->FindFieldByName("update_mask");
  pb::Message* fm = req->GetReflection()->MutableMessage(req.get(), um);
  EXPECT_EQ(GetMask(*req), nullptr);  // set, no paths
  const pb::FieldDescriptor* paths = fm->GetDescriptor()->FindFieldByName("paths");
  fm->GetReflection()->AddString(fm, paths, "labels.env");
  fm->GetReflection()->AddString(fm, paths, "name");
  std::unique_ptr<Mask> m = GetMask(*req);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->Check("labels"));
  EXPECT_TRUE(m->Field("labels")->Check("env"));
  EXPECT_TRUE(m->Check("name"));

  // No update_mask field at all.
  std::unique_ptr<pb::Message> get =
      schema::NewMessage("tarvon.rozuz.resourcemanager.v1.GetFolderRequest");
  EXPECT_EQ(GetMask(*get), nullptr);
}

TEST(MaskedField, PathsOfFieldsElementsAndKeys) {
  MaskedField root = MaskedField::Root(nullptr);
  EXPECT_TRUE(root.IsRoot());
  EXPECT_TRUE(IsRoot(nullptr));
  EXPECT_EQ(root.String(), "");

  std::optional<MaskedField> config = root.Field("config_spec");
  std::optional<MaskedField> pg = config->Field("postgresql_config");
  std::optional<MaskedField> max = pg->Field("max_connections");
  EXPECT_EQ(max->String(), "config_spec.postgresql_config.max_connections");
  EXPECT_FALSE(max->IsRoot());

  std::optional<MaskedField> hosts = root.Field("host_specs");
  MaskedField host2 = hosts->Index(2);
  EXPECT_EQ(host2.String(), "host_specs[2]");
  EXPECT_EQ(host2.Field("zone_id")->String(), "host_specs[2].zone_id");

  std::optional<MaskedField> labels = root.Field("labels");
  EXPECT_EQ(labels->Key("env").String(), "labels[env]");
  EXPECT_EQ(labels->Key("").String(), "labels");
  EXPECT_EQ(labels->Key("a.b c").String(), "labels[a.b c]");

  std::optional<MaskedField> rules = root.Field("rules_obligations");
  EXPECT_EQ(rules->Field("parameters")->Key("Key").String(), "rules_obligations.parameters[Key]");

  std::string out = "prefix:";
  max->Write(&out);
  EXPECT_EQ(out, "prefix:config_spec.postgresql_config.max_connections");
}

TEST(MaskedField, MaskLimitsFieldsAndOneofs) {
  std::unique_ptr<Mask> mask = ParsePaths({"spec.name", "labels", "user_account", "trigger"});
  MaskedField root = MaskedField::Root(mask.get());

  EXPECT_FALSE(root.Field("folder_id").has_value());
  std::optional<MaskedField> spec = root.Field("spec");
  ASSERT_TRUE(spec.has_value());
  EXPECT_TRUE(spec->Field("name").has_value());
  EXPECT_FALSE(spec->Field("description").has_value());

  // A path that ends at a field leaves everything below it open.
  std::optional<MaskedField> labels = root.Field("labels");
  ASSERT_TRUE(labels.has_value());
  EXPECT_TRUE(labels->Field("anything").has_value());

  // Elements and keys carry no mask.
  MaskedField element = spec->Index(0);
  EXPECT_EQ(element.mask(), nullptr);
  EXPECT_TRUE(element.Field("description").has_value());
  EXPECT_EQ(spec->Key("k").mask(), nullptr);

  const std::vector<std::string> subject = {"user_account", "service_account"};
  const std::vector<std::string> trigger = {"resource_trigger"};
  std::optional<MaskedField> oneof = root.OneOf("subject_details", subject);
  ASSERT_TRUE(oneof.has_value());
  EXPECT_EQ(oneof->String(), "subject_details");
  EXPECT_EQ(oneof->mask(), nullptr);
  // The oneof's own name in the mask does not count.
  EXPECT_FALSE(root.OneOf("trigger", trigger).has_value());

  // Without a mask, or with an empty one, nothing is skipped.
  MaskedField open = MaskedField::Root(nullptr);
  EXPECT_TRUE(open.Field("x").has_value());
  EXPECT_TRUE(open.OneOf("trigger", trigger).has_value());
  std::unique_ptr<Mask> empty = ParsePaths({});
  MaskedField open2 = MaskedField::Root(empty.get());
  EXPECT_TRUE(open2.Field("x").has_value());
  EXPECT_TRUE(open2.OneOf("trigger", trigger).has_value());
}

}  // namespace
}  // namespace tq::lib::validate
