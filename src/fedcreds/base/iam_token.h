// The token that a federation sign-in gives: plain texts in memory (the
// store encrypts them on disk).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tq::fedcreds::base {

// Seconds and nanoseconds since the Unix epoch.
struct Timestamp {
  int64_t seconds = 0;
  int32_t nanos = 0;
  friend bool operator==(const Timestamp&, const Timestamp&) = default;
};

struct IAMToken {
  std::string iam_token;
  std::optional<Timestamp> expires_at;  // may be absent
  std::string refresh_token;            // may be empty
  friend bool operator==(const IAMToken&, const IAMToken&) = default;
};

}  // namespace tq::fedcreds::base
