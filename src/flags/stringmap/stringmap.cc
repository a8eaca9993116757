#include "flags/stringmap/stringmap.h"

#include <vector>

#include "lib/csv/csv.h"
#include "lib/gofmt/sprintf.h"

namespace tq::flags::stringmap {

std::string StringMapValue::String() const {
  if (target_ == nullptr) return "";
  std::vector<std::string> fields;
  for (const auto& [k, v] : *target_) fields.push_back(k + "=" + v);
  return lib::csv::WriteRecord(fields);
}

cli::Error StringMapValue::Set(std::string_view text) {
  std::map<std::string, std::string> pairs;
  if (!text.empty()) {
    lib::csv::Record rec = lib::csv::ReadRecord(text);
    if (rec.error.has_value()) return cli::Error::Failure(*rec.error);
    for (const std::string& field : rec.fields) {
      size_t eq = field.find('=');
      if (eq == std::string::npos) {
        return cli::Error::Failure(lib::gofmt::Sprintf("invalid key-value pair '%v'", field));
      }
      pairs[field.substr(0, eq)] = field.substr(eq + 1);
    }
  }
  if (!changed_) {
    *target_ = std::move(pairs);
  } else {
    for (auto& [k, v] : pairs) (*target_)[k] = std::move(v);
  }
  changed_ = true;
  return cli::Error();
}

cli::Flag* Var(cli::FlagSet* fs, std::map<std::string, std::string>* target, std::string_view name,
               std::string_view usage) {
  target->clear();
  return fs->Var(std::make_shared<StringMapValue>(target), name, usage);
}

}  // namespace tq::flags::stringmap
