#include "lib/mask/table.h"

#include <array>
#include <utility>

#include "lib/mask/forms.h"

namespace tq::lib::mask {
namespace {

constexpr std::array<std::pair<std::string_view, Form>, 8> kForms = {{
    {"hidden", Form::kHidden},
    {"always-hidden", Form::kAlwaysHidden},
    {"crc", Form::kCrc},
    {"iam", Form::kIam},
    {"jwt", Form::kJwt},
    {"abstract-token", Form::kAbstractToken},
    {"client-secret", Form::kClientSecret},
    {"cleared", Form::kCleared},
}};

constexpr std::array<std::pair<std::string_view, CredentialKind>, 4> kKinds = {{
    {"iam-token", CredentialKind::kIamToken},
    {"iam-cookie", CredentialKind::kIamCookie},
    {"refresh-token", CredentialKind::kRefreshToken},
    {"session-token", CredentialKind::kSessionToken},
}};

// Generated from the files of table/ at build time.
constexpr TableRow kBuiltinRows[] = {
#include "lib/mask/masking_table_rows.inc"
};

}  // namespace

std::string_view MarkerOf(CredentialKind kind) {
  switch (kind) {
    case CredentialKind::kIamToken:
      return kIamTokenMarker;
    case CredentialKind::kIamCookie:
      return kIamCookieMarker;
    case CredentialKind::kRefreshToken:
      return kRefreshTokenMarker;
    case CredentialKind::kSessionToken:
      return kSessionTokenMarker;
    case CredentialKind::kNone:
      break;
  }
  return "";
}

std::optional<FieldForm> ParseForm(std::string_view form, std::string_view kind,
                                   std::string* error) {
  FieldForm out;
  bool known = false;
  for (const auto& [word, value] : kForms) {
    if (word == form) {
      out.form = value;
      known = true;
    }
  }
  if (!known) {
    *error = "unknown form \"" + std::string(form) + "\"";
    return std::nullopt;
  }
  if (out.form != Form::kIam) {
    if (!kind.empty()) {
      *error = "form \"" + std::string(form) + "\" takes no credential kind";
      return std::nullopt;
    }
    return out;
  }
  for (const auto& [word, value] : kKinds) {
    if (word == kind) out.kind = value;
  }
  if (out.kind == CredentialKind::kNone) {
    *error = kind.empty() ? std::string("form \"iam\" needs a credential kind")
                          : "unknown credential kind \"" + std::string(kind) + "\"";
    return std::nullopt;
  }
  return out;
}

std::span<const TableRow> BuiltinTable() { return kBuiltinRows; }

}  // namespace tq::lib::mask
