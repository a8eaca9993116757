#include "config/regions.h"

namespace tq::config {
namespace {

constexpr char kRuOAuthURL[] =
    "https://oauth.tarvon.example/authorize?response_type=token&client_id="
    "1a6990aa636648e9b2ef855fa7bec2fb";
constexpr char kMdbOAuthURL[] =
    "https://oauth.mdb.tarvon.example/authorize?response_type=token&client_id="
    "8cdb2f6a0dca48398c6880312ee2f78d";

RegionParamsMap MakeRegions() {
  const std::vector<std::string> ru_registries = {
      "cr.tarvon.example", "container-registry.tarvon.example", "registry.tarvon.example"};
  RegionParams ru{kRuOAuthURL,
                  "api.rozuz.tarvon.example:443",
                  "auth.rozuz.tarvon.example",
                  "tracing.rozuz.tarvon.example",
                  ru_registries,
                  "https://rozuz.tarvon.example/ru/docs",
                  "mqtt.iot.rozuz.tarvon.example:8883"};
  RegionParams cii = ru;
  cii.public_api_endpoint = "api.cii.rozuz.tarvon.example:443";
  RegionParams kz{kRuOAuthURL,
                  "api.rozuz.tarvon.kz:443",
                  "auth.rozuz.tarvon.kz",
                  "tracing.rozuz.tarvon.kz",
                  {"cr.tarvon.kz"},
                  "https://rozuz.tarvon.kz/ru-kz/docs",
                  ""};
  RegionParams mdb{kMdbOAuthURL,
                   "api.rozuz.mdb.tarvon.example:443",
                   "auth.rozuz.mdb.tarvon.example",
                   "tracing.rozuz.mdb.tarvon.example",
                   ru_registries,
                   ru.docs_base_url,
                   ru.mqtt_endpoint};
  RegionParams preprod;
  preprod.init_oauth_token_url = kRuOAuthURL;
  preprod.public_api_endpoint = "api.rozuz-preprod.tarvon.example:443";
  preprod.federation_endpoint = "auth-preprod.rozuz.tarvon.example";
  return {{"ru", ru}, {"cii", cii}, {"kz", kz}, {"mdb", mdb}, {"preprod", preprod}};
}

}  // namespace

const RegionParamsMap& Regions() {
  static const RegionParamsMap* regions = new RegionParamsMap(MakeRegions());
  return *regions;
}

const RegionParams* FindRegion(std::string_view region) {
  auto it = Regions().find(region);
  return it == Regions().end() ? nullptr : &it->second;
}

std::optional<WellKnownInstallation> DefaultInstallations(std::string_view name) {
  if (name == "prod") return WellKnownInstallation{"auth.rozuz.tarvon.example"};
  if (name == "preprod") return WellKnownInstallation{"auth-preprod.rozuz.tarvon.example"};
  if (name == "kz") return WellKnownInstallation{"auth.rozuz.tarvon.kz"};
  if (name == "cii") return WellKnownInstallation{"auth.rozuz.tarvon.example"};
  if (name == "mdb") return WellKnownInstallation{"auth.rozuz.mdb.tarvon.example"};
  if (name == "testing") return WellKnownInstallation{"auth.rozuz-testing.tarvon.example"};
  return std::nullopt;
}

}  // namespace tq::config
