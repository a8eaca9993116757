#include "cli/csv.h"

#include <gtest/gtest.h>

namespace tq::cli {
namespace {

using Fields = std::vector<std::string>;

TEST(ReadCsvRecord, StrictQuotes) {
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
    CsvRecord r = ReadCsvRecord(c.in);
    EXPECT_EQ(r.error.value_or(""), c.error) << c.in;
    if (c.error.empty()) {
      EXPECT_EQ(r.fields, c.fields) << c.in;
    }
  }
}

TEST(ReadCsvRecord, LazyQuotes) {
  EXPECT_EQ(ReadCsvRecord("a\"b,c", true).fields, (Fields{"a\"b", "c"}));
  EXPECT_EQ(ReadCsvRecord("\"a\"b\",c", true).fields, (Fields{"a\"b", "c"}));
  EXPECT_EQ(ReadCsvRecord("\"abc", true).fields, (Fields{"abc"}));
}

TEST(WriteCsvRecord, QuotesOnlyWhereNeeded) {
  EXPECT_EQ(WriteCsvRecord({"a", "b"}), "a,b");
  EXPECT_EQ(WriteCsvRecord({"a,b", "c\"d", " e", ""}), "\"a,b\",\"c\"\"d\",\" e\",");
  EXPECT_EQ(WriteCsvRecord({}), "");
}

}  // namespace
}  // namespace tq::cli
