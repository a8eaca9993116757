#include "components/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace tq::components {
namespace {

constexpr int kMaxWidth = 40;
constexpr double kAverageAge = 30;
constexpr const char* kFrames[] = {"⠋", "⠙", "⠹", "⠸", "⠼", "⠴", "⠦", "⠧", "⠇", "⠏"};

std::string Format(const char* format, double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

}  // namespace

ProgressBar::ProgressBar(std::ostream& out, int64_t total, int columns)
    : out_(out),
      total_(total),
      declared_(total > 0),
      start_(std::chrono::steady_clock::now()),
      width_(columns > 0 ? std::min(kMaxWidth, columns) : kMaxWidth),
      last_sample_(std::chrono::steady_clock::now()) {
  Draw(false);
}

std::string ProgressBar::Size(double bytes, bool blank_before_unit) {
  static const char* kUnits[] = {"b", "KiB", "MiB", "GiB", "TiB"};
  int unit = 0;
  while (bytes >= 1024 && unit < 4) {
    bytes /= 1024;
    ++unit;
  }
  return Format(blank_before_unit ? "% .1f" : "%.1f", bytes) + (blank_before_unit ? " " : "") +
         kUnits[unit];
}

void ProgressBar::Add(int64_t n) {
  done_ += n;
  sample_bytes_ += n;
  const auto now = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(now - last_sample_).count();
  if (seconds >= 0.1) {
    const double rate = static_cast<double>(sample_bytes_) / seconds;
    const double alpha = 2 / (kAverageAge + 1);
    speed_ = speed_ == 0 ? rate : alpha * rate + (1 - alpha) * speed_;
    sample_bytes_ = 0;
    last_sample_ = now;
  }
  if (now - last_draw_ >= std::chrono::milliseconds(150)) {
    last_draw_ = now;
    ++frame_;
    Draw(false);
  }
}

void ProgressBar::Complete() {
  if (ended_) return;
  ended_ = true;
  if (total_ <= 0) total_ = done_;
  if (speed_ == 0) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    if (seconds > 0) speed_ = static_cast<double>(done_) / seconds;
  }
  Draw(true);
  out_ << "\n";
  out_.flush();
}

void ProgressBar::Abort() {
  if (ended_) return;
  ended_ = true;
  Draw(false);
  out_ << "\n";
  out_.flush();
}

void ProgressBar::Draw(bool final_line) {
  std::string line = "\rDownloading update ";
  if (!final_line) {
    if (total_ > 0) {
      const int inner = std::max(1, width_ - 2);
      const int filled =
          static_cast<int>(static_cast<double>(std::min(done_, total_)) / total_ * inner);
      std::string bar = "[";
      for (int i = 0; i < inner; ++i) {
        if (i < filled - 1 || (filled == inner && i == inner - 1)) {
          bar += '=';
        } else if (i == filled - 1) {
          bar += '>';
        } else {
          bar += '-';
        }
      }
      line += bar + "]";
    } else {
      line += kFrames[frame_ % 10];
    }
    line += " ";
  }
  if (declared_) {
    line += Size(static_cast<double>(done_)) + " / " + Size(static_cast<double>(total_));
  } else {
    line += Size(static_cast<double>(done_));
  }
  line += " | " + Size(speed_, true) + "/s";
  line += "\x1b[K";  // clear what a longer earlier line left
  out_ << line;
  out_.flush();
}

int StderrColumns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace tq::components
