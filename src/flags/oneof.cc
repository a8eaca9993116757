#include "flags/oneof.h"

#include <memory>

#include "flags/bytes_value.h"
#include "flags/help_text.h"
#include "flags/scalar_field.h"
#include "flags/shorthand_value.h"
#include "flags/wellknown.h"
#include "lib/gofmt/strconv.h"

namespace tq::flags {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using lib::errors::Error;

struct Arm {
  std::function<bool()> is_set;
  std::function<Error(Message* request)> apply;
};

// The parser's wording for a number that does not fit the member's width.
Error OutOfRange(const std::string& name, const std::string& text, bool is_unsigned) {
  return lib::errors::Errorf(
      "invalid argument %q for %q flag: strconv.%s: parsing %q: value out of range", text,
      "--" + name, is_unsigned ? "ParseUint" : "ParseInt", text);
}

}  // namespace

lib::errors::Result<LoadStep> BindOneof(cli::FlagSet* fs, Message* request,
                                        const view::MessageView& view, const view::FieldView& group,
                                        const BindOptions& options) {
  const view::Views* views = options.views;
  auto arms = std::make_shared<std::vector<Arm>>();
  std::vector<std::string> flag_names;
  for (const view::FieldView& member : group.members) {
    if (member.name.empty()) continue;
    const std::string name = member.name;
    flag_names.push_back("--" + name);
    const std::string help = PrepareHelp(member.help);
    const FieldDescriptor* f = member.field;
    auto changed = [fs, name] { return fs->Changed(name); };

    if (member.unit_bytes) {
      auto v = std::make_shared<UnitBytesValue>(view::UnitBytes(), "string");
      fs->VarPF(v, name, "", help);
      arms->push_back({changed, [v, f](Message* req) -> Error {
                         req->GetReflection()->SetInt64(req, f, v->unit_bytes().ToProto());
                         return nullptr;
                       }});
      continue;
    }
    switch (f->cpp_type()) {
      case FieldDescriptor::CPPTYPE_BOOL: {
        auto p = std::make_shared<bool>(false);
        fs->BoolVarP(p.get(), name, "", false, help);
        arms->push_back({changed, [p, f](Message* req) -> Error {
                           req->GetReflection()->SetBool(req, f, *p);
                           return nullptr;
                         }});
        break;
      }
      case FieldDescriptor::CPPTYPE_INT32:
      case FieldDescriptor::CPPTYPE_INT64: {
        auto p = std::make_shared<int64_t>(0);
        fs->Int64VarP(p.get(), name, "", 0, help);
        arms->push_back({changed, [p, f, name](Message* req) -> Error {
                           if (f->cpp_type() == FieldDescriptor::CPPTYPE_INT32) {
                             if (*p < INT32_MIN || *p > INT32_MAX) {
                               return OutOfRange(name, std::to_string(*p), false);
                             }
                             req->GetReflection()->SetInt32(req, f, static_cast<int32_t>(*p));
                           } else {
                             req->GetReflection()->SetInt64(req, f, *p);
                           }
                           return nullptr;
                         }});
        break;
      }
      case FieldDescriptor::CPPTYPE_UINT32:
      case FieldDescriptor::CPPTYPE_UINT64: {
        auto p = std::make_shared<uint64_t>(0);
        fs->Uint64VarP(p.get(), name, "", 0, help);
        arms->push_back({changed, [p, f, name](Message* req) -> Error {
                           if (f->cpp_type() == FieldDescriptor::CPPTYPE_UINT32) {
                             if (*p > UINT32_MAX) return OutOfRange(name, std::to_string(*p), true);
                             req->GetReflection()->SetUInt32(req, f, static_cast<uint32_t>(*p));
                           } else {
                             req->GetReflection()->SetUInt64(req, f, *p);
                           }
                           return nullptr;
                         }});
        break;
      }
      case FieldDescriptor::CPPTYPE_FLOAT:
      case FieldDescriptor::CPPTYPE_DOUBLE: {
        auto p = std::make_shared<double>(0);
        fs->Float64VarP(p.get(), name, "", 0, help);
        arms->push_back({changed, [p, f](Message* req) -> Error {
                           if (f->cpp_type() == FieldDescriptor::CPPTYPE_FLOAT) {
                             req->GetReflection()->SetFloat(req, f, static_cast<float>(*p));
                           } else {
                             req->GetReflection()->SetDouble(req, f, *p);
                           }
                           return nullptr;
                         }});
        break;
      }
      case FieldDescriptor::CPPTYPE_STRING: {
        if (f->type() == FieldDescriptor::TYPE_BYTES) {
          auto v = std::make_shared<Base64Value>(nullptr, "");
          fs->VarPF(v, name, "", help + " (base64)");
          arms->push_back({[changed, v] { return changed() && !v->bytes().empty(); },
                           [v, f](Message* req) -> Error {
                             req->GetReflection()->SetString(req, f, v->bytes());
                             return nullptr;
                           }});
        } else {
          auto p = std::make_shared<std::string>();
          fs->StringVarP(p.get(), name, "", "", help);
          arms->push_back({changed, [p, f](Message* req) -> Error {
                             req->GetReflection()->SetString(req, f, *p);
                             return nullptr;
                           }});
        }
        break;
      }
      case FieldDescriptor::CPPTYPE_MESSAGE:
      case FieldDescriptor::CPPTYPE_ENUM: {
        if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
          auto pending = std::make_shared<std::unique_ptr<Message>>();
          auto step = BindWellKnown(fs, name, help, f->message_type(), nullptr,
                                    [pending](std::unique_ptr<Message> m) -> Error {
                                      *pending = std::move(m);
                                      return nullptr;
                                    });
          if (step.has_value()) {
            LoadStep load = *step;
            arms->push_back({changed, [load, pending, f](Message* req) -> Error {
                               if (Error err = load()) return err;
                               if (*pending == nullptr) return nullptr;
                               Message* dst = req->GetReflection()->MutableMessage(req, f);
                               dst->Clear();
                               dst->CopyFrom(**pending);
                               return nullptr;
                             }});
            break;
          }
        }
        // Other members are read as JSON or shorthand into a scratch message of
        // the request's type; the member counts as given once it is set there.
        std::shared_ptr<Message> scratch(request->New());
        ShorthandTarget target{scratch.get(), &view, &member, views};
        ShorthandVar(fs, target, name, help, options);
        arms->push_back({[scratch, f] { return scratch->GetReflection()->HasField(*scratch, f); },
                         [scratch, f](Message* req) -> Error {
                           CopySingularField(*scratch, req, f);
                           return nullptr;
                         }});
        break;
      }
    }
  }
  std::string names;
  for (size_t i = 0; i < flag_names.size(); ++i) names += (i ? ", " : "") + flag_names[i];
  return LoadStep([arms, names, request]() -> Error {
    const Arm* chosen = nullptr;
    int count = 0;
    for (const Arm& a : *arms) {
      if (a.is_set()) {
        ++count;
        chosen = &a;
      }
    }
    if (count > 1) return lib::errors::New("flags are mutually exclusive: " + names);
    if (count == 1) return chosen->apply(request);
    return nullptr;
  });
}

}  // namespace tq::flags
