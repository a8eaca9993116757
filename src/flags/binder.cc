#include "flags/binder.h"

#include <map>
#include <memory>

#include "flags/bytes_value.h"
#include "flags/enum_value.h"
#include "flags/help_text.h"
#include "flags/oneof.h"
#include "flags/scalar_field.h"
#include "flags/shorthand_value.h"
#include "flags/wellknown.h"
#include "lib/errors/client_error.h"
#include "lib/gofmt/strconv.h"
#include "view/unit_bytes.h"

namespace tq::flags {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;
using lib::errors::Error;

class Binder {
 public:
  Binder(cli::FlagSet* fs, Message* msg, const view::MessageView& view, const BindOptions& options)
      : fs_(fs), msg_(msg), r_(msg->GetReflection()), view_(view), options_(options) {}

  Error Bind(const view::FieldView& fv, FlagsLoad* load);

 private:
  Error BindSingular(const view::FieldView& fv, const std::string& help, FlagsLoad* load);
  Error BindList(const view::FieldView& fv, const std::string& help, FlagsLoad* load);
  Error BindMap(const view::FieldView& fv, const std::string& help, FlagsLoad* load);
  void BindShorthand(const view::FieldView& fv, const std::string& help) {
    ShorthandVar(fs_, ShorthandTarget{msg_, &view_, &fv, options_.views}, fv.name, help, options_);
  }
  // A step that runs `fn` only when the flag `name` was given.
  LoadStep IfChanged(const std::string& name, std::function<Error()> fn) {
    cli::FlagSet* fs = fs_;
    return [fs, name, fn]() -> Error { return fs->Changed(name) ? fn() : nullptr; };
  }

  cli::FlagSet* fs_;
  Message* msg_;
  const Reflection* r_;
  const view::MessageView& view_;
  const BindOptions& options_;
};

Error Binder::Bind(const view::FieldView& fv, FlagsLoad* load) {
  if (fv.name.empty()) return nullptr;
  std::string help = PrepareHelp(fv.help);
  if (fv.is_oneof()) {
    auto step = BindOneof(fs_, msg_, view_, fv, options_);
    if (!step.ok()) return step.error();
    load->Add(step.value());
    return nullptr;
  }
  if (fv.field->is_map()) return BindMap(fv, help, load);
  if (fv.field->is_repeated()) return BindList(fv, help, load);
  return BindSingular(fv, help, load);
}

Error Binder::BindSingular(const view::FieldView& fv, const std::string& help, FlagsLoad* load) {
  const FieldDescriptor* f = fv.field;
  Message* msg = msg_;
  const std::string& name = fv.name;
  if (fv.unit_bytes && f->cpp_type() == FieldDescriptor::CPPTYPE_INT64) {
    int64_t n = r_->GetInt64(*msg, f);
    bool present = f->has_presence() ? r_->HasField(*msg, f) : n != 0;
    auto v = std::make_shared<UnitBytesValue>(present ? view::UnitBytes::FromProto(n)
                                                      : view::UnitBytes());
    fs_->VarPF(v, name, "", help);
    load->Add(IfChanged(name, [v, msg, f]() -> Error {
      if (v->unit_bytes().is_set()) {
        msg->GetReflection()->SetInt64(msg, f, v->unit_bytes().ToProto());
      } else {
        msg->GetReflection()->ClearField(msg, f);
      }
      return nullptr;
    }));
    return nullptr;
  }
  switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_ENUM: {
      auto v = std::make_shared<EnumValue>(f->enum_type(), nullptr, r_->GetEnumValue(*msg, f));
      fs_->VarPF(v, name, "", help + v->ValuesSuffix());
      load->Add(IfChanged(name, [v, msg, f]() -> Error {
        if (v->cleared()) {
          msg->GetReflection()->ClearField(msg, f);
        } else {
          msg->GetReflection()->SetEnumValue(msg, f, v->number());
        }
        return nullptr;
      }));
      return nullptr;
    }
    case FieldDescriptor::CPPTYPE_MESSAGE: {
      const Message* current = r_->HasField(*msg, f) ? &r_->GetMessage(*msg, f) : nullptr;
      auto step = BindWellKnown(fs_, name, help, f->message_type(), current,
                                [msg, f](std::unique_ptr<Message> value) -> Error {
                                  Message* dst = msg->GetReflection()->MutableMessage(msg, f);
                                  dst->Clear();
                                  dst->CopyFrom(*value);
                                  return nullptr;
                                });
      if (step.has_value()) {
        load->Add(*step);
      } else {
        BindShorthand(fv, help);
      }
      return nullptr;
    }
    case FieldDescriptor::CPPTYPE_STRING:
      if (f->type() == FieldDescriptor::TYPE_BYTES) {
        auto v = std::make_shared<BytesValue>(nullptr);
        fs_->VarPF(v, name, "", help);
        load->Add(IfChanged(name, [v, msg, f]() -> Error {
          msg->GetReflection()->SetString(msg, f, v->bytes());
          return nullptr;
        }));
        return nullptr;
      }
      break;
    default:
      break;
  }
  // Scalars: proto3 `optional` ones are set only when given; the others are
  // written by every occurrence and show the field's value as their default.
  bool optional = f->has_presence();
  ScalarBinding b = MakeScalarBinding(f, optional ? nullptr : msg);
  cli::Flag* flag;
  if (optional) {
    flag = fs_->VarPF(b.value, name, fv.short_name, help);
    auto write = b.write;
    load->Add(IfChanged(name, [write, msg]() -> Error {
      write(msg);
      return nullptr;
    }));
  } else {
    auto write = b.write;
    flag = fs_->VarPF(std::make_shared<WriteThroughValue>(b.value, [write, msg] { write(msg); }),
                      name, fv.short_name, help);
  }
  if (f->cpp_type() == FieldDescriptor::CPPTYPE_BOOL) flag->no_opt_def_val = "true";
  return nullptr;
}

