#include "flags/binder.h"

#include <gmock/gmock.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "flags/field_tree.h"
#include "flags/help_text.h"
#include "flags/shorthand_value.h"
#include "schema/pool.h"

namespace tq::flags {
namespace {

constexpr char kCreate[] = "tq.flagszoo.v1.CreateRequest";

constexpr char kOverlay[] = R"pb(
  message {
    type: "tq.flagszoo.v1.CreateRequest"
    field {
      proto: "folder_id"
      help: "Folder to create\n  the thing in."
      suggest: "resourcemanager.folder"
    }
    field { proto: "name" short: "n" help: "Name, see [the guide](/docs/x/y)." }
    field { proto: "disk_size" unit_bytes: true }
    field { proto: "chunk" unit_bytes: true }
  }
  message {
    type: "tq.flagszoo.v1.Spec"
    field { proto: "label" help: "Label of the [spec](aip/160)." }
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

std::unique_ptr<google::protobuf::Message> Msg(const std::string& type,
                                               const std::string& text = "") {
  auto m = schema::NewMessage(type);
  EXPECT_NE(m, nullptr) << type;
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, m.get())) << text;
  return m;
}

std::string Text(const google::protobuf::Message& m) {
  std::string out;
  google::protobuf::TextFormat::Printer p;
  p.SetSingleLineMode(true);
  p.PrintToString(m, &out);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

struct Bound {
  std::unique_ptr<google::protobuf::Message> msg;
  std::unique_ptr<cli::FlagSet> fs;
  std::string error;  // of binding, parsing or the load step
};

// Binds a request (prefilled from `initial`), parses `args` and runs the load step.
Bound BindAndParse(const std::vector<std::string>& args, const std::string& initial = "",
                   const std::string& type = kCreate) {
  Bound run;
  run.msg = Msg(type, initial);
  run.fs = std::make_unique<cli::FlagSet>("test");
  BindOptions opts;
  opts.views = &TestViews();
  auto load = BindFlags(run.fs.get(), run.msg.get(), opts);
  if (!load.ok()) {
    run.error = load.error().Text();
    return run;
  }
  cli::Error perr = run.fs->Parse(args);
  if (!perr.ok()) {
    run.error = perr.message();
    return run;
  }
  if (lib::errors::Error err = load.value()()) run.error = err.Text();
  return run;
}

TEST(BindFlagsTest, FlagTypeWords) {
  Bound run = BindAndParse({});
  ASSERT_EQ(run.error, "");
  std::map<std::string, std::string> types;
  run.fs->VisitAll([&](cli::Flag& f) { types[f.name] = f.value->Type(); });
  std::map<std::string, std::string> want = {
      {"folder-id", "string"},
      {"name", "string"},
      {"flag", "bool"},
      {"i32", "int32"},
      {"i64", "int64"},
      {"u32", "uint32"},
      {"u64", "uint64"},
      {"s32", "int32"},
      {"s64", "int64"},
      {"f32", "uint32"},
      {"f64", "uint64"},
      {"sf32", "int32"},
      {"sf64", "int64"},
      {"fl", "float32"},
      {"db", "float64"},
      {"data", "bytesBase64|uint-list"},
      {"disk-type", "enum"},
      {"disk-types", "shorthand/json"},
      {"spec", "shorthand/json"},
      {"specs", "shorthand/json"},
      {"spec-map", "shorthand/json"},
      {"tags", "stringSlice"},
      {"i32s", "int32Slice"},
      {"i64s", "int64Slice"},
      {"u32s", "uintSlice"},
      {"u64s", "uintSlice"},
      {"bools", "boolSlice"},
      {"fls", "float32Slice"},
      {"dbs", "float64Slice"},
      {"labels", "stringToString"},
      {"counts", "stringToInt"},
      {"big-counts", "stringToInt"},
      {"switches", "stringToString"},
      {"weights", "stringToString"},
      {"older-than-days", "int64"},
      {"always", "bool"},
      {"note", "string"},
      {"created-at", "time"},
      {"timeout", "duration"},
      {"at", "time"},
      {"wstr", "string"},
      {"wbool", "bool"},
      {"wi32", "int32"},
      {"wu32", "uint32"},
      {"wi64", "int64"},
      {"wu64", "uint64"},
      {"wfl", "float32"},
      {"wdb", "float64"},
      {"wbytes", "bytesBase64"},
      {"attrs", "shorthand/json"},
      {"extra", "shorthand/json"},
      {"nothing", "shorthand/json"},
      {"disk-size", "bytes"},
      {"server", "shorthand/json"},
      {"ip-address", "string"},
      {"dns-inbound-endpoint-id", "string"},
      {"on", "bool"},
      {"small", "int64"},
      {"usmall", "uint64"},
      {"ratio", "float64"},
      {"raw", "bytesBase64"},
      {"box", "shorthand/json"},
      {"wait", "duration"},
      {"kind", "shorthand/json"},
      {"chunk", "string"},
  };
  EXPECT_EQ(types, want);  // update_mask and the oneof groups themselves get no flag
}

TEST(BindFlagsTest, UsagesDefaultsAndShortForms) {
  Bound run = BindAndParse({}, R"pb(name: "pre"
                                    timeout { seconds: 90 }
                                    disk_size: 2048
                                    wi64 { value: 7 }
                                    at { hours: 9 minutes: 5 }
                                    created_at { seconds: 1 })pb");
  ASSERT_EQ(run.error, "");
  struct Case {
    std::string flag, usage, def, shorthand;
  };
  std::vector<Case> cases = {
      {"folder-id", "Folder to create the thing in.", "", ""},
      {"name", "Name, see documentation.", "pre", "n"},
      {"timeout", " (duration, e.g. 30s, 5m10s)", "1m30s", ""},
      {"at", " (HH:MM[:SS])", "09:05:00", ""},
      {"created-at", " (RFC3339)", "1970-01-01T00:00:01Z", ""},
      {"wi64", "", "7", ""},
      {"wbytes", " (base64)", "", ""},
      {"raw", " (base64)", "", ""},
      {"disk-size", "", "2KB", ""},
      {"disk-type", " Possible Values: 'network-hdd', 'network-ssd'", "", ""},
      {"flag", "", "false", ""},
  };
  for (const Case& c : cases) {
    cli::Flag* f = run.fs->Lookup(c.flag);
    ASSERT_NE(f, nullptr) << c.flag;
    EXPECT_EQ(f->usage, c.usage) << c.flag;
    EXPECT_EQ(f->def_value, c.def) << c.flag;
    EXPECT_EQ(f->shorthand, c.shorthand) << c.flag;
  }
}

TEST(BindFlagsTest, ArgumentsFillTheRequest) {
  struct Case {
    std::vector<std::string> args;
    std::string initial;
    std::string want;
  };
  std::vector<Case> cases = {
      {{}, "", ""},
      {{"--name", "x", "--flag", "--i32", "-5", "--u64", "0x10", "--db", "1.5"},
       "",
       R"(name: "x" flag: true i32: -5 u64: 16 db: 1.5)"},
      {{"-n", "y"}, R"(name: "pre")", R"(name: "y")"},
      {{}, R"(name: "pre")", R"(name: "pre")"},
      {{"--s32", "-1", "--f32", "4294967295", "--sf64", "-9"},
       "",
       "s32: -1 f32: 4294967295 sf64: -9"},
      // proto3 optional scalars stay absent unless given.
      {{"--older-than-days", "0"}, "", "older_than_days: 0"},
      {{"--always"}, "", "always: true"},
      {{"--note", ""}, "", R"(note: "")"},
      // Enums by name in any case; "" clears; the unspecified name stores 0.
      {{"--disk-type", "Network_Ssd"}, "", "disk_type: NETWORK_SSD"},
      {{"--disk-type", "NETWORK-HDD"}, "", "disk_type: NETWORK_HDD"},
      {{"--disk-type", ""}, "disk_type: NETWORK_SSD", ""},
      {{"--disk-type", "disk-type-unspecified"}, "disk_type: NETWORK_SSD", ""},
      {{}, "disk_type: NETWORK_SSD", "disk_type: NETWORK_SSD"},
      // Bytes in base64 or as a list of byte values.
      {{"--data", "AQID"}, "", R"(data: "\001\002\003")"},
      {{"--data", "1 , 2,3"}, "", R"(data: "\001\002\003")"},
      {{"--data", "-_8="}, "", R"(data: "\373\377")"},
      // Lists: the first occurrence replaces what the field held.
      {{"--tags", "a,b", "--tags", "c"},
       R"(tags: "x" tags: "y")",
       R"(tags: "a" tags: "b" tags: "c")"},
      {{"--i32s", "1,-2", "--u32s", "4294967295", "--bools", "true,false", "--dbs", "0.5"},
       "",
       "i32s: 1 i32s: -2 u32s: 4294967295 bools: true bools: false dbs: 0.5"},
      // Maps.
      {{"--labels", "b=2,a=1"},
       R"(labels { key: "z" value: "0" })",
       R"(labels { key: "a" value: "1" } labels { key: "b" value: "2" })"},
      {{"--counts", "a=-5", "--big-counts", "b=3000000000"},
       "",
       R"(counts { key: "a" value: -5 } big_counts { key: "b" value: 3000000000 })"},
      {{"--switches", "a=True,b=0", "--weights", "w=1.5"},
       "",
       R"(switches { key: "a" value: true } switches { key: "b" value: false } weights { key: "w" value: 1.5 })"},
      // Well-known values.
      {{"--timeout", "1.5s"}, "", "timeout { seconds: 1 nanos: 500000000 }"},
      {{"--timeout", "-1.5s"}, "", "timeout { seconds: -1 nanos: -500000000 }"},
      {{}, "timeout { seconds: 90 }", "timeout { seconds: 90 }"},
      {{"--created-at", "2026-01-02T03:04:05.5+03:00"},
       "",
       "created_at { seconds: 1767312245 nanos: 500000000 }"},
      {{"--at", "7:08:09"}, "", "at { hours: 7 minutes: 8 seconds: 9 }"},
      {{"--wstr", "s", "--wbool", "--wi32", "-3", "--wu32", "3", "--wi64", "4", "--wu64", "5",
        "--wfl", "0.25", "--wdb", "1e3", "--wbytes", "AQ=="},
       "",
       R"(wstr { value: "s" } wbool { value: true } wi32 { value: -3 } wu32 { value: 3 } )"
       R"(wi64 { value: 4 } wu64 { value: 5 } wfl { value: 0.25 } wdb { value: 1000 } )"
       R"(wbytes { value: "\001" })"},
      // Byte sizes.
      {{"--disk-size", "1GB"}, "", "disk_size: 1073741824"},
      {{"--disk-size", ""}, "disk_size: 5", ""},
      {{"--chunk", "1KB"}, "", "chunk: 1024"},
      // JSON inside an extra pair of double quotes.
      {{"--spec", R"("{"label":"a","size":5,"disk_type":"network_ssd"}")"},
       "",
       R"(spec { label: "a" size: 5 disk_type: NETWORK_SSD })"},
      {{"--spec", R"("{"size":5}")"},
       R"(spec { label: "keep" })",
       R"(spec { label: "keep" size: 5 })"},
      {{"--specs", R"("[{"label":"a"},{"label":"b"}]")"},
       R"(specs { label: "old" })",
       R"(specs { label: "a" } specs { label: "b" })"},
      {{"--spec-map", R"("{"k":{"size":1}}")"}, "", R"(spec_map { key: "k" value { size: 1 } })"},
      {{"--disk-types", R"("["NETWORK_HDD", 2]")"},
       "",
       "disk_types: NETWORK_HDD disk_types: NETWORK_SSD"},
      {{"--attrs", R"("{"a":1}")"},
       "",
       R"(attrs { fields { key: "a" value { number_value: 1 } } })"},
      // Shorthand.
      {{"--spec", "label=a,size=5,disk-type=network_ssd"},
       "",
       R"(spec { label: "a" size: 5 disk_type: NETWORK_SSD })"},
      {{"--spec", "{label=true}"}, "", R"(spec { label: "true" })"},
      {{"--spec", "child={children=[{size=1},{size=2}]}"},
       "",
       "spec { child { children { size: 1 } children { size: 2 } } }"},
      {{"--specs", "{label=a},{label=b}"},
       R"(specs { label: "old" })",
       R"(specs { label: "a" } specs { label: "b" })"},
      {{"--spec-map", "k={size=1},j={}"},
       R"(spec_map { key: "k" value { label: "x" } })",
       R"(spec_map { key: "j" value { } } spec_map { key: "k" value { size: 1 } })"},
      {{"--disk-types", "NETWORK_HDD,2"}, "", "disk_types: NETWORK_HDD disk_types: NETWORK_SSD"},
      {{"--attrs", "a=1,b=[x]"},
       "",
       R"(attrs { fields { key: "a" value { string_value: "1" } } fields { key: "b" value { list_value { values { string_value: "x" } } } } })"},
      {{"--server", "name=a,ip-address=10.0.0.1,ports={http=80},sizes=5,blob=aGk=,on=TRUE,wait=1m"},
       "",
       R"(server { name: "a" ip_address: "10.0.0.1" ports { key: "http" value: 80 } sizes: 5 blob: "hi" on: true wait { seconds: 60 } })"},
      {{"--server", "ip-address=x,dns={dns-inbound-endpoint-id=y}"},
       "",
       R"(server { dns_inbound_endpoint_id: "y" })"},
      {{"--server", "blob=[1,2]"}, "", R"(server { blob: "\001\002" })"},
      {{"--box", "label=x"}, "", R"(box { label: "x" })"},
      // Oneof members: the one given replaces what the group held.
      {{"--ip-address", "10.0.0.1"},
       R"(dns_inbound_endpoint_id: "e")",
       R"(ip_address: "10.0.0.1")"},
      {{}, R"(dns_inbound_endpoint_id: "e")", R"(dns_inbound_endpoint_id: "e")"},
      {{"--on=false"}, "small: 3", "on: false"},
      {{"--small", "-7"}, "", "small: -7"},
      {{"--usmall", "7"}, "", "usmall: 7"},
      {{"--ratio", "0.5"}, "", "ratio: 0.5"},
      {{"--raw", "AQI="}, "", R"(raw: "\001\002")"},
      {{"--raw="}, "small: 3", "small: 3"},
      {{"--box", R"("{"label":"x"}")"}, R"(box { size: 9 })", R"(box { label: "x" })"},
      {{"--wait", "5s"}, "", "wait { seconds: 5 }"},
      {{"--kind", R"("2")"}, "", "kind: NETWORK_SSD"},
      {{"--chunk", "2MB"}, "", "chunk: 2097152"},
  };
  for (const Case& c : cases) {
    Bound run = BindAndParse(c.args, c.initial);
    EXPECT_EQ(run.error, "") << ::testing::PrintToString(c.args);
    EXPECT_EQ(Text(*run.msg), c.want) << ::testing::PrintToString(c.args);
  }
}

TEST(BindFlagsTest, UserInputErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string want;
  };
  std::vector<Case> cases = {
      {{"--i32", "2147483648"},
       R"(invalid argument "2147483648" for "--i32" flag: strconv.ParseInt: parsing "2147483648": value out of range)"},
      {{"--small", "2147483648"},
       R"(invalid argument "2147483648" for "--small" flag: strconv.ParseInt: parsing "2147483648": value out of range)"},
      {{"--usmall", "4294967296"},
       R"(invalid argument "4294967296" for "--usmall" flag: strconv.ParseUint: parsing "4294967296": value out of range)"},
      {{"--counts", "a=2147483648"},
       R"(--counts: invalid integer value: strconv.ParseInt: parsing "2147483648": value out of range)"},
      {{"--u32s", "1,4294967296"},
       R"(--u32s: strconv.ParseUint: parsing "4294967296": value out of range)"},
      {{"--disk-type", "ssd"},
       "invalid argument \"ssd\" for \"--disk-type\" flag: Unexpected enum value, possible values: "
       "['network-hdd', 'network-ssd'].\nAny case and underscores are allowed."},
      {{"--disk-size", "1.5GB"},
       R"(invalid argument "1.5GB" for "--disk-size" flag: Invalid bytes value "1.5GB". Example: 100MB)"},
      {{"--chunk", "12XB"},
       R"(invalid argument "12XB" for "--chunk" flag: unmarshal byte size text: strconv.UnmarshalText: parsing "12XB": invalid syntax)"},
      {{"--ip-address", "a", "--dns-inbound-endpoint-id", "a"},
       "flags are mutually exclusive: --ip-address, --dns-inbound-endpoint-id"},
      {{"--on", "--box", R"("{}")"},
       "flags are mutually exclusive: --on, --small, --usmall, --ratio, --raw, --box, --wait, "
       "--kind, --chunk"},
      {{"--switches", "a=yes"},
       R"(--switches: invalid bool value: strconv.ParseBool: parsing "yes": invalid syntax)"},
      {{"--weights", "a=x"},
       R"(--weights: invalid float value: strconv.ParseFloat: parsing "x": invalid syntax)"},
      {{"--data", "!!!!"},
       R"(invalid argument "!!!!" for "--data" flag: not valid base64 and not a uint-list: illegal base64 data at input byte 0)"},
      {{"--data", "7,"},
       R"(invalid argument "7," for "--data" flag: invalid byte value "" in uint-list: strconv.ParseUint: parsing "": invalid syntax)"},
      {{"--data", "1,256"},
       R"(invalid argument "1,256" for "--data" flag: invalid byte value "256" in uint-list: strconv.ParseUint: parsing "256": value out of range)"},
      {{"--spec", R"("{"size":"x"}")"},
       "invalid argument \"\\\"{\\\"size\\\":\\\"x\\\"}\\\"\" for \"--spec\" flag: invalid JSON\n"
       "json: cannot unmarshal string into Go struct field Tq_Flagszoo_V1_Spec.size of type int64"},
      {{"--at", "10:20"},
       "invalid argument \"10:20\" for \"--at\" flag: invalid time format `10:20` must be one of: "
       "`15:04:05`"},
      {{"--spec", "size=12abc"},
       "invalid argument \"size=12abc\" for \"--spec\" flag: invalid shorthand element\n"
       "field size: invalid integer: strconv.ParseInt: parsing \"12abc\": invalid syntax"},
      {{"--server", "ports={a=2147483648}"},
       "invalid argument \"ports={a=2147483648}\" for \"--server\" flag: invalid shorthand "
       "element\nfield ports: invalid integer: strconv.ParseInt: parsing \"2147483648\": value out "
       "of range"},
      {{"--server", "on=yes"},
       "invalid argument \"on=yes\" for \"--server\" flag: invalid shorthand element\n"
       "field on: invalid bool value: \"yes\""},
      {{"--spec", "child=x"},
       "invalid argument \"child=x\" for \"--spec\" flag: invalid shorthand element\n"
       "field child: expected an object like {key=value,...}, got string \"x\"; note: the shell "
       "expands unquoted {...} \u2014 wrap the whole flag value in single or double quotes"},
      {{"--specs", "{size=1},{size=x}"},
       "invalid argument \"{size=1},{size=x}\" for \"--specs\" flag: invalid shorthand element\n"
       "index 1: field size: invalid integer: strconv.ParseInt: parsing \"x\": invalid syntax"},
      {{"--created-at", "2026-01-02"},
       "invalid argument \"2026-01-02\" for \"--created-at\" flag: invalid time format "
       "`2026-01-02` "
       "must be one of: `2006-01-02T15:04:05Z07:00`"},
  };
  for (const Case& c : cases) {
    Bound run = BindAndParse(c.args);
    EXPECT_EQ(run.error, c.want) << ::testing::PrintToString(c.args);
  }
}

TEST(BindFlagsTest, JsonOrShorthandChoice) {
  // Braces without the extra quotes are shorthand; a quoted number is JSON
  // and fails to decode into a message.
  Bound run = BindAndParse({"--spec", R"({"label":"a"})"});
  EXPECT_EQ(run.error,
            "invalid argument \"{\\\"label\\\":\\\"a\\\"}\" for \"--spec\" flag: invalid shorthand "
            "element\n{\"label\":\"a\"}\n        ^ expected '=' here");
  run = BindAndParse({"--spec", "{label=}"});
  EXPECT_EQ(run.error,
            "invalid argument \"{label=}\" for \"--spec\" flag: invalid shorthand element\n"
            "{label=}\n       ^ non empty value is expected");
  EXPECT_EQ(Text(*run.msg), "spec { }");  // the message exists once the flag was given
  run = BindAndParse({"--spec", R"("5")"});
  EXPECT_THAT(run.error, ::testing::HasSubstr("invalid JSON\njson: cannot unmarshal number"));

  std::vector<std::string> seen;
  auto msg = Msg(kCreate);
  cli::FlagSet fs("test");
  BindOptions opts;
  opts.views = &TestViews();
  opts.shorthand = [&](std::string_view text, const ShorthandTarget& target,
                       std::string_view flag) -> lib::errors::Error {
    seen.push_back(std::string(flag) + ":" + std::string(text) + ":" + target.field->proto);
    return nullptr;
  };
  std::vector<std::string> recorded;
  opts.record = [&](std::string_view flag, const std::vector<std::string>& paths) {
    std::string r(flag);
    for (const auto& p : paths) r += " " + p;
    recorded.push_back(r);
  };
  auto load = BindFlags(&fs, msg.get(), opts);
  ASSERT_TRUE(load.ok());
  ASSERT_TRUE(fs.Parse({"--spec", "  {label=a}  ", "--box", "\"", "--spec",
                        R"("{"label":"b","size":1}")", "--specs", R"("[]")", "--tags", "a"})
                  .ok());
  EXPECT_FALSE(load.value()());
  EXPECT_THAT(seen, ::testing::ElementsAre("spec:{label=a}:spec", "box:\":box"));
  EXPECT_THAT(recorded, ::testing::ElementsAre("spec label size", "specs"));
}

TEST(BindFlagsTest, BindingDefects) {
  EXPECT_EQ(BindAndParse({}, "", "tq.flagszoo.v1.BadMapKey").error,
            "map key must always be string");
  EXPECT_EQ(BindAndParse({}, "", "tq.flagszoo.v1.BadList").error,
            "--blobs: unsupported slice element kind: slice");
  EXPECT_EQ(BindAndParse({}, "", "tq.flagszoo.v1.BadMapValue").error,
            "--blobs: unsupported map element kind: slice");
  cli::FlagSet fs("test");
  auto r = BindFlags(&fs, nullptr);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Text(), "internal: request must be a non-nil pointer");

