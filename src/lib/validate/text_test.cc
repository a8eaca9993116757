#include "lib/validate/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tq::lib::validate {
namespace {

TEST(CountCodePoints, CountsRunesAndEveryBadByteAsOne) {
  struct Case {
    std::string text;
    size_t want;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"\xD0\xB6\xD0\xB6", 2},  // two Cyrillic letters, 4 bytes
      {"\xE2\x82\xAC", 1},      // euro sign
      {"\xF0\x9F\x98\x80", 1},  // emoji, 4 bytes
      {"\xFF", 1},              // never valid
      {"a\x80z", 3},            // lone continuation byte
      {"\xE2\x82", 2},          // truncated at the end
      {"\xE2\x82z", 3},         // truncated before an ASCII byte
      {"\xC0\xAF", 2},          // overlong "/"
      {"\xE0\x80\x80", 3},      // overlong three-byte form
      {"\xED\xA0\x80", 3},      // surrogate U+D800
      {"\xF4\x90\x80\x80", 4},  // above U+10FFFF
      {"\xF0\x9F\x98", 3},      // truncated four-byte form
  };
  for (const Case& c : cases) EXPECT_EQ(CountCodePoints(c.text), c.want) << c.text;
}

TEST(FormatFloat, FixedIsShortestWithoutExponent) {
  struct Case {
    double value;
    const char* want;
  };
  const Case cases[] = {
      {0.0, "0"},
      {1.0, "1"},
      {1.5, "1.5"},
      {2.0, "2"},
      {0.25, "0.25"},
      {10000000000.0, "10000000000"},
      {9223372036854775807.0, "9223372036854776000"},
      {1e21, "1000000000000000000000"},
      {1e-7, "0.0000001"},
      {-1.25, "-1.25"},
      {0.1, "0.1"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFloatFixed(c.value), c.want) << c.value;
}

TEST(FormatFloat, GeneralSwitchesToExponentFromOneMillion) {
  struct Case {
    double value;
    const char* want;
  };
  const Case cases[] = {
      {0, "0"},
      {60, "60"},
      {600, "600"},
      {43200, "43200"},
      {604800, "604800"},
      {999999, "999999"},
      {1000000, "1e+06"},
      {1234567, "1.234567e+06"},
      {31536000, "3.1536e+07"},
      {4291660800.0, "4.2916608e+09"},
      {-31536000, "-3.1536e+07"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {1e100, "1e+100"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFloatGeneral(c.value), c.want) << c.value;
}

}  // namespace
}  // namespace tq::lib::validate
