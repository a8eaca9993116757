#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/flag_set.h"
#include "lib/clock/fake_clock.h"
#include "lib/errors/client_error.h"
#include "lib/gofmt/space.h"
#include "lib/gofmt/time_format.h"
#include "reqbuild/legacyflags/byte_size_value.h"
#include "reqbuild/legacyflags/enum_list_value.h"
#include "reqbuild/legacyflags/enum_value.h"
#include "reqbuild/legacyflags/key_value_flag_set.h"
#include "reqbuild/legacyflags/time_values.h"
#include "reqbuild/legacyflags/wrapper_values.h"

namespace tq::reqbuild::legacyflags {
namespace {

using ::testing::ElementsAre;

constexpr char kAcceleration[] = "tq.legacytest.Acceleration";
constexpr char kStatus[] = "tq.legacytest.Status";
constexpr char kColor[] = "tq.legacytest.Color";
constexpr char kPrefixed[] = "tq.legacytest.Prefixed";
constexpr char kOnlyUnspecified[] = "tq.legacytest.OnlyUnspecified";

const cli::Flag& FlagOf(const cli::FlagSet& fs, std::string_view name) {
  const cli::Flag* f = fs.Lookup(name);
  EXPECT_NE(f, nullptr) << name;
  return *f;
}

// --- enums -----------------------------------------------------------------

TEST(EnumVarTest, AcceptsAnyCaseAndSeparator) {
  for (const char* text : {"Software_Accelerated", "software-accelerated", "SOFTWARE_ACCELERATED",
                           "software_Accelerated"}) {
    cli::FlagSet fs("t");
    int n = -1;
    EnumVar(fs, EnumRef(&n, kAcceleration), "accel", 1, "Acceleration.");
    EXPECT_EQ(n, 1) << "the default is stored at binding";
    ASSERT_TRUE(fs.Parse({"--accel", text}).ok()) << text;
    EXPECT_EQ(n, 2) << text;
  }
}

TEST(EnumVarTest, EmptyResetsToZeroAndUnknownIsRefused) {
  cli::FlagSet fs("t");
  int n = 0;
  auto v = EnumVar(fs, EnumRef(&n, kAcceleration), "accel", 2, "Acceleration.");
  EXPECT_EQ(v->String(), "software-accelerated");
  EXPECT_EQ(v->Type(), "string");
  EXPECT_TRUE(v->Set("").ok());
  EXPECT_EQ(n, 0);
  EXPECT_EQ(v->String(), "");

  cli::Error err = v->Set("fast");
  ASSERT_FALSE(err.ok());
  EXPECT_EQ(err.message(),
            "Unexpected enum value, possible values: ['standard', 'software-accelerated'].\n"
            "Any case and underscores are allowed.");
  // The failure is a client error travelling as the cause.
  auto cause = std::any_cast<lib::errors::Error>(err.cause());
  EXPECT_NE(lib::errors::As<lib::errors::ClientError>(cause), nullptr);
  // An unspecified value is hidden from lists but can still be given.
  EXPECT_TRUE(v->Set("acceleration-unspecified").ok());
  EXPECT_EQ(n, 0);
}

TEST(EnumVarTest, UsageSuffixes) {
  struct Case {
    const char* type;
    std::string exported;  // EnumVar: schema order after " Values: "
    std::string options;   // the options form: number order after " Values:"
  } cases[] = {
      {kAcceleration, "Use. Values: 'software-accelerated', 'standard'",
       "Use. Values: 'standard', 'software-accelerated'"},
      {kOnlyUnspecified, "Use.", "Use. Values:"},
  };
  for (const Case& c : cases) {
    cli::FlagSet fs("t");
    int a = 0, b = 0, d = 0;
    EnumVar(fs, EnumRef(&a, c.type), "a", 0, "Use.");
    EnumVarWithOptions(fs, EnumRef(&b, c.type), "b", 0, "Use.");
    EnumVarWithOptions(fs, EnumRef(&d, c.type), "d", 0, "Use.", {DontAddValuesToHelp()});
    EXPECT_EQ(FlagOf(fs, "a").usage, c.exported) << c.type;
    EXPECT_EQ(FlagOf(fs, "b").usage, c.options) << c.type;
    EXPECT_EQ(FlagOf(fs, "d").usage, "Use.") << c.type;
  }
}

TEST(TrimmedEnumVarTest, AliasesWithoutCommonPrefix) {
  cli::FlagSet fs("t");
  int n = 0;
  auto v = TrimmedEnumVar(fs, EnumRef(&n, kStatus), "status", 2, "Status.");
  EXPECT_EQ(v->String(), "stopped") << "a default prints as its alias";
  ASSERT_TRUE(v->Set("running").ok());
  EXPECT_EQ(n, 1);
  ASSERT_TRUE(v->Set("status-stopped").ok());
  EXPECT_EQ(n, 2);
  cli::Error err = v->Set("paused");
  EXPECT_EQ(err.message(),
            "Unexpected enum value, possible values: ['status-running', 'status-stopped'], "
            "aliases: ['running', 'stopped'].\nAny case and underscores are allowed.");
  EXPECT_EQ(FlagOf(fs, "status").usage, "Status. Values: 'status-running', 'status-stopped'");
}

TEST(TrimmedEnumVarTest, PrefixIsCountedInBytes) {
  EnumInfos colors(FindEnumOrDie(kColor));
  colors.SetAliasWithoutCommonPrefix();
  ASSERT_EQ(colors.entries().size(), 2u);
  EXPECT_EQ(colors.entries()[0].alias, "ED");
  EXPECT_EQ(colors.entries()[1].alias, "OSE");
  EXPECT_EQ(colors.Number("OSE"), 1);
  EXPECT_EQ(colors.Number("A_ROSE"), 1);
  EXPECT_EQ(colors.Number(""), std::nullopt);
  EXPECT_EQ(colors.AliasOrName(0), "ED");

  // One name is the whole common prefix: no aliases at all.
  EnumInfos prefixed(FindEnumOrDie(kPrefixed));
  prefixed.SetAliasWithoutCommonPrefix();
  for (const EnumInfo& e : prefixed.entries()) EXPECT_EQ(e.alias, "") << e.name;
}

TEST(EnumVarTest, WorksAsProperty) {
  flags::keyvalue::FlagSet kv;
  int n = 0;
  EnumVarWithOptions(kv, EnumRef(&n, kAcceleration), "accel", 0, "Accel.", {DontAddValuesToHelp()});
  ASSERT_FALSE(kv.Parse("accel=standard"));
  EXPECT_EQ(n, 1);
  EXPECT_EQ(kv.Usage(), "accel\tAccel.\n");
}

TEST(EnumListVarTest, UserValuesReplaceTheDefaultThenAppend) {
  cli::FlagSet fs("t");
  std::vector<int> list;
  std::vector<int> def = {1};
  auto v = EnumListVar(fs, EnumListRef(&list, kAcceleration), "accels", &def, "Accels.");
  EXPECT_THAT(list, ElementsAre(1));
  EXPECT_EQ(v->String(), "['standard']");
  ASSERT_TRUE(fs.Parse({"--accels", "software-accelerated,STANDARD"}).ok());
  EXPECT_THAT(list, ElementsAre(2, 1));
  ASSERT_TRUE(v->Set("standard").ok());
  EXPECT_THAT(list, ElementsAre(2, 1, 1));
  EXPECT_EQ(v->String(), "['software-accelerated', 'standard', 'standard']");
  EXPECT_EQ(FlagOf(fs, "accels").usage, "Accels.");
}

TEST(EnumListVarTest, ErrorsQuoteTheWholeValue) {
  std::vector<int> list;
  EnumListValue v(EnumListRef(&list, kAcceleration));
  EXPECT_EQ(v.Set("standard,,standard").message(), "Unexpected enum value standard,,standard");
  EXPECT_THAT(list, ElementsAre(1)) << "parts before the failing one stay";
  EXPECT_EQ(v.Set("acceleration-unspecified").message(),
            "Unspecified enum value 'acceleration-unspecified' is not allowed");
  EXPECT_EQ(v.Set("").message(), "Unexpected enum value ");
}

// --- durations and timestamps ----------------------------------------------

TEST(DurationVarTest, SetsAndClears) {
  cli::FlagSet fs("t");
  std::unique_ptr<google::protobuf::Duration> d;
  google::protobuf::Duration def;
  def.set_seconds(5400);
  auto v = DurationVar(fs, &d, "ttl", &def, "TTL.");
  EXPECT_EQ(v->String(), "1h30m0s");
  EXPECT_EQ(v->Type(), "duration");
  ASSERT_TRUE(fs.Parse({"--ttl", "-1.5s"}).ok());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->seconds(), -1);
  EXPECT_EQ(d->nanos(), -500000000);
  EXPECT_EQ(v->Set("5x").message(), "time: unknown unit \"x\" in duration \"5x\"");
  ASSERT_TRUE(v->Set("").ok());
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(v->String(), "");
}

class TimestampTest : public ::testing::Test {
 protected:
  // 2026-12-17T10:00:00Z.
  lib::clock::FakeClock clock_{lib::clock::WallTime(std::chrono::seconds(1797501600))};

