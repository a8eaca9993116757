// Appends JSON keys and field values to a buffer the way the log encoders
// need it: compact, or with a blank after each colon and comma.
#pragma once

#include <string>
#include <string_view>

#include "lib/log/encoder.h"
#include "lib/log/field.h"

namespace tq::lib::log::internal {

class JsonWriter {
 public:
  JsonWriter(std::string* buf, bool spaced, const EncoderConfig* config)
      : buf_(buf), spaced_(spaced), config_(config) {}

  // A comma before the next element unless the buffer ends in an opening
  // bracket, a colon, a comma or a blank.
  void AddElementSeparator();
  void AddKey(std::string_view key);
  void AddString(std::string_view key, std::string_view value);
  void AddField(const Field& field);

 private:
  void AddError(std::string_view key, const errors::Error& err);
  void AppendTime(gofmt::WallTime t);

  std::string* buf_;
  bool spaced_;
  const EncoderConfig* config_;
};

}  // namespace tq::lib::log::internal
