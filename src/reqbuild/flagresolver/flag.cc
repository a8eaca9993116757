#include "reqbuild/flagresolver/flag.h"

namespace tq::reqbuild::flagresolver {

ArgNames SimpleArgNames(std::string_view base) {
  ArgNames names;
  names.Base = std::string(base);
  names.Short = {"id", "name"};
  names.Full = {names.Base + "-id", names.Base + "-name"};
  return names;
}

std::shared_ptr<Flag> Description::BindFlag(cli::FlagSet& fs) const {
  auto flag = std::make_shared<Flag>();
  fs.StringVarP(flag->id_target(), Args.Full.ID, "", "", IDDescription);
  fs.StringVarP(flag->name_target(), Args.Full.Name, "", "", NameDescription);
  return flag;
}

std::shared_ptr<Flag> Description::BindFlag(flags::keyvalue::FlagSet& fs) const {
  auto flag = std::make_shared<Flag>();
  fs.StringVar(flag->id_target(), Args.Full.ID, "", IDDescription);
  fs.StringVar(flag->name_target(), Args.Full.Name, "", NameDescription);
  return flag;
}

}  // namespace tq::reqbuild::flagresolver
