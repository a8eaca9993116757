#include "lib/mask/masker.h"

#include <algorithm>
#include <unordered_set>

#include "lib/mask/forms.h"
#include "schema/pool.h"
#include "tarvon/rozuz/priv/sensitive.pb.h"

namespace tq::lib::mask {
namespace {

namespace pb = google::protobuf;
namespace priv = tarvon::rozuz::priv;

constexpr std::string_view kAnyType = "google.protobuf.Any";
constexpr std::string_view kStatusType = "google.rpc.Status";

// Anys nested deeper than this inside Anys are left packed. Each Any is parsed
// on its own, so protobuf's depth limit does not stop a chain of Anys, and a
// received message could otherwise drive the recursion through the stack.
constexpr int kMaxAnyDepth = 32;

// Well-known and error-model types carry no masker of their own; the Any and
// Status fields of our messages are handled by the fields' rules.
bool IsGoogle(const pb::Descriptor* type) { return type->full_name().rfind("google.", 0) == 0; }

FieldForm FormOfSensitiveType(int type) {
  switch (type) {
    case priv::SENSITIVE_CRC:
      return {Form::kCrc};
    case priv::SENSITIVE_IAM_TOKEN:
      return {Form::kIam, CredentialKind::kIamToken};
    case priv::SENSITIVE_REMOVE:
      return {Form::kCleared};
    case priv::SENSITIVE_TARVON_TESSALY_OAUTH_TOKEN:
    case priv::SENSITIVE_COOKIE_HEADER:
    case priv::SENSITIVE_SET_COOKIE_HEADER:
      return {Form::kAlwaysHidden};
    case priv::SENSITIVE_IAM_COOKIE:
      return {Form::kIam, CredentialKind::kIamCookie};
    case priv::SENSITIVE_REFRESH_TOKEN:
      return {Form::kIam, CredentialKind::kRefreshToken};
    case priv::SENSITIVE_JWT:
      return {Form::kJwt};
    case priv::SENSITIVE_SESSION_TOKEN:
      return {Form::kIam, CredentialKind::kSessionToken};
    case priv::SENSITIVE_ABSTRACT_TOKEN:
      return {Form::kAbstractToken};
    case priv::SENSITIVE_CLIENT_SECRET:
      return {Form::kClientSecret};
    default:  // SENSITIVE_TYPE_UNSPECIFIED, and values this build does not know
      return {Form::kHidden};
  }
}

std::string Apply(const FieldForm& form, const std::string& value) {
  switch (form.form) {
    case Form::kHidden:
      return value.empty() ? value : std::string(kHiddenText);
    case Form::kAlwaysHidden:
      return std::string(kHiddenText);
    case Form::kCrc:
      return HideCRC32String(value);
    case Form::kIam:
      return HideIAMCredential(MarkerOf(form.kind), value);
    case Form::kJwt:
      return HideJWTCredential(value);
    case Form::kAbstractToken:
      return HideToken(value);
    case Form::kClientSecret:
      return HideClientSecret(value);
    case Form::kCleared:
      break;
  }
  return "";
}

}  // namespace

struct Masker::Plan {
  enum class Kind { kForm, kNested, kAny, kStatus };
  struct Action {
    const pb::FieldDescriptor* field;
    Kind kind;
    FieldForm form;
  };
  bool has_masker = false;
  std::vector<Action> actions;  // in field declaration order
};

namespace {

// Walks the message, or each element of a repeated field, that a field holds;
// an unset singular field is skipped.
template <typename Fn>
void ForEachMessage(pb::Message* m, const pb::FieldDescriptor* f, Fn fn) {
  const pb::Reflection* r = m->GetReflection();
  if (f->is_repeated()) {
    for (int i = 0, n = r->FieldSize(*m, f); i < n; ++i) fn(r->MutableRepeatedMessage(m, f, i));
  } else if (r->HasField(*m, f)) {
    fn(r->MutableMessage(m, f));
  }
}

void ApplyForm(pb::Message* m, const pb::FieldDescriptor* f, const FieldForm& form) {
  const pb::Reflection* r = m->GetReflection();
  if (form.form == Form::kCleared) {
    // A list of messages keeps its length: each item becomes empty (a log still shows how many).
    if (f->is_repeated() && f->message_type() != nullptr && !f->is_map()) {
      for (int i = 0, n = r->FieldSize(*m, f); i < n; ++i) r->MutableRepeatedMessage(m, f, i)->Clear();
      return;
    }
    r->ClearField(m, f);
    return;
  }
  if (f->cpp_type() != pb::FieldDescriptor::CPPTYPE_STRING) {
    // A text form on a number or enum: nothing sensible to show, so hide it all.
    r->ClearField(m, f);
    return;
  }
  if (f->is_repeated()) {
    for (int i = 0, n = r->FieldSize(*m, f); i < n; ++i) {
      r->SetRepeatedString(m, f, i, Apply(form, r->GetRepeatedString(*m, f, i)));
    }
    return;
  }
  // An unset oneof member or optional field stays unset.
  if (f->has_presence() && !r->HasField(*m, f)) return;
  r->SetString(m, f, Apply(form, r->GetString(*m, f)));
}

}  // namespace

Masker::Masker(std::span<const TableRow> extra_rows) {
  auto add = [this](const TableRow& row) {
    std::string error;
    std::optional<FieldForm> form = ParseForm(row.form, row.kind, &error);
    if (!form) {
      row_errors_.push_back(std::string(row.source) + ": " + error);
      return;
    }
    std::string key = std::string(row.message) + "." + std::string(row.field);
    Row value{*form, std::string(row.message), std::string(row.field), std::string(row.source)};
    auto [it, added] = rows_.emplace(key, value);
    if (!added) {
      row_errors_.push_back(std::string(row.source) + ": " + key + " repeats the row of " +
                            it->second.source);
    }
  };
  for (const TableRow& row : BuiltinTable()) add(row);
  for (const TableRow& row : extra_rows) add(row);
}

Masker::~Masker() = default;

const Masker& Masker::Default() {
  // Lives for the whole process: messages may be logged during exit.
  static const Masker* masker = new Masker();
  return *masker;
}

std::optional<FieldForm> Masker::FormOf(const pb::FieldDescriptor* field) const {
  if (auto it = rows_.find(field->full_name()); it != rows_.end()) return it->second.form;
  const pb::FieldOptions& options = field->options();
  bool typed = options.HasExtension(priv::sensitive_type);
  if (!typed && !options.GetExtension(priv::sensitive)) return std::nullopt;
  return FormOfSensitiveType(options.GetExtension(priv::sensitive_type));
}

bool Masker::HasMasker(const pb::Descriptor* type) const { return PlanOf(type).has_masker; }

const Masker::Plan& Masker::PlanOf(const pb::Descriptor* type) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = plans_.find(type);
  if (it == plans_.end()) {
    BuildPlans(type);
    it = plans_.find(type);
  }
  return *it->second;
}

