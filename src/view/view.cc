#include "view/view.h"

#include <cctype>

#include "lib/errors/panic.h"
#include "tarvon/rozuz/validation.pb.h"
#include "view/view_data.h"

namespace tq::view {
namespace {

namespace pb = google::protobuf;
namespace errors = lib::errors;

FieldView FieldDefault(const pb::FieldDescriptor* f) {
  FieldView v;
  v.field = f;
  v.member_of = f->real_containing_oneof();
  v.proto = f->name();
  v.name = Kebab(f->name());
  v.json = f->name();
  v.required = f->options().GetExtension(tarvon::rozuz::required);
  v.omit_empty = !v.required;
  if (f->name() == "update_mask" && f->message_type() != nullptr &&
      f->message_type()->full_name() == "google.protobuf.FieldMask") {
    v.name.clear();
    v.no_template = true;
  }
  return v;
}

}  // namespace

std::string Kebab(std::string_view snake) {
  std::string out(snake);
  for (char& c : out) {
    if (c == '_') c = '-';
  }
  return out;
}

std::string UpperCamel(std::string_view snake) {
  std::string out;
  bool up = true;
  for (char c : snake) {
    if (c == '_') {
      up = true;
      continue;
    }
    out.push_back(up ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
    up = false;
  }
  return out;
}

std::string MirrorName(const pb::Descriptor* message) {
  std::string_view package = message->file()->package();
  constexpr std::string_view kRoot = "tarvon.rozuz.";
  if (package.substr(0, kRoot.size()) == kRoot) package.remove_prefix(kRoot.size());
  std::string out;
  size_t start = 0;
  while (start <= package.size() && !package.empty()) {
    size_t dot = package.find('.', start);
    std::string_view part =
        package.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (!out.empty()) out.push_back('_');
    out += UpperCamel(part);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // The message path inside the file: outer messages first.
  std::vector<std::string_view> path;
  for (const pb::Descriptor* d = message; d != nullptr; d = d->containing_type()) {
    path.push_back(d->name());
  }
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    if (!out.empty()) out.push_back('_');
    out += *it;
  }
  return out;
}

MessageView DefaultView(const pb::Descriptor* message, std::string_view variant) {
  MessageView view;
  view.descriptor = message;
  view.variant = std::string(variant);
  view.mirror_name = MirrorName(message);
  if (!variant.empty()) view.mirror_name += "_" + std::string(variant);
  for (int i = 0; i < message->field_count(); ++i) {
    const pb::FieldDescriptor* f = message->field(i);
    if (f->real_containing_oneof() == nullptr) view.fields.push_back(FieldDefault(f));
  }
  for (int i = 0; i < message->real_oneof_decl_count(); ++i) {
    const pb::OneofDescriptor* o = message->oneof_decl(i);
    FieldView g;
    g.oneof = o;
    g.proto = o->name();
    g.name = Kebab(o->name());
    g.help = "Oneof " + g.name + " field";
    g.json = o->name();
    for (int j = 0; j < o->field_count(); ++j) g.members.push_back(FieldDefault(o->field(j)));
    view.fields.push_back(std::move(g));
  }
  return view;
}

const FieldView* MessageView::FindJson(std::string_view key) const {
  for (const FieldView& f : fields) {
    if (!f.json.empty() && f.json == key) return &f;
  }
  return nullptr;
}

const FieldView* MessageView::FindName(std::string_view name) const {
  for (const FieldView& f : fields) {
    if (!f.name.empty() && f.name == name) return &f;
  }
  return nullptr;
}

const FieldView* MessageView::FindProto(std::string_view proto) const {
  for (const FieldView& f : fields) {
    if (f.proto == proto) return &f;
    for (const FieldView& m : f.members) {
      if (m.proto == proto) return &m;
    }
  }
  return nullptr;
}

std::string MessageView::OneofTypeName(const FieldView& oneof) const {
  return "OneOf" + mirror_name + "_" + UpperCamel(oneof.proto);
}

Views::Views() = default;
Views::~Views() = default;

errors::Error Views::Load(std::string_view text, std::string_view source) {
  auto parsed = ParseViewData(text, source);
  if (!parsed.ok()) return parsed.error();
  std::vector<std::pair<Key, std::shared_ptr<const MessageOverlay>>> add;
  for (MessageOverlay& o : *parsed) {
    Key key{o.descriptor, o.variant};
    if (overlays_.count(key) > 0) {
      return errors::Errorf("%s: message %s%s is given in an earlier view file", source,
                            o.descriptor->full_name(),
                            o.variant.empty() ? "" : " variant " + o.variant);
    }
    // Resolve once now so that a clash of keys is a load error, not a panic later.
    auto view = ApplyOverlay(o.descriptor, o.variant, &o);
    if (!view.ok()) return errors::Errorf("%s: %w", source, view.error());
    add.emplace_back(key, std::make_shared<const MessageOverlay>(std::move(o)));
  }
  std::lock_guard<std::mutex> lock(mu_);
  for (auto& [key, overlay] : add) {
    overlays_[key] = std::move(overlay);
    cache_.erase(key);
  }
  return nullptr;
}

errors::Error Views::Verify() const {
  for (const auto& [key, overlay] : overlays_) {
    for (const FieldOverlay& f : overlay->fields) {
      if (!f.variant.has_value() || f.variant->empty()) continue;
      const pb::FieldDescriptor* fd = key.first->FindFieldByName(f.proto);
      const pb::Descriptor* type = fd != nullptr ? fd->message_type() : nullptr;
      if (type == nullptr) {
        return errors::Errorf("view %s: field %s has a variant but is not a message",
                              key.first->full_name(), f.proto);
      }
      if (overlays_.count(Key{type, *f.variant}) == 0) {
        return errors::Errorf("view %s: field %s names variant %s of %s, which no view file gives",
                              key.first->full_name(), f.proto, *f.variant, type->full_name());
      }
    }
  }
  return nullptr;
}

const MessageView& Views::Of(const pb::Descriptor* message, std::string_view variant) const {
  Key key{message, std::string(variant)};
  std::lock_guard<std::mutex> lock(mu_);
  auto it = cache_.find(key);
  if (it != cache_.end()) return *it->second;
  auto o = overlays_.find(key);
  auto view = ApplyOverlay(message, variant, o == overlays_.end() ? nullptr : o->second.get());
  if (!view.ok()) errors::Panic("view of " + message->full_name() + ": " + view.error().Text());
  auto& slot = cache_[key];
  slot = std::make_unique<MessageView>(std::move(view).value());
  return *slot;
}

const MessageView& Views::OfField(const FieldView& field) const {
  return Of(field.field->message_type(), field.variant);
}

}  // namespace tq::view