// Lists replace the field with what the flag collected when it was given.
Error Binder::BindList(const view::FieldView& fv, const std::string& help, FlagsLoad* load) {
  const FieldDescriptor* f = fv.field;
  Message* msg = msg_;
  const std::string name = fv.name;
  auto replace = [this, name, msg, f](std::function<Error()> fill) {
    return IfChanged(name, [msg, f, fill]() -> Error {
      msg->GetReflection()->ClearField(msg, f);
      return fill();
    });
  };
  switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_BOOL: {
      auto p = std::make_shared<std::vector<bool>>();
      fs_->BoolSliceVarP(p.get(), name, "", {}, help);
      load->Add(replace([p, msg, f]() -> Error {
        for (bool b : *p) msg->GetReflection()->AddBool(msg, f, b);
        return nullptr;
      }));
      return nullptr;
    }
    case FieldDescriptor::CPPTYPE_INT32: {
      auto p = std::make_shared<std::vector<int32_t>>();
      fs_->Int32SliceVarP(p.get(), name, "", {}, help);
      load->Add(replace([p, msg, f]() -> Error {
        for (int32_t v : *p) msg->GetReflection()->AddInt32(msg, f, v);
        return nullptr;
      }));
      return nullptr;
    }
    case FieldDescriptor::CPPTYPE_INT64: {
      auto p = std::make_shared<std::vector<int64_t>>();
      fs_->Int64SliceVarP(p.get(), name, "", {}, help);
      load->Add(replace([p, msg, f]() -> Error {
        for (int64_t v : *p) msg->GetReflection()->AddInt64(msg, f, v);
        return nullptr;
      }));
      return nullptr;
    }
    case FieldDescriptor::CPPTYPE_UINT32:
    case FieldDescriptor::CPPTYPE_UINT64: {
      auto p = std::make_shared<std::vector<uint64_t>>();
      fs_->UintSliceVarP(p.get(), name, "", {}, help);
      load->Add(replace([p, msg, f, name]() -> Error {
        for (uint64_t v : *p) {
          if (f->cpp_type() == FieldDescriptor::CPPTYPE_UINT64) {
            msg->GetReflection()->AddUInt64(msg, f, v);
            continue;
          }
          if (v > UINT32_MAX) {
            auto parsed = lib::gofmt::ParseUint(std::to_string(v), 10, 32);
            return lib::errors::Errorf("--%s: %s", name, parsed.error.value_or(""));
          }
          msg->GetReflection()->AddUInt32(msg, f, static_cast<uint32_t>(v));
        }
        return nullptr;
      }));
      return nullptr;
    }
    case FieldDescriptor::CPPTYPE_FLOAT: {
      auto p = std::make_shared<std::vector<float>>();
      fs_->Float32SliceVarP(p.get(), name, "", {}, help);
      load->Add(replace([p, msg, f]() -> Error {
        for (float v : *p) msg->GetReflection()->AddFloat(msg, f, v);
        return nullptr;
      }));
      return nullptr;
    }
    case FieldDescriptor::CPPTYPE_DOUBLE: {
      auto p = std::make_shared<std::vector<double>>();
      fs_->Float64SliceVarP(p.get(), name, "", {}, help);
      load->Add(replace([p, msg, f]() -> Error {
        for (double v : *p) msg->GetReflection()->AddDouble(msg, f, v);
        return nullptr;
      }));
      return nullptr;
    }
    case FieldDescriptor::CPPTYPE_STRING: {
      if (f->type() == FieldDescriptor::TYPE_BYTES) {
        return lib::errors::ClientErrorf("--%s: unsupported slice element kind: %s", name, "slice");
      }
      auto p = std::make_shared<std::vector<std::string>>();
      fs_->StringSliceVarP(p.get(), name, "", {}, help);
      load->Add(replace([p, msg, f]() -> Error {
        for (const std::string& v : *p) msg->GetReflection()->AddString(msg, f, v);
        return nullptr;
      }));
      return nullptr;
    }
    case FieldDescriptor::CPPTYPE_ENUM:
    case FieldDescriptor::CPPTYPE_MESSAGE:
      BindShorthand(fv, help);
      return nullptr;
  }
  return nullptr;
}