  std::string Parse(std::string_view text, bool future) {
    auto t = ParseTimestampFlag(text, future, clock_);
    if (!t.ok()) return "error: " + t.error().Text();
    return lib::gofmt::FormatTime(lib::gofmt::InUtc(*t), lib::gofmt::kRfc3339Nano);
  }
};

TEST_F(TimestampTest, Forms) {
  struct Case {
    const char* text;
    bool future;
    const char* want;
  } cases[] = {
      {"15:04:05", false, "2026-12-16T15:04:05Z"},
      {"15:04:05", true, "2026-12-17T15:04:05Z"},
      {"09:30:00.5", false, "2026-12-17T09:30:00.5Z"},
      {"9:30:00", false, "2026-12-17T09:30:00Z"},
      {"2h", false, "2026-12-17T08:00:00Z"},
      {"2h", true, "2026-12-17T12:00:00Z"},
      {"2h ago", true, "2026-12-17T08:00:00Z"},
      {"3h30m  ago ", false, "2026-12-17T06:30:00Z"},
      {"10:00:00", false, "2026-12-17T10:00:00Z"},
      {"15:04:05,5", true, "2026-12-17T15:04:05.5Z"},
      {"  2026-01-02T15:04:05+03:00 ", false, "2026-01-02T12:04:05Z"},
      {"2026-01-02T15:04:05.25Z", false, "2026-01-02T15:04:05.25Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text, c.future), c.want) << c.text;
}

TEST_F(TimestampTest, RefusalNamesAllForms) {
  for (const char* text : {"yesterday", "24:00:00", "15:04", "1:2:3", " tomorrow ",
                           "2026-01-02T15:04:05", "2026-01-02t15:04:05z", "1h ago ago"}) {
    std::string trimmed(lib::gofmt::TrimSpace(text));
    EXPECT_EQ(Parse(text, false),
              "error: invalid timestamp: \"" + trimmed +
                  "\"\nExpect: timestamp in HH:MM:SS format or RFC-3339, or duration since "
                  "now.\nExamples: '15:04:05', '2006-01-02T15:04:05Z', '2h', '3h30m ago'")
        << text;
  }
}

TEST_F(TimestampTest, FlagUsesTheReplaceableClock) {
  SetTimestampClock(&clock_);
  cli::FlagSet fs("t");
  std::unique_ptr<google::protobuf::Timestamp> t;
  google::protobuf::Timestamp def;
  def.set_seconds(1136214245);
  def.set_nanos(999);
  auto v = TimestampVar(fs, &t, "since", &def, "Since.", {GenerateFutureTimestampByDefault()});
  EXPECT_EQ(v->String(), "2006-01-02T15:04:05Z") << "UTC, Z, no fraction";
  EXPECT_EQ(v->Type(), "timestamp");
  EXPECT_TRUE(v->future_mode());
  ASSERT_TRUE(fs.Parse({"--since", "1h"}).ok());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->seconds(), 1797501600 + 3600);
  EXPECT_EQ(t->nanos(), 0);
  cli::Error err = v->Set("soon");
  ASSERT_FALSE(err.ok());
  EXPECT_NE(
      lib::errors::As<lib::errors::ClientError>(std::any_cast<lib::errors::Error>(err.cause())),
      nullptr);
  ASSERT_TRUE(v->Set("").ok());
  EXPECT_EQ(t, nullptr);
  SetTimestampClock(nullptr);
}

// --- help ------------------------------------------------------------------

// The type word and the default that help prints for each value kind.
TEST(HelpTest, TypeWordsAndDefaults) {
  cli::FlagSet fs("t");
  int accel = 0;
  EnumVar(fs, EnumRef(&accel, kAcceleration), "accel", 2, "Accel.");
  std::vector<int> accels;
  EnumListVar(fs, EnumListRef(&accels, kAcceleration), "accels", nullptr, "Accels.");
  int64_t size = 0, block = 0;
  ByteSizeVar(fs, &size, "size", 0, "Size.");
  StrictByteSizeVar(fs, &block, "block", 4096, "Block.");
  std::unique_ptr<google::protobuf::BoolValue> pre;
  BoolWrapperVar(fs, &pre, "pre", nullptr, "Pre.");
  std::unique_ptr<google::protobuf::Int64Value> count;
  Int64WrapperVar(fs, &count, "count", nullptr, "Count.");
  std::unique_ptr<google::protobuf::Duration> ttl;
  google::protobuf::Duration ttl_default;
  ttl_default.set_seconds(90);
  DurationVar(fs, &ttl, "ttl", &ttl_default, "TTL.");
  std::unique_ptr<google::protobuf::Timestamp> since;
  TimestampVar(fs, &since, "since", nullptr, "Since.");

  // Each flag's line with the padding squeezed to one blank.
  std::map<std::string, std::string> lines;
  std::string usages = fs.FlagUsages();
  size_t start = 0;
  while (start < usages.size()) {
    size_t end = usages.find('\n', start);
    std::string line = usages.substr(start, end - start);
    start = end == std::string::npos ? usages.size() : end + 1;
    std::string squeezed;
    for (char c : line) {
      if (c == ' ' && (squeezed.empty() || squeezed.back() == ' ')) continue;
      squeezed += c;
    }
    lines[squeezed.substr(0, squeezed.find(' '))] = squeezed;
  }
  EXPECT_EQ(lines["--accel"],
            "--accel string Accel. Values: 'software-accelerated', 'standard' (default "
            "\"software-accelerated\")");
  EXPECT_EQ(lines["--accels"], "--accels Accels. (default [])");
  EXPECT_EQ(lines["--size"], "--size byteSize Size. (default 0B)");
  EXPECT_EQ(lines["--block"], "--block byteSize Block. (default 4KB)");
  EXPECT_EQ(lines["--pre"], "--pre Pre.");
  EXPECT_EQ(lines["--count"], "--count int Count.");
  EXPECT_EQ(lines["--ttl"], "--ttl duration TTL. (default 1m30s)");
  EXPECT_EQ(lines["--since"], "--since timestamp Since.");
}

// --- byte sizes --------------------------------------------------------------

TEST(ByteSizeVarTest, Table) {
  struct Case {
    bool strict;
    const char* text;
    int64_t want;
    const char* error;  // "" when it succeeds
  } cases[] = {
      {false, "10", 10737418240, ""},
      {false, "10mb", 10485760, ""},
      {false, "10 GB", 10737418240, ""},
      {false, "1 Kilobytes", 1024, ""},
      {false, "", 0, ""},
      {true, "4096", 4096, ""},
      {true, "2e", int64_t{2} << 60, ""},
      {false, "10Mb", 0,
       "strconv.UnmarshalText: parsing \"10Mb\": unit with capital unit prefix and lower case "
       "unit (b) - bits, not bytes "},
      {false, "-1", 0, "strconv.UnmarshalText: parsing \"-1GB\": invalid syntax"},
      {false, "1.5GB", 0, "strconv.UnmarshalText: parsing \"1.5GB\": invalid syntax"},
      {true, "5MiB", 0, "strconv.UnmarshalText: parsing \"5MiB\": invalid syntax"},
      {true, "8EB", 0, "strconv.UnmarshalText: parsing \"8EB\": value out of range"},
      {true, "16EB", 0, "strconv.UnmarshalText: parsing \"16EB\": value out of range"},
  };
  for (const Case& c : cases) {
    cli::FlagSet fs("t");
    int64_t n = 7;
    auto v = c.strict ? StrictByteSizeVar(fs, &n, "size", 0, "Size.")
                      : ByteSizeVar(fs, &n, "size", 0, "Size.");
    EXPECT_EQ(n, 0);
    n = 7;
    cli::Error err = v->Set(c.text);
    if (*c.error == '\0') {
      EXPECT_TRUE(err.ok()) << c.text << ": " << err.message();
      EXPECT_EQ(n, c.want) << c.text;
    } else {
      EXPECT_EQ(err.message(), c.error) << c.text;
    }
  }
}

TEST(ByteSizeVarTest, DefaultsPrintInTheLargestExactUnit) {
  struct Case {
    int64_t value;
    const char* text;
  } cases[] = {
      {0, "0B"}, {4096, "4KB"}, {2147483648, "2GB"}, {536870912, "512MB"}, {1000, "1000B"}};
  for (const Case& c : cases) {
    cli::FlagSet fs("t");
    int64_t n = 0;
    auto v = StrictByteSizeVar(fs, &n, "size", c.value, "Size.");
    EXPECT_EQ(n, c.value);
    EXPECT_EQ(v->String(), c.text);
    EXPECT_EQ(v->Type(), "byteSize");
  }
}

TEST(ByteSizeVarTest, PropertiesOfACompositeFlag) {
  flags::keyvalue::FlagSet kv;
  int64_t size = 0, block = 0;
  ByteSizeKeyValueVar(kv, &size, "size", 0, "Size.");
  StrictByteSizeKeyValueVar(kv, &block, "block-size", 4096, "Block.");
  ASSERT_FALSE(kv.Parse("size=20"));
  EXPECT_EQ(size, int64_t{20} << 30);
  EXPECT_EQ(block, 4096);
}

// --- wrappers ----------------------------------------------------------------

TEST(WrapperVarTest, BareBoolMeansTrueAndAbsentStaysAbsent) {
  cli::FlagSet fs("t");
  std::unique_ptr<google::protobuf::BoolValue> b;
  std::unique_ptr<google::protobuf::BoolValue> untouched;
  std::unique_ptr<google::protobuf::Int64Value> i;
  BoolWrapperVar(fs, &b, "preemptible", nullptr, "Preemptible.");
  auto uv = BoolWrapperVar(fs, &untouched, "other", nullptr, "Other.");
  auto iv = Int64WrapperVar(fs, &i, "count", nullptr, "Count.");
  ASSERT_TRUE(fs.Parse({"--preemptible", "--count", "-42"}).ok());
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->value());
  EXPECT_EQ(untouched, nullptr);
  EXPECT_EQ(uv->String(), "");
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->value(), -42);
  EXPECT_EQ(iv->String(), "-42");
  EXPECT_EQ(iv->Set("1.5").message(), "strconv.ParseInt: parsing \"1.5\": invalid syntax");
  EXPECT_EQ(uv->Set("yes").message(), "strconv.ParseBool: parsing \"yes\": invalid syntax");
  ASSERT_TRUE(uv->Set("False").ok());
  EXPECT_FALSE(untouched->value());
  EXPECT_EQ(uv->String(), "false");
}

