#include "reqbuild/updatemask/mask_flag_set.h"

#include <gmock/gmock.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flags/binder.h"
#include "reqbuild/updatemask/path_map.h"
#include "schema/pool.h"

namespace tq::reqbuild::updatemask {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Paths = std::vector<std::string>;

constexpr char kThing[] = "tq.reqbuildtest.v1.UpdateThingRequest";
constexpr char kBootImage[] = "tq.reqbuildtest.v1.UpdateBootImageRequest";

constexpr char kOverlay[] = R"pb(
  message {
    type: "tq.reqbuildtest.v1.UpdateThingRequest"
    field { proto: "thing_id" no_update_mask: true }
  }
  message {
    type: "tq.reqbuildtest.v1.UpdateBootImageRequest"
    field { proto: "boot_image_id" no_update_mask: true }
  }
)pb";

const view::Views& TestViews() {
  static const view::Views* views = [] {
    auto* v = new view::Views();
    lib::errors::Error err = v->Load(kOverlay, "overlay");
    EXPECT_FALSE(err) << err;
    return v;
  }();
  return *views;
}

// One update command: its request bound to flags, --update-mask and --async,
// with a recorder of its own.
struct Command {
  explicit Command(const std::string& type, const std::string& initial = "")
      : request(schema::NewMessage(type)), fs("test"), masks(&fs, &recorded) {
    EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(initial, request.get()));
    masks.BindUpdateMaskFlag();
    flags::BindOptions opts;
    opts.views = &TestViews();
    opts.record = recorded.Recorder();
    auto load = flags::BindFlags(&fs, request.get(), opts);
    EXPECT_TRUE(load.ok()) << load.error();
    if (load.ok()) load_ = load.value();
    fs.BoolVarP(&async, "async", "", false, "async");
  }

  // Parses and loads; "" on success, else the error text.
  std::string Parse(const std::vector<std::string>& args) {
    if (cli::Error err = fs.Parse(args); !err.ok()) return err.message();
    if (lib::errors::Error err = load_()) return err.Text();
    return "";
  }

  MaskRequest Request() const {
    return {request.get(), &TestViews().Of(request->GetDescriptor()), &TestViews()};
  }

  std::unique_ptr<google::protobuf::Message> request;
  cli::FlagSet fs;
  FieldUpdateSet recorded;
  MaskFlagSet masks;
  bool async = false;

 private:
  flags::FlagsLoad load_;
};

struct PlainCase {
  std::string label;
  std::vector<std::string> args;
  RequestBodyMeta meta;
  std::string file;  // the request as a file loaded it (text format)
  Paths want;
};

TEST(GenerateUpdateMaskTest, Sources) {
  const std::vector<PlainCase> cases = {
      {"explicit paths in order, normalised, duplicates kept, unchecked",
       {"--update-mask", "labels, name", "--update-mask", "network-interface,name", "--name", "x"},
       {},
       "",
       {"labels", "name", "network_interface", "name"}},
      {"blank explicit paths count as absent",
       {"--update-mask", " , ,", "--name", "x"},
       {},
       "",
       {"name"}},
      {"explicit paths beat the file's mask",
       {"--update-mask", "name"},
       {true, {"update_mask", "labels"}},
       "update_mask { paths: 'labels' }",
       {"name"}},
      {"the file's mask beats flags and keys, unchecked",
       {"--name", "x"},
       {true, {"update_mask", "name"}},
       "update_mask { paths: 'whatever' }",
       {"whatever"}},
      {"a null or empty file mask gives an empty mask",
       {"--name", "x"},
       {true, {"update_mask", "name"}},
       "",
       {}},
      {"the file's top-level keys, sorted; the id and flags stay out",
       {"--disk-spec", "size-gb=3"},
       {false, {"name", "thing_id", "labels"}},
       "",
       {"labels", "name"}},
      {"changed flags, sorted; the id and --async stay out",
       {"--thing-id", "t1", "--name", "x", "--labels", "a=b", "--async"},
       {},
       "",
       {"labels", "name"}},
      {"an empty JSON object names the whole field",
       {"--disk-spec", R"("{}")"},
       {},
       "",
       {"disk_spec"}},
      {"two shorthand values both reach the mask",
       {"--disk-spec", "size-gb=3,type-id=t", "--public-address", "address=1.2.3.4"},
       {},
       "",
       {"disk_spec.size_gb", "disk_spec.type_id", "public_address.address"}},
      {"JSON keys in schema spelling under a kebab flag name are found",
       {"--disk-spec", R"("{"size_gb":3}")"},
       {},
       "",
       {"disk_spec.size_gb"}},
      {"a oneof member flag enters under its schema path",
       {"--subnet-id", "s1"},
       {},
       "",
       {"subnet_id"}},
      {"a list of messages names its whole field",
       {"--secondary-disks", "{size-gb=1},{size-gb=2}"},
       {},
       "",
       {"secondary_disks"}},
      {"nothing given: empty mask", {}, {}, "", {}},
  };
  for (const PlainCase& c : cases) {
    SCOPED_TRACE(c.label);
    Command cmd(kThing, c.file);
    ASSERT_EQ(cmd.Parse(c.args), "");
    auto mask = cmd.masks.GenerateUpdateMask(cmd.Request(), c.meta);
    ASSERT_TRUE(mask.ok()) << mask.error();
    EXPECT_EQ(mask.value(), c.want);
  }
}

