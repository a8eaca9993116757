#include "reqbuild/legacyflags/enum_list_value.h"

#include "lib/errors/client_error.h"

namespace tq::reqbuild::legacyflags {

namespace {

cli::Error Fail(const lib::errors::Error& err) { return cli::Error::Failure(err.Text(), err); }

}  // namespace

EnumListTarget::EnumListTarget(const google::protobuf::EnumDescriptor* descriptor,
                               std::function<std::vector<int>()> get,
                               std::function<void(std::vector<int>)> set)
    : descriptor_(descriptor), get_(std::move(get)), set_(std::move(set)) {}

std::string EnumListValue::String() const {
  std::string out = "[";
  bool first = true;
  for (int n : target_.Get()) {
    const google::protobuf::EnumValueDescriptor* v = target_.descriptor()->FindValueByNumber(n);
    if (v == nullptr) continue;
    if (!first) out += ", ";
    out += "'" + EnumNameToUserString(v->name()) + "'";
    first = false;
  }
  return out + "]";
}

cli::Error EnumListValue::Set(std::string_view text) {
  // The user's values replace the default; later occurrences append.
  std::vector<int> values = set_ ? target_.Get() : std::vector<int>();
  set_ = true;
  cli::Error result;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    std::string_view part = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    const google::protobuf::EnumValueDescriptor* v =
        target_.descriptor()->FindValueByName(UserStringToEnumName(part));
    if (v == nullptr) {
      result = Fail(lib::errors::ClientErrorf("Unexpected enum value %s", text));
      break;
    }
    if (v->number() == 0) {
      result = Fail(lib::errors::ClientErrorf("Unspecified enum value '%s' is not allowed", text));
      break;
    }
    values.push_back(v->number());
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  target_.Set(std::move(values));
  return result;
}

std::shared_ptr<EnumListValue> EnumListVar(SetVar fs, EnumListTarget target, std::string_view name,
                                           const std::vector<int>* value, std::string_view usage) {
  if (value != nullptr) target.Set(*value);
  auto v = std::make_shared<EnumListValue>(std::move(target));
  fs.Var(v, name, usage);
  return v;
}

}  // namespace tq::reqbuild::legacyflags
