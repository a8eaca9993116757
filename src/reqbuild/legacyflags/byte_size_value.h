// Byte sizes of hand-written commands ("10GB", "512 mb", "4096"): a bare
// number takes the flag's unit ("GB" for memory and disk sizes, bytes for the
// strict variants).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "cli/flag_set.h"
#include "cli/value.h"
#include "flags/keyvalue/flag_set.h"
#include "reqbuild/legacyflags/set_var.h"

namespace tq::reqbuild::legacyflags {

inline constexpr char kGigabytes[] = "GB";

class ByteSizeValue final : public cli::Value {
 public:
  ByteSizeValue(int64_t* value, std::string multiplier)
      : value_(value), multiplier_(std::move(multiplier)) {}
  // "0B", else the largest of EB..KB dividing the count exactly ("2GB"),
  // else "<n>B".
  std::string String() const override;
  // "" stores 0. Errors of the byte-size grammar, naming the whole input:
  // `strconv.UnmarshalText: parsing "1.5GB": invalid syntax`, "value out of
  // range" (also for counts beyond the signed 64-bit target), and the bits
  // message for "Kb".."Eb".
  cli::Error Set(std::string_view text) override;
  std::string Type() const override { return "byteSize"; }

 private:
  int64_t* value_;
  std::string multiplier_;
};

// The common form: makes the value, stores `value` through it (a default
// that does not read back stops the process) and registers it.
std::shared_ptr<ByteSizeValue> ByteSizeVar(SetVar fs, int64_t* target, std::string_view name,
                                           int64_t value, std::string_view multiplier,
                                           std::string_view usage);

// Bare numbers in GB.
std::shared_ptr<ByteSizeValue> ByteSizeVar(cli::FlagSet& fs, int64_t* target, std::string_view name,
                                           int64_t value, std::string_view usage);
// Bare numbers in bytes.
std::shared_ptr<ByteSizeValue> StrictByteSizeVar(cli::FlagSet& fs, int64_t* target,
                                                 std::string_view name, int64_t value,
                                                 std::string_view usage);
std::shared_ptr<ByteSizeValue> ByteSizeKeyValueVar(flags::keyvalue::FlagSet& fs, int64_t* target,
                                                   std::string_view name, int64_t value,
                                                   std::string_view usage);
std::shared_ptr<ByteSizeValue> StrictByteSizeKeyValueVar(flags::keyvalue::FlagSet& fs,
                                                         int64_t* target, std::string_view name,
                                                         int64_t value, std::string_view usage);

}  // namespace tq::reqbuild::legacyflags
