#include "lib/validate/validator.h"

#include <gtest/gtest.h>

#include <barrier>
#include <string>
#include <thread>
#include <vector>

#include "lib/validate/test_util.h"
#include "schema/pool.h"

namespace tq::lib::validate {
namespace {

namespace pb = google::protobuf;

using testing::Case;
using testing::Check;
using testing::Lines;
using testing::Make;
using testing::RunTable;

TEST(Validator, TextRules) {
  RunTable(
      "tq.validatezoo.Texts",
      R"(req: "x" range: "ab" ge: "abc" gt: "abcd" eq: "abc" all: "ab" blob: "b"
              anchored: "a")",
      {
          {"", {}},
          {"range: 'a'", {"range: Length must be in the range of 2 to 4"}},
          {"range: 'abcd'", {}},
          {"range: 'abcde'", {"range: Length must be in the range of 2 to 4"}},
          {"le: 'abcd'", {"le: Length must be less than or equal to 3"}},
          // Three two-byte letters: length counts code points.
          {"le: '\u0436\u0436\u0436'", {}},
          {"lt: 'abc'", {"lt: Length must be less than 3"}},
          {"ge: 'ab'", {"ge: Length must be greater than or equal to 3"}},
          {"gt: 'abc'", {"gt: Length must be greater than 3"}},
          {"eq: 'abcd'", {"eq: Length must be equal to 3"}},
          // Length runs before pattern, whatever the order of the options.
          {"all: 'Abcdef'",
           {"all: Length must be less than or equal to 5",
            "all: Field does not match the pattern /[a-z][-_0-9a-z]*/"}},
          {"all: 'ab\\n'", {"all: Field does not match the pattern /[a-z][-_0-9a-z]*/"}},
          {"all: 'a-_9'", {}},
          {"blob: 'abcd'", {"blob: Length must be less than or equal to 3"}},
          // Bytes fields count bytes.
          {"blob: '\u0436\u0436'", {"blob: Length must be less than or equal to 3"}},
          {"utf8_bytes: '\u0436\u0436'", {}},
          {"utf8_bytes: '\u0436\u0436\u0436'",
           {"utf8_bytes: Size in bytes must be less than or equal to 4"}},
          {"blob_bytes: 'abc'", {"blob_bytes: Size in bytes must be less than or equal to 2"}},
          {"maybe_empty: ''", {}},
          {"maybe_empty: 'a'", {}},
          {"maybe_empty: 'Abc'",
           {"maybe_empty: Field does not match the pattern /|[a-z]([-a-z0-9]{0,61}[a-z0-9])?/"}},
          {"maybe_empty: 'a-'",
           {"maybe_empty: Field does not match the pattern /|[a-z]([-a-z0-9]{0,61}[a-z0-9])?/"}},
          // A pattern with its own anchors is wrapped again without harm.
          {"anchored: 'abc'", {}},
          {"anchored: 'ab1'", {"anchored: Field does not match the pattern /^[a-z]+$/"}},
      });
}

TEST(Validator, EmptyMessageReportsInDeclarationAndCheckOrder) {
  std::unique_ptr<pb::Message> m = Make("tq.validatezoo.Texts", "", "");
  EXPECT_EQ(Check(*m), (std::vector<std::string>{
                           "req: Field is required",
                           "range: Length must be in the range of 2 to 4",
                           "ge: Length must be greater than or equal to 3",
                           "gt: Length must be greater than 3",
                           "eq: Length must be equal to 3",
                           "all: Field is required",
                           "all: Field does not match the pattern /[a-z][-_0-9a-z]*/",
                           "blob: Field is required",
                           "anchored: Field does not match the pattern /^[a-z]+$/",
                       }));
}

TEST(Validator, LengthOfInvalidUtf8CountsEachBadByte) {
  std::unique_ptr<pb::Message> m =
      Make("tq.validatezoo.Texts",
           R"(req: "x" range: "ab" ge: "abc" gt: "abcd" eq: "abc" all: "ab" blob: "b"
              anchored: "a")",
           "");
  const pb::FieldDescriptor* le = m->GetDescriptor()->FindFieldByName("le");
  m->GetReflection()->SetString(m.get(), le, "\xff\xfe\xfd");
  EXPECT_EQ(Check(*m), std::vector<std::string>{});
  m->GetReflection()->SetString(m.get(), le, "\xE2\x82\xAC\xE2\x82");  // euro + truncated: 3
  EXPECT_EQ(Check(*m), std::vector<std::string>{});
  m->GetReflection()->SetString(m.get(), le, "\xff\xfe\xfd\xfc");
  EXPECT_EQ(Check(*m), std::vector<std::string>{"le: Length must be less than or equal to 3"});
}

