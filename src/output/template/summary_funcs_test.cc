#include "output/template/summary_funcs.h"

#include <gtest/gtest.h>

#include "output/template/column_path.h"
#include "output/template/test_values.h"

namespace tq::output::tmpl {
namespace {

using namespace tmpltest;  // NOLINT

struct Case {
  std::string tmpl;
  std::string want;  // the output, or the error's text
};

void RunCases(const std::vector<Case>& cases, const Value& data) {
  for (const Case& c : cases)
    EXPECT_EQ(RunTemplate(c.tmpl, data, SummaryFuncs()).Text(), c.want) << c.tmpl;
}

Value KV(std::string k, std::string v) {
  return Record("pkg.Label", {{"Key", S(std::move(k))}, {"Value", S(std::move(v))}});
}

Value Data() {
  auto named = RecordType("pkg.Named", {"Name"});
  auto other = RecordType("pkg.Other", {"Id"});
  auto any_list = ListOf(AnyType());
  std::vector<std::pair<Value, Value>> counts = {{S("a"), I(0)}, {S("b"), I(2)}, {S("c"), I(0)}};
  return Record(
      "main.T",
      {{"One", StringMap({{"a", "1"}})},
       {"Two", StringMap({{"b", "2"}, {"a", "1"}})},
       {"MapPtr", MakePointer(StringMap({{"a", "1"}}))},
       {"EmptyMap", StringMap({})},
       {"Counts", MakeMap(StringType(), IntType(), counts)},
       {"Texts", StringMap({{"a", ""}, {"b", "x"}})},
       {"Named",
        Value::List(any_list, std::make_shared<VectorList>(std::vector<Value>{
                                  MakeRecord(named, {{"Name", S("x")}}),
                                  MakeRecord(other, {{"Id", S("o")}}), NilPointer(named),
                                  MakePointer(MakeRecord(named, {{"Name", S("y")}})), S("text")}))},
       {"NamedPtr", MakePointer(MakeList(named, {MakeRecord(named, {{"Name", S("z")}})}))},
       {"Labels", MakeList(RecordType("pkg.Label", {"Key", "Value"}),
                           {KV("k", "v"), Record("pkg.Half", {{"Key", S("h")}}), KV("k2", "v2")})},
       {"Letters", Strings({"b", "a", "c"})},
       {"Numbers", MakeList(IntType(), {I(9), I(10), I(1)})},
       {"Text", S("abc")},
       {"Ptr", MakePointer(S("pointed"))},
       {"NilPtr", NilPointer(StringType())},
       {"Nil", Value::NilInterface()}});
}

TEST(SummaryFuncsTest, JoinMapValues) {
  RunCases(
      {
          {"{{ joinMapValues .One }}", "a: 1"},
          {"{{ joinMapValues .Two }}", "a: 1\nb: 2"},  // key order, every run
          {"{{ joinMapValues .MapPtr }}", ""},
          {"{{ joinMapValues .EmptyMap }}|{{ joinMapValues .Text }}|{{ joinMapValues .Nil }}",
           "||"},
          {"{{ joinMapValuesNonZero .Counts }}", "b: 2"},
          {"{{ joinMapValuesNonZero .Texts }}", "b: x"},
          {"{{ joinMapValues .Counts }}", "a: 0\nb: 2\nc: 0"},
      },
      Data());
}

TEST(SummaryFuncsTest, PluckAndKvJoin) {
  RunCases(
      {
          {"{{ pluckJoin .Named \"Name\" \", \" }}", "x, y"},
          {"{{ pluckJoin .NamedPtr \"Name\" \",\" }}", "z"},
          {"{{ pluckJoin .Nil \"Name\" \",\" }}|{{ pluckJoin .Text \"Name\" \",\" }}", "|"},
          {"{{ kvJoin .Labels \"Key\" \"Value\" }}", "k: v\nk2: v2"},
          {"{{ kvJoin .Text \"Key\" \"Value\" }}", ""},
          {"{{ pluckJoin .Named 1 \",\" }}",
           "template: :1:20: executing \"\" at <1>: expected string; found 1"},
      },
      Data());
}

TEST(SummaryFuncsTest, JoinSortedAndDeref) {
  RunCases(
      {
          {"{{ joinSorted .Letters }}", "a b c"},
          {"{{ joinSorted .Letters \",\" \";\" }}", "a,b,c"},
          {"{{ joinSorted .Numbers }}", "1 10 9"},
          {"{{ joinSorted .Nil }}|{{ joinSorted .Text }}", "|"},
          {"{{ deref .Ptr }}|{{ deref .NilPtr }}|{{ deref .Text }}|{{ deref .Nil }}",
           "pointed|<no value>|abc|<no value>"},
      },
      Data());
}

// An operation as the summary sees it: its result a record of both members.
Value Operation(bool done, bool error, bool response) {
  auto status = RecordType("status.Status", {"Code", "Message"});
  auto any = RecordType("anypb.Any", {"TypeUrl"});
  auto result = RecordType("operation.Operation_Result", {"Error", "Response"});
  Value err = error ? MakePointer(MakeRecord(status, {{"Code", I(3)}, {"Message", S("bad")}}))
                    : NilPointer(status);
  Value resp = response ? MakePointer(MakeRecord(any, {{"TypeUrl", S("t")}})) : NilPointer(any);
  return Record("operation.Operation",
                {{"Id", S("op1")},
                 {"Done", B(done)},
                 {"Result", MakeRecord(result, {{"Error", err}, {"Response", resp}})}});
}

TEST(SummaryFuncsTest, OperationStatusColumn) {
  const std::string status =
      "{{ if .Done }}{{ if operationResultHasError .Result }}ERROR{{ else }}DONE{{ end }}{{ else "
      "}}RUNNING{{ end }}";
  EXPECT_EQ(RunTemplate(status, Operation(false, false, false), SummaryFuncs()).Text(), "RUNNING");
  EXPECT_EQ(RunTemplate(status, Operation(true, true, false), SummaryFuncs()).Text(), "ERROR");
  EXPECT_EQ(RunTemplate(status, Operation(true, false, true), SummaryFuncs()).Text(), "DONE");
  EXPECT_EQ(RunTemplate(status, MakePointer(Operation(true, true, false)), SummaryFuncs()).Text(),
            "ERROR");
  RunCases(
      {
          {"{{ operationResultHasError .Nil }}|{{ operationResultHasError .NilPtr }}",
           "false|false"},
          {"{{ operationResultHasError .Text }}",
           "template: :1:3: executing \"\" at <operationResultHasError .Text>: error calling "
           "operationResultHasError: "
           "unexpected operation result type string"},
          {"{{ operationResultHasError .Labels }}",
           "template: :1:3: executing \"\" at <operationResultHasError .Labels>: error calling "
           "operationResultHasError: unexpected operation result type []pkg.Label"},
      },
      Data());
  EXPECT_EQ(RunTemplate("{{ operationResultHasError . }}", Record("pkg.X", {{"Id", S("x")}}),
                        SummaryFuncs())
                .Text(),
            "template: :1:3: executing \"\" at <operationResultHasError .>: error calling "
            "operationResultHasError: "
            "operation result type pkg.X has neither Error nor Response");
}

TEST(ColumnPathTest, Conversion) {
  struct PathCase {
    std::string path;
    std::string want;
  } cases[] = {
      {"name", "{{ .Name }}"},
      {"instance.id", "{{ .Instance.Id }}"},
      {"boot_disk.disk-id", "{{ .BootDisk.DiskId }}"},
      {"_id", "{{ .Id }}"},
      {"folderId", "{{ .Folderid }}"},
      {"a..b", "{{ .A..B }}"},
      {"instance.disks[0].size",
       "{{ range $i0, $e0 := .Instance.Disks }}{{ if eq $i0 0 }}{{ $e0.Size }}{{ break }}{{ end "
       "}}{{ end }}"},
      {"tags[12]",
       "{{ range $i0, $e0 := .Tags }}{{ if eq $i0 12 }}{{ $e0 }}{{ break }}{{ end }}{{ end }}"},
      {"grid[0][01].cell_id",
       "{{ range $i0, $e0 := .Grid }}{{ if eq $i0 0 }}{{ range $i1, $e1 := $e0 }}{{ if eq $i1 1 "
       "}}{{ $e1.CellId }}"
       "{{ break }}{{ end }}{{ end }}{{ break }}{{ end }}{{ end }}"},
      {"disks[x].size", "{{ .Disks[x].Size }}"},
      {"disks[1234567890]", "{{ .Disks[1234567890] }}"},
  };
  for (const PathCase& c : cases) EXPECT_EQ(ColumnTemplateForPath(c.path), c.want) << c.path;
}

TEST(ColumnPathTest, IndexedPathsSelectElements) {
  auto disk = RecordType("compute.AttachedDisk", {"Size"});
  auto instance = RecordType("compute.Instance", {"Id", "Disks"});
  auto with_disks = [&](std::vector<Value> disks) {
    return Record(
        "row", {{"Instance",
                 MakePointer(MakeRecord(
                     instance, {{"Id", S("i1")}, {"Disks", MakeList(PointerTo(disk), disks)}}))}});
  };
  auto d = [&](int64_t size) { return MakePointer(MakeRecord(disk, {{"Size", I64(size)}})); };
  Value two = with_disks({d(10), d(20)});
  EXPECT_EQ(RunTemplate(ColumnTemplateForPath("instance.disks[0].size"), two).Text(), "10");
  EXPECT_EQ(RunTemplate(ColumnTemplateForPath("instance.disks[1].size"), two).Text(), "20");
  // Out of range: a blank cell, no failure.
  EXPECT_EQ(RunTemplate(ColumnTemplateForPath("instance.disks[2].size"), two).Text(), "");
  EXPECT_EQ(RunTemplate(ColumnTemplateForPath("instance.disks[0].size"), with_disks({})).Text(),
            "");
  // A nil step on the way ends as any nil step does.
  RunResult nil_instance = RunTemplate(ColumnTemplateForPath("instance.disks[0].size"),
                                       Record("row", {{"Instance", NilPointer(instance)}}));
  ASSERT_TRUE(nil_instance.err);
  EXPECT_TRUE(nil_instance.err->Find(Error::Code::kNilField));
  // An index that is not a number still fails to parse.
  EXPECT_EQ(RunTemplate(ColumnTemplateForPath("instance.disks[x].size"), two).Text(),
            "parse template: template: :1: bad character U+005B '['");
}

}  // namespace
}  // namespace tq::output::tmpl
