#include "reqbuild/legacyflags/byte_size_value.h"

#include <limits>

#include "lib/errors/panic.h"
#include "lib/gofmt/quote.h"
#include "lib/gofmt/strconv.h"
#include "view/unit_bytes.h"

namespace tq::reqbuild::legacyflags {

std::string ByteSizeValue::String() const {
  return view::CanonicalByteSize(static_cast<uint64_t>(*value_));
}

cli::Error ByteSizeValue::Set(std::string_view text) {
  if (text.empty()) {
    *value_ = 0;
    return cli::Error();
  }
  std::string input(text);
  // A bare number takes the flag's unit.
  if (lib::gofmt::ParseInt(text, 10, 64).ok()) input += multiplier_;
  auto n = view::ParseByteSize(input);
  if (!n.ok()) return cli::Error::Failure(n.error().Text(), n.error());
  // The target is signed: a count beyond it would reach the API negative.
  if (*n > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    lib::errors::Error err = lib::errors::New("strconv.UnmarshalText: parsing " +
                                              lib::gofmt::Quote(input) + ": value out of range");
    return cli::Error::Failure(err.Text(), err);
  }
  *value_ = static_cast<int64_t>(*n);
  return cli::Error();
}

std::shared_ptr<ByteSizeValue> ByteSizeVar(SetVar fs, int64_t* target, std::string_view name,
                                           int64_t value, std::string_view multiplier,
                                           std::string_view usage) {
  auto v = std::make_shared<ByteSizeValue>(target, std::string(multiplier));
  const std::string text = view::CanonicalByteSize(static_cast<uint64_t>(value));
  if (cli::Error err = v->Set(text); !err.ok()) {
    lib::errors::Panicf("invalid default byte size %s: %s", text, err.message());
  }
  fs.Var(v, name, usage);
  return v;
}

std::shared_ptr<ByteSizeValue> ByteSizeVar(cli::FlagSet& fs, int64_t* target, std::string_view name,
                                           int64_t value, std::string_view usage) {
  return ByteSizeVar(SetVar(fs), target, name, value, kGigabytes, usage);
}

std::shared_ptr<ByteSizeValue> StrictByteSizeVar(cli::FlagSet& fs, int64_t* target,
                                                 std::string_view name, int64_t value,
                                                 std::string_view usage) {
  return ByteSizeVar(SetVar(fs), target, name, value, "", usage);
}

std::shared_ptr<ByteSizeValue> ByteSizeKeyValueVar(flags::keyvalue::FlagSet& fs, int64_t* target,
                                                   std::string_view name, int64_t value,
                                                   std::string_view usage) {
  return ByteSizeVar(SetVar(fs), target, name, value, kGigabytes, usage);
}

std::shared_ptr<ByteSizeValue> StrictByteSizeKeyValueVar(flags::keyvalue::FlagSet& fs,
                                                         int64_t* target, std::string_view name,
                                                         int64_t value, std::string_view usage) {
  return ByteSizeVar(SetVar(fs), target, name, value, "", usage);
}

}  // namespace tq::reqbuild::legacyflags