TEST(WrapperVarTest, DefaultIsCopied) {
  cli::FlagSet fs("t");
  google::protobuf::Int64Value def;
  def.set_value(3);
  std::unique_ptr<google::protobuf::Int64Value> i;
  auto v = Int64WrapperVar(fs, &i, "n", &def, "N.");
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->value(), 3);
  EXPECT_EQ(v->Type(), "int64");
  ASSERT_TRUE(v->Set("").ok());
  EXPECT_EQ(i, nullptr);
}

// --- composite flags ---------------------------------------------------------

struct Disk {
  std::string name;
  int64_t size = 0;
};

// Collects one disk per occurrence.
struct DiskCollector final : KeyValueCallback {
  Disk current;
  std::vector<Disk> items;
  int binds = 0;
  void BindFlags(flags::keyvalue::FlagSet& fs) override {
    ++binds;
    fs.StringVar(&current.name, "name", "", "Disk name.");
    ByteSizeKeyValueVar(fs, &current.size, "size", 0, "Disk size.");
    EXPECT_FALSE(fs.MarkRequired("size"));
  }
  void FlagsParsed() override { items.push_back(current); }
};

TEST(KeyValueFlagSetVarTest, EachOccurrenceIsParsedByAFreshSet) {
  cli::FlagSet fs("t");
  DiskCollector disks;
  auto v = KeyValueFlagSetVar(fs, &disks, "disk", "Attach a disk.");
  EXPECT_EQ(disks.binds, 1);
  EXPECT_EQ(v->Type(), "PROPERTY=VALUE[,PROPERTY=VALUE...]");
  EXPECT_EQ(FlagOf(fs, "disk").usage,
            "Attach a disk.\nPossible property names:\nname\tDisk name.\nsize\tDisk size. "
            "(required)\n");
  ASSERT_TRUE(fs.Parse({"--disk", "name=a,size=1", "--disk", "size=2"}).ok());
  ASSERT_EQ(disks.items.size(), 2u);
  EXPECT_EQ(disks.items[0].name, "a");
  EXPECT_EQ(disks.items[0].size, int64_t{1} << 30);
  EXPECT_EQ(disks.items[1].name, "") << "the fresh set reset the name";
  EXPECT_EQ(disks.items[1].size, int64_t{2} << 30);
  EXPECT_EQ(disks.binds, 3);
}

TEST(KeyValueFlagSetVarTest, AFailureBelongsToItsOccurrenceOnly) {
  DiskCollector disks;
  KeyValueFlagSetValue v(&disks);
  EXPECT_TRUE(v.Set("size=1").ok());
  EXPECT_EQ(v.Set("name=b").message(), "required property 'size' is not set");
  EXPECT_EQ(disks.items.size(), 2u) << "FlagsParsed runs also after a failure";
  EXPECT_TRUE(v.Set("size=3").ok());
  EXPECT_FALSE(v.FlagSet().Changed("size")) << "a fresh set waits for the next occurrence";
}

TEST(StringMapVarTest, InitialMapIsStoredAfterRegistering) {
  cli::FlagSet fs("t");
  std::map<std::string, std::string> labels = {{"old", "1"}};
  StringMapVar(fs, &labels, "labels", {{"k", "v"}}, "Labels.");
  EXPECT_EQ(labels, (std::map<std::string, std::string>{{"k", "v"}}));
  ASSERT_TRUE(fs.Parse({"--labels", "a=1,b=2"}).ok());
  EXPECT_EQ(labels, (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));
}

}  // namespace
}  // namespace tq::reqbuild::legacyflags
