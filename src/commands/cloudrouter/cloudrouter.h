// The hand-written commands of the cloud-router v1 routing-instance group: create, update,
// labels, prefixes and networks, put into the generated group.
#pragma once

#include <string>
#include <vector>

#include "commands/kit/verb.h"
#include "framework/command.h"
#include "lib/errors/result.h"
#include "tarvon/rozuz/cloudrouter/v1/routing_instance.pb.h"
#include "tarvon/rozuz/cloudrouter/v1/routing_instance_service.pb.h"

namespace tq::commands::cloudrouter {

// Registers, once per process, InjectCustomCommands on the extension point "RozuzRouter".
void Inject();

// Puts the hand-written verbs into every group whose use is "routing-instance" and fixes its
// order; other groups are left alone.
framework::CommandList InjectCustomCommands(framework::CommandList groups);

kit::Verb Create();
kit::Verb Update();
kit::Verb AddLabels();
kit::Verb RemoveLabels();
kit::Verb UpsertPrefixes();
kit::Verb RemovePrefixes();
kit::Verb UpdateNetworks();

using Network = tarvon::rozuz::cloudrouter::v1::RoutingInstance::VpcInfo;

// One network value "id=<NET>,zone=<ZONE>,ipv4-prefixes=[<CIDR>,...]" (only the first two commas
// separate, so the prefix list comes last; a part without "=" is the id).
lib::errors::Result<Network> ConvertNetwork(const std::string& text);
// Several values; those of one network id merge into one network with several zones, in order
// of first appearance.
lib::errors::Result<std::vector<Network>> ConvertNetworks(const std::vector<std::string>& texts);
// The one network of the values: `missing` without any, `several` for more than one network id.
lib::errors::Result<Network> SingleNetwork(const std::vector<std::string>& texts,
                                           const std::string& missing, const std::string& several);
// A network in the flatter form of the prefix and network requests.
tarvon::rozuz::cloudrouter::v1::VpcInfo Flat(const Network& network);

}  // namespace tq::commands::cloudrouter
