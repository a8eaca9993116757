#include "agent/capture.h"

namespace tq::agent {

Capture::Capture(size_t limit) : limit_(limit) {}

void Capture::Write(std::string_view bytes) {
  std::lock_guard<std::mutex> lock(mu_);
  size_t room = limit_ - bytes_.size();
  if (bytes.size() > room) {
    truncated_ = true;
    bytes = bytes.substr(0, room);
  }
  bytes_.append(bytes);
}

std::optional<StreamOutput> Capture::Stream() const {
  std::lock_guard<std::mutex> lock(mu_);
  if (bytes_.empty()) return std::nullopt;
  return MakeStream(bytes_, truncated_);
}

std::string Capture::bytes() const {
  std::lock_guard<std::mutex> lock(mu_);
  return bytes_;
}

bool Capture::truncated() const {
  std::lock_guard<std::mutex> lock(mu_);
  return truncated_;
}

Capture::Buf::int_type Capture::Buf::overflow(int_type c) {
  if (c != traits_type::eof()) {
    char ch = traits_type::to_char_type(c);
    owner_->Write(std::string_view(&ch, 1));
  }
  return traits_type::not_eof(c);
}

std::streamsize Capture::Buf::xsputn(const char* s, std::streamsize n) {
  owner_->Write(std::string_view(s, static_cast<size_t>(n)));
  return n;
}

}  // namespace tq::agent
