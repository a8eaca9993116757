#include "fedcreds/piv/testing/vpcd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace tq::fedcreds::piv::testing {
namespace {

bool ReadFull(int fd, uint8_t* out, size_t n) {
  while (n > 0) {
    ssize_t r = read(fd, out, n);
    if (r <= 0) return false;
    out += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

bool Send(int fd, const Bytes& body) {
  Bytes msg = {static_cast<uint8_t>(body.size() >> 8), static_cast<uint8_t>(body.size())};
  msg.insert(msg.end(), body.begin(), body.end());
  return write(fd, msg.data(), msg.size()) == static_cast<ssize_t>(msg.size());
}

// T=0 and T=1 offered, no historical bytes.
const Bytes kATR = {0x3B, 0x80, 0x80, 0x01, 0x01};

}  // namespace

VpcdCard::VpcdCard(std::shared_ptr<CardEmulator> card, int port)
    : card_(std::move(card)), port_(port), thread_([this] { Run(); }) {}

VpcdCard::~VpcdCard() {
  stop_ = true;
  int fd = fd_.exchange(-1);
  if (fd >= 0) shutdown(fd, SHUT_RDWR);
  thread_.join();
  if (fd >= 0) close(fd);
}

void VpcdCard::Run() {
  int fd = -1;
  while (!stop_) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) break;
    close(fd);
    fd = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (fd < 0) return;
  fd_ = fd;
  while (!stop_) {
    uint8_t len[2];
    if (!ReadFull(fd, len, 2)) break;
    Bytes body(len[0] << 8 | len[1]);
    if (!ReadFull(fd, body.data(), body.size())) break;
    if (body.size() == 1) {
      switch (body[0]) {
        case 0x00:  // power off
        case 0x01:  // power on
        case 0x02:  // reset
          card_->Reconnect();
          break;
        case 0x04:
          if (!Send(fd, kATR)) return;
          break;
      }
      continue;
    }
    auto answer = card_->Exchange(body);
    if (!Send(fd, answer.ok() ? *answer : Bytes{0x6F, 0x00})) break;
  }
}

}  // namespace tq::fedcreds::piv::testing
