#include "reqbuild/legacyflags/time_values.h"

#include <atomic>

#include "lib/errors/client_error.h"
#include "lib/gofmt/duration.h"
#include "lib/gofmt/space.h"
#include "lib/gofmt/time_format.h"

namespace tq::reqbuild::legacyflags {
namespace {

using lib::clock::WallTime;
using std::chrono::nanoseconds;
using std::chrono::seconds;

constexpr char kTimestampExpect[] =
    "timestamp in HH:MM:SS format or RFC-3339, or duration since now.\nExamples: '15:04:05', "
    "'2006-01-02T15:04:05Z', '2h', '3h30m ago'";

std::atomic<lib::clock::Clock*> g_clock{nullptr};

cli::Error Fail(const lib::errors::Error& err) { return cli::Error::Failure(err.Text(), err); }

bool Digit(char c) { return c >= '0' && c <= '9'; }

// "15:04:05" as Go's time.Parse reads it: one or two digits of hours, two of
// minutes and seconds, an optional fraction of the second, nothing after.
std::optional<nanoseconds> ParseTimeOfDay(std::string_view s) {
  size_t i = 0;
  auto two = [&](int* out) {
    if (i + 2 > s.size() || !Digit(s[i]) || !Digit(s[i + 1])) return false;
    *out = (s[i] - '0') * 10 + (s[i + 1] - '0');
    i += 2;
    return true;
  };
  int h = 0, m = 0, sec = 0;
  if (i >= s.size() || !Digit(s[i])) return std::nullopt;
  h = s[i++] - '0';
  if (i < s.size() && Digit(s[i])) h = h * 10 + (s[i++] - '0');
  if (i >= s.size() || s[i++] != ':' || !two(&m)) return std::nullopt;
  if (i >= s.size() || s[i++] != ':' || !two(&sec)) return std::nullopt;
  int64_t nanos = 0;
  if (i < s.size() && (s[i] == '.' || s[i] == ',') && i + 1 < s.size() && Digit(s[i + 1])) {
    ++i;
    int64_t scale = 100'000'000;
    while (i < s.size() && Digit(s[i])) {
      nanos += (s[i++] - '0') * scale;
      scale /= 10;
    }
  }
  if (i != s.size() || h > 23 || m > 59 || sec > 59) return std::nullopt;
  return nanoseconds(((h * 60 + m) * 60 + sec) * 1'000'000'000LL + nanos);
}

WallTime Now(lib::clock::Clock& clock) { return clock.Now().Wall(); }

}  // namespace

void SetTimestampClock(lib::clock::Clock* clock) { g_clock.store(clock); }

lib::clock::Clock& TimestampClock() {
  static lib::clock::RealClock real;
  lib::clock::Clock* c = g_clock.load();
  return c != nullptr ? *c : real;
}

lib::errors::Result<WallTime> ParseTimestampFlag(std::string_view text, bool future_mode,
                                                 lib::clock::Clock& clock) {
  std::string_view s = lib::gofmt::TrimSpace(text);
  lib::gofmt::ZonedTime zoned;
  std::string ignored;
  if (lib::gofmt::ParseRfc3339(s, &zoned, &ignored)) return zoned.instant;

  if (auto tod = ParseTimeOfDay(s)) {
    WallTime now = Now(clock);
    WallTime t = std::chrono::floor<std::chrono::days>(now) + *tod;
    if (!future_mode && t > now) t -= std::chrono::hours(24);
    return t;
  }

  std::string_view span = s;
  bool ago = !future_mode;
  if (span.size() >= 4 && span.substr(span.size() - 4) == " ago") {
    span = lib::gofmt::TrimSpace(span.substr(0, span.size() - 4));
    ago = true;
  }
  auto d = lib::gofmt::ParseDuration(span);
  if (d.ok()) {
    WallTime now = Now(clock);
    return ago ? now - d.value : now + d.value;
  }
  return lib::errors::ClientErrorf("invalid timestamp: %q\nExpect: %s", s, kTimestampExpect);
}

std::string DurationValue::String() const {
  if (*out_ == nullptr) return "";
  const google::protobuf::Duration& d = **out_;
  return lib::gofmt::DurationString(seconds(d.seconds()) + nanoseconds(d.nanos()));
}

cli::Error DurationValue::Set(std::string_view text) {
  if (text.empty()) {
    out_->reset();
    return cli::Error();
  }
  auto d = lib::gofmt::ParseDuration(text);
  if (!d.ok()) return Fail(lib::errors::New(*d.error));
  auto p = std::make_unique<google::protobuf::Duration>();
  p->set_seconds(d.value.count() / 1'000'000'000);
  p->set_nanos(static_cast<int32_t>(d.value.count() % 1'000'000'000));
  *out_ = std::move(p);
  return cli::Error();
}

std::string TimestampValue::String() const {
  if (*out_ == nullptr) return "";
  WallTime t = WallTime(seconds((*out_)->seconds()) + nanoseconds((*out_)->nanos()));
  return lib::gofmt::FormatTime(lib::gofmt::InUtc(t), lib::gofmt::kRfc3339);
}

cli::Error TimestampValue::Set(std::string_view text) {
  if (text.empty()) {
    out_->reset();
    return cli::Error();
  }
  auto t = ParseTimestampFlag(text, future_mode_, TimestampClock());
  if (!t.ok()) return Fail(t.error());
  const int64_t ns = t->time_since_epoch().count();
  int64_t secs = ns / 1'000'000'000;
  int64_t nanos = ns % 1'000'000'000;
  if (nanos < 0) {
    nanos += 1'000'000'000;
    --secs;
  }
  auto p = std::make_unique<google::protobuf::Timestamp>();
  p->set_seconds(secs);
  p->set_nanos(static_cast<int32_t>(nanos));
  *out_ = std::move(p);
  return cli::Error();
}

std::shared_ptr<DurationValue> NewDurationValue(std::unique_ptr<google::protobuf::Duration>* out) {
  return std::make_shared<DurationValue>(out);
}

std::shared_ptr<TimestampValue> NewTimestampValue(
    std::unique_ptr<google::protobuf::Timestamp>* out) {
  return std::make_shared<TimestampValue>(out);
}

TimestampOption GenerateFutureTimestampByDefault() {
  return [](TimestampValue& v) { v.set_future_mode(true); };
}

std::shared_ptr<DurationValue> DurationVar(cli::FlagSet& fs,
                                           std::unique_ptr<google::protobuf::Duration>* target,
                                           std::string_view name,
                                           const google::protobuf::Duration* value,
                                           std::string_view usage) {
  if (value != nullptr) {
    *target = std::make_unique<google::protobuf::Duration>(*value);
  } else {
    target->reset();
  }
  auto v = NewDurationValue(target);
  fs.Var(v, name, usage);
  return v;
}

std::shared_ptr<TimestampValue> TimestampVar(cli::FlagSet& fs,
                                             std::unique_ptr<google::protobuf::Timestamp>* target,
                                             std::string_view name,
                                             const google::protobuf::Timestamp* value,
                                             std::string_view usage,
                                             const std::vector<TimestampOption>& options) {
  if (value != nullptr) {
    *target = std::make_unique<google::protobuf::Timestamp>(*value);
  } else {
    target->reset();
  }
  auto v = NewTimestampValue(target);
  for (const TimestampOption& o : options) o(*v);
  fs.Var(v, name, usage);
  return v;
}

}  // namespace tq::reqbuild::legacyflags
