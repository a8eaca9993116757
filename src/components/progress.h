// The download's one-line progress display on a terminal: "Downloading update ", a bar (or a
// spinner when the length is unknown), the byte counter and the speed, redrawn with "\r".
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

namespace tq::components {

class ProgressBar {
 public:
  // `total` <= 0: the length is unknown and a spinner stands in for the bar. `columns` is the
  // terminal's width (0: unknown); the bar takes at most 40 of them.
  ProgressBar(std::ostream& out, int64_t total, int columns);

  void Add(int64_t n);
  // Success: draws the final line without bar or spinner and ends it. Failure: leaves the last
  // line on screen and ends it.
  void Complete();
  void Abort();

  // Binary units with one decimal, the unit right after the number: "1.5MiB", "12.0b".
  static std::string Size(double bytes, bool blank_before_unit = false);

 private:
  void Draw(bool final_line);

  std::ostream& out_;
  int64_t total_;
  bool declared_;  // the counter shows the total only when the length was declared
  std::chrono::steady_clock::time_point start_;
  int width_;
  int64_t done_ = 0;
  int frame_ = 0;
  double speed_ = 0;  // bytes per second, moving average
  std::chrono::steady_clock::time_point last_sample_;
  int64_t sample_bytes_ = 0;
  std::chrono::steady_clock::time_point last_draw_;
  bool ended_ = false;
};

// The width of the terminal on standard error; 0 when it is not one.
int StderrColumns();
bool StderrIsTerminal();

}  // namespace tq::components
