// Golden outputs of one rich message in every format, raw and view-backed
// (through the default overlay; view/output_overlay_test.cc shows it through
// view data).
// TQ_UPDATE_GOLDEN=1 rewrites the files (review the diff before keeping it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "output/encode.h"
#include "output/legacy_output.h"
#include "output/test_messages.h"
#include "schema/pool.h"

namespace tq::output {
namespace {

MessagePtr Zoo() { return output::Zoo(kRichZoo); }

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
