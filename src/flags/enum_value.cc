#include "flags/enum_value.h"

#include <algorithm>

#include "lib/errors/client_error.h"
#include "lib/gofmt/sprintf.h"

namespace tq::flags {
namespace {

bool Hidden(const std::string& user) { return user.find("unspecified") != std::string::npos; }

}  // namespace

std::string EnumNameToUserString(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '_') c = '-';
  }
  return out;
}

std::string UserStringToEnumName(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '-') c = '_';
  }
  return out;
}

EnumValue::EnumValue(const google::protobuf::EnumDescriptor* type, int* number, int initial)
    : type_(type), n_(number, initial) {
  for (int i = 0; i < type->value_count(); ++i) {
    infos_.push_back({type->value(i)->name(), type->value(i)->number()});
  }
  std::stable_sort(infos_.begin(), infos_.end(),
                   [](const Info& a, const Info& b) { return a.number < b.number; });
}

std::string EnumValue::String() const {
  int n = *n_.get();
  if (n == 0) return "";
  for (const Info& i : infos_) {
    if (i.number == n) return EnumNameToUserString(i.name);
  }
  return std::to_string(n);
}

std::vector<std::string> EnumValue::CompletionValues() const {
  std::vector<std::string> out;
  for (const Info& i : infos_) {
    std::string user = EnumNameToUserString(i.name);
    if (!Hidden(user)) out.push_back(std::move(user));
  }
  return out;
}

std::string EnumValue::ValuesSuffix() const {
  std::string out = " Possible Values:";
  bool first = true;
  for (const std::string& v : CompletionValues()) {
    out += first ? " '" : ", '";
    out += v;
    out += "'";
    first = false;
  }
  return out;
}

cli::Error EnumValue::Set(std::string_view text) {
  if (text.empty()) {
    *n_.get() = 0;
    cleared_ = true;
    return cli::Error();
  }
  std::string name = UserStringToEnumName(text);
  for (const Info& i : infos_) {
    if (i.name == name) {
      *n_.get() = i.number;
      cleared_ = false;
      return cli::Error();
    }
  }
  std::string list = "[";
  bool first = true;
  for (const std::string& v : CompletionValues()) {
    if (!first) list += ", ";
    list += "'" + v + "'";
    first = false;
  }
  list += "]";
  lib::errors::Error err = lib::errors::ClientErrorf(
      "Unexpected enum value, possible values: %s.\nAny case and underscores are allowed.", list);
  return cli::Error::Failure(err.Text(), err);
}

}  // namespace tq::flags