TEST(Validator, NumberRules) {
  RunTable(
      "tq.validatezoo.Numbers", "gt: 1 eq: 7 half: 1.5 wide: 1048576 req: 1",
      {
          {"", {}},
          {"range: -1", {"range: Value must be in the range of 0 to 1000"}},
          {"range: 1000", {}},
          {"range: 1001", {"range: Value must be in the range of 0 to 1000"}},
          {"range: 4294967296", {"range: Value must be in the range of 0 to 1000"}},
          {"range: 4294967297", {"range: Value must be in the range of 0 to 1000"}},
          {"neg_range: -1", {}},
          {"neg_range: -2", {"neg_range: Value must be in the range of -1 to 100"}},
          {"le: 10", {}},
          {"le: 11", {"le: Value must be less than or equal to 10"}},
          {"le: 18446744073709551615", {"le: Value must be less than or equal to 10"}},
          {"ge: -1", {}},
          {"ge: -2", {"ge: Value must be greater than or equal to -1"}},
          {"gt: 0", {"gt: Value must be greater than 0"}},
          {"lt: 4", {}},
          {"lt: 5", {"lt: Value must be less than 5"}},
          {"eq: 8", {"eq: Value must be equal to 7"}},
          {"set: 8", {}},
          {"set: 5", {"set: Value must be one of {0, 6, 7, 8}"}},
          {"unit: 1", {}},
          {"unit: 1.5", {"unit: Value must be in the range of 0 to 1"}},
          {"unit: nan", {}},
          {"unit: -0.0", {}},
          {"big: -1", {"big: Value must be in the range of 0 to 9223372036854776000"}},
          {"big: 9223372036854775808", {}},
          {"big: 9223372036854777856",
           {"big: Value must be in the range of 0 to 9223372036854776000"}},
          {"big: nan", {}},
          {"big: -0.0", {}},
          {"big: inf", {"big: Value must be in the range of 0 to 9223372036854776000"}},
          {"big: -inf", {"big: Value must be in the range of 0 to 9223372036854776000"}},
          {"half: 2", {}},
          {"half: 2.5", {"half: Value must be in the range of 1.5 to 2"}},
          {"huge: 10000000001", {"huge: Value must be in the range of 0 to 10000000000"}},
          {"wide: 549755813889", {"wide: Value must be in the range of 1048576 to 549755813888"}},
          {"req: 0", {"req: Field is required"}},
      });
  std::unique_ptr<pb::Message> empty = Make("tq.validatezoo.Numbers", "", "");
  EXPECT_EQ(Check(*empty), (std::vector<std::string>{
                               "gt: Value must be greater than 0",
                               "eq: Value must be equal to 7",
                               "half: Value must be in the range of 1.5 to 2",
                               "wide: Value must be in the range of 1048576 to 549755813888",
                               "req: Field is required",
                           }));
}

TEST(Validator, EnumRules) {
  struct EnumCase {
    int color, gappy;
    std::vector<int> colors;
    std::vector<std::string> want;
  };
  const EnumCase cases[] = {
      {1, 2, {}, {}},
      {0, 0, {}, {"color: Field is required", "gappy: Field is required"}},
      {3, 2, {}, {"color: Invalid enum value"}},
      {-1, 2, {}, {"color: Invalid enum value"}},
      {1, 1, {}, {"gappy: Invalid enum value"}},  // a gap in the numbering
      {1, 7, {}, {}},
      {1, 8, {}, {"gappy: Invalid enum value"}},
      {1, 2, {1, 9, 0}, {"colors[1]: Invalid enum value"}},
      {1, 2, {1, 1, 1, 1}, {"colors: Number of elements must be less than or equal to 3"}},
  };
  for (const EnumCase& c : cases) {
    std::unique_ptr<pb::Message> m = Make("tq.validatezoo.Enums", "", "");
    const pb::Descriptor* d = m->GetDescriptor();
    const pb::Reflection* r = m->GetReflection();
    r->SetEnumValue(m.get(), d->FindFieldByName("color"), c.color);
    r->SetEnumValue(m.get(), d->FindFieldByName("gappy"), c.gappy);
    r->SetEnumValue(m.get(), d->FindFieldByName("free"), 99);  // no rule: never checked
    for (int v : c.colors) r->AddEnumValue(m.get(), d->FindFieldByName("colors"), v);
    EXPECT_EQ(Check(*m), c.want) << c.color << " " << c.gappy;
  }
}

