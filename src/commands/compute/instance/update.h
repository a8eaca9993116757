// instance update: one Update call whose mask comes from the flags that were given.
#pragma once

#include "commands/kit/verb.h"
#include "reqbuild/legacyflags/mask_flag_set.h"

namespace tq::commands::compute::instance {

// Flag name -> path of UpdateInstanceRequest (empty: the flag's own name); 23 rows.
const reqbuild::legacyflags::FlagToPath& UpdateMaskTable();

// The verb row of instance update.
kit::Verb UpdateVerb();

}  // namespace tq::commands::compute::instance
