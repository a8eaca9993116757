// Errors of the smart-card layer: return codes of the service and status
// words of the card. Callers test for AuthErr and ErrObjectNotFound through
// wrapping (lib::errors::As / Is).
#pragma once

#include <cstdint>
#include <string>

#include "lib/errors/errors.h"

namespace tq::fedcreds::pcsc {

using lib::errors::Error;

// A failure of the smart-card service: "err code 0x%08x: %s".
class PcscError : public lib::errors::Node {
 public:
  PcscError(int64_t ret_code, std::string msg);
  int64_t ret_code() const { return ret_code_; }
  const std::string& msg() const { return msg_; }

 private:
  int64_t ret_code_;
  std::string msg_;
};

// A failed or blocked PIN/PUK verification with the tries left.
class AuthErr : public lib::errors::Node {
 public:
  explicit AuthErr(int retries);
  int retries() const { return retries_; }

 private:
  int retries_;
};

// A status word that no other error covers. Unwrap gives the AuthErr or
// ErrObjectNotFound that the status maps to, if any.
class APDUError : public lib::errors::Node {
 public:
  APDUError(uint8_t sw1, uint8_t sw2);
  uint8_t sw1() const { return sw1_; }
  uint8_t sw2() const { return sw2_; }
  uint16_t Status() const { return static_cast<uint16_t>(sw1_ << 8 | sw2_); }
  Error Unwrap() const override;

 private:
  uint8_t sw1_;
  uint8_t sw2_;
};

// "data object or application not found" (status 6A82).
const Error& ErrObjectNotFound();

// The error for a status word other than 9000/61xx.
Error NewStatusError(uint8_t sw1, uint8_t sw2);

// The shared error of a known return code, or a new "unknown pcsc return
// code" error. `code` is the service's 32-bit code.
Error ErrorFromCode(uint32_t code);

// Success for 0, else ErrorFromCode.
Error Check(uint32_t code);

inline constexpr uint32_t kNoReaders = 0x8010002E;
inline bool IsRCNoReaders(uint32_t code) { return code == kNoReaders; }

}  // namespace tq::fedcreds::pcsc
