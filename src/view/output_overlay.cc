#include "view/output_overlay.h"

namespace tq::view {
namespace {

namespace pb = google::protobuf;

class OutputOverlay final : public output::MessageOverlay {
 public:
  explicit OutputOverlay(const Views& views) : views_(views) {}

  std::vector<Entry> Entries(const pb::Descriptor* type) const override {
    std::vector<Entry> out;
    for (const FieldView& f : views_.Of(type).fields) {
      out.push_back(f.is_oneof() ? Entry{nullptr, f.oneof} : Entry{f.field, nullptr});
    }
    return out;
  }

  std::string JsonKey(const pb::FieldDescriptor* field) const override {
    const FieldView* f = views_.Of(field->containing_type()).FindProto(field->name());
    return f == nullptr ? std::string() : f->json;
  }

  std::string OneofKey(const pb::OneofDescriptor* oneof) const override {
    const FieldView* f = views_.Of(oneof->containing_type()).FindProto(oneof->name());
    return f == nullptr ? std::string() : f->json;
  }

  bool AlwaysWritten(const pb::FieldDescriptor* field) const override {
    const FieldView* f = views_.Of(field->containing_type()).FindProto(field->name());
    return f != nullptr && !f->omit_empty;
  }

  std::string RecordTypeName(const pb::Descriptor* type) const override {
    return views_.Of(type).mirror_name;
  }

 private:
  const Views& views_;
};

std::shared_ptr<const output::MessageOverlay> OverlayOf(const Views& views) {
  if (&views == &Global()) return GlobalOutputOverlay();
  return NewOutputOverlay(views);
}

}  // namespace

std::shared_ptr<const output::MessageOverlay> NewOutputOverlay(const Views& views) {
  return std::make_shared<const OutputOverlay>(views);
}

const std::shared_ptr<const output::MessageOverlay>& GlobalOutputOverlay() {
  static const auto* const kOverlay =
      new std::shared_ptr<const output::MessageOverlay>(NewOutputOverlay(Global()));
  return *kOverlay;
}

output::Result ViewMessage(output::MessagePtr message, const Views& views) {
  output::Result r = output::Result::Message(std::move(message), output::View::kView);
  r.set_overlay(OverlayOf(views));
  return r;
}

output::Result ViewNullMessage(const pb::Descriptor* type, const Views& views) {
  output::Result r = output::Result::NullMessage(type, output::View::kView);
  r.set_overlay(OverlayOf(views));
  return r;
}

output::Result ViewMessageList(const pb::Descriptor* type, std::vector<output::MessagePtr> items,
                               const Views& views) {
  output::Result r = output::Result::MessageList(type, std::move(items), output::View::kView);
  r.set_overlay(OverlayOf(views));
  return r;
}

}  // namespace tq::view
