#include "commands/compute/instance/metadata.h"

#include "commands/compute/helpers/instance_lookup.h"
#include "commands/kit/lookups.h"
#include "commands/compute/helpers/metadata_files.h"
#include "commands/kit/wait_operation.h"
#include "flags/stringmap/stringmap.h"
#include "sdk/services/compute/compute.h"

namespace tq::commands::compute::instance {

namespace v1 = tarvon::rozuz::compute::v1;
namespace errs = lib::errors;
using sdk::services::compute::InstanceClient;
using sdk::services::compute::InstanceService;

errs::Result<framework::FlagsLoad> MetadataRunner::BindFlags(cli::FlagSet& fs,
                                                             framework::Dependencies*) {
  arg_.Bind(fs, "instance", "Instance id.", "Instance name.");
  fs.BoolVarP(syncer_.async_target(), commands::kit::kAsyncFlag, "", false,
              commands::kit::kAsyncUsage);
  if (remove_) {
    fs.BoolVarP(&all_, "all", "", false, "This flag will delete whole Instance metadata.");
    fs.StringSliceVarP(&keys_, "keys", "", {},
                       "List of keys that will be deleted in Instance metadata.");
  } else {
    flags::stringmap::Var(&fs, &metadata_, "metadata",
                          "Metadata to be made available to the guest operating system running "
                          "on the instance.");
    flags::stringmap::Var(&fs, &files_, "metadata-from-file",
                          "Same as --metadata except that the value for the entry will be read "
                          "from a local file.");
    // File-name completion of any extension.
    fs.SetAnnotation("metadata-from-file", cli::kAnnotationFilenameExt, {});
  }
  return framework::FlagsLoad();
}

errs::Result<framework::Value> MetadataRunner::Run(const framework::Context& ctx,
                                                   framework::Dependencies* deps,
                                                   const std::vector<std::string>& args) {
  kit::Run run(ctx, deps);
  std::map<std::string, std::string> upsert;
  if (!remove_) {
    auto joined = helpers::JoinMetadata(run, metadata_, files_);
    if (!joined.ok()) return joined.error();
    upsert = std::move(*joined);
  }
  auto id = arg_.Resolve(run, args, helpers::InstanceLookup());
  if (!id.ok()) return id.error();
  auto sdk = run.SDK();
  if (!sdk.ok()) return sdk.error();
  InstanceClient client(*sdk);
  if (remove_ && all_) {
    v1::UpdateInstanceRequest request;
    request.set_instance_id(*id);
    request.mutable_update_mask()->add_paths("metadata");
    auto op = client.Call<InstanceService::Update>(run.call_ctx(), request);
    if (!op.ok()) return op.error();
    return kit::WaitOperation(run, syncer_.Async(), *op);
  }
  v1::UpdateInstanceMetadataRequest request;
  request.set_instance_id(*id);
  if (remove_) {
    for (const std::string& key : keys_) request.add_delete_(key);
  } else {
    request.mutable_upsert()->insert(upsert.begin(), upsert.end());
  }
  auto op = client.Call<InstanceService::UpdateMetadata>(run.call_ctx(), request);
  if (!op.ok()) return op.error();
  return kit::WaitOperation(run, syncer_.Async(), *op);
}

}  // namespace tq::commands::compute::instance
