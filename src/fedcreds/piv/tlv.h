// BER-TLV pieces of the PIV application and the data-object exchange.
#pragma once

#include <cstdint>
#include <span>

#include "fedcreds/pcsc/transport.h"

namespace tq::fedcreds::piv {

using lib::errors::Error;
using lib::errors::Result;
using pcsc::Bytes;

// One element as the DER reader sees it.
struct Element {
  int klass = 0;  // 0 universal, 1 application, 2 context-specific, 3 private
  bool constructed = false;
  uint32_t tag = 0;
  std::span<const uint8_t> content;
  std::span<const uint8_t> full;  // the whole element, header included
  std::span<const uint8_t> rest;  // the bytes after it
};

// Reads one element with a definite length.
Result<Element> ReadElement(std::span<const uint8_t> data);

// Writes an element: identifier octets of class, constructed flag and tag,
// the shortest definite length, the content.
Bytes WriteElement(int klass, bool constructed, uint32_t tag, std::span<const uint8_t> content);

// Length octets: n, or 81 n, or 82 hi lo; above 65,535 the longer definite
// forms (83 ..., 84 ...).
Bytes MarshalASN1Length(size_t n);

// tag byte, length, content.
Bytes MarshalASN1(uint8_t tag, std::span<const uint8_t> content);

struct Unmarshaled {
  Bytes content;
  std::span<const uint8_t> rest;
};

// Reads one element that must have class `klass` and tag number `tag`:
// "unexpected class=%d and tag=0x%x" otherwise.
Result<Unmarshaled> UnmarshalASN1(std::span<const uint8_t> data, int klass, uint32_t tag);

// GET DATA of the object `id`: the content of its 0x53 element is left to
// the caller, which gets the answer as it came.
pcsc::APDU GetDataCommand(uint32_t id);
// PUT DATA of `content` into the object `id` (wrapped in 0x53).
pcsc::APDU PutDataCommand(uint32_t id, std::span<const uint8_t> content);

}  // namespace tq::fedcreds::piv