  Bound run = BindAndParse({}, "", "tq.flagszoo.v1.Empty");
  EXPECT_EQ(run.error, "");
  EXPECT_FALSE(run.fs->HasFlags());
}

TEST(BindFlagsTest, Annotations) {
  Bound run = BindAndParse({});
  ASSERT_EQ(run.error, "");
  using Ann = std::map<std::string, std::vector<std::string>>;
  EXPECT_EQ(
      run.fs->Lookup("folder-id")->annotations,
      (Ann{{"autoprompt:suggest", {"resourcemanager.folder"}}, {"cli-v2:required", {"true"}}}));
  EXPECT_EQ(run.fs->Lookup("disk-type")->annotations,
            (Ann{{"autoprompt:enum", {"network-hdd", "network-ssd"}}}));
  EXPECT_TRUE(run.fs->Lookup("name")->annotations.empty());
  EXPECT_TRUE(run.fs->Lookup("ip-address")->annotations.empty());
  // Required is a mark for the auto-prompt, not a check of the parser.
  EXPECT_EQ(BindAndParse({"--name", "x"}).error, "");
}

TEST(BindFlagsTest, StructuredHelpAndRegistry) {
  Bound run = BindAndParse({});
  cli::Flag* spec = run.fs->Lookup("spec");
  auto* value = dynamic_cast<ShorthandValue*>(spec->value.get());
  ASSERT_NE(value, nullptr);
  std::string tree =
      "label -> (string)\n"
      "  Label of the spec.\n"
      "size -> (integer)\n"
      "disk-type -> (enum<NETWORK_HDD|NETWORK_SSD>)\n"
      "child -> (struct)\n"
      "children -> ([]struct)";
  ASSERT_NE(ShorthandType(spec), nullptr);
  const view::FieldView& spec_field = *ShorthandType(spec);
  EXPECT_EQ(StructFieldsHelp(spec_field, TestViews(), false, 0), tree);
  EXPECT_EQ(StructFieldsHelp(spec_field, TestViews(), true, 0).substr(0, 37),
            "\x1b[1;37mlabel\x1b[0m -> (\x1b[1mstring\x1b[0m)\n");
  // A narrow terminal wraps the help lines.
  EXPECT_THAT(StructFieldsHelp(spec_field, TestViews(), false, 20),
              ::testing::HasSubstr("label -> (string)\n  Label of the spec.\n"));
  std::string want = "\nFields:\n" + StructFieldsHelp(spec_field, TestViews(), TerminalWidth() > 0,
                                                      TerminalWidth());
  if (TerminalWidth() == 0) EXPECT_EQ(want, "\nFields:\n" + tree);
  EXPECT_EQ(value->Help(), want);
  EXPECT_EQ(value->Help(), want);
  ASSERT_NE(ShorthandType(spec), nullptr);
  EXPECT_EQ(ShorthandType(spec)->proto, "spec");
  EXPECT_EQ(ShorthandType(run.fs->Lookup("name")), nullptr);

  // The same tree under a list of the type; none for a map with other keys
  // or for value types.
  auto* specs = dynamic_cast<ShorthandValue*>(run.fs->Lookup("specs")->value.get());
  EXPECT_EQ(specs->Help(), want);
  auto* attrs = dynamic_cast<ShorthandValue*>(run.fs->Lookup("attrs")->value.get());
  EXPECT_EQ(attrs->Help(), "");
  // A oneof group lists its members below it.
  EXPECT_EQ(StructFieldsHelp(*ShorthandType(run.fs->Lookup("server")), TestViews(), false, 0),
            "name -> (string)\n"
            "ports -> (map[string,integer])\n"
            "sizes -> ([]integer)\n"
            "blob -> (bytes)\n"
            "on -> (boolean)\n"
            "wait -> (duration)\n"
            "dns -> (oneof<dns-inbound-endpoint-id|ip-address>)\n"
            "  Oneof dns field\n"
            "  ip-address -> (string)\n"
            "  dns-inbound-endpoint-id -> (string)");

  // A flag gone with its flag set is no longer known.
  run.fs.reset();
  EXPECT_EQ(ShorthandType(spec), nullptr);
}

}  // namespace
}  // namespace tq::flags
