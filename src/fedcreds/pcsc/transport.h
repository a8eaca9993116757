// The smart-card service behind small interfaces, so that the PIV layer runs
// against a real reader (scard.h) or a card emulator in tests.
//
// Ownership: a Client is closed by its owner after its Handles; a Handle after
// its Tx; one Tx at a time per Handle. Every card operation runs as Begin,
// one or more Transmit, Close.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fedcreds/pcsc/apdu.h"
#include "fedcreds/pcsc/errors.h"
#include "lib/errors/result.h"

namespace tq::fedcreds::pcsc {

using lib::errors::Result;

// One open card transaction.
class Tx {
 public:
  virtual ~Tx() = default;
  // Ends the transaction, leaving the card in its state.
  virtual Error Close() = 0;
  // Sends one command (chaining long data, following 61xx answers) and
  // returns the answer's data without the status word.
  virtual Result<Bytes> Transmit(const APDU& apdu) = 0;
};

// A connection to one card.
class Handle {
 public:
  virtual ~Handle() = default;
  virtual Result<std::unique_ptr<Tx>> Begin() = 0;
  // Disconnects, leaving the card in its state.
  virtual Error Close() = 0;
};

// A resource-manager context.
class Client {
 public:
  virtual ~Client() = default;
  virtual Error CheckCompatibility() = 0;
  virtual Error Close() = 0;
  virtual Result<std::unique_ptr<Handle>> Connect(const std::string& reader) = 0;
  // The reader names; empty (no error) when no reader is attached.
  virtual Result<std::vector<std::string>> ListReaders() = 0;
};

// One raw exchange with the card: the request bytes as they go on the wire,
// the answer with its two status bytes. A failure is the service's Error.
class Link {
 public:
  virtual ~Link() = default;
  virtual Result<Bytes> Exchange(std::span<const uint8_t> request) = 0;
};

// Sends `apdu` over `link`: pieces of 255 bytes with class 0x10 before the
// last piece, then GET RESPONSE while the card answers 61xx.
Result<Bytes> TransmitOver(Link& link, const APDU& apdu);

// Splits a reader multi-string (names ended by NUL, the list by a second NUL)
// without reading past `buffer`.
std::vector<std::string> ParseMultiString(std::span<const char> buffer);

}  // namespace tq::fedcreds::pcsc
