#include "commands/generated/tree.h"

#include <cctype>

#include "cli/args.h"
#include "commands/generated/runner.h"
#include "lib/gofmt/sprintf.h"

namespace tq::commands::generated {

namespace pb = google::protobuf;

std::string KebabOfCamel(std::string_view camel) {
  std::string out;
  for (size_t i = 0; i < camel.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(camel[i]);
    if (std::isupper(c)) {
      if (i > 0) out += '-';
      out += static_cast<char>(std::tolower(c));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Placeholder(std::string_view field) {
  std::string out = "<";
  for (char c : field) {
    out += c == '_' ? '-' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out + ">";
}

namespace {

std::string ResourceName(const cmdspec::Group& group) {
  const std::string& full = group.resource();
  const size_t dot = full.rfind('.');
  return dot == std::string::npos ? full : full.substr(dot + 1);
}

bool IsListVerb(const std::string& word) { return word == "list" || word.starts_with("list-"); }

}  // namespace

CommandPtr VerbCommand(const CommandSet& set, int group_index, int verb_index) {
  const cmdspec::Verb& verb = set.spec().group(group_index).verb(verb_index);
  auto node = std::make_shared<framework::Command>();
  const std::string word = verb.use().empty() ? KebabOfCamel(verb.rpc()) : verb.use();
  node->use = word;
  if (!verb.positional().empty()) {
    node->use += " " + Placeholder(verb.positional());
    node->args = cli::MaximumNArgs(1);
  } else {
    node->args = cli::NoArgs;
  }
  node->short_help = verb.short_();
  node->long_help = verb.long_().empty() ? verb.short_() : verb.long_();
  node->default_output_format =
      !verb.default_format().empty() ? verb.default_format() : IsListVerb(word) ? "summary" : "text";
  for (const cmdspec::Column& c : verb.column()) {
    node->default_summary_columns.push_back({c.header(), c.template_()});
  }
  node->bind_runner = std::make_shared<GenericRunner>(&set, group_index, verb_index);
  return node;
}

CommandPtr GroupCommand(const CommandSet& set, int group_index) {
  const cmdspec::Group& group = set.spec().group(group_index);
  auto node = std::make_shared<framework::Command>();
  node->use = group.use().empty() ? KebabOfCamel(ResourceName(group)) : group.use();
  node->short_help = group.short_().empty()
                         ? lib::gofmt::Sprintf(set.spec().profile().group_text(), ResourceName(group))
                         : group.short_();
  node->long_help = group.long_().empty() ? node->short_help : group.long_();
  for (int v = 0; v < group.verb_size(); ++v) {
    node->sub_commands.push_back(VerbCommand(set, group_index, v));
  }
  return node;
}

CommandPtr SetCommand(const CommandSet& set) {
  auto node = std::make_shared<framework::Command>();
  node->use = set.spec().version();
  node->short_help = set.spec().short_();
  node->long_help = set.spec().long_().empty() ? set.spec().short_() : set.spec().long_();
  node->stage = set.spec().stage();
  for (int g = 0; g < set.spec().group_size(); ++g) {
    node->sub_commands.push_back(GroupCommand(set, g));
  }
  return node;
}

CommandPtr FindByVerb(const CommandList& children, std::string_view verb) {
  for (const CommandPtr& c : children) {
    if (framework::CommandName(*c) == verb) return c;
  }
  return nullptr;
}

CommandList ReplaceByName(const CommandList& children,
                          const std::map<std::string, CommandPtr>& replacements,
                          const ReplaceFallback& fallback) {
  std::set<std::string> replaced;
  CommandList out;
  for (const CommandPtr& c : children) {
    const std::string verb = framework::CommandName(*c);
    auto it = replacements.find(verb);
    if (it != replacements.end()) {
      out.push_back(it->second);
      replaced.insert(verb);
    } else {
      out.push_back(c);
    }
  }
  return fallback ? fallback(replaced, std::move(out)) : out;
}

namespace {

CommandList InsertAt(const CommandList& children, std::string_view verb, const CommandList& nodes,
                     size_t offset) {
  for (size_t i = 0; i < children.size(); ++i) {
    if (framework::CommandName(*children[i]) != verb) continue;
    CommandList out(children.begin(), children.begin() + i + offset);
    out.insert(out.end(), nodes.begin(), nodes.end());
    out.insert(out.end(), children.begin() + i + offset, children.end());
    return out;
  }
  CommandList out = children;
  out.insert(out.end(), nodes.begin(), nodes.end());
  return out;
}

}  // namespace

CommandList InsertBeforeUse(const CommandList& children, std::string_view verb,
                            const CommandList& nodes) {
  return InsertAt(children, verb, nodes, 0);
}

CommandList InsertAfterUse(const CommandList& children, std::string_view verb,
                           const CommandList& nodes) {
  return InsertAt(children, verb, nodes, 1);
}

CommandList Nest(const CommandList& children, std::string_view group,
                 const std::vector<std::string>& verbs) {
  CommandPtr parent = FindByVerb(children, group);
  if (parent == nullptr) return children;
  CommandList out;
  for (const CommandPtr& c : children) {
    const std::string verb = framework::CommandName(*c);
    bool moved = false;
    for (const std::string& v : verbs) moved = moved || (v == verb && c != parent);
    if (!moved) out.push_back(c);
  }
  for (const std::string& v : verbs) {
    CommandPtr c = FindByVerb(children, v);
    if (c != nullptr && c != parent) parent->sub_commands.push_back(c);
  }
  return out;
}

void AddAliases(const CommandList& children, std::string_view verb,
                const std::vector<std::string>& aliases) {
  if (CommandPtr c = FindByVerb(children, verb)) {
    c->aliases.insert(c->aliases.end(), aliases.begin(), aliases.end());
  }
}

void Hide(const CommandList& children, std::string_view verb) {
  if (CommandPtr c = FindByVerb(children, verb)) c->hidden = true;
}

}  // namespace tq::commands::generated
