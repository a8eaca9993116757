#include "commands/compute/ssh/run_deps.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>

#include "deps/public_dependencies.h"

namespace tq::commands::compute::ssh {
namespace {

namespace pb = google::protobuf;

// The container's propagation works on messages: the fields travel through a message made
// for them with the same names, and back.
void PropagateFields(deps::PublicDependencies* d, const sdk::Context& ctx,
                     const std::vector<std::pair<std::string, std::string*>>& fields) {
  pb::FileDescriptorProto file;
  file.set_name("tq_scope_fields.proto");
  file.set_syntax("proto3");
  pb::DescriptorProto* type = file.add_message_type();
  type->set_name("ScopeFields");
  int number = 1;
  for (const auto& [name, value] : fields) {
    pb::FieldDescriptorProto* f = type->add_field();
    f->set_name(name);
    f->set_number(number++);
    f->set_type(pb::FieldDescriptorProto::TYPE_STRING);
    f->set_label(pb::FieldDescriptorProto::LABEL_OPTIONAL);
  }
  pb::DescriptorPool pool;
  const pb::FileDescriptor* built = pool.BuildFile(file);
  if (built == nullptr) return;
  pb::DynamicMessageFactory factory(&pool);
  std::unique_ptr<pb::Message> msg(factory.GetPrototype(built->message_type(0))->New());
  const pb::Reflection* refl = msg->GetReflection();
  for (const auto& [name, value] : fields) {
    refl->SetString(msg.get(), built->message_type(0)->FindFieldByName(name), *value);
  }
  d->Propagate(ctx, msg.get());
  for (const auto& [name, value] : fields) {
    *value = refl->GetString(*msg, built->message_type(0)->FindFieldByName(name));
  }
}

class PublicRunDeps final : public RunDeps {
 public:
  explicit PublicRunDeps(deps::PublicDependencies* d) : d_(d) {}

  lib::errors::Result<std::shared_ptr<const sdk::Connector>> SDK() override {
    auto sdk = d_->SDK();
    if (!sdk.ok()) return sdk.error();
    return std::shared_ptr<const sdk::Connector>(*sdk);
  }
  sdk::Context CallContext() override { return d_->CallContext(); }
  void Propagate(const std::vector<std::pair<std::string, std::string*>>& fields) override {
    PropagateFields(d_, d_->CallContext(), fields);
  }
  std::string HomeDir() override { return d_->HomeDir(); }
  std::ostream& Stdout() override { return d_->Stdout(); }
  std::ostream& Stderr() override { return d_->Stderr(); }
  int StdinFd() override { return 0; }
  lib::log::Logger Logger() override { return d_->RunLogger(); }
  framework::Dependencies* Framework() override { return d_; }

 private:
  deps::PublicDependencies* d_;
};

}  // namespace

std::unique_ptr<RunDeps> FromFramework(framework::Dependencies* deps) {
  auto* d = dynamic_cast<deps::PublicDependencies*>(deps);
  if (d == nullptr) return nullptr;
  return std::make_unique<PublicRunDeps>(d);
}

}  // namespace tq::commands::compute::ssh
