// The masking table: which field of the public schema takes which masked form.
// The public schema carries no sensitivity option, so its secrets are listed
// here, one row per field, in the text files of lib/mask/table/ (columns:
// message full name, field name, form word, and for `iam` the credential kind).
// Fields of the private schema are marked by its `sensitive` options instead.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tq::lib::mask {

enum class Form {
  kHidden,         // "hidden": a non-empty value becomes "*** hidden ***"
  kAlwaysHidden,   // "always-hidden": the value becomes "*** hidden ***", empty too
  kCrc,            // "crc": HideCRC32String
  kIam,            // "iam": HideIAMCredential with the marker of the kind
  kJwt,            // "jwt": HideJWTCredential
  kAbstractToken,  // "abstract-token": HideToken
  kClientSecret,   // "client-secret": HideClientSecret
  kCleared,        // "cleared": the field is reset to its zero value
};

// The credential kind of an `iam` field, which selects the marker it must begin with.
enum class CredentialKind {
  kNone,
  kIamToken,      // "iam-token"
  kIamCookie,     // "iam-cookie"
  kRefreshToken,  // "refresh-token"
  kSessionToken,  // "session-token"
};

struct FieldForm {
  Form form = Form::kHidden;
  CredentialKind kind = CredentialKind::kNone;
  bool operator==(const FieldForm&) const = default;
};

// The marker of an IAM credential kind; empty for kNone.
std::string_view MarkerOf(CredentialKind kind);

// One row as written in a table file. `source` is "file:line" for messages.
struct TableRow {
  std::string_view message;  // full name, e.g. "tarvon.rozuz.iam.UserAccount"
  std::string_view field;    // e.g. "email"
  std::string_view form;     // form word, e.g. "crc"
  std::string_view kind;     // credential kind word for "iam", else empty
  std::string_view source;
};

// The form a row's words name, or nullopt with `error` set when a word is
// unknown or the kind is missing for "iam" / given for another form.
std::optional<FieldForm> ParseForm(std::string_view form, std::string_view kind,
                                   std::string* error);

// The rows built into the program, in file and line order.
std::span<const TableRow> BuiltinTable();

}  // namespace tq::lib::mask