TEST(Validator, DurationAndTimestampRules) {
  RunTable(
      "tq.validatezoo.Times", "req { seconds: 60 } at_req {}",
      {
          {"", {}},
          {"short { nanos: 500000000 }", {"short: Value must be in the range of 1s to 60s"}},
          {"short { seconds: 60 nanos: 900000000 }", {}},
          {"short { seconds: 61 }", {"short: Value must be in the range of 1s to 60s"}},
          {"req { seconds: 601 }", {"req: Value must be in the range of 60s to 600s"}},
          {"half_day { seconds: 43201 }", {"half_day: Value must be less than or equal to 43200s"}},
          {"year { seconds: 299 nanos: 999999999 }",
           {"year: Value must be in the range of 300s to 3.1536e+07s"}},
          {"year { seconds: 31536000 }", {}},
          {"epoch { seconds: 4291660800 nanos: 999999999 }", {}},
          {"epoch { seconds: 4291660801 }",
           {"epoch: Value must be in the range of 0s to 4.2916608e+09s"}},
          {"epoch { seconds: 0 nanos: -1 }", {}},
          {"ge { seconds: 86399 }", {"ge: Value must be greater than or equal to 86400s"}},
          {"at { seconds: -1 }",
           {"at: Value must be in the range of 0 nanos to 4291747199999999999 nanos"}},
          {"at { seconds: 0 }", {}},
          {"at { seconds: 4291747199 nanos: 999999999 }", {}},
          {"at { seconds: 4291747200 }",
           {"at: Value must be in the range of 0 nanos to 4291747199999999999 nanos"}},
          // Year 2300: beyond 64-bit nanoseconds, still outside the range.
          {"at { seconds: 10413792000 }",
           {"at: Value must be in the range of 0 nanos to 4291747199999999999 nanos"}},
          {"at { seconds: 9223372036854775807 nanos: 999999999 }",
           {"at: Value must be in the range of 0 nanos to 4291747199999999999 nanos"}},
          {"at { seconds: -9223372036854775808 }",
           {"at: Value must be in the range of 0 nanos to 4291747199999999999 nanos"}},
          // Nanos outside [0, 1e9) carry into the seconds.
          {"at { seconds: -1 nanos: 1000000000 }", {}},
          {"at { seconds: 0 nanos: -1 }",
           {"at: Value must be in the range of 0 nanos to 4291747199999999999 nanos"}},
      });
  std::unique_ptr<pb::Message> empty = Make("tq.validatezoo.Times", "", "");
  EXPECT_EQ(Check(*empty),
            (std::vector<std::string>{"req: Field is required", "at_req: Field is required"}));
}

TEST(Validator, WrapperRules) {
  RunTable("tq.validatezoo.Wrappers", "text_req {} flag_req { value: false }",
           {
               {"", {}},
               {"text { value: 'abc' }", {}},
               {"text { value: 'abcd' }", {"text: Length must be less than or equal to 3"}},
               {"text { value: 'AB' }", {"text: Field does not match the pattern /[a-z]+/"}},
               // Set but empty: the pattern runs on the wrapped value.
               {"text {}", {"text: Field does not match the pattern /[a-z]+/"}},
               {"count { value: 0 }", {"count: Value must be in the range of 1 to 10"}},
               {"count { value: 10 }", {}},
               {"ratio { value: 1.5 }", {"ratio: Value must be in the range of 0 to 1"}},
               {"ratio { value: nan }", {}},
               {"small { value: 6 }", {"small: Value must be less than or equal to 5"}},
           });
  std::unique_ptr<pb::Message> empty = Make("tq.validatezoo.Wrappers", "", "");
  EXPECT_EQ(Check(*empty), (std::vector<std::string>{"text_req: Field is required",
                                                     "flag_req: Field is required"}));
}

