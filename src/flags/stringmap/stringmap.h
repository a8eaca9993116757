// A flag that fills a map of strings from key=value pairs ("--labels a=1,b=2").
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "cli/flag_set.h"

namespace tq::flags::stringmap {

// Type "key=value[,key=value...]". Each occurrence is one strict CSV record of
// pairs split at the first "=" (keys and values kept as written; an empty text
// gives no pairs). The first occurrence replaces the map, later ones merge
// into it. A field without "=" fails with "invalid key-value pair '%v'".
// String: the pairs sorted by key as one CSV record.
class StringMapValue final : public cli::Value {
 public:
  explicit StringMapValue(std::map<std::string, std::string>* target) : target_(target) {}
  std::string String() const override;
  cli::Error Set(std::string_view text) override;
  std::string Type() const override { return "key=value[,key=value...]"; }

 private:
  std::map<std::string, std::string>* target_;
  bool changed_ = false;
};

// Empties *target and registers the flag `name` over it.
cli::Flag* Var(cli::FlagSet* fs, std::map<std::string, std::string>* target, std::string_view name,
               std::string_view usage);

}  // namespace tq::flags::stringmap
