#include "fedcreds/piv/tlv.h"

namespace tq::fedcreds::piv {

using lib::errors::Errorf;
using lib::errors::New;

Result<Element> ReadElement(std::span<const uint8_t> data) {
  size_t pos = 0;
  if (data.empty()) return New("asn1: syntax error: sequence truncated");
  Element e;
  uint8_t first = data[pos++];
  e.klass = first >> 6;
  e.constructed = (first & 0x20) != 0;
  e.tag = first & 0x1F;
  if (e.tag == 0x1F) {
    e.tag = 0;
    for (int n = 0;; ++n) {
      if (pos >= data.size()) return New("asn1: syntax error: data truncated");
      if (n >= 4) return New("asn1: structure error: base 128 integer too large");
      uint8_t b = data[pos++];
      e.tag = e.tag << 7 | (b & 0x7F);
      if ((b & 0x80) == 0) break;
    }
  }
  if (pos >= data.size()) return New("asn1: syntax error: data truncated");
  size_t length = data[pos++];
  if (length == 0x80) return New("asn1: syntax error: indefinite length found (not DER)");
  if (length > 0x80) {
    size_t count = length & 0x7F;
    if (count > 4) return New("asn1: structure error: length too large");
    length = 0;
    for (size_t i = 0; i < count; ++i) {
      if (pos >= data.size()) return New("asn1: syntax error: data truncated");
      length = length << 8 | data[pos++];
    }
  }
  if (length > data.size() - pos) return New("asn1: syntax error: data truncated");
  e.content = data.subspan(pos, length);
  e.full = data.first(pos + length);
  e.rest = data.subspan(pos + length);
  return e;
}

Bytes WriteElement(int klass, bool constructed, uint32_t tag, std::span<const uint8_t> content) {
  Bytes out;
  uint8_t first = static_cast<uint8_t>(klass << 6 | (constructed ? 0x20 : 0));
  if (tag < 0x1F) {
    out.push_back(first | static_cast<uint8_t>(tag));
  } else {
    out.push_back(first | 0x1F);
    Bytes digits;
    for (uint32_t t = tag; t != 0 || digits.empty(); t >>= 7) digits.push_back(t & 0x7F);
    for (size_t i = digits.size(); i-- > 0;) {
      out.push_back(digits[i] | (i != 0 ? 0x80 : 0));
    }
  }
  size_t n = content.size();
  if (n < 0x80) {
    out.push_back(static_cast<uint8_t>(n));
  } else {
    Bytes len;
    for (size_t v = n; v != 0; v >>= 8) len.insert(len.begin(), static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(0x80 | len.size()));
    out.insert(out.end(), len.begin(), len.end());
  }
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

Bytes MarshalASN1Length(size_t n) {
  if (n <= 0x7F) return {static_cast<uint8_t>(n)};
  if (n <= 0xFF) return {0x81, static_cast<uint8_t>(n)};
  if (n <= 0xFFFF) return {0x82, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
  // Longer contents take the longer definite forms rather than a cut length.
  Bytes out = {0x80};
  for (size_t v = n; v != 0; v >>= 8) out.insert(out.begin() + 1, static_cast<uint8_t>(v));
  out[0] = static_cast<uint8_t>(0x80 | (out.size() - 1));
  return out;
}

Bytes MarshalASN1(uint8_t tag, std::span<const uint8_t> content) {
  Bytes out = {tag};
  Bytes len = MarshalASN1Length(content.size());
  out.insert(out.end(), len.begin(), len.end());
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

Result<Unmarshaled> UnmarshalASN1(std::span<const uint8_t> data, int klass, uint32_t tag) {
  auto e = ReadElement(data);
  if (!e.ok()) return e.error();
  if (e->klass != klass || e->tag != tag) {
    return Errorf("unexpected class=%d and tag=0x%x", e->klass, e->tag);
  }
  return Unmarshaled{Bytes(e->content.begin(), e->content.end()), e->rest};
}

pcsc::APDU GetDataCommand(uint32_t id) {
  return pcsc::APDU{0xCB,
                    0x3F,
                    0xFF,
                    {0x5C, 0x03, static_cast<uint8_t>(id >> 16), static_cast<uint8_t>(id >> 8),
                     static_cast<uint8_t>(id)}};
}

pcsc::APDU PutDataCommand(uint32_t id, std::span<const uint8_t> content) {
  pcsc::APDU apdu{0xDB,
                  0x3F,
                  0xFF,
                  {0x5C, 0x03, static_cast<uint8_t>(id >> 16), static_cast<uint8_t>(id >> 8),
                   static_cast<uint8_t>(id)}};
  Bytes wrapped = MarshalASN1(0x53, content);
  apdu.data.insert(apdu.data.end(), wrapped.begin(), wrapped.end());
  return apdu;
}

}  // namespace tq::fedcreds::piv
