#include "view/output_overlay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "output/encode.h"
#include "output/json_encoder.h"
#include "output/test_messages.h"
#include "schema/pool.h"

namespace tq::view {
namespace {

using output::EncodeResult;
using output::Result;

// The zoo as a generated command shows it: renamed keys, a reordered record,
// a field kept out of JSON, always-written fields and its own record name.
constexpr char kZooViews[] = R"pb(
  message {
    type: "outputzoo.v1.Zoo"
    mirror: "Zoo"
    order: "status"
    order: "id"
    field { proto: "description" json: "desc" }
    field { proto: "data" json: "-" }
    field { proto: "zero" required: true }
    field { proto: "boot_disk" omit_empty: false }
    field { proto: "note" omit_empty: false }
    field { proto: "target" json: "goal" }
    field { proto: "instance_id" json: "instance" }
  }
  message { type: "outputzoo.v1.AccessBinding" mirror: "AccessBinding" }
)pb";

const Views& ZooViews() {
  static const Views* views = [] {
    auto* v = new Views();
    lib::errors::Error err = v->Load(kZooViews, "zoo.textproto");
    EXPECT_FALSE(err) << err;
    return v;
  }();
  return *views;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void ExpectGolden(const std::string& name, const std::string& actual) {
  std::string path = std::string(TQ_VIEW_TESTDATA) + "/golden/" + name;
  if (std::getenv("TQ_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  EXPECT_EQ(ReadFile(path), actual) << "golden file " << name;
}

std::string MustEncode(const Result& value, const std::string& format) {
  auto out = EncodeResult(value, format, "", {});
  EXPECT_TRUE(out.ok()) << out.error();
  return out.ok() ? *out : std::string();
}

TEST(OutputOverlay, EveryFormatThroughTheViews) {
  Result zoo = ViewMessage(output::Zoo(output::kRichZoo), ZooViews());
  ASSERT_EQ(zoo.view(), output::View::kView);
  for (std::string format : {"json", "yaml", "text", "table", "summary"}) {
    SCOPED_TRACE(format);
    ExpectGolden("zoo_" + format + "_views.golden", MustEncode(zoo, format));
  }
}

TEST(OutputOverlay, RecordJsonFollowsTheView) {
  // The record's own JSON (what the generic table reads): view order, renamed
  // keys, a field kept out, always-written fields (nil records as null) and
  // the oneof group always written.
  auto overlay = NewOutputOverlay(ZooViews());
  struct {
    const char* message;
    const char* json;
  } cases[] = {
      {"i32: 1", R"({"i32":1,"boot_disk":null,"zero":0,"note":null,"goal":{}})"},
      {"id: \"a\" description: \"d\" data: \"x\" instance_id: \"\" status: RUNNING "
       "note { value: \"n\" }",
       R"({"status":"RUNNING","id":"a","desc":"d","boot_disk":null,"zero":0,"note":"n",)"
       R"("goal":{"instance":""}})"},
  };
  for (const auto& c : cases) {
    std::string json;
    ASSERT_FALSE(output::AppendViewRecordJson(&json, *output::Zoo(c.message), *overlay));
    EXPECT_EQ(json, c.json) << c.message;
  }
  // The generic table leaves out what is null or empty.
  EXPECT_EQ(MustEncode(ViewMessage(output::Zoo("i32: 1"), ZooViews()), "table"),
            "+----------+\n| i32  | 1 |\n| zero | 0 |\n+----------+\n");
}

TEST(OutputOverlay, DefaultColumnsByRecordName) {
  auto binding =
      output::Parse("outputzoo.v1.AccessBinding", "role_id: \"viewer\" subject { id: \"abc\" }");
  const std::string kColumns =
      "+------------+---------+\n"
      "| SUBJECT ID | ROLE ID |\n"
      "+------------+---------+\n"
      "| abc        | viewer  |\n"
      "+------------+---------+\n";
  // Raw messages are known by their Go type name, view-backed ones by their
  // record name: the views name this one AccessBinding.
  EXPECT_EQ(MustEncode(Result::Message(binding), "summary"), kColumns);
  EXPECT_EQ(MustEncode(ViewMessage(binding, ZooViews()), "summary"), kColumns);
  // Without view data its record is Outputzoo_V1_AccessBinding, which has no
  // columns: the generic columns find nothing and the value prints as YAML.
  Views plain;
  EXPECT_EQ(MustEncode(ViewMessage(binding, plain), "summary"),
            "role_id: viewer\nsubject:\n  id: abc\n");
}

TEST(OutputOverlay, GlobalViewsNameTheOperation) {
  auto op = output::Parse("tarvon.rozuz.operation.Operation",
                          "id: \"op1\" done: true error { code: 3 } created_at { seconds: 60 }");
  std::string out = MustEncode(ViewMessage(op), "summary");
  EXPECT_NE(out.find("| op1 | 1970-01-01T00:01:00Z |"), std::string::npos) << out;
  EXPECT_NE(out.find("| ERROR  |"), std::string::npos) << out;
  // A list keeps the flag and the overlay; a null message prints nothing.
  Result list = ViewMessageList(op->GetDescriptor(), {nullptr, op});
  EXPECT_EQ(list.view(), output::View::kView);
  EXPECT_NE(MustEncode(list, "summary").find("STATUS"), std::string::npos);
  EXPECT_EQ(MustEncode(ViewNullMessage(op->GetDescriptor()), "summary"), "{}\n");
}

}  // namespace
}  // namespace tq::view
