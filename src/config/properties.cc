#include "config/properties.h"

#include <memory>

#include "cli/flag_set.h"
#include "config/profile_fields.h"

namespace tq::config {
namespace {

using lib::errors::Errorf;

lib::errors::Error UnknownField(std::string_view name) {
  return Errorf("unknown config field '%s'", std::string(name));
}

// A flag set over the profile's fields, so that properties read and convert their values as
// command-line flags do.
std::unique_ptr<cli::FlagSet> PropertyFlags(V2Profile& p) {
  auto flags = std::make_unique<cli::FlagSet>("config");
  for (const ProfileField& f : ProfileFields()) {
    if (f.property == nullptr) continue;
    if (f.kind == ProfileField::Kind::kText) {
      flags->StringVarP(&(p.*f.text), f.property, "", p.*f.text, "");
    } else if (f.kind == ProfileField::Kind::kFlag) {
      flags->BoolVarP(&(p.*f.flag), f.property, "", p.*f.flag, "");
    }
  }
  for (const S3Field& f : S3Fields()) {
    const std::string name = std::string("s3.") + f.key;
    if (f.number) {
      flags->IntVarP(&(p.s3.*f.number), name, "", p.s3.*f.number, "");
    } else {
      flags->StringVarP(&(p.s3.*f.text), name, "", p.s3.*f.text, "");
    }
  }
  return flags;
}

const S3Field* S3FieldOfProperty(std::string_view name) {
  if (!name.starts_with("s3.")) return nullptr;
  for (const S3Field& f : S3Fields()) {
    if (name.substr(3) == f.key) return &f;
  }
  return nullptr;
}

}  // namespace

lib::errors::Result<PropertyValue> GetProperty(const V2Profile& profile, std::string_view name) {
  PropertyValue out;
  const ProfileField* field = FieldOfProperty(name);
  if (field != nullptr && field->kind == ProfileField::Kind::kKey) {
    out.is_key = true;
    out.key = profile.*field->account_key;
    return out;
  }
  // The flags bind to the fields; a copy keeps the caller's profile untouched.
  V2Profile copy = profile;
  auto flags = PropertyFlags(copy);
  const cli::Flag* flag = flags->Lookup(name);
  if (flag == nullptr) return UnknownField(name);
  out.text = flag->value->String();
  return out;
}

lib::errors::Error SetProperty(lib::fs::FileSystem& fs, V2Profile& p, std::string_view name,
                               std::string_view value) {
  const ProfileField* field = FieldOfProperty(name);
  // Setting one way of naming the folder, or one credential, clears the others first.
  if (!value.empty() && field != nullptr && field->group != ProfileField::Group::kNone) {
    for (const ProfileField& other : ProfileFields()) {
      if (other.group == field->group) ClearField(other, p);
    }
  }
  if (field != nullptr && field->kind == ProfileField::Kind::kKey) {
    std::optional<AuthorizedKey>& slot = p.*field->account_key;
    if (value.empty()) {
      slot.reset();
      return {};
    }
    const std::string path(value);
    auto bytes = fs.ReadFile(path);
    if (!bytes.ok()) return Errorf("read key file %s: %w", path, bytes.error());
    auto key = ReadKeyFromJSONBytes(*bytes);
    if (!key.ok()) return key.error();
    slot = std::move(key).value();
    return {};
  }
  if (const S3Field* s3 = S3FieldOfProperty(name); value.empty() && s3 && s3->unset_value) {
    p.s3.*s3->number = s3->unset_value;
    return {};
  }
  auto flags = PropertyFlags(p);
  cli::Flag* flag = flags->Lookup(name);
  if (flag == nullptr) return UnknownField(name);
  std::string text(value);
  if (text.empty() && field != nullptr && field->kind == ProfileField::Kind::kFlag) {
    text = "false";
  }
  if (cli::Error err = flag->value->Set(text); !err.ok()) {
    return lib::errors::New(err.message());
  }
  return {};
}

}  // namespace tq::config
