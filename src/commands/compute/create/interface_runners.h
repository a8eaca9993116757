// Network interfaces of an existing instance as verb rows (their texts are the instance
// group's): attach, detach and update one interface, and add or remove its one-to-one NAT.
#pragma once

#include <string>

#include "commands/kit/verb.h"
#include "reqbuild/legacyflags/mask_flag_set.h"

namespace tq::commands::compute::create {

// Flag -> path of UpdateInstanceNetworkInterfaceRequest.
const reqbuild::legacyflags::FlagToPath& InterfaceUpdateMaskTable();

// mode is "attach", "detach" or "update".
kit::Verb InterfaceVerb(const std::string& mode);
// add-one-to-one-nat, or remove-one-to-one-nat with `remove`.
kit::Verb NatVerb(bool remove);

}  // namespace tq::commands::compute::create
