#include "fedcreds/pcsc/errors.h"

#include <map>
#include <utility>

#include "lib/gofmt/sprintf.h"

namespace tq::fedcreds::pcsc {
namespace {

using lib::gofmt::Sprintf;

// The error a status word stands for beyond APDUError, or none.
Error MappedStatus(uint8_t sw1, uint8_t sw2) {
  if (sw1 == 0x6A && sw2 == 0x82) return ErrObjectNotFound();
  if ((sw1 == 0x63 && sw2 == 0x00) || (sw1 == 0x69 && sw2 == 0x83)) {
    return lib::errors::Make<AuthErr>(0);
  }
  if (sw1 == 0x63 && ((sw2 & 0xF0) == 0xC0 || (sw2 & 0xF0) == 0x00)) {
    return lib::errors::Make<AuthErr>(sw2 & 0x0F);
  }
  return {};
}

std::string StatusDescription(uint16_t status, uint8_t sw1, uint8_t sw2) {
  static const std::map<uint16_t, const char*> kTexts = {
      {0x6882, "secure messaging not supported"},
      {0x6982, "security status not satisfied"},
      {0x6983, "authentication method blocked"},
      {0x6985, "conditions are not satisfied"},
      {0x6986, "command is not allowed"},
      {0x6987, "expected secure messaging data objects are missing"},
      {0x6988, "secure messaging data objects are incorrect"},
      {0x6A80, "incorrect parameter in command data field"},
      {0x6A81, "function not supported"},
      {0x6A84, "not enough memory"},
      {0x6A86, "incorrect parameter in P1 or P2"},
      {0x6A88, "referenced data or reference data not found"},
  };
  if (auto it = kTexts.find(status); it != kTexts.end()) return it->second;
  if (Error inner = MappedStatus(sw1, sw2)) return inner.Text();
  return "";
}

std::string ApduText(uint8_t sw1, uint8_t sw2) {
  uint16_t status = static_cast<uint16_t>(sw1 << 8 | sw2);
  std::string desc = StatusDescription(status, sw1, sw2);
  return Sprintf("smart card error %04x%s", status, desc.empty() ? "" : ": " + desc);
}

// The shared errors of the known return codes.
const std::map<uint32_t, Error>& CodeTable() {
  static const auto* table = [] {
    const std::pair<uint32_t, const char*> kTexts[] = {
        {0x00000000, "no error was encountered"},
        {0x80100001, "an internal consistency check failed"},
        {0x80100002, "the action was cancelled by an SCardCancel request"},
        {0x80100003, "the supplied handle was invalid"},
        {0x80100004, "one or more of the supplied parameters could not be properly interpreted"},
        {0x80100005, "registry startup information is missing or invalid"},
        {0x80100006, "not enough memory available to complete this command"},
        {0x80100007, "an internal consistency timer has expired"},
        {0x80100008, "the data buffer to receive returned data is too small for the returned data"},
        {0x80100009, "the specified reader name is not recognized"},
        {0x8010000A, "the user-specified timeout value has expired"},
        {0x8010000B, "the smart card cannot be accessed because of other connections outstanding"},
        {0x8010000C,
         "the operation requires a Smart Card, but no Smart Card is currently in the device"},
        {0x8010000D, "the specified smart card name is not recognized"},
        {0x8010000E, "the system could not dispose of the media in the requested manner"},
        {0x8010000F,
         "the requested protocols are incompatible with the protocol currently in use with the "
         "smart card"},
        {0x80100010, "the reader or smart card is not ready to accept commands"},
        {0x80100011,
         "one or more of the supplied parameters values could not be properly interpreted"},
        {0x80100012, "the action was cancelled by the system, presumably to log off or shut down"},
        {0x80100013, "an internal communications error has been detected"},
        {0x80100014, "an internal error has been detected, but the source is unknown"},
        {0x80100015, "an ATR obtained from the registry is not a valid ATR string"},
        {0x80100016, "an attempt was made to end a non-existent transaction"},
        {0x80100017, "the specified reader is not currently available for use"},
        {0x80100018, "the operation has been aborted to allow the server application to exit"},
        {0x80100019, "the PCI Receive buffer was too small"},
        {0x8010001A, "the reader driver does not meet minimal requirements for support"},
        {0x8010001B, "the reader driver did not produce a unique reader name"},
        {0x8010001C, "the smart card does not meet minimal requirements for support"},
        {0x8010001D, "the Smart card resource manager is not running"},
        {0x8010001E, "the Smart card resource manager has shut down"},
        {0x8010001F, "this smart card does not support the requested feature"},
        {0x80100020, "no primary provider can be found for the smart card"},
        {0x80100021, "the requested order of object creation is not supported"},
        {0x80100023, "the identified directory does not exist in the smart card"},
        {0x80100024, "the identified file does not exist in the smart card"},
        {0x80100025, "the supplied path does not represent a smart card directory"},
        {0x80100026, "the supplied path does not represent a smart card file"},
        {0x80100027, "access is denied to this file"},
        {0x80100028, "the smart card does not have enough memory to store the information"},
        {0x80100029, "there was an error trying to set the smart card file object pointer"},
        {0x8010002A, "the supplied PIN is incorrect"},
        {0x8010002B, "an unrecognized error code was returned from a layered component"},
        {0x8010002C, "the requested certificate does not exist"},
        {0x8010002D, "the requested certificate could not be obtained"},
        {0x8010002E, "cannot find a smart card reader"},
        {0x8010002F,
         "a communications error with the smart card has been detected. Retry the operation"},
        {0x80100030, "the requested key container does not exist on the smart card"},
        {0x80100031, "the Smart Card Resource Manager is too busy to complete this operation"},
        {0x80100065,
         "the reader cannot communicate with the card, due to ATR string configuration conflicts"},
        {0x80100066, "the smart card is not responding to a reset"},
        {0x80100067,
         "power has been removed from the smart card, so that further communication is not "
         "possible"},
        {0x80100068, "the smart card has been reset, so any shared state information is invalid"},
        {0x80100069, "the smart card has been removed, so further communication is not possible"},
        {0x8010006A, "access was denied because of a security violation"},
        {0x8010006B, "the card cannot be accessed because the wrong PIN was presented"},
        {0x8010006C,
         "the card cannot be accessed because the maximum number of PIN entry attempts has been "
         "reached"},
        {0x8010006D, "the end of the smart card file has been reached"},
        {0x8010006E, "the user pressed \"Cancel\" on a Smart Card Selection Dialog"},
        {0x8010006F, "no PIN was presented to the smart card"},
    };
    auto* t = new std::map<uint32_t, Error>();
    for (const auto& [code, text] : kTexts) {
      t->emplace(code, lib::errors::Make<PcscError>(code, text));
    }
    return t;
  }();
  return *table;
}

}  // namespace

PcscError::PcscError(int64_t ret_code, std::string msg)
    : Node(Sprintf("err code 0x%08x: %s", static_cast<uint32_t>(ret_code), msg)),
      ret_code_(ret_code),
      msg_(std::move(msg)) {}

AuthErr::AuthErr(int retries)
    : Node(Sprintf("verification failed (%d %s remaining)", retries,
                   retries == 1 ? "retry" : "retries")),
      retries_(retries) {}

APDUError::APDUError(uint8_t sw1, uint8_t sw2) : Node(ApduText(sw1, sw2)), sw1_(sw1), sw2_(sw2) {}

Error APDUError::Unwrap() const { return MappedStatus(sw1_, sw2_); }

const Error& ErrObjectNotFound() {
  static const Error err = lib::errors::New("data object or application not found");
  return err;
}

Error NewStatusError(uint8_t sw1, uint8_t sw2) {
  if (Error mapped = MappedStatus(sw1, sw2)) return mapped;
  return lib::errors::Make<APDUError>(sw1, sw2);
}

Error ErrorFromCode(uint32_t code) {
  const auto& table = CodeTable();
  if (auto it = table.find(code); it != table.end()) return it->second;
  return lib::errors::Make<PcscError>(code, Sprintf("unknown pcsc return code 0x%08x", code));
}

Error Check(uint32_t code) { return code == 0 ? Error() : ErrorFromCode(code); }

}  // namespace tq::fedcreds::pcsc