TEST(Validator, ListRules) {
  RunTable(
      "tq.validatezoo.Lists",
      R"(items { name: "a" } pair: "a" pair: "b" some: "x" many: "x" many: "y")",
      {
          {"", {}},
          // Count first, then each element, then uniqueness once.
          {"tags: 'abcde' tags: 'ab' tags: 'ab' tags: 'AB'",
           {"tags: Number of elements must be less than or equal to 3",
            "tags[0]: Length must be less than or equal to 4",
            "tags[3]: Field does not match the pattern /[a-z]+/", "tags: Elements must be unique"}},
          {"tags: 'a' tags: 'b' tags: 'a' tags: 'b' tags: 'a'",
           {"tags: Number of elements must be less than or equal to 3",
            "tags: Elements must be unique"}},
          {"items { name: '' } items { name: 'abcdef' count: -1 }",
           {"items: Number of elements must be in the range of 1 to 2",
            "items[1].name: Field is required",
            "items[2].name: Length must be less than or equal to 5",
            "items[2].count: Value must be greater than or equal to 0"}},
          {"codes: 99 codes: 200 codes: 200 codes: 600",
           {"codes[0]: Value must be in the range of 100 to 599",
            "codes[3]: Value must be in the range of 100 to 599",
            "codes: Elements must be unique"}},
          {"reals: nan reals: nan", {}},
          {"reals: 0 reals: -0.0", {"reals: Elements must be unique"}},
          {"reals: 1.5 reals: 2.5", {}},
          {"unique_items { name: 'a' } unique_items { name: 'a' }",
           {"unique_items: Elements must be unique"}},
          {"unique_items { name: 'a' } unique_items { name: 'a' count: 1 }", {}},
          // Equal maps inserted in different orders are equal elements.
          {R"(bags { entries { key: "a" value: "1" } entries { key: "b" value: "2" } }
              bags { entries { key: "b" value: "2" } entries { key: "a" value: "1" } })",
           {"bags: Elements must be unique"}},
          {R"(bags { entries { key: "a" value: "1" } } bags { entries { key: "a" value: "2" } })",
           {}},
          // `required` on a list does not ask for elements; elements are validated.
          {"required_items { name: 'a' } required_items {}",
           {"required_items[1].name: Field is required"}},
          {"few: 'a' few: 'b'", {"few: Number of elements must be less than 2"}},
          {"plains { note: 'anything' }", {}},
          {"colors: RED colors: GREEN colors: RED", {"colors: Elements must be unique"}},
      });
  std::unique_ptr<pb::Message> empty = Make("tq.validatezoo.Lists", "", "");
  EXPECT_EQ(Check(*empty), (std::vector<std::string>{
                               "items: Number of elements must be in the range of 1 to 2",
                               "pair: Number of elements must be equal to 2",
                               "some: Number of elements must be greater than 0",
                               "many: Number of elements must be greater than or equal to 2",
                           }));
}

TEST(Validator, MapRules) {
  RunTable(
      "tq.validatezoo.Maps", "",
      {
          {"labels { key: 'env' value: 'ok' }", {}},
          {"labels { key: 'env' value: '' }", {}},
          // An empty key: both key rules at the map's own path.
          {"labels { key: '' value: 'x' }",
           {"labels: Length must be in the range of 1 to 5",
            "labels: Field does not match the pattern /[a-z][-_0-9a-z]*/"}},
          {"labels { key: 'Env' value: 'x' }",
           {"labels[Env]: Field does not match the pattern /[a-z][-_0-9a-z]*/"}},
          {"labels { key: '1a' value: 'x' }",
           {"labels[1a]: Field does not match the pattern /[a-z][-_0-9a-z]*/"}},
          {"labels { key: 'abcdef' value: 'x' }",
           {"labels[abcdef]: Length must be in the range of 1 to 5"}},
          // Value rules stand at the map's path, not at the key's.
          {"labels { key: 'env' value: 'abcd' }",
           {"labels: Length must be less than or equal to 3"}},
          {"labels { key: 'env' value: 'A' }",
           {"labels: Field does not match the pattern /[-_0-9a-z]*/"}},
          {"labels { key: 'a' value: '1' } labels { key: 'b' value: '2' } "
           "labels { key: 'c' value: '3' }",
           {"labels: Number of elements must be less than or equal to 2"}},
          // Entries go in key order.
          {"labels { key: 'b' value: 'X' } labels { key: 'A' value: 'x' }",
           {"labels[A]: Field does not match the pattern /[a-z][-_0-9a-z]*/",
            "labels: Field does not match the pattern /[-_0-9a-z]*/"}},
          // Message values are validated at the map's path.
          {"items { key: 'k' value { name: '' } }", {"items.name: Field is required"}},
          {"items { key: 'a' value { name: 'abcdef' } } items { key: 'b' value { count: -1 } }",
           {"items.name: Length must be less than or equal to 5", "items.name: Field is required",
            "items.count: Value must be greater than or equal to 0"}},
          {"plains { key: 'k' value { note: 'xx' } }", {}},
          {"by_number { key: 10 value: 'x' }",
           {"by_number[10]: Value must be in the range of 0 to 9"}},
          {"by_number { key: 5 value: 'x' }", {}},
      });
}

