#include "commands/kit/run_services.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>

#include <sstream>

#include "lib/errors/panic.h"

namespace tq::commands::kit {

namespace pb = google::protobuf;

Run::Run(const framework::Context& ctx, framework::Dependencies* deps)
    : ctx_(ctx), deps_(deps), services_(ServicesOf(deps)) {
  if (services_ == nullptr) lib::errors::Panic("the command's container offers no run services");
  auto [call_ctx, cancel] = services_->CallContext().WithCancel();
  call_ctx_ = std::move(call_ctx);
  cancel_ = std::move(cancel);
  link_ = ctx_.OnDone(cancel_);
}

Run::~Run() {
  link_.reset();
  if (cancel_) cancel_();
}

std::istream& Run::Stdin() const {
  static std::istringstream empty;
  std::istream* in = services_->Stdin();
  return in != nullptr ? *in : empty;
}

void Run::PropagateFields(const std::vector<std::pair<std::string, std::string*>>& fields) const {
  // Propagation works on messages: the fields travel through a message made for them with the
  // same names, and back.
  pb::FileDescriptorProto file;
  file.set_name("tq_scope_fields.proto");
  file.set_syntax("proto3");
  pb::DescriptorProto* type = file.add_message_type();
  type->set_name("ScopeFields");
  int number = 1;
  for (const auto& field : fields) {
    pb::FieldDescriptorProto* f = type->add_field();
    f->set_name(field.first);
    f->set_number(number++);
    f->set_type(pb::FieldDescriptorProto::TYPE_STRING);
    f->set_label(pb::FieldDescriptorProto::LABEL_OPTIONAL);
  }
  pb::DescriptorPool pool;
  const pb::FileDescriptor* built = pool.BuildFile(file);
  if (built == nullptr) return;
  const pb::Descriptor* d = built->message_type(0);
  pb::DynamicMessageFactory factory(&pool);
  std::unique_ptr<pb::Message> msg(factory.GetPrototype(d)->New());
  const pb::Reflection* refl = msg->GetReflection();
  for (const auto& [name, value] : fields) refl->SetString(msg.get(), d->FindFieldByName(name), *value);
  services_->Propagate(call_ctx_, msg.get());
  for (const auto& [name, value] : fields) *value = refl->GetString(*msg, d->FindFieldByName(name));
}

}  // namespace tq::commands::kit
