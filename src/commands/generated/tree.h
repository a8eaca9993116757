// Command nodes from a command set, and the edits that hand-written packages make to the
// children of a generated group (through an extension point). Nodes are matched by their verb,
// the first word of `use`.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "commands/generated/set.h"
#include "framework/command.h"

namespace tq::commands::generated {

using framework::CommandList;
using framework::CommandPtr;

// "PrivateConnection" -> "private-connection", "ListOperations" -> "list-operations".
std::string KebabOfCamel(std::string_view camel);
// "private_connection_id" -> "<PRIVATE-CONNECTION-ID>".
std::string Placeholder(std::string_view field);

// The version node of a set ("v1") with one new group per group row, each with new verb nodes
// and new runners. The extension point is not applied here: the service root's injection
// list of the generated group does that.
CommandPtr SetCommand(const CommandSet& set);
CommandPtr GroupCommand(const CommandSet& set, int group);
CommandPtr VerbCommand(const CommandSet& set, int group, int verb);

// The first child whose verb is `verb`; null when none.
CommandPtr FindByVerb(const CommandList& children, std::string_view verb);

// Children with each child whose verb has a replacement swapped for it, in place; then
// `fallback` gets the verbs replaced and the list. Without a fallback the list is returned.
using ReplaceFallback =
    std::function<CommandList(const std::set<std::string>& replaced, CommandList children)>;
CommandList ReplaceByName(const CommandList& children,
                          const std::map<std::string, CommandPtr>& replacements,
                          const ReplaceFallback& fallback = {});
// `nodes` before (after) the first child with the verb; at the end when none has it.
CommandList InsertBeforeUse(const CommandList& children, std::string_view verb,
                            const CommandList& nodes);
CommandList InsertAfterUse(const CommandList& children, std::string_view verb,
                           const CommandList& nodes);
// The children named in `verbs` moved, in their order, under the child `group` (appended to
// its sub-commands); a missing group or verb is skipped.
CommandList Nest(const CommandList& children, std::string_view group,
                 const std::vector<std::string>& verbs);
// Adds aliases to (hides) the first child with the verb; nothing when none has it.
void AddAliases(const CommandList& children, std::string_view verb,
                const std::vector<std::string>& aliases);
void Hide(const CommandList& children, std::string_view verb);

}  // namespace tq::commands::generated
