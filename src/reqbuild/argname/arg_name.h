// The name of a resource to be created: --name or the first positional
// argument.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/flag_set.h"
#include "lib/errors/errors.h"

namespace tq::reqbuild::argname {

class ArgName {
 public:
  // Empties the name and defines --name with `help`.
  void BindFlags(cli::FlagSet& fs, std::string_view help);
  // Without arguments the flag's value stands; with arguments and a name:
  // the client error "positional argument can not be used with flag
  // '--name'"; otherwise the first argument is the name (others ignored).
  lib::errors::Error Parse(const std::vector<std::string>& args);
  const std::string& Value() const { return name_; }

 private:
  std::string name_;
};

}  // namespace tq::reqbuild::argname
