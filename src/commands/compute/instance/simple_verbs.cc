#include "commands/compute/instance/simple_verbs.h"

#include "commands/kit/verb_shapes.h"
#include "commands/compute/helpers/instance_lookup.h"
#include "commands/kit/lookups.h"
#include "commands/kit/wait_operation.h"
#include "lib/errors/panic.h"

namespace tq::commands::compute::instance {

namespace v1 = tarvon::rozuz::compute::v1;
using sdk::services::compute::InstanceClient;
using sdk::services::compute::InstanceService;
namespace errs = lib::errors;

kit::ResourceSpec InstanceSpec() {
  return kit::ResourceSpec{"instance", "Instance id.", "Instance name.", "instance_id",
                               helpers::InstanceLookup()};
}

namespace {

void BindInstanceArg(kit::Arg& arg, cli::FlagSet& fs) {
  arg.Bind(fs, "instance", "Instance id.", "Instance name.");
}

void BindAsync(commands::kit::Syncer& syncer, cli::FlagSet& fs) {
  fs.BoolVarP(syncer.async_target(), commands::kit::kAsyncFlag, "", false,
              commands::kit::kAsyncUsage);
}

}  // namespace

errs::Result<framework::FlagsLoad> GetRunner::BindFlags(cli::FlagSet& fs,
                                                        framework::Dependencies*) {
  BindInstanceArg(arg_, fs);
  fs.BoolVarP(&full_, "full", "", false,
              "Whether description should include metadata of the instance");
  return framework::FlagsLoad();
}

errs::Result<framework::Value> GetRunner::Run(const framework::Context& ctx,
                                              framework::Dependencies* deps,
                                              const std::vector<std::string>& args) {
  kit::Run run(ctx, deps);
  auto ids = arg_.ResolveMany(run, args, helpers::InstanceLookup());
  if (!ids.ok()) return ids.error();
  auto sdk = run.SDK();
  if (!sdk.ok()) return sdk.error();
  InstanceClient client(*sdk);
  return kit::GetMany<v1::Instance>(
      *ids, [&](const std::string& id) -> errs::Result<v1::Instance> {
        v1::GetInstanceRequest request;
        request.set_instance_id(id);
        request.set_view(full_ ? v1::FULL : v1::BASIC);
        return client.Call<InstanceService::Get>(run.call_ctx(), request);
      });
}

errs::Result<framework::FlagsLoad> SerialOutputRunner::BindFlags(cli::FlagSet& fs,
                                                                 framework::Dependencies*) {
  BindInstanceArg(arg_, fs);
  fs.Int64VarP(&port_, "port", "", 1, "Specifies which serial port to retrieve data from.");
  return framework::FlagsLoad();
}

errs::Result<framework::Value> SerialOutputRunner::Run(const framework::Context& ctx,
                                                       framework::Dependencies* deps,
                                                       const std::vector<std::string>& args) {
  kit::Run run(ctx, deps);
  auto id = arg_.Resolve(run, args, helpers::InstanceLookup());
  if (!id.ok()) return id.error();
  auto sdk = run.SDK();
  if (!sdk.ok()) return sdk.error();
  v1::GetInstanceSerialPortOutputRequest request;
  request.set_instance_id(*id);
  request.set_port(port_);
  auto output =
      InstanceClient(*sdk).Call<InstanceService::GetSerialPortOutput>(run.call_ctx(), request);
  if (!output.ok()) return output.error();
  return framework::Value(kit::MessageResult(*output));
}

errs::Result<framework::FlagsLoad> LifecycleRunner::BindFlags(cli::FlagSet& fs,
                                                              framework::Dependencies*) {
  BindInstanceArg(arg_, fs);
  BindAsync(syncer_, fs);
  return framework::FlagsLoad();
}

errs::Result<framework::Value> LifecycleRunner::Run(const framework::Context& ctx,
                                                    framework::Dependencies* deps,
                                                    const std::vector<std::string>& args) {
  kit::Run run(ctx, deps);
  auto id = arg_.Resolve(run, args, helpers::InstanceLookup());
  if (!id.ok()) return id.error();
  auto sdk = run.SDK();
  if (!sdk.ok()) return sdk.error();
  InstanceClient client(*sdk);
  auto send = [&](auto row, auto request) -> errs::Result<framework::Value> {
    using Row = decltype(row);
    request.set_instance_id(*id);
    auto op = client.Call<Row>(run.call_ctx(), request);
    if (!op.ok()) return op.error();
    return kit::WaitOperation(run, syncer_.Async(), *op);
  };
  if (mode_ == "stop") return send(InstanceService::Stop(), v1::StopInstanceRequest());
  if (mode_ == "start") return send(InstanceService::Start(), v1::StartInstanceRequest());
  if (mode_ == "restart") return send(InstanceService::Restart(), v1::RestartInstanceRequest());
  if (mode_ == "simulate-maintenance-event") {
    return send(InstanceService::SimulateMaintenanceEvent(),
                v1::SimulateInstanceMaintenanceEventRequest());
  }
  errs::Panic("unknown instance action");
}

}  // namespace tq::commands::compute::instance