TEST(GenerateUpdateMaskTest, RecordedPathsAreTakenOnlyByTheCommandLineStep) {
  Command cmd(kThing);
  ASSERT_EQ(cmd.Parse({"--disk-spec", "size-gb=3"}), "");
  // Decided by the file's keys: the recorded paths stay.
  auto by_keys = cmd.masks.GenerateUpdateMask(cmd.Request(), {false, {"name"}});
  ASSERT_TRUE(by_keys.ok());
  EXPECT_THAT(cmd.recorded.paths(), ElementsAre("disk-spec.size-gb"));
  auto by_flags = cmd.masks.GenerateUpdateMask(cmd.Request(), {});
  ASSERT_TRUE(by_flags.ok());
  EXPECT_THAT(by_flags.value(), ElementsAre("disk_spec.size_gb"));
  EXPECT_THAT(cmd.recorded.paths(), IsEmpty());
}

TEST(GenerateUpdateMaskTest, CheckerFailures) {
  Command no_id("tq.reqbuildtest.v1.NoIdRequest");
  ASSERT_EQ(no_id.Parse({"--name", "x"}), "");
  auto mask = no_id.masks.GenerateUpdateMask(no_id.Request(), {});
  ASSERT_FALSE(mask.ok());
  EXPECT_THAT(mask.error().Text(), ::testing::StartsWith("failed to create updateFactory\n"));

  // A recorded path that names no field is dropped before the check.
  Command cmd(kThing, "disk_spec { size_gb: 1 }");
  cmd.recorded.RecordKeys("disk-spec.size-gb", {"x"});
  auto dropped = cmd.masks.GenerateUpdateMask(cmd.Request(), {});
  ASSERT_TRUE(dropped.ok()) << dropped.error();
  EXPECT_THAT(dropped.value(), IsEmpty());
}

