// Golden outputs of one rich message in every format, raw and view-backed.
// TQ_UPDATE_GOLDEN=1 rewrites the files (review the diff before keeping it).
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "output/encode.h"
#include "output/legacy_output.h"
#include "schema/pool.h"

namespace tq::output {
namespace {

namespace pb = google::protobuf;

constexpr char kZoo[] = R"pb(
  id: "zoo-1"
  name: "a<b & \"c\""
  description: "line one\nline two\n"
  i32: -7
  i64: -9223372036854775808
  u32: 4294967295
  u64: 18446744073709551615
  s32: -1
  s64: 9223372036854775807
  f32: 7
  f64: 8
  sf32: -9
  sf64: -10
  fl: 0.1
  big: 2500000
  tiny: 0.00001
  nan: nan
  flag: true
  data: "\x00\xffhi"
  status: RUNNING
  odd_status: 7
  tags: "123"
  tags: "yes"
  tags: ""
  tags: "- dash"
  disks { disk_id: "d1" size: 10 }
  disks { disk_id: "d2" size: 20 }
  boot_disk { disk_id: "boot" }
  labels { key: "b" value: "2" }
  labels { key: "a" value: "1" }
  by_int { key: 10 value: "ten" }
  by_int { key: 9 value: "nine" }
  by_int { key: -1 value: "minus one" }
  by_bool {
    key: true
    value { disk_id: "t" }
  }
  by_bool {
    key: false
    value { disk_id: "f" }
  }
  instance_id: ""
  opt_zero: 0
  created_at { seconds: 1704164645 nanos: 120000000 }
  timeout { seconds: 5400 }
  max { value: 9007199254740993 }
  note { value: "x>y" }
  ratio { value: 1000000 }
  meta {
    fields {
      key: "k"
      value { number_value: 1.5 }
    }
    fields {
      key: "n"
      value { null_value: NULL_VALUE }
    }
  }
  extra {
    [type.googleapis.com/outputzoo.v1.Disk] { disk_id: "inner" size: 5 }
  }
  mask { paths: "boot_disk.disk_id" paths: "name" }
  ratios: 250000
  ratios: 1e21
  ratios: -0
  string: "2024-01-02"
)pb";

MessagePtr Zoo() {
  std::unique_ptr<pb::Message> m = schema::NewMessage("outputzoo.v1.Zoo");
  pb::TextFormat::Parser parser;
  EXPECT_TRUE(parser.ParseFromString(kZoo, m.get()));
  return MessagePtr(std::move(m));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void ExpectGolden(const std::string& name, const std::string& actual) {
  std::string path = std::string(TQ_OUTPUT_TESTDATA) + "/golden/" + name;
  if (std::getenv("TQ_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  EXPECT_EQ(ReadFile(path), actual) << "golden file " << name;
}

std::string MustEncode(const Result& value, const std::string& format,
                       std::vector<ColumnPtr> columns = {}) {
  auto out = EncodeResult(value, format, "", columns);
  EXPECT_TRUE(out.ok()) << out.error();
  return out.ok() ? *out : std::string();
}

struct Case {
  std::string format;
  std::string file;
};

TEST(Golden, EveryFormatRawAndViewBacked) {
  const Case kCases[] = {
      {"json", "json"},
      {"yaml", "yaml"},
      {"text", "text"},
      {"table", "table"},
      {"summary", "summary"},
      {"summary[id, name, target.instance_id, target.disk.size, disks[1].size, disks[5].size, "
       "created_at, timeout, max, labels, status, odd_status, boot_disk]",
       "summary_paths"},
  };
  for (View view : {View::kRaw, View::kView}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.format);
      std::string suffix = view == View::kRaw ? "_raw.golden" : "_view.golden";
      ExpectGolden("zoo_" + c.file + suffix, MustEncode(Result::Message(Zoo(), view), c.format));
    }
  }
}

TEST(Golden, LegacyFormats) {
  for (std::string format : {"json", "json-rest", "yaml", "text"}) {
    SCOPED_TRACE(format);
    auto wrapper = std::make_shared<LegacyOutput>(Result::Message(Zoo()), false, "", nullptr);
    ExpectGolden("zoo_legacy_" + format + ".golden", MustEncode(Result::Custom(wrapper), format));
  }
}

TEST(Golden, ListOfMessages) {
  Result list = Result::MessageList(Zoo()->GetDescriptor(), {Zoo(), Zoo()});
  ExpectGolden("zoo_list_summary.golden", MustEncode(list, "summary[id, disks[0].disk_id]"));
  auto wrapper = std::make_shared<LegacyOutput>(list, false, "", nullptr);
  std::string json = MustEncode(Result::Custom(wrapper), "json");
  // Joined as one list: < is escaped, unlike the single message's legacy JSON.
  EXPECT_NE(json.find("a\\u003cb"), std::string::npos) << json;
}

}  // namespace
}  // namespace tq::output
