// How hand-written verbs enter a generated group: in place of a generated verb of the same name,
// else before a neighbour (at the end when the group lacks it); then the label verbs after
// "update", and the group's fixed order. Every call makes new nodes and runners.
#pragma once

#include <string>
#include <vector>

#include "commands/kit/verb.h"
#include "framework/command.h"

namespace tq::commands::cic {

struct Splice {
  std::string verb;
  kit::Verb (*make)();
  std::string before;  // the neighbour of a verb the group lacks
};

framework::CommandList SpliceVerbs(const framework::CommandList& children,
                                   const std::vector<Splice>& verbs,
                                   const std::vector<kit::Verb (*)()>& after_update,
                                   const std::vector<std::string>& order);

}  // namespace tq::commands::cic