void Masker::BuildPlans(const pb::Descriptor* root) const {
  // Every type reachable from the root that has no plan yet. Whether a type
  // has a masker is whether a type with a masked field of its own is
  // reachable from it; a fixpoint over the closure settles cycles.
  std::vector<const pb::Descriptor*> closure;
  std::unordered_set<const pb::Descriptor*> seen = {root};
  std::vector<const pb::Descriptor*> todo = {root};
  while (!todo.empty()) {
    const pb::Descriptor* d = todo.back();
    todo.pop_back();
    closure.push_back(d);
    if (IsGoogle(d)) continue;
    for (int i = 0; i < d->field_count(); ++i) {
      const pb::Descriptor* c = d->field(i)->message_type();
      if (c != nullptr && !IsGoogle(c) && !plans_.count(c) && seen.insert(c).second) {
        todo.push_back(c);
      }
    }
  }

  // Text forms apply to scalars; a message field takes its type's masker.
  auto effective_form = [this](const pb::FieldDescriptor* f) -> std::optional<FieldForm> {
    std::optional<FieldForm> form = FormOf(f);
    if (form && f->message_type() != nullptr && form->form != Form::kCleared) return std::nullopt;
    return form;
  };
  std::unordered_map<const pb::Descriptor*, bool> has;
  auto has_of = [&](const pb::Descriptor* c) {
    if (IsGoogle(c)) return false;
    if (auto p = plans_.find(c); p != plans_.end()) return p->second->has_masker;
    return has[c];
  };
  for (const pb::Descriptor* d : closure) {
    bool direct = false;
    for (int i = 0; !IsGoogle(d) && i < d->field_count() && !direct; ++i) {
      const pb::FieldDescriptor* f = d->field(i);
      const pb::Descriptor* c = f->message_type();
      direct = effective_form(f).has_value() ||
               (c != nullptr && (c->full_name() == kAnyType || c->full_name() == kStatusType));
    }
    has[d] = direct;
  }
  for (bool changed = true; changed;) {
    changed = false;
    for (const pb::Descriptor* d : closure) {
      if (has[d] || IsGoogle(d)) continue;
      for (int i = 0; i < d->field_count(); ++i) {
        const pb::Descriptor* c = d->field(i)->message_type();
        if (c != nullptr && has_of(c)) {
          has[d] = changed = true;
          break;
        }
      }
    }
  }

  for (const pb::Descriptor* d : closure) {
    auto plan = std::make_unique<Plan>();
    plan->has_masker = has[d];
    for (int i = 0; plan->has_masker && i < d->field_count(); ++i) {
      const pb::FieldDescriptor* f = d->field(i);
      const pb::Descriptor* c = f->message_type();
      if (std::optional<FieldForm> form = effective_form(f)) {
        plan->actions.push_back({f, Plan::Kind::kForm, *form});
      } else if (c == nullptr) {
        continue;
      } else if (c->full_name() == kAnyType) {
        plan->actions.push_back({f, Plan::Kind::kAny, {}});
      } else if (c->full_name() == kStatusType) {
        plan->actions.push_back({f, Plan::Kind::kStatus, {}});
      } else if (has_of(c)) {
        plan->actions.push_back({f, Plan::Kind::kNested, {}});
      }
    }
    plans_.emplace(d, std::move(plan));
  }
}