// Maps with string keys; the field is replaced by the parsed entries when the
// flag was given.
Error Binder::BindMap(const view::FieldView& fv, const std::string& help, FlagsLoad* load) {
  const FieldDescriptor* f = fv.field;
  const FieldDescriptor* key = f->message_type()->map_key();
  const FieldDescriptor* val = f->message_type()->map_value();
  if (key->cpp_type() != FieldDescriptor::CPPTYPE_STRING) {
    return lib::errors::New("map key must always be string");
  }
  Message* msg = msg_;
  const std::string name = fv.name;
  // Adds one entry; `set_value` fills the entry's value field.
  auto add_entry = [msg, f, key, val](
                       const std::string& k,
                       const std::function<void(Message*, const FieldDescriptor*)>& set_value) {
    Message* entry = msg->GetReflection()->AddMessage(msg, f);
    entry->GetReflection()->SetString(entry, key, k);
    set_value(entry, val);
  };
  switch (val->cpp_type()) {
    case FieldDescriptor::CPPTYPE_MESSAGE:
    case FieldDescriptor::CPPTYPE_ENUM:
      BindShorthand(fv, help);
      return nullptr;
    case FieldDescriptor::CPPTYPE_INT32:
    case FieldDescriptor::CPPTYPE_INT64:
    case FieldDescriptor::CPPTYPE_UINT32:
    case FieldDescriptor::CPPTYPE_UINT64: {
      auto p = std::make_shared<std::map<std::string, int64_t>>();
      fs_->StringToIntVarP(p.get(), name, "", {}, help);
      load->Add(IfChanged(name, [p, msg, f, val, name, add_entry]() -> Error {
        // Check every number first so a refused value leaves the field alone.
        for (const auto& [k, v] : *p) {
          std::string text = std::to_string(v);
          lib::gofmt::Parsed<int64_t> si{};
          lib::gofmt::Parsed<uint64_t> ui{};
          switch (val->cpp_type()) {
            case FieldDescriptor::CPPTYPE_INT32:
              si = lib::gofmt::ParseInt(text, 10, 32);
              break;
            case FieldDescriptor::CPPTYPE_UINT32:
              ui = lib::gofmt::ParseUint(text, 10, 32);
              break;
            case FieldDescriptor::CPPTYPE_UINT64:
              ui = lib::gofmt::ParseUint(text, 10, 64);
              break;
            default:
              break;
          }
          if (!si.ok())
            return lib::errors::Errorf("--%s: invalid integer value: %s", name, *si.error);
          if (!ui.ok())
            return lib::errors::Errorf("--%s: invalid integer value: %s", name, *ui.error);
        }
        msg->GetReflection()->ClearField(msg, f);
        for (const auto& [k, v] : *p) {
          int64_t n = v;
          add_entry(k, [n](Message* e, const FieldDescriptor* vf) {
            const Reflection* r = e->GetReflection();
            switch (vf->cpp_type()) {
              case FieldDescriptor::CPPTYPE_INT32:
                r->SetInt32(e, vf, static_cast<int32_t>(n));
                break;
              case FieldDescriptor::CPPTYPE_INT64:
                r->SetInt64(e, vf, n);
                break;
              case FieldDescriptor::CPPTYPE_UINT32:
                r->SetUInt32(e, vf, static_cast<uint32_t>(n));
                break;
              default:
                r->SetUInt64(e, vf, static_cast<uint64_t>(n));
                break;
            }
          });
        }
        return nullptr;
      }));
      return nullptr;
    }
    case FieldDescriptor::CPPTYPE_STRING:
      if (val->type() == FieldDescriptor::TYPE_BYTES) {
        return lib::errors::Errorf("--%s: unsupported map element kind: %s", name, "slice");
      }
      [[fallthrough]];
    case FieldDescriptor::CPPTYPE_BOOL:
    case FieldDescriptor::CPPTYPE_FLOAT:
    case FieldDescriptor::CPPTYPE_DOUBLE: {
      auto p = std::make_shared<std::map<std::string, std::string>>();
      fs_->StringToStringVarP(p.get(), name, "", {}, help);
      load->Add(IfChanged(name, [p, msg, f, val, name, add_entry]() -> Error {
        std::map<std::string, std::string> parsed_text;
        std::map<std::string, bool> bools;
        std::map<std::string, double> floats;
        for (const auto& [k, v] : *p) {
          if (val->cpp_type() == FieldDescriptor::CPPTYPE_BOOL) {
            auto b = lib::gofmt::ParseBool(v);
            if (!b.ok()) return lib::errors::Errorf("--%s: invalid bool value: %s", name, *b.error);
            bools[k] = b.value;
          } else if (val->cpp_type() != FieldDescriptor::CPPTYPE_STRING) {
            auto d = lib::gofmt::ParseFloat(v, 64);
            if (!d.ok())
              return lib::errors::Errorf("--%s: invalid float value: %s", name, *d.error);
            floats[k] = d.value;
          }
        }
        msg->GetReflection()->ClearField(msg, f);
        for (const auto& [k, v] : *p) {
          add_entry(k, [&, k = k, v = v](Message* e, const FieldDescriptor* vf) {
            const Reflection* r = e->GetReflection();
            switch (vf->cpp_type()) {
              case FieldDescriptor::CPPTYPE_BOOL:
                r->SetBool(e, vf, bools[k]);
                break;
              case FieldDescriptor::CPPTYPE_FLOAT:
                r->SetFloat(e, vf, static_cast<float>(floats[k]));
                break;
              case FieldDescriptor::CPPTYPE_DOUBLE:
                r->SetDouble(e, vf, floats[k]);
                break;
              default:
                r->SetString(e, vf, v);
                break;
            }
          });
        }
        return nullptr;
      }));
      return nullptr;
    }
  }
  return nullptr;
}

