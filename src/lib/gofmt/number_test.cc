#include "lib/gofmt/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace tq::lib::gofmt {
namespace {

TEST(FormatFloat, AsGoSpellsThem) {
  struct Case {
    double v;
    char fmt;
    int prec;
    int bits;
    std::string_view want;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      // Shortest 'g' (the %v of a float): exponent form below 1e-4 and from 1e6 on.
      {0, 'g', -1, 64, "0"},
      {-0.0, 'g', -1, 64, "-0"},
      {1, 'g', -1, 64, "1"},
      {-1.5, 'g', -1, 64, "-1.5"},
      {0.1 + 0.2, 'g', -1, 64, "0.30000000000000004"},
      {100000, 'g', -1, 64, "100000"},
      {123456, 'g', -1, 64, "123456"},
      {1e6, 'g', -1, 64, "1e+06"},
      {1234567, 'g', -1, 64, "1.234567e+06"},
      {2500000, 'g', -1, 64, "2.5e+06"},
      {123456789, 'g', -1, 64, "1.23456789e+08"},
      {1e21, 'g', -1, 64, "1e+21"},
      {1e100, 'g', -1, 64, "1e+100"},
      {0.0001, 'g', -1, 64, "0.0001"},
      {0.00012345, 'g', -1, 64, "0.00012345"},
      {1e-05, 'g', -1, 64, "1e-05"},
      {5e-324, 'g', -1, 64, "5e-324"},
      {1.7976931348623157e308, 'g', -1, 64, "1.7976931348623157e+308"},
      {1e21, 'G', -1, 64, "1E+21"},
      {std::nan(""), 'g', -1, 64, "NaN"},
      {inf, 'g', -1, 64, "+Inf"},
      {-inf, 'f', 2, 64, "-Inf"},
      // Shortest 'f' and 'e'.
      {1e21, 'f', -1, 64, "1000000000000000000000"},
      {0.000001, 'f', -1, 64, "0.000001"},
      {100, 'f', -1, 64, "100"},
      {1000, 'e', -1, 64, "1e+03"},
      {1.5, 'e', -1, 64, "1.5e+00"},
      {0, 'e', -1, 64, "0e+00"},
      // Fixed precision rounds the exact binary value, ties to even.
      {3.14159, 'f', 2, 64, "3.14"},
      {2.675, 'f', 2, 64, "2.67"},
      {0.125, 'f', 2, 64, "0.12"},
      {0.375, 'f', 2, 64, "0.38"},
      {-0.001, 'f', 2, 64, "-0.00"},
      {42, 'f', 1, 64, "42.0"},
      {0, 'f', 0, 64, "0"},
      {123456, 'e', 3, 64, "1.235e+05"},
      {0, 'e', 3, 64, "0.000e+00"},
      {1, 'g', 3, 64, "1"},
      {123456, 'g', 3, 64, "1.23e+05"},
      {0.0001234, 'g', 3, 64, "0.000123"},
      {100, 'g', 3, 64, "100"},
      {1000, 'g', 3, 64, "1e+03"},
      {123.456, 'g', 5, 64, "123.46"},
      {0.5, 'g', 0, 64, "0.5"},
      // 32-bit values keep the digits of the float.
      {0.1, 'g', -1, 32, "0.1"},
      {16777217, 'g', -1, 32, "1.6777216e+07"},
      {3.4028234663852886e38, 'g', -1, 32, "3.4028235e+38"},
      {0.1, 'x', -1, 64, "%x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatFloat(c.v, c.fmt, c.prec, c.bits), c.want)
        << c.v << " " << c.fmt << " " << c.prec << " " << c.bits;
  }
}

TEST(FormatInt, Bases) {
  EXPECT_EQ(FormatInt(123456789), "123456789");
  EXPECT_EQ(FormatInt(-255, 16), "-ff");
  EXPECT_EQ(FormatInt(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(FormatUint(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
  EXPECT_EQ(FormatUint(5, 2), "101");
  EXPECT_EQ(FormatInt(0), "0");
}

}  // namespace
}  // namespace tq::lib::gofmt
