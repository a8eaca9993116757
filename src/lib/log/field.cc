#include "lib/log/field.h"

namespace tq::lib::log {

Field::Field(const errors::Field& f) : key(f.key) {
  std::visit(
      [this](const auto& v) {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, errors::Error>) {
          if (v) {
            value = v;
          }  // an absent error stays a skipped field
        } else {
          value = v;
        }
      },
      f.value);
}

Field NamedError(std::string key, errors::Error err) {
  if (!err) return Skip();
  return {std::move(key), std::move(err)};
}

Field ErrorField(errors::Error err) { return NamedError("error", std::move(err)); }

}  // namespace tq::lib::log
