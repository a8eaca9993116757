#include "reqbuild/legacyflags/set_var.h"

namespace tq::reqbuild::legacyflags {

void SetVar::Var(std::shared_ptr<cli::Value> value, std::string_view name,
                 std::string_view usage) const {
  if (cli_ != nullptr) {
    cli_->Var(std::move(value), name, usage);
  } else {
    kv_->Var(std::move(value), name, usage);
  }
}

}  // namespace tq::reqbuild::legacyflags
