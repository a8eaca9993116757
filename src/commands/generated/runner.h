// The one runner of every generated command: flags from the request's view, then the common
// steps (request file or template, positional argument, --name, scope fill-in, SDK, name
// resolution, call) and a result by the kind of the method (plain, operation, paged list,
// unpaged list).
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/generated/set.h"
#include "framework/command.h"
#include "reqbuild/requestfile/loader.h"
#include "reqbuild/updatemask/field_update_set.h"
#include "reqbuild/updatemask/mask_flag_set.h"

namespace tq::commands::generated {

inline constexpr char kNameUsage[] = "Resolve id by resource name within the current scope.";
inline constexpr char kAsyncUsage[] =
    "Display information about the operation in progress, without waiting for the operation to "
    "complete.";

// How a method is called and what its result is.
enum class MethodKind { kPlain, kOperation, kPagedList, kUnpagedList };

MethodKind KindOf(const google::protobuf::MethodDescriptor* method);
// The repeated message field of a list response (the items); null when there is not exactly
// one.
const google::protobuf::FieldDescriptor* ListItems(const google::protobuf::MethodDescriptor* method);
// Whether help shows the request-file and example flags of a verb.
bool ShowsRequestFlags(const cmdspec::Verb& verb);
// Whether a verb of the set sends a generated update mask: the request carries a
// google.protobuf.FieldMask update_mask and the set's profile asks for the plain mask.
bool SendsUpdateMask(const CommandSet& set, const google::protobuf::MethodDescriptor* method);

class GenericRunner final : public framework::BindRunner {
 public:
  // `set` must outlive the runner; `group` and `verb` index its tables.
  GenericRunner(const CommandSet* set, int group, int verb)
      : set_(set), group_(group), verb_(verb) {}

  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& flags,
                                                      framework::Dependencies* deps) override;
  lib::errors::Error RegisterFlagCompletion(cli::Command& cmd,
                                            framework::Dependencies* deps) override;
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override;

  // The request as flags, the file and the arguments left it; null before BindFlags.
  const google::protobuf::Message* request() const { return request_.get(); }

 private:
  const cmdspec::Group& group() const { return set_->spec().group(group_); }
  const cmdspec::Verb& verb() const { return group().verb(verb_); }
  void MakeRequest();

  const CommandSet* set_;
  int group_;
  int verb_;
  const google::protobuf::MethodDescriptor* method_ = nullptr;
  std::unique_ptr<google::protobuf::Message> request_;
  reqbuild::requestfile::Request req_;
  reqbuild::requestfile::RequestLoader loader_;
  std::string name_;
  bool async_ = false;
  // Update verbs only: the paths structured flag values set, and --update-mask.
  std::unique_ptr<reqbuild::updatemask::FieldUpdateSet> recorded_;
  std::unique_ptr<reqbuild::updatemask::MaskFlagSet> masks_;
};

}  // namespace tq::commands::generated