TEST(Validator, OneofRules) {
  RunTable("tq.validatezoo.Choice", "first: 'f' last: 'l' text: 'a'",
           {
               {"", {}},
               // Members are checked at their own names below the holder.
               {"text: 'abcd'", {"text: Length must be less than or equal to 3"}},
               {"text: ''", {}},
               {"item {}", {"item.name: Field is required"}},
               {"plain {}", {}},
               {"number: 0", {"number: Value must be in the range of 1 to 9"}},
               {"short: 'abc'", {"short: Length must be less than or equal to 2"}},
               {"other {}", {"other.name: Field is required"}},
               {"a: 'anything'", {}},
           });
  // Oneofs come last, after fields declared after them; a oneof without
  // exactly_one may stay empty.
  std::unique_ptr<pb::Message> empty = Make("tq.validatezoo.Choice", "", "");
  EXPECT_EQ(Check(*empty),
            (std::vector<std::string>{"first: Field is required", "last: Field is required",
                                      "pick: One of the options must be selected"}));
}

TEST(Validator, Proto3OptionalIsAPlainField) {
  RunTable("tq.validatezoo.Optionals", "count: 3",
           {
               {"", {"name: Field is required", "after: Field is required"}},
               {"name: '' after: 'a'", {"name: Field is required"}},
               {"name: 'n' after: 'a' count: 9", {"count: Value must be in the range of 1 to 5"}},
           });
}

TEST(Validator, NestedAndRecursiveMessages) {
  RunTable("tq.validatezoo.Tree", "id: 'r'",
           {
               {"left { id: '' } kids { id: 'a' } kids { id: '' kids { id: '' } }",
                {"left.id: Field is required", "kids[1].id: Field is required",
                 "kids[1].kids[0].id: Field is required"}},
           });
  RunTable("tq.validatezoo.Outer", "item { name: 'a' } loop {}",
           {
               {"", {}},
               {"inner { deep { name: '' } note: 'abc' choice {} }",
                {"inner.deep.name: Field is required",
                 "inner.note: Length must be less than or equal to 2",
                 "inner.choice.first: Field is required", "inner.choice.last: Field is required",
                 "inner.choice.pick: One of the options must be selected"}},
               {"loop { b { a { note: 'x' } } } plain { note: 'y' }", {}},
           });
  std::unique_ptr<pb::Message> empty = Make("tq.validatezoo.Outer", "", "");
  EXPECT_EQ(Check(*empty),
            (std::vector<std::string>{"item: Field is required", "loop: Field is required"}));
}

TEST(Validator, HasRulesFollowsHeldTypesAndStopsAtCycles) {
  struct HasCase {
    const char* type;
    bool want;
  };
  const HasCase cases[] = {
      {"tq.validatezoo.Plain", false},      {"tq.validatezoo.LoopA", false},
      {"tq.validatezoo.LoopB", false},      {"tq.validatezoo.Tree", true},
      {"tq.validatezoo.Outer", true},       {"tq.validatezoo.Inner", true},
      {"tq.validatezoo.Bag", false},        {"tq.validatezoo.priv.Part", true},
      {"google.protobuf.Timestamp", false}, {"google.rpc.Status", false},
  };
  for (const HasCase& c : cases) {
    const pb::Descriptor* d = schema::FindMessage(c.type);
    ASSERT_NE(d, nullptr) << c.type;
    EXPECT_EQ(HasRules(d), c.want) << c.type;
  }
}

