// A small inventory that has every kind of place: groups, sub-groups with and without services,
// versions in pre-release order, package nodes, a service EndpointService, a UK8S name,
// services on a group, and the endpoint and loadbalancer segments.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "endpointtree/schema.h"

namespace tq::endpointtree {

inline std::shared_ptr<const Schema> FixtureSchema() {
  static const std::shared_ptr<const Schema> kSchema = [] {
    std::vector<std::string> services = {
        "tarvon.rozuz.priv.compute.v1.DiskTypeService",
        "tarvon.rozuz.priv.compute.v1.DiskService",
        "tarvon.rozuz.priv.compute.v1.inner.HypervisorService",
        "tarvon.rozuz.priv.compute.v1alpha1.ZoneService",
        "tarvon.rozuz.priv.compute.v1alpha.ZoneService",
        "tarvon.rozuz.priv.compute.v2.InstanceService",
        "tarvon.rozuz.priv.iam.v1.ServiceAccountService",
        "tarvon.rozuz.priv.iam.v1.RoleService",
        "tarvon.rozuz.priv.iam.v1.inner.TokenAgent",
        "tarvon.rozuz.priv.ai.foundation_models.v1.TextGenerationService",
        "tarvon.rozuz.priv.ai.foundation_models.QuotaService",
        "tarvon.rozuz.priv.loadbalancer.v1.NetworkLoadBalancerService",
        "tarvon.rozuz.priv.datatransfer.v1.TransferService",
        "tarvon.rozuz.priv.datatransfer.v1.EndpointService",
        "tarvon.rozuz.priv.bastion.v1.BastionUK8SClusterService",
        "tarvon.rozuz.priv.operation.OperationService",
        "tarvon.rozuz.priv.endpoint.v1.ApiEndpointService",
    };
    auto schema = Schema::FromServices(services);
    return *schema;
  }();
  return kSchema;
}

// Every place of the fixture in walk order.
inline const std::vector<std::string>& FixturePlaces() {
  static const std::vector<std::string> kPlaces = {
      "tarvon.rozuz.priv",
      "tarvon.rozuz.priv.ai",
      "tarvon.rozuz.priv.ai.foundation_models",
      "tarvon.rozuz.priv.ai.foundation_models.v1",
      "tarvon.rozuz.priv.ai.foundation_models.v1.TextGenerationService",
      "tarvon.rozuz.priv.ai.foundation_models.QuotaService",
      "tarvon.rozuz.priv.bastion",
      "tarvon.rozuz.priv.bastion.v1",
      "tarvon.rozuz.priv.bastion.v1.BastionUK8SClusterService",
      "tarvon.rozuz.priv.compute",
      "tarvon.rozuz.priv.compute.v1alpha",
      "tarvon.rozuz.priv.compute.v1alpha.ZoneService",
      "tarvon.rozuz.priv.compute.v1alpha1",
      "tarvon.rozuz.priv.compute.v1alpha1.ZoneService",
      "tarvon.rozuz.priv.compute.v1",
      "tarvon.rozuz.priv.compute.v1.inner",
      "tarvon.rozuz.priv.compute.v1.inner.HypervisorService",
      "tarvon.rozuz.priv.compute.v1.DiskService",
      "tarvon.rozuz.priv.compute.v1.DiskTypeService",
      "tarvon.rozuz.priv.compute.v2",
      "tarvon.rozuz.priv.compute.v2.InstanceService",
      "tarvon.rozuz.priv.datatransfer",
      "tarvon.rozuz.priv.datatransfer.v1",
      "tarvon.rozuz.priv.datatransfer.v1.EndpointService",
      "tarvon.rozuz.priv.datatransfer.v1.TransferService",
      "tarvon.rozuz.priv.iam",
      "tarvon.rozuz.priv.iam.v1",
      "tarvon.rozuz.priv.iam.v1.inner",
      "tarvon.rozuz.priv.iam.v1.inner.TokenAgent",
      "tarvon.rozuz.priv.iam.v1.RoleService",
      "tarvon.rozuz.priv.iam.v1.ServiceAccountService",
      "tarvon.rozuz.priv.loadbalancer",
      "tarvon.rozuz.priv.loadbalancer.v1",
      "tarvon.rozuz.priv.loadbalancer.v1.NetworkLoadBalancerService",
      "tarvon.rozuz.priv.operation",
      "tarvon.rozuz.priv.operation.OperationService",
      "tarvon.rozuz.priv.endpoint",
      "tarvon.rozuz.priv.endpoint.v1",
      "tarvon.rozuz.priv.endpoint.v1.ApiEndpointService",
  };
  return kPlaces;
}

}  // namespace tq::endpointtree
