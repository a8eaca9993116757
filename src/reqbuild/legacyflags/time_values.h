// Durations and timestamps of hand-written commands, held as protobuf
// well-known types; a timestamp may also be a time of day or relative to now.
#pragma once

#include <google/protobuf/duration.pb.h>
#include <google/protobuf/timestamp.pb.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/flag_set.h"
#include "cli/value.h"
#include "lib/clock/clock.h"
#include "lib/errors/result.h"

namespace tq::reqbuild::legacyflags {

// "duration": Go duration text ("1h30m", "90s"); "" makes the target absent.
class DurationValue final : public cli::Value {
 public:
  explicit DurationValue(std::unique_ptr<google::protobuf::Duration>* out) : out_(out) {}
  // "1h30m0s"; "" when absent.
  std::string String() const override;
  // The duration parser's error unchanged.
  cli::Error Set(std::string_view text) override;
  std::string Type() const override { return "duration"; }

 private:
  std::unique_ptr<google::protobuf::Duration>* out_;
};

// "timestamp": see ParseTimestampFlag; "" makes the target absent.
class TimestampValue final : public cli::Value {
 public:
  explicit TimestampValue(std::unique_ptr<google::protobuf::Timestamp>* out) : out_(out) {}
  // RFC 3339 in UTC, whole seconds, "Z" ("2006-01-02T15:04:05Z"); "" when absent.
  std::string String() const override;
  cli::Error Set(std::string_view text) override;
  std::string Type() const override { return "timestamp"; }
  void set_future_mode(bool on) { future_mode_ = on; }
  bool future_mode() const { return future_mode_; }

 private:
  std::unique_ptr<google::protobuf::Timestamp>* out_;
  bool future_mode_ = false;
};

std::shared_ptr<DurationValue> NewDurationValue(std::unique_ptr<google::protobuf::Duration>* out);
std::shared_ptr<TimestampValue> NewTimestampValue(
    std::unique_ptr<google::protobuf::Timestamp>* out);

using TimestampOption = std::function<void(TimestampValue&)>;
// A bare span means the future (now plus it) and a time of day stays today.
TimestampOption GenerateFutureTimestampByDefault();

// Each stores a copy of `value` (nullptr: absent) into the target and
// registers the flag.
std::shared_ptr<DurationValue> DurationVar(cli::FlagSet& fs,
                                           std::unique_ptr<google::protobuf::Duration>* target,
                                           std::string_view name,
                                           const google::protobuf::Duration* value,
                                           std::string_view usage);
std::shared_ptr<TimestampValue> TimestampVar(cli::FlagSet& fs,
                                             std::unique_ptr<google::protobuf::Timestamp>* target,
                                             std::string_view name,
                                             const google::protobuf::Timestamp* value,
                                             std::string_view usage,
                                             const std::vector<TimestampOption>& options = {});

// The trimmed text as, in this order: an RFC 3339 time; a time of day
// H:MM:SS[.frac] (today, UTC; moved back a day when it lies ahead unless
// `future_mode`); a span ("2h": ago, or ahead in future mode; "3h ago":
// always ago). None reads: the client error "invalid timestamp: %q\nExpect:
// timestamp in HH:MM:SS format or RFC-3339, or duration since now.\nExamples:
// '15:04:05', '2006-01-02T15:04:05Z', '2h', '3h30m ago'".
lib::errors::Result<lib::clock::WallTime> ParseTimestampFlag(std::string_view text,
                                                             bool future_mode,
                                                             lib::clock::Clock& clock);

// The clock that timestamp flags read "now" from (the system clock unless
// replaced; tests put a fake clock here). Not owned; must outlive its use.
void SetTimestampClock(lib::clock::Clock* clock);
lib::clock::Clock& TimestampClock();

}  // namespace tq::reqbuild::legacyflags