void Masker::HideSensitive(pb::Message* message) const { Mask(message, 0); }

bool Masker::HideSensitiveAny(pb::Message* any) const { return MaskAny(any, 0); }

void Masker::Mask(pb::Message* message, int any_depth) const {
  if (message == nullptr) return;
  const Plan& plan = PlanOf(message->GetDescriptor());
  for (const Plan::Action& a : plan.actions) {
    switch (a.kind) {
      case Plan::Kind::kForm:
        ApplyForm(message, a.field, a.form);
        break;
      case Plan::Kind::kNested:
        ForEachMessage(message, a.field, [&](pb::Message* m) { Mask(m, any_depth); });
        break;
      case Plan::Kind::kAny:
        ForEachMessage(message, a.field, [&](pb::Message* m) { MaskAny(m, any_depth); });
        break;
      case Plan::Kind::kStatus:
        ForEachMessage(message, a.field, [&](pb::Message* status) {
          const pb::FieldDescriptor* details = status->GetDescriptor()->FindFieldByName("details");
          if (details == nullptr || details->message_type() == nullptr) return;
          ForEachMessage(status, details, [&](pb::Message* m) { MaskAny(m, any_depth); });
        });
        break;
    }
  }
}

bool Masker::MaskAny(pb::Message* any, int any_depth) const {
  if (any == nullptr || any_depth >= kMaxAnyDepth) return false;
  const pb::Descriptor* d = any->GetDescriptor();
  const pb::FieldDescriptor* url_field = d->FindFieldByName("type_url");
  const pb::FieldDescriptor* value_field = d->FindFieldByName("value");
  if (d->full_name() != kAnyType || url_field == nullptr || value_field == nullptr) return false;
  const pb::Reflection* r = any->GetReflection();
  const pb::Descriptor* type =
      schema::FindMessage(schema::TypeNameOfUrl(r->GetString(*any, url_field)));
  if (type == nullptr || !HasMasker(type)) return false;
  std::unique_ptr<pb::Message> content(schema::Factory()->GetPrototype(type)->New());
  if (!content->ParseFromString(r->GetString(*any, value_field))) return false;
  Mask(content.get(), any_depth + 1);
  std::string packed;
  if (!content->SerializeToString(&packed)) return false;
  r->SetString(any, url_field, "type.googleapis.com/" + type->full_name());
  r->SetString(any, value_field, std::move(packed));
  return true;
}

std::vector<std::string> Masker::TableErrors() const {
  std::vector<std::string> errors = row_errors_;
  std::vector<std::string> found;
  for (const auto& [key, row] : rows_) {
    const pb::Descriptor* d = schema::FindMessage(row.message);
    const pb::FieldDescriptor* f = d != nullptr ? d->FindFieldByName(row.field) : nullptr;
    if (d == nullptr) {
      found.push_back(row.source + ": no message " + row.message);
    } else if (f == nullptr) {
      found.push_back(row.source + ": no field " + key);
    } else if (row.form.form != Form::kCleared &&
               f->cpp_type() != pb::FieldDescriptor::CPPTYPE_STRING) {
      found.push_back(row.source + ": " + key + " is not a string or bytes field");
    }
  }
  std::sort(found.begin(), found.end());
  errors.insert(errors.end(), found.begin(), found.end());
  return errors;
}

bool HasMasker(const pb::Descriptor* type) { return Masker::Default().HasMasker(type); }

void HideSensitive(pb::Message* message) { Masker::Default().HideSensitive(message); }

bool HideSensitiveAny(pb::Message* any) { return Masker::Default().HideSensitiveAny(any); }

bool HideSensitiveLite(pb::MessageLite* message) {
  const pb::Descriptor* type = schema::FindMessage(message->GetTypeName());
  if (type == nullptr) return false;
  if (!HasMasker(type)) return true;
  std::unique_ptr<pb::Message> copy = schema::ToDynamic(*message);
  if (copy == nullptr) return false;
  HideSensitive(copy.get());
  return schema::FromDynamic(*copy, message);
}

}  // namespace tq::lib::mask
