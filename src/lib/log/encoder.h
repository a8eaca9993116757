// Encoders turn an entry and its fields into bytes; their settings.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "lib/errors/result.h"
#include "lib/log/entry.h"
#include "lib/log/field.h"

namespace tq::lib::log {

// Value forms. A form appends to `out`; the time and caller forms append
// plain text (encoders quote it where they need to), the duration form
// appends a JSON number.
using TimeForm = std::function<void(gofmt::WallTime t, std::string* out)>;
using DurationForm = std::function<void(std::chrono::nanoseconds d, std::string* out)>;
using LevelForm = std::function<void(Level level, std::string* out)>;
using CallerForm = std::function<void(const Caller& caller, std::string* out)>;

// Keys and forms of an encoder. An empty key leaves that element out. Without
// a time form an entry's time is left out and time fields are written as
// integer nanoseconds since the epoch; without a duration form durations are
// written as integer nanoseconds.
struct EncoderConfig {
  std::string message_key;
  std::string level_key;
  std::string time_key;
  std::string name_key;
  std::string caller_key;
  std::string function_key;
  std::string stacktrace_key;
  std::string line_ending = "\n";
  LevelForm level_form;
  TimeForm time_form;
  DurationForm duration_form;
  CallerForm caller_form;
  // Between the elements of a console line.
  std::string console_separator;
};

class Encoder {
 public:
  virtual ~Encoder() = default;
  // A copy carrying the same attached fields.
  virtual std::unique_ptr<Encoder> Clone() const = 0;
  // Attaches fields written with every later entry (a derived logger's).
  virtual void AddFields(std::span<const Field> fields) = 0;
  // One encoded entry, line ending included.
  virtual errors::Result<std::string> EncodeEntry(const Entry& entry,
                                                  std::span<const Field> fields) = 0;
};

// Compact JSON, one object per line: level, time, name, caller, function,
// message, attached fields, the entry's fields, stack trace.
std::unique_ptr<Encoder> NewJsonEncoder(EncoderConfig config);

// Console lines: time, level, name, caller and function joined by the
// separator, then the message, then the attached and entry fields as one
// JSON object with a blank after each colon and comma, then the stack trace
// on the following lines.
std::unique_ptr<Encoder> NewConsoleEncoder(EncoderConfig config);

// Value forms of the default settings.
// 2026-12-16T19:27:23.048215+0300: local time, fraction up to microseconds
// without trailing zeros (none when zero), "Z" for a zero offset.
void Iso8610WithMicroTimeForm(gofmt::WallTime t, std::string* out);
// Floating milliseconds: 1.5 for 1.5 ms.
void MillisecondsDurationForm(std::chrono::nanoseconds d, std::string* out);
// "DEBUG", "INFO", ...
void CapitalLevelForm(Level level, std::string* out);
// The last folder, the file name and the line: "log/logger.cc:42".
void ShortCallerForm(const Caller& caller, std::string* out);
// A form that writes local time with a Go time layout.
TimeForm LayoutTimeForm(std::string layout);

}  // namespace tq::lib::log
