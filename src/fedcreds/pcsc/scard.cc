#include "fedcreds/pcsc/scard.h"

#include <PCSC/winscard.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tq::fedcreds::pcsc {
namespace {

using lib::errors::Errorf;

// DWORD and LONG are 64-bit on amd64 Linux; the service's codes are 32-bit.
Error CheckRC(LONG rc) { return Check(static_cast<uint32_t>(rc)); }

constexpr DWORD kReceiveSize = 65548;

class ScLink : public Link {
 public:
  ScLink(SCARDHANDLE handle, const SCARD_IO_REQUEST* protocol)
      : handle_(handle), protocol_(protocol) {}

  Result<Bytes> Exchange(std::span<const uint8_t> request) override {
    Bytes answer(kReceiveSize);
    DWORD length = kReceiveSize;
    LONG rc = SCardTransmit(handle_, protocol_, request.data(), request.size(), nullptr,
                            answer.data(), &length);
    if (Error err = CheckRC(rc)) return err;
    answer.resize(length);
    return answer;
  }

 private:
  SCARDHANDLE handle_;
  const SCARD_IO_REQUEST* protocol_;
};

class ScTx : public Tx {
 public:
  ScTx(SCARDHANDLE handle, const SCARD_IO_REQUEST* protocol)
      : handle_(handle), link_(handle, protocol) {}

  Error Close() override { return CheckRC(SCardEndTransaction(handle_, SCARD_LEAVE_CARD)); }
  Result<Bytes> Transmit(const APDU& apdu) override { return TransmitOver(link_, apdu); }

 private:
  SCARDHANDLE handle_;
  ScLink link_;
};

class ScHandle : public Handle {
 public:
  ScHandle(SCARDHANDLE handle, const SCARD_IO_REQUEST* protocol)
      : handle_(handle), protocol_(protocol) {}

  Result<std::unique_ptr<Tx>> Begin() override {
    if (Error err = CheckRC(SCardBeginTransaction(handle_))) return err;
    return std::unique_ptr<Tx>(std::make_unique<ScTx>(handle_, protocol_));
  }
  Error Close() override { return CheckRC(SCardDisconnect(handle_, SCARD_LEAVE_CARD)); }

 private:
  SCARDHANDLE handle_;
  const SCARD_IO_REQUEST* protocol_;
};

class ScContext : public Client {
 public:
  explicit ScContext(SCARDCONTEXT ctx) : ctx_(ctx) {}

  Error CheckCompatibility() override { return {}; }
  Error Close() override { return CheckRC(SCardReleaseContext(ctx_)); }

  Result<std::unique_ptr<Handle>> Connect(const std::string& reader) override {
    if (reader.find('\0') != std::string::npos) {
      return Errorf("invalid reader string: %v",
                    lib::errors::New("reader name contains a NUL byte"));
    }
    SCARDHANDLE handle = 0;
    DWORD active = 0;
    LONG rc =
        SCardConnect(ctx_, reader.c_str(), SCARD_SHARE_SHARED, SCARD_PROTOCOL_T1, &handle, &active);
    if (Error err = CheckRC(rc)) return err;
    const SCARD_IO_REQUEST* protocol = nullptr;
    switch (active) {
      case SCARD_PROTOCOL_T0:
        protocol = SCARD_PCI_T0;
        break;
      case SCARD_PROTOCOL_T1:
        protocol = SCARD_PCI_T1;
        break;
      default:
        SCardDisconnect(handle, SCARD_LEAVE_CARD);
        return Errorf("unsupported protocol: %d", active);
    }
    return std::unique_ptr<Handle>(std::make_unique<ScHandle>(handle, protocol));
  }

  Result<std::vector<std::string>> ListReaders() override {
    DWORD length = 0;
    LONG rc = SCardListReaders(ctx_, nullptr, nullptr, &length);
    if (IsRCNoReaders(static_cast<uint32_t>(rc))) return std::vector<std::string>{};
    if (Error err = CheckRC(rc)) return err;
    if (length == 0) return std::vector<std::string>{};
    std::vector<char> buffer(length);
    rc = SCardListReaders(ctx_, nullptr, buffer.data(), &length);
    if (Error err = CheckRC(rc)) return err;
    if (length < buffer.size()) buffer.resize(length);
    return ParseMultiString(buffer);
  }

 private:
  SCARDCONTEXT ctx_;
};

}  // namespace

Result<std::unique_ptr<Client>> NewClient() {
  SCARDCONTEXT ctx = 0;
  if (Error err = CheckRC(SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &ctx))) {
    return err;
  }
  return std::unique_ptr<Client>(std::make_unique<ScContext>(ctx));
}

}  // namespace tq::fedcreds::pcsc
