#include "lib/validate/unique_checker.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <cmath>
#include <cstring>

namespace tq::lib::validate {

// Keys carry a tag so that values of different kinds never collide.
void UniqueChecker::AddKey(std::string key) {
  if (!unique_) return;
  if (!seen_.insert(std::move(key)).second) unique_ = false;
}

void UniqueChecker::AddText(std::string_view text) { AddKey("s" + std::string(text)); }

void UniqueChecker::AddInt(int64_t value) { AddKey("i" + std::to_string(value)); }

void UniqueChecker::AddUint(uint64_t value) { AddKey("u" + std::to_string(value)); }

void UniqueChecker::AddFloat(double value) {
  if (std::isnan(value)) return;  // equal to nothing, itself included
  if (value == 0) value = 0;      // -0 == +0
  char bits[sizeof value];
  std::memcpy(bits, &value, sizeof value);
  AddKey("f" + std::string(bits, sizeof bits));
}

void UniqueChecker::AddBool(bool value) { AddKey(value ? "b1" : "b0"); }

void UniqueChecker::AddMessage(const google::protobuf::MessageLite& message) {
  std::string bytes;
  {
    google::protobuf::io::StringOutputStream stream(&bytes);
    google::protobuf::io::CodedOutputStream out(&stream);
    out.SetSerializationDeterministic(true);
    message.SerializePartialToCodedStream(&out);
  }
  AddKey("m" + bytes);
}

}  // namespace tq::lib::validate
