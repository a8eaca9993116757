#include "lib/csv/csv.h"

#include <gtest/gtest.h>

namespace tq::lib::csv {
namespace {

using Fields = std::vector<std::string>;

TEST(ReadRecord, StrictQuotes) {
  struct Case {
    std::string_view in;
    Fields fields;
    std::string_view error;
  };
  const Case cases[] = {
      {"a,b,c", {"a", "b", "c"}, ""},
      {"a,,c,", {"a", "", "c", ""}, ""},
      {"\"a,b\",c", {"a,b", "c"}, ""},
      {"\"a\"\"b\"", {"a\"b"}, ""},
      {" a , b", {" a ", " b"}, ""},
      {"a\nb", {"a"}, ""},                // only the first record
      {"\n\na", {"a"}, ""},               // empty lines skipped
      {"\"x\ny\",z", {"x\ny", "z"}, ""},  // a quoted field spans lines
      {"a\r", {"a"}, ""},
      {"", {}, "EOF"},
      {"\n", {}, "EOF"},
      {"a\"b", {}, "parse error on line 1, column 2: bare \" in non-quoted-field"},
      {"x,a\"b", {}, "parse error on line 1, column 4: bare \" in non-quoted-field"},
      {"\"a\"b", {}, "parse error on line 1, column 3: extraneous or missing \" in quoted-field"},
      {"\"abc", {}, "parse error on line 1, column 5: extraneous or missing \" in quoted-field"},
      {"\"a\nbc",
       {},
       "record on line 1; parse error on line 2, column 3: extraneous or missing \" in "
       "quoted-field"},
  };
  for (const Case& c : cases) {
    Record r = ReadRecord(c.in);
    EXPECT_EQ(r.error.value_or(""), c.error) << c.in;
    if (c.error.empty()) {
      EXPECT_EQ(r.fields, c.fields) << c.in;
    }
  }
}

TEST(ReadRecord, LazyQuotes) {
  EXPECT_EQ(ReadRecord("a\"b,c", true).fields, (Fields{"a\"b", "c"}));
  EXPECT_EQ(ReadRecord("\"a\"b\",c", true).fields, (Fields{"a\"b", "c"}));
  EXPECT_EQ(ReadRecord("\"abc", true).fields, (Fields{"abc"}));
}

TEST(WriteRecord, QuotesOnlyWhereNeeded) {
  EXPECT_EQ(WriteRecord({"a", "b"}), "a,b");
  EXPECT_EQ(WriteRecord({"a,b", "c\"d", " e", ""}), "\"a,b\",\"c\"\"d\",\" e\",");
  EXPECT_EQ(WriteRecord({}), "");
  // A leading Unicode space and the lone \. also get quotes.
  EXPECT_EQ(WriteRecord({"\xC2\xA0x", "\\.", "a b"}), "\"\xC2\xA0x\",\"\\.\",a b");
}

}  // namespace
}  // namespace tq::lib::csv
