// The command sets of generated commands: tables of groups, verbs, texts and field overrides,
// encoded at build time (sets/*.textpb against proto/tq/cmdspec/cmdspec.proto) and decoded
// when a service root's tree is first built.
#pragma once

#include <google/protobuf/descriptor.h>

#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "lib/errors/result.h"
#include "output/result.h"
#include "tq/cmdspec/cmdspec.pb.h"
#include "view/view.h"

namespace tq::commands::generated {

struct EmbeddedSet {
  std::string_view name;   // "cic_v1"
  std::string_view bytes;  // an encoded tq.cmdspec.CommandSet
  // The keys of the set's suggesters in group order, read at build time: registering them
  // decodes nothing.
  std::span<const std::string_view> suggester_keys;
};

// Every set under sets/, in file-name order.
std::span<const EmbeddedSet> EmbeddedSets();

class CommandSet {
 public:
  explicit CommandSet(cmdspec::CommandSet spec) : spec_(std::move(spec)) {}
  // A set whose view overrides are still encoded: `view_bytes` holds only `view` entries of a
  // CommandSet, decoded when the views are first built (most of a set's bytes are field help
  // texts, needed only when a leaf's flags are bound).
  CommandSet(cmdspec::CommandSet spec, std::string view_bytes)
      : spec_(std::move(spec)), view_bytes_(std::move(view_bytes)) {}
  CommandSet(const CommandSet&) = delete;
  CommandSet& operator=(const CommandSet&) = delete;

  // The groups, verbs and texts; the view overrides only when the set was made from a message.
  const cmdspec::CommandSet& spec() const { return spec_; }
  // spec() with the encoded view overrides decoded into it.
  cmdspec::CommandSet FullSpec() const;

  // The views of the set's messages: the shared view data with the set's own overrides laid
  // over it (a list request's page_size named by the profile unless the set names it). Built
  // on first use; a set whose overrides do not load is a programmer's error (panic).
  const view::Views& views() const;
  // The output overlay of views(), for the results of the set's commands.
  const std::shared_ptr<const output::MessageOverlay>& overlay() const;
  // The views built afresh, or the load error; for the cross-check test.
  lib::errors::Result<std::unique_ptr<view::Views>> BuildViews() const;

 private:
  cmdspec::CommandSet spec_;
  std::string view_bytes_;
  mutable std::once_flag views_once_;
  mutable std::unique_ptr<view::Views> views_;
  mutable std::shared_ptr<const output::MessageOverlay> overlay_;
};

// Decodes an encoded set, its view overrides left encoded; "<source>: cannot decode command
// set" when the bytes do not parse.
lib::errors::Result<std::unique_ptr<CommandSet>> DecodeSet(std::string_view bytes,
                                                           std::string_view source);

// The set of a service's version tree ("cic", "v1"), decoded on first use and kept for the
// process; null when there is none. Thread-safe.
const CommandSet* FindSet(std::string_view service, std::string_view version);

// The method of a verb of a group ("<group service>.<rpc>"), or null.
const google::protobuf::MethodDescriptor* VerbMethod(const cmdspec::Group& group,
                                                     const cmdspec::Verb& verb);

}  // namespace tq::commands::generated
