#include "fedcreds/piv/metadata.h"

#include "fedcreds/piv/tlv.h"
#include "fedcreds/piv/yubikey.h"

namespace tq::fedcreds::piv {

using lib::errors::Errorf;
using lib::errors::Is;
using lib::errors::New;

namespace {

// The record element of `data`, which must start with `tag_byte`.
Result<Element> ReadRecord(std::span<const uint8_t> data, uint8_t tag_byte) {
  auto record = ReadElement(data);
  if (!record.ok()) return record.error();
  if (data[0] != tag_byte) return Errorf("expected tag: 0x%x", tag_byte);
  return record;
}

// Calls `fn` with each inner element of `content`.
Error ForEachField(std::span<const uint8_t> content,
                   const std::function<Error(const Element&)>& fn) {
  while (!content.empty()) {
    auto e = ReadElement(content);
    if (!e.ok()) return Errorf("unmarshal metadata field: %v", e.error());
    if (Error err = fn(*e)) return err;
    content = e->rest;
  }
  return {};
}

// Re-encodes `raw` keeping the inner elements whose first byte is not in
// `replaced`, followed by `appended`.
Result<Bytes> Rewrite(const Bytes& raw, uint8_t tag_byte, std::initializer_list<uint8_t> replaced,
                      const Bytes& appended) {
  auto record = ReadElement(raw);
  if (!record.ok()) return Errorf("updating metadata: %v", record.error());
  if (raw[0] != tag_byte) return Errorf("expected tag: 0x%x", tag_byte);
  Bytes content;
  Error err = ForEachField(record->content, [&](const Element& e) -> Error {
    if (std::find(replaced.begin(), replaced.end(), e.full[0]) == replaced.end()) {
      content.insert(content.end(), e.full.begin(), e.full.end());
    }
    return {};
  });
  if (err) return err;
  content.insert(content.end(), appended.begin(), appended.end());
  return WriteElement(record->klass, record->constructed, record->tag, content);
}

}  // namespace

const Error& ErrManagementKeyNotStored() {
  static const Error err = New("no stored management key available");
  return err;
}

Error Metadata::Unmarshal(std::span<const uint8_t> data) {
  raw.assign(data.begin(), data.end());
  auto record = ReadRecord(data, 0x80);
  if (!record.ok()) return record.error();
  return ForEachField(record->content, [&](const Element& e) -> Error {
    switch (e.full[0]) {
      case 0x81:
        if (e.content.size() != 1) return Errorf("invalid flags size: %d", e.content.size());
        flags = e.content[0];
        break;
      case 0x82:
        salt.assign(e.content.begin(), e.content.end());
        break;
      case 0x83:
        if (e.content.size() != 4)
          return Errorf("invalid pin_timestamp size: %d", e.content.size());
        pin_timestamp = uint32_t(e.content[0]) << 24 | uint32_t(e.content[1]) << 16 |
                        uint32_t(e.content[2]) << 8 | e.content[3];
        break;
    }
    return {};
  });
}

Result<Bytes> Metadata::Marshal() const {
  // Lengths of the salt are written as one byte.
  if (salt.size() > 0x7F) return Errorf("salt too long: %d bytes", salt.size());
  Bytes fields = {0x81, 0x01, flags};
  if (!salt.empty()) {
    fields.push_back(0x82);
    fields.push_back(static_cast<uint8_t>(salt.size()));
    fields.insert(fields.end(), salt.begin(), salt.end());
  }
  if (pin_timestamp != 0) {
    fields.insert(fields.end(),
                  {0x83, 0x04, static_cast<uint8_t>(pin_timestamp >> 24),
                   static_cast<uint8_t>(pin_timestamp >> 16),
                   static_cast<uint8_t>(pin_timestamp >> 8), static_cast<uint8_t>(pin_timestamp)});
  }
  if (raw.empty()) return WriteElement(2, false, 0, fields);
  return Rewrite(raw, 0x80, {0x81, 0x82, 0x83}, fields);
}

Error ProtectedMetadata::Unmarshal(std::span<const uint8_t> data) {
  raw.assign(data.begin(), data.end());
  auto record = ReadRecord(data, 0x88);
  if (!record.ok()) return record.error();
  return ForEachField(record->content, [&](const Element& e) -> Error {
    if (e.full[0] == 0x89) management_key.assign(e.content.begin(), e.content.end());
    return {};
  });
}

Result<Bytes> ProtectedMetadata::Marshal() const {
  if (management_key.size() > 0x7F) {
    return Errorf("management key too long: %d bytes", management_key.size());
  }
  Bytes field;
  if (!management_key.empty()) {
    field = {0x89, static_cast<uint8_t>(management_key.size())};
    field.insert(field.end(), management_key.begin(), management_key.end());
  }
  if (raw.empty()) {
    Bytes out = {0x88, static_cast<uint8_t>(field.size())};
    out.insert(out.end(), field.begin(), field.end());
    return out;
  }
  if (management_key.empty()) return raw;
  return Rewrite(raw, 0x88, {0x89}, field);
}

namespace {

// The content of the 0x53 answer of GET DATA.
Result<Bytes> ObjectContent(const Bytes& answer) {
  auto object = UnmarshalASN1(answer, 1, 0x13);
  if (!object.ok()) return Errorf("unmarshaling response: %v", object.error());
  return object->content;
}

}  // namespace

Result<Metadata> YubiKey::GetMetadata() {
  auto read = [&]() -> Result<Metadata> {
    auto answer = RunCommand(GetDataCommand(kObjectMetadata));
    if (!answer.ok()) return answer.error();
    auto content = ObjectContent(*answer);
    if (!content.ok()) return content.error();
    Metadata m;
    if (Error err = m.Unmarshal(*content)) return Errorf("unmarshal metadata: %v", err);
    return m;
  };
  auto m = read();
  if (!m.ok() && Is(m.error(), pcsc::ErrObjectNotFound())) return Metadata{};
  return m;
}

Error YubiKey::SetMetadata(const Metadata& m) {
  auto data = m.Marshal();
  if (!data.ok()) return Errorf("encoding metadata: %v", data.error());
  auto r = RunCommand(PutDataCommand(kObjectMetadata, *data));
  return r.ok() ? Error() : r.error();
}

Result<ProtectedMetadata> YubiKey::GetProtectedMetadata(const std::string& pin) {
  auto read = [&]() -> Result<ProtectedMetadata> {
    if (Error err = Login(pin)) return Errorf("authenticating with pin: %w", err);
    auto answer = RunCommand(GetDataCommand(kObjectProtectedMetadata));
    if (!answer.ok()) return answer.error();
    auto content = ObjectContent(*answer);
    if (!content.ok()) return content.error();
    ProtectedMetadata m;
    if (Error err = m.Unmarshal(*content)) return Errorf("unmarshal protected metadata: %v", err);
    return m;
  };
  auto m = read();
  if (!m.ok() && Is(m.error(), pcsc::ErrObjectNotFound())) return ProtectedMetadata{};
  return m;
}

Error YubiKey::SetProtectedMetadata(const ManagementKey& key, const ProtectedMetadata& m) {
  auto data = m.Marshal();
  if (!data.ok()) return Errorf("encoding metadata: %v", data.error());
  return InTx([&](pcsc::Tx& tx) -> Error {
    if (Error err = Authenticate(tx, key, SystemRand())) {
      return Errorf("authenticating with key: %w", err);
    }
    auto r = tx.Transmit(PutDataCommand(kObjectProtectedMetadata, *data));
    if (!r.ok()) return Errorf("command failed: %w", r.error());
    return {};
  });
}

Result<ManagementKey> YubiKey::StoredManagementKey(const std::string& pin) {
  auto m = GetProtectedMetadata(pin);
  if (!m.ok()) return Errorf("unable to get protected metadata: %w", m.error());
  if (m->management_key.empty()) return ErrManagementKeyNotStored();
  ManagementKey key;
  key.algo = ManagementKeyAlgo::kTDES;
  key.touch_policy = kTouchPolicyNever;
  if (AtLeast(5, 3)) {
    auto meta = ManagementKeyMetadataFromCard();
    if (!meta.ok()) return meta.error();
    static_cast<ManagementKeyMetadata&>(key) = *meta;
  }
  key.key = m->management_key;
  return key;
}

}  // namespace tq::fedcreds::piv