TEST(Validator, UpdateMaskLimitsWhatIsChecked) {
  RunTable(
      "tq.validatezoo.UpdateThingRequest", "",
      {
          {"",
           {"thing_id: Field is required", "thing_id: Field does not match the pattern /[a-z]+/",
            "name: Field is required", "target: One of the options must be selected"}},
          // A mask with no paths restricts nothing.
          {"update_mask {}",
           {"thing_id: Field is required", "thing_id: Field does not match the pattern /[a-z]+/",
            "name: Field is required", "target: One of the options must be selected"}},
          // The id field too is skipped; the oneof is not named.
          {"update_mask { paths: 'name' }", {"name: Field is required"}},
          // Map entries carry no mask: the whole map is checked.
          {"update_mask { paths: 'labels.env' } labels { key: '' value: 'abcd' } "
           "labels { key: 'x' value: 'y' }",
           {"labels: Length must be in the range of 1 to 63",
            "labels: Length must be less than or equal to 3"}},
          {"update_mask { paths: 'inner.note' } inner { note: 'abc' deep { name: '' } }",
           {"inner.note: Length must be less than or equal to 2"}},
          {"update_mask { paths: 'inner' } inner { note: 'abc' deep { name: '' } }",
           {"inner.deep.name: Field is required",
            "inner.note: Length must be less than or equal to 2"}},
          // Elements carry no mask.
          {"update_mask { paths: 'items.name' } items { name: '' count: -1 }",
           {"items[0].name: Field is required",
            "items[0].count: Value must be greater than or equal to 0"}},
          // Map values keep the map field's mask.
          {"update_mask { paths: 'by_name.count' } by_name { key: 'k' value { count: -1 } }",
           {"by_name.count: Value must be greater than or equal to 0"}},
          // The set member is left out by a mask naming another member.
          {"update_mask { paths: 'cloud' } folder: 'abcd'",
           {"target: One of the options must be selected"}},
          {"update_mask { paths: 'folder' } folder: 'abcd'",
           {"folder: Length must be less than or equal to 3"}},
          {"update_mask { paths: 'folder' }", {"target: One of the options must be selected"}},
          // Only member names count, not the oneof's own name.
          {"update_mask { paths: 'target' }", {}},
          {"update_mask { paths: 'inner.choice' } inner { choice {} }",
           {"inner.choice.first: Field is required", "inner.choice.last: Field is required",
            "inner.choice.pick: One of the options must be selected"}},
          {"update_mask { paths: 'inner.choice.text' } inner { choice { item {} } }",
           {"inner.choice.pick: One of the options must be selected"}},
      });
}

TEST(Validator, MessageSizeInBytes) {
  RunTable("tq.validatezoo.Sizes", "needed { note: 'a' }",
           {
               {"", {}},
               {"payload { note: 'abcdef' }", {}},  // 8 bytes
               {"payload { note: 'abcdefg' }",
                {"payload: Size in bytes must be less than or equal to 8"}},
           });
  std::unique_ptr<pb::Message> empty = Make("tq.validatezoo.Sizes", "", "");
  EXPECT_EQ(Check(*empty),
            std::vector<std::string>{"needed: Size in bytes must be in the range of 1 to 8"});
}

TEST(Validator, PrivateOptions) {
  RunTable("tq.validatezoo.priv.Thing", "id: 'ab' ids: 'x' a: ''",
           {
               {"", {}},
               {"id: 'abcd'", {"id: Length must be less than or equal to 3"}},
               {"count: 11", {"count: Value must be in the range of 0 to 10"}},
               {"params { key: '' value: 'x' } params { key: 'b' value: 'y' }",
                {"params: Number of elements must be less than or equal to 1",
                 "params: Length must be in the range of 1 to 63",
                 "params: Field does not match the pattern /[a-z][-_0-9a-z]*/"}},
               {"ids: 'x'", {"ids: Elements must be unique"}},
               {"blob: 'abc'", {"blob: Size in bytes must be less than or equal to 2"}},
               {"part {}", {"part.id: Field is required"}},
               {"b {}", {"b.id: Field is required"}},
           });
  std::unique_ptr<pb::Message> empty = Make("tq.validatezoo.priv.Thing", "", "");
  EXPECT_EQ(Check(*empty), (std::vector<std::string>{
                               "id: Field is required",
                               "id: Field does not match the pattern /[a-z]+/",
                               "ids: Number of elements must be greater than 0",
                               "kind: One of the options must be selected",
                           }));
}

