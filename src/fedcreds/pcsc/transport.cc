#include "fedcreds/pcsc/transport.h"

#include <algorithm>

namespace tq::fedcreds::pcsc {
namespace {

using lib::errors::Errorf;

struct Answer {
  Bytes data;
  bool more = false;  // the card answered 61xx
};

// One exchange: the answer's data and whether more data waits.
Result<Answer> ExchangeOnce(Link& link, const Bytes& request) {
  auto raw = link.Exchange(request);
  if (!raw.ok()) return Errorf("transmitting request: %w", raw.error());
  const Bytes& bytes = *raw;
  if (bytes.size() < 2) return Errorf("scard response too short: %d", bytes.size());
  uint8_t sw1 = bytes[bytes.size() - 2];
  uint8_t sw2 = bytes[bytes.size() - 1];
  Answer answer;
  if (sw1 == 0x90 && sw2 == 0x00) {
  } else if (sw1 == 0x61) {
    answer.more = true;
  } else {
    return NewStatusError(sw1, sw2);
  }
  answer.data.assign(bytes.begin(), bytes.end() - 2);
  return answer;
}

Bytes Piece(uint8_t cla, const APDU& apdu, std::span<const uint8_t> data) {
  Bytes req = {cla, apdu.instruction, apdu.param1, apdu.param2, static_cast<uint8_t>(data.size())};
  req.insert(req.end(), data.begin(), data.end());
  return req;
}

}  // namespace

Result<Bytes> TransmitOver(Link& link, const APDU& apdu) {
  Bytes result;
  std::span<const uint8_t> data(apdu.data);
  while (data.size() > 0xFF) {
    auto answer = ExchangeOnce(link, Piece(0x10, apdu, data.first(0xFF)));
    if (!answer.ok()) return Errorf("transmitting initial chunk %w", answer.error());
    result.insert(result.end(), answer->data.begin(), answer->data.end());
    data = data.subspan(0xFF);
  }
  auto answer = ExchangeOnce(link, Piece(0x00, apdu, data));
  if (!answer.ok()) return answer.error();
  result.insert(result.end(), answer->data.begin(), answer->data.end());
  bool more = answer->more;
  while (more) {
    auto next = ExchangeOnce(link, Bytes{0x00, 0xC0, 0x00, 0x00, 0x00});
    if (!next.ok()) return Errorf("reading further response: %w", next.error());
    result.insert(result.end(), next->data.begin(), next->data.end());
    more = next->more;
  }
  return result;
}

std::vector<std::string> ParseMultiString(std::span<const char> buffer) {
  std::vector<std::string> names;
  size_t start = 0;
  for (size_t i = 0; i < buffer.size(); ++i) {
    if (buffer[i] != '\0') continue;
    names.emplace_back(buffer.data() + start, i - start);
    if (i + 1 < buffer.size() && buffer[i + 1] == '\0') break;
    start = i + 1;
  }
  return names;
}

}  // namespace tq::fedcreds::pcsc
