#include "commands/compute/create/collectors.h"

namespace tq::commands::compute::create {

namespace {

// Forwards to the value the property set made, and notes that the property was given.
class Tracked : public cli::Value {
 public:
  Tracked(std::shared_ptr<cli::Value> inner, std::string name,
          std::shared_ptr<std::set<std::string>> changed)
      : inner_(std::move(inner)), name_(std::move(name)), changed_(std::move(changed)) {}
  std::string String() const override { return inner_->String(); }
  cli::Error Set(std::string_view text) override {
    cli::Error err = inner_->Set(text);
    if (err.ok()) changed_->insert(name_);
    return err;
  }
  std::string Type() const override { return inner_->Type(); }

 protected:
  std::shared_ptr<cli::Value> inner_;
  std::string name_;
  std::shared_ptr<std::set<std::string>> changed_;
};

// The same for values that accept the bare property name.
class TrackedNoValue final : public Tracked, public flags::keyvalue::NoValue {
 public:
  using Tracked::Tracked;
  cli::Error SetNoValue() override {
    cli::Error err = dynamic_cast<flags::keyvalue::NoValue&>(*inner_).SetNoValue();
    if (err.ok()) changed_->insert(name_);
    return err;
  }
};

}  // namespace

void PropertyElement::BindTracked(flags::keyvalue::FlagSet& fs,
                                  const std::function<void(flags::keyvalue::FlagSet&)>& bind) {
  flags::keyvalue::FlagSet scratch;
  bind(scratch);
  scratch.VisitAll([&](const flags::keyvalue::Flag& f) {
    flags::keyvalue::Flag tracked = f;
    if (dynamic_cast<flags::keyvalue::NoValue*>(f.value.get()) != nullptr) {
      tracked.value = std::make_shared<TrackedNoValue>(f.value, f.name, changed_set_);
    } else {
      tracked.value = std::make_shared<Tracked>(f.value, f.name, changed_set_);
    }
    fs.AddFlag(std::move(tracked));
  });
}

}  // namespace tq::commands::compute::create
