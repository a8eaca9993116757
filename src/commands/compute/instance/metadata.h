// add-metadata and remove-metadata of an instance.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "commands/kit/resource_arg.h"
#include "commands/kit/resource_verbs.h"
#include "commands/kit/syncer.h"

namespace tq::commands::compute::instance {

// add (remove false): UpdateMetadata with upsert = --metadata joined with the expanded
// --metadata-from-file files. remove: UpdateMetadata with delete = --keys, or with --all an
// Update whose mask is "metadata" and whose metadata is empty.
class MetadataRunner final : public kit::RunnerBase {
 public:
  explicit MetadataRunner(bool remove) : remove_(remove) {}
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& fs,
                                                      framework::Dependencies* deps) override;
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override;

 private:
  commands::kit::Syncer syncer_;
  kit::Arg arg_;
  std::map<std::string, std::string> metadata_;
  std::map<std::string, std::string> files_;
  std::vector<std::string> keys_;
  bool all_ = false;
  bool remove_;
};

}  // namespace tq::commands::compute::instance
