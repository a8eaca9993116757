#include "commands/kit/verb_shapes.h"

#include "lib/gofmt/sprintf.h"

namespace tq::commands::kit {

void BindLimitFlag(cli::FlagSet& fs, int64_t* limit) {
  fs.Int64VarP(limit, "limit", "", kDefaultListLimit, kLimitHelp);
}

lib::errors::Result<framework::Value> DeleteMany(
    Run& run, const std::vector<std::string>& args, const std::vector<std::string>& ids,
    const std::function<lib::errors::Result<framework::Value>(const std::string& id)>& remove) {
  std::vector<framework::Value> results;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (args.size() > 1) {
      run.deps()->Stderr() << lib::gofmt::Sprintf("'%s' is deleting\n", args[i]);
    }
    auto result = remove(ids[i]);
    if (!result.ok()) return result.error();
    results.push_back(std::move(*result));
  }
  return CollectResults(results);
}

}  // namespace tq::commands::kit
