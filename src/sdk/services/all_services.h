// Every family of typed clients, for code that walks all rows.
#pragma once

#include <tuple>

#include "sdk/services/cic/cic.h"
#include "sdk/services/cloudrouter/cloudrouter.h"
#include "sdk/services/cloudrouter/v2.h"
#include "sdk/services/compute/compute.h"
#include "sdk/services/dns/dns.h"
#include "sdk/services/iam/iam.h"
#include "sdk/services/kms/kms.h"
#include "sdk/services/organizationmanager/organizationmanager.h"
#include "sdk/services/quotamanager/quotamanager.h"
#include "sdk/services/resourcemanager/resourcemanager.h"
#include "sdk/services/vpc/vpc.h"

namespace tq::sdk::services {

using AllServices = decltype(std::tuple_cat(
    compute::Services(), iam::Services(), resourcemanager::Services(), vpc::Services(),
    dns::Services(), quotamanager::Services(), kms::Services(), organizationmanager::Services(),
    cic::Services(), cloudrouter::Services(), cloudrouter::v2::Services()));

// Calls f.template operator()<Row>() for every row of Service.
template <class Service, class F>
void ForEachRow(F&& f) {
  std::apply([&f](auto... rows) { (f.template operator()<decltype(rows)>(), ...); },
             typename Service::Rpcs());
}

// Calls f.template operator()<Service>() for every service of the tuple.
template <class Tuple, class F>
void ForEachService(F&& f) {
  std::apply([&f](auto... services) { (f.template operator()<decltype(services)>(), ...); },
             Tuple());
}

}  // namespace tq::sdk::services