TEST(Validator, BrokenRulesAreInternalErrors) {
  struct BadCase {
    const char* type;
    const char* text;
    const char* error_part;
  };
  const BadCase cases[] = {
      {"tq.validatebad.BadLength", "", "tq.validatebad.BadLength.name: length \"abc\""},
      {"tq.validatebad.BadPattern", "", "pattern \"[a-z\" does not compile"},
      {"tq.validatebad.ValueOnText", "", "holds no number"},
      {"tq.validatebad.SizeOnSingle", "", "on a single field"},
      {"tq.validatebad.TruncatedTimestamp", "", "value \"19700101T\""},
      {"tq.validatebad.HoldsBad", "inner {}", "tq.validatebad.BadLength.name"},
  };
  for (const BadCase& c : cases) {
    std::unique_ptr<pb::Message> m = Make(c.type, "", c.text);
    Violations v = ValidateRequest(*m);
    EXPECT_NE(v.internal_error().find(c.error_part), std::string::npos)
        << c.type << ": " << v.internal_error();
    std::optional<RpcStatus> st = v.ValidationError();
    ASSERT_TRUE(st.has_value()) << c.type;
    EXPECT_EQ(st->code, kInternal);
  }
  EXPECT_NE(RuleError(schema::FindMessage("tq.validatebad.BadPattern")), "");
  EXPECT_EQ(RuleError(schema::FindMessage("tq.validatebad.HoldsBad")), "");
  // An unset field of a broken type is not looked into.
  std::unique_ptr<pb::Message> holds = Make("tq.validatebad.HoldsBad", "", "");
  Violations v = ValidateRequest(*holds);
  EXPECT_EQ(v.internal_error(), "");
  EXPECT_EQ(Lines(v), std::vector<std::string>{"ok: Field is required"});
}

TEST(Validator, ValidatesUnderAGivenNode) {
  std::unique_ptr<pb::Message> item = Make("tq.validatezoo.Item", "", "count: -1");
  MaskedField root = MaskedField::Root(nullptr);
  std::optional<MaskedField> spec = root.Field("spec");
  MaskedField element = spec->Index(4);
  Violations v;
  Validate(*item, element, &v);
  EXPECT_EQ(Lines(v),
            (std::vector<std::string>{"spec[4].name: Field is required",
                                      "spec[4].count: Value must be greater than or equal to 0"}));
}

TEST(Validator, SixteenThreadsOnColdPlans) {
  const std::vector<std::pair<std::string, std::string>> inputs = {
      {"tq.validatezoo.Texts", ""},
      {"tq.validatezoo.Numbers", ""},
      {"tq.validatezoo.Enums", ""},
      {"tq.validatezoo.Times", ""},
      {"tq.validatezoo.Wrappers", ""},
      {"tq.validatezoo.Lists", "tags: 'a' tags: 'a'"},
      {"tq.validatezoo.Maps", "labels { key: '' value: 'A' }"},
      {"tq.validatezoo.Choice", ""},
      {"tq.validatezoo.Optionals", ""},
      {"tq.validatezoo.Tree", "kids {}"},
      {"tq.validatezoo.Outer", "inner { choice {} }"},
      {"tq.validatezoo.Inner", "deep {}"},
      {"tq.validatezoo.UpdateThingRequest", ""},
      {"tq.validatezoo.Sizes", ""},
      {"tq.validatezoo.priv.Thing", ""},
      {"tq.validatezoo.Item", ""},
  };
  std::vector<std::unique_ptr<pb::Message>> messages;
  for (const auto& [type, text] : inputs) messages.push_back(Make(type, "", text));
  std::vector<std::vector<std::string>> got(inputs.size());
  std::barrier start(static_cast<std::ptrdiff_t>(inputs.size()));
  std::vector<std::thread> threads;
  for (size_t i = 0; i < inputs.size(); ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      got[i] = Lines(ValidateRequest(*messages[i]));
    });
  }
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < inputs.size(); ++i) {
    EXPECT_EQ(got[i], Lines(ValidateRequest(*messages[i]))) << inputs[i].first;
    EXPECT_FALSE(got[i].empty()) << inputs[i].first;
  }
}

}  // namespace
}  // namespace tq::lib::validate
