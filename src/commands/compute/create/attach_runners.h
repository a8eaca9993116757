// attach-disk, detach-disk, attach-filesystem and detach-filesystem of an existing instance, as
// verb rows (their texts are the instance group's).
#pragma once

#include "commands/kit/verb.h"

namespace tq::commands::compute::create {

// attach-disk (attach true) or detach-disk.
kit::Verb DiskVerb(bool attach);
// attach-filesystem (attach true) or detach-filesystem.
kit::Verb FilesystemVerb(bool attach);

}  // namespace tq::commands::compute::create
