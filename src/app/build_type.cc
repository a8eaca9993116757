#include "app/build_type.h"

#include <array>

#include "app/version.h"

namespace tq::app {
namespace {

struct Row {
  std::string_view type;
  ConstantParams params;
};

const std::array<Row, 3>& Table() {
  static const std::array<Row, 3> table = {
      Row{"public",
          {.bin_name = "tq",
           .organization = "Tarvon",
           .home_config_path = ".config/tarvon-rozuz/config.yaml",
           .update_source_base_url = "https://storage.rozuz.tarvon.example/tq",
           .default_region = "ru"}},
      Row{"tarvon",
          {.bin_name = "tq",
           .organization = "Tarvon",
           .home_config_path = ".config/tarvon-rozuz/config.yaml",
           .update_source_base_url = "https://storage.staff.tarvon.example/tq",
           .default_region = "mdb"}},
      Row{"internal",
          {.bin_name = "tq",
           .organization = "Tarvon",
           .home_config_path = ".config/tarvon-rozuz/config.yaml",
           .update_source_base_url = "https://storage.internal.tarvon.example/tq",
           .default_region = "ru"}},
  };
  return table;
}

}  // namespace

ConstantParams GetConstantParams(std::string_view type) {
  ConstantParams params;
  for (const Row& row : Table()) {
    if (row.type == type) params = row.params;
  }
  if (type != "public" && params.version_tag.empty()) params.version_tag = std::string(type);
  return params;
}

const std::shared_ptr<ConstantParams>& PublicConstantParams() {
  static const std::shared_ptr<ConstantParams> params = [] {
    auto p = std::make_shared<ConstantParams>(GetConstantParams("public"));
    p->version_tag = version::String();
    return p;
  }();
  return params;
}

}  // namespace tq::app
