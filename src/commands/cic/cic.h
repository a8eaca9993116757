// The hand-written commands of the interconnect v1 tree: private-connection create, update,
// static routes and labels, trunk-connection update and labels, put into the generated groups.
#pragma once

#include <map>
#include <string>

#include "commands/kit/verb.h"
#include "framework/command.h"
#include "lib/errors/result.h"
#include "tarvon/rozuz/cic/v1/peering_request.pb.h"

namespace tq::commands::cic {

// Registers, once per process, InjectCustomCommands on the extension point "CIC".
void Inject();

// Puts the hand-written verbs into the private-connection and trunk-connection groups of
// `groups` and fixes their order; other groups are left alone. Same list, same group objects.
framework::CommandList InjectCustomCommands(framework::CommandList groups);

// The verb rows, each building a new node and runner per use.
kit::Verb PrivateConnectionCreate();
kit::Verb PrivateConnectionUpdate();
kit::Verb UpsertStaticRoutes();
kit::Verb RemoveStaticRoutes();
kit::Verb PrivateConnectionAddLabels();
kit::Verb PrivateConnectionRemoveLabels();
kit::Verb TrunkConnectionUpdate();
kit::Verb TrunkConnectionAddLabels();
kit::Verb TrunkConnectionRemoveLabels();

// The --ipv4-peering pairs as a peering (keys in any letter case).
lib::errors::Result<tarvon::rozuz::cic::v1::PeeringRequest> PeeringOf(
    const std::map<std::string, std::string>& pairs);

}  // namespace tq::commands::cic