TEST(GenerateAIP134UpdateMaskTest, Sources) {
  struct Case {
    std::string label;
    std::vector<std::string> args;
    RequestBodyMeta meta;
    Paths want;
  };
  const std::vector<Case> cases = {
      {"explicit paths stripped of the resource",
       {"--update-mask", "boot-image.name,description"},
       {},
       {"description", "name"}},
      {"the resource alone gives an empty mask", {"--update-mask", "boot_image"}, {}, {}},
      {"file keys: the id is excluded, the resource maps to nothing",
       {},
       {false, {"boot_image_id", "boot_image"}},
       {}},
      {"recorded shorthand paths, relative to the resource",
       {"--boot-image", "description=d,disk={size-gb=1}", "--boot-image-id", "b1"},
       {},
       {"description", "disk"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Command cmd(kBootImage);
    ASSERT_EQ(cmd.Parse(c.args), "");
    auto mask = cmd.masks.GenerateAIP134UpdateMask(cmd.Request(), "boot_image", c.meta);
    ASSERT_TRUE(mask.ok()) << mask.error();
    EXPECT_EQ(mask.value(), c.want);
  }
}

TEST(GenerateAIP134UpdateMaskTest, Failures) {
  struct Case {
    std::string resource_field;
    std::string update_mask;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"boot_image", "name.x",
       "tq internal error: invalid field mask in AIP-134 update request\n"
       "path \"name.x\": segment \"x\" has no parent message"},
      {"boot_image", "disk.nope",
       "tq internal error: invalid field mask in AIP-134 update request\n"
       "path \"disk.nope\": unknown field \"nope\" in message \"tq.reqbuildtest.v1.DiskSpec\""},
      {"image", "name",
       "AIP-134 mask: request \"tq.reqbuildtest.v1.UpdateBootImageRequest\" has no field "
       "\"image\""},
      {"boot_image_id", "name", "AIP-134 mask: request field \"boot_image_id\" is not a message"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.update_mask);
    Command cmd(kBootImage);
    ASSERT_EQ(cmd.Parse({"--update-mask", c.update_mask}), "");
    auto mask = cmd.masks.GenerateAIP134UpdateMask(cmd.Request(), c.resource_field, {});
    ASSERT_FALSE(mask.ok());
    EXPECT_EQ(mask.error().Text(), c.want);
  }
  Command cmd(kBootImage);
  auto nil = cmd.masks.GenerateAIP134UpdateMask({nullptr, nullptr, nullptr}, "boot_image", {});
  ASSERT_FALSE(nil.ok());
  EXPECT_EQ(nil.error().Text(), "AIP-134 mask: nil request");
}

TEST(PathMapTest, OneofGroupStandsForTheSetMember) {
  auto req = schema::NewMessage(kThing);
  ASSERT_TRUE(
      google::protobuf::TextFormat::ParseFromString("public_address { address: 'a' }", req.get()));
  PathMap map = PathMap::Build(*req, TestViews().Of(req->GetDescriptor()), TestViews());
  EXPECT_EQ(map.Lookup("network"), "public_address");
  EXPECT_EQ(map.Lookup("network.public-address.address"), "public_address.address");
  EXPECT_EQ(map.Lookup("public-address.address"), "public_address.address");
  EXPECT_EQ(map.Lookup("public_address.address"), "public_address.address");
  EXPECT_EQ(map.Lookup("thing-id"), "");
  EXPECT_EQ(map.Lookup("disk-spec.size-gb"), "");  // unset nested message: not walked

  auto unset = schema::NewMessage(kThing);
  PathMap empty = PathMap::Build(*unset, TestViews().Of(unset->GetDescriptor()), TestViews());
  EXPECT_EQ(empty.Lookup("network"), "");
}

TEST(FieldUpdateSetTest, Recording) {
  FieldUpdateSet set;
  set.RecordJson(R"({"a":1,"b":{}})", "spec");
  set.RecordJson("{}", "whole");
  set.RecordJson("{}", "");        // no prefix, no keys: nothing
  set.RecordJson("[1]", "list");   // not an object
  set.RecordJson("null", "null");  // not an object
  set.RecordJson("{bad", "bad");   // not JSON
  set.RecordKeys("", {"top"});
  EXPECT_THAT(set.Take(), ElementsAre("spec.a", "spec.b", "whole", "top"));
  EXPECT_THAT(set.Take(), IsEmpty());
}

TEST(StoreUpdateMaskTest, ReplacesTheRequestMask) {
  auto req = schema::NewMessage(kThing);
  ASSERT_TRUE(
      google::protobuf::TextFormat::ParseFromString("update_mask { paths: 'old' }", req.get()));
  EXPECT_THAT(FileMaskPaths(*req), ElementsAre("old"));
  ASSERT_TRUE(StoreUpdateMask(req.get(), {"a", "b"}));
  EXPECT_THAT(FileMaskPaths(*req), ElementsAre("a", "b"));
  auto other = schema::NewMessage("tq.reqbuildtest.v1.DiskSpec");
  EXPECT_FALSE(StoreUpdateMask(other.get(), {"a"}));
}

}  // namespace
}  // namespace tq::reqbuild::updatemask
