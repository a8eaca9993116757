#include "lib/log/core.h"

#include <utility>

#include "lib/errors/structured.h"

namespace tq::lib::log {
namespace {

class IoCore final : public Core {
 public:
  IoCore(std::shared_ptr<Encoder> encoder, std::shared_ptr<WriteSyncer> out, Level min_level)
      : encoder_(std::move(encoder)), out_(std::move(out)), min_level_(min_level) {}

  bool Enabled(Level level) const override { return level >= min_level_; }

  std::shared_ptr<Core> With(std::span<const Field> fields) const override {
    std::shared_ptr<Encoder> clone = encoder_->Clone();
    clone->AddFields(fields);
    return std::make_shared<IoCore>(std::move(clone), out_, min_level_);
  }

  errors::Error Write(const Entry& entry, std::span<const Field> fields) override {
    errors::Result<std::string> line = encoder_->EncodeEntry(entry, fields);
    if (!line.ok()) return line.error();
    if (errors::Error err = out_->Write(*line)) return err;
    // Entries that may end the process are flushed at once.
    if (entry.level > Level::kError) return out_->Sync();
    return {};
  }

  errors::Error Sync() override { return out_->Sync(); }

 private:
  // Shared between cores made by With, which never attach to it again.
  std::shared_ptr<Encoder> encoder_;
  std::shared_ptr<WriteSyncer> out_;
  Level min_level_;
};

class FlattenCore final : public Core {
 public:
  explicit FlattenCore(std::shared_ptr<Core> inner) : inner_(std::move(inner)) {}

  bool Enabled(Level level) const override { return inner_->Enabled(level); }

  std::shared_ptr<Core> With(std::span<const Field> fields) const override {
    const std::vector<Field> flat = FlattenErrFields(fields);
    return std::make_shared<FlattenCore>(inner_->With(flat));
  }

  errors::Error Write(const Entry& entry, std::span<const Field> fields) override {
    const std::vector<Field> flat = FlattenErrFields(fields);
    return inner_->Write(entry, flat);
  }

  errors::Error Sync() override { return inner_->Sync(); }

 private:
  std::shared_ptr<Core> inner_;
};

const errors::StructuredError* AsStructured(const Field& f) {
  const auto* err = std::get_if<errors::Error>(&f.value);
  if (err == nullptr || !*err) return nullptr;
  return dynamic_cast<const errors::StructuredError*>(err->node());
}

// The innermost cause with the messages of `wrapper` and of the structured
// errors below it, and their fields, innermost level first.
errors::Error UnwrapFields(const errors::StructuredError& wrapper,
                           std::vector<errors::Field>* fields) {
  errors::Error err = wrapper.cause();
  if (const auto* inner = dynamic_cast<const errors::StructuredError*>(err.node())) {
    err = UnwrapFields(*inner, fields);
  }
  fields->insert(fields->end(), wrapper.fields().begin(), wrapper.fields().end());
  if (!wrapper.message().empty()) {
    err = errors::New(err ? wrapper.message() + ": " + err.Text() : wrapper.message());
  }
  return err;
}

void AppendFlattened(std::span<const Field> fields, std::vector<Field>* out) {
  for (const Field& f : fields) {
    const errors::StructuredError* wrapper = AsStructured(f);
    if (wrapper == nullptr) {
      out->push_back(f);
      continue;
    }
    std::vector<errors::Field> extracted;
    errors::Error err = UnwrapFields(*wrapper, &extracted);
    out->push_back(NamedError(f.key, std::move(err)));
    const std::vector<Field> converted(extracted.begin(), extracted.end());
    AppendFlattened(converted, out);
  }
}

}  // namespace

std::shared_ptr<Core> NewIoCore(std::unique_ptr<Encoder> encoder, std::shared_ptr<WriteSyncer> out,
                                Level min_level) {
  return std::make_shared<IoCore>(std::move(encoder), std::move(out), min_level);
}

std::shared_ptr<Core> NewFlattenErrFieldsCore(std::shared_ptr<Core> inner) {
  return std::make_shared<FlattenCore>(std::move(inner));
}

std::shared_ptr<Core> NewCore(std::unique_ptr<Encoder> encoder, std::shared_ptr<WriteSyncer> out,
                              Level min_level) {
  return NewFlattenErrFieldsCore(NewIoCore(std::move(encoder), std::move(out), min_level));
}

std::vector<Field> FlattenErrFields(std::span<const Field> fields) {
  std::vector<Field> out;
  out.reserve(fields.size());
  AppendFlattened(fields, &out);
  return out;
}

}  // namespace tq::lib::log