void Annotate(cli::FlagSet* fs, const view::MessageView& view) {
  for (const view::FieldView& fv : view.fields) {
    if (fv.name.empty() || fv.is_oneof()) continue;
    cli::Flag* flag = fs->Lookup(fv.name);
    if (flag == nullptr) continue;
    if (fv.required) flag->annotations[kAnnotationRequired] = {"true"};
    if (!fv.suggest.empty()) flag->annotations[kAnnotationSuggest] = {fv.suggest};
    if (auto* ev = dynamic_cast<const EnumValue*>(flag->value.get())) {
      std::vector<std::string> values = ev->CompletionValues();
      if (!values.empty()) flag->annotations[kAnnotationEnum] = std::move(values);
    }
  }
}

}  // namespace

lib::errors::Result<FlagsLoad> BindFlags(cli::FlagSet* fs, Message* request,
                                         const view::MessageView& view,
                                         const BindOptions& options) {
  if (request == nullptr) {
    return lib::errors::NewClientError({"internal: request must be a non-nil pointer"});
  }
  BindOptions opts = options;
  if (opts.views == nullptr) opts.views = &view::Global();
  Binder binder(fs, request, view, opts);
  FlagsLoad load;
  for (const view::FieldView& fv : view.fields) {
    if (Error err = binder.Bind(fv, &load)) return err;
  }
  Annotate(fs, view);
  return load;
}

lib::errors::Result<FlagsLoad> BindFlags(cli::FlagSet* fs, Message* request,
                                         const BindOptions& options) {
  if (request == nullptr) {
    return lib::errors::NewClientError({"internal: request must be a non-nil pointer"});
  }
  const view::Views& views = options.views != nullptr ? *options.views : view::Global();
  return BindFlags(fs, request, views.Of(request->GetDescriptor()), options);
}

}  // namespace tq::flags
