#include "commands/kit/syncer.h"

namespace tq::commands::kit {

void Syncer::BindFlags(cli::FlagSet& fs, framework::Dependencies* deps) {
  (void)deps;
  fs.BoolVarP(&async_, kAsyncFlag, "", false, kAsyncUsage);
}

framework::OperationWaiter Syncer::Sync(const framework::Context& ctx,
                                        framework::Dependencies* deps,
                                        std::vector<framework::Option> options) const {
  // The caller's options first, so that none of them can switch --async off.
  if (async_) options.push_back(framework::Async());
  return framework::NewOperationWaiter(ctx, deps, options);
}

}  // namespace tq::commands::kit
