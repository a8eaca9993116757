#include "fedcreds/pcsc/errors.h"

#include <gtest/gtest.h>

namespace tq::fedcreds::pcsc {
namespace {

using lib::errors::As;
using lib::errors::Errorf;
using lib::errors::Is;

TEST(StatusErrorTest, AuthErrRetriesAndTexts) {
  struct Case {
    uint8_t sw1, sw2;
    int retries;
    const char* text;
  } cases[] = {
      {0x63, 0xC2, 2, "verification failed (2 retries remaining)"},
      {0x63, 0xC1, 1, "verification failed (1 retry remaining)"},
      {0x63, 0xC0, 0, "verification failed (0 retries remaining)"},
      {0x69, 0x83, 0, "verification failed (0 retries remaining)"},
      {0x63, 0x00, 0, "verification failed (0 retries remaining)"},
      {0x63, 0x05, 5, "verification failed (5 retries remaining)"},
  };
  for (const auto& c : cases) {
    Error err = NewStatusError(c.sw1, c.sw2);
    auto auth = As<AuthErr>(Errorf("verify pin: %w", err));
    ASSERT_NE(auth, nullptr) << std::hex << int(c.sw1) << int(c.sw2);
    EXPECT_EQ(auth->retries(), c.retries);
    EXPECT_EQ(err.Text(), c.text);
  }
}

TEST(StatusErrorTest, ObjectNotFoundAndApduTexts) {
  EXPECT_TRUE(Is(Errorf("command failed: %w", NewStatusError(0x6A, 0x82)), ErrObjectNotFound()));
  EXPECT_EQ(ErrObjectNotFound().Text(), "data object or application not found");

  struct Case {
    uint8_t sw1, sw2;
    const char* text;
  } cases[] = {
      {0x6A, 0x80, "smart card error 6a80: incorrect parameter in command data field"},
      {0x90, 0x01, "smart card error 9001"},
      {0x6D, 0x00, "smart card error 6d00"},
      {0x69, 0x82, "smart card error 6982: security status not satisfied"},
      {0x6A, 0x88, "smart card error 6a88: referenced data or reference data not found"},
  };
  for (const auto& c : cases) {
    Error err = NewStatusError(c.sw1, c.sw2);
    auto apdu = As<APDUError>(err);
    ASSERT_NE(apdu, nullptr);
    EXPECT_EQ(apdu->Status(), (c.sw1 << 8) | c.sw2);
    EXPECT_EQ(err.Text(), c.text);
    EXPECT_FALSE(lib::errors::Unwrap(err));
  }
}

TEST(StatusErrorTest, ApduErrorUnwrapsToMappedError) {
  // An APDUError made directly for a mapped status describes itself by the mapped error,
  // or by the table where the table lists the status.
  Error blocked = lib::errors::Make<APDUError>(0x69, 0x83);
  EXPECT_EQ(blocked.Text(), "smart card error 6983: authentication method blocked");
  ASSERT_NE(As<AuthErr>(blocked), nullptr);
  Error missing = lib::errors::Make<APDUError>(0x6A, 0x82);
  EXPECT_EQ(missing.Text(), "smart card error 6a82: data object or application not found");
  EXPECT_TRUE(Is(missing, ErrObjectNotFound()));
  Error retry = lib::errors::Make<APDUError>(0x63, 0xC1);
  EXPECT_EQ(retry.Text(), "smart card error 63c1: verification failed (1 retry remaining)");
}

TEST(ReturnCodeTest, KnownCodesAreSharedValues) {
  Error a = ErrorFromCode(0x8010001D);
  EXPECT_EQ(a.Text(), "err code 0x8010001d: the Smart card resource manager is not running");
  EXPECT_TRUE(a == ErrorFromCode(0x8010001D));
  EXPECT_EQ(As<PcscError>(a)->ret_code(), 0x8010001D);
  EXPECT_EQ(ErrorFromCode(0x8010006E).Text(),
            "err code 0x8010006e: the user pressed \"Cancel\" on a Smart Card Selection Dialog");
  EXPECT_EQ(ErrorFromCode(0).Text(), "err code 0x00000000: no error was encountered");
  EXPECT_EQ(ErrorFromCode(0x8010002E).Text(),
            "err code 0x8010002e: cannot find a smart card reader");
  EXPECT_FALSE(Check(0));
}

TEST(ReturnCodeTest, UnknownCodesNameTheCodeTwice) {
  for (uint32_t code : {0x80100022u, 0x80100032u, 0x80100064u, 0x12345678u}) {
    Error err = ErrorFromCode(code);
    char want[128];
    snprintf(want, sizeof want, "err code 0x%08x: unknown pcsc return code 0x%08x", code, code);
    EXPECT_EQ(err.Text(), want);
    EXPECT_FALSE(err == ErrorFromCode(code));
  }
}

}  // namespace
}  // namespace tq::fedcreds::pcsc
