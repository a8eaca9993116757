// Bounded captures of a command's output streams, and the worker's reply
// stream, whose type tells the in-process run that it runs in a worker.
#pragma once

#include <mutex>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>

#include "agent/documents.h"

namespace tq::agent {

inline constexpr size_t kStdoutLimit = 8388608;  // 8 MiB
inline constexpr size_t kStderrLimit = 65536;    // 64 KiB

// Keeps the first `limit` bytes written and drops the rest, marking the
// capture truncated; writes never fail. Safe for writers on several threads.
class Capture {
 public:
  explicit Capture(size_t limit);
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  std::ostream& stream() { return stream_; }
  void Write(std::string_view bytes);
  // None when nothing was captured.
  std::optional<StreamOutput> Stream() const;
  std::string bytes() const;
  bool truncated() const;

 private:
  class Buf : public std::streambuf {
   public:
    explicit Buf(Capture* owner) : owner_(owner) {}

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

   private:
    Capture* owner_;
  };

  const size_t limit_;
  mutable std::mutex mu_;
  std::string bytes_;
  bool truncated_ = false;
  Buf buf_{this};
  std::ostream stream_{&buf_};
};

// The standard output of a worker's Serve: it forwards to "response.json".
class WorkerReply final : public std::ostream {
 public:
  explicit WorkerReply(std::streambuf* file) : std::ostream(file) {}
};

}  // namespace tq::agent
