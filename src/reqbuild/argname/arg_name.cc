#include "reqbuild/argname/arg_name.h"

#include "lib/errors/client_error.h"

namespace tq::reqbuild::argname {

void ArgName::BindFlags(cli::FlagSet& fs, std::string_view help) {
  name_.clear();
  fs.StringVarP(&name_, "name", "", "", help);
}

lib::errors::Error ArgName::Parse(const std::vector<std::string>& args) {
  if (args.empty()) return nullptr;
  if (!name_.empty()) {
    return lib::errors::ClientErrorf("positional argument can not be used with flag '--name'");
  }
  name_ = args[0];
  return nullptr;
}

}  // namespace tq::reqbuild::argname
