#include "output/template/format.h"

#include <vector>

#include "lib/gofmt/quote.h"
#include "lib/gofmt/sprintf.h"
#include "lib/gofmt/value.h"
#include "output/template/fmtsort.h"

namespace tq::output::tmpl {
namespace {

namespace gofmt = ::tq::lib::gofmt;

// A template value as the printf engine reads it.
class Printable final : public gofmt::Value {
 public:
  explicit Printable(const tmpl::Value& v) : v_(v) {}

  Kind kind() const override {
    switch (v_.kind()) {
      case tmpl::Kind::kInvalid:
        return Kind::kInvalid;
      case tmpl::Kind::kBool:
        return Kind::kBool;
      case tmpl::Kind::kInt:
        return Kind::kInt;
      case tmpl::Kind::kUint:
        return Kind::kUint;
      case tmpl::Kind::kFloat:
        return Kind::kFloat;
      case tmpl::Kind::kString:
        return Kind::kString;
      case tmpl::Kind::kList:
        return Kind::kList;
      case tmpl::Kind::kMap:
        return Kind::kMap;
      case tmpl::Kind::kRecord:
        return Kind::kRecord;
      case tmpl::Kind::kPointer:
        return Kind::kPointer;
      case tmpl::Kind::kInterface:
        return Kind::kNilInterface;
      case tmpl::Kind::kFunc:
        return Kind::kFunc;
    }
    return Kind::kInvalid;
  }
  std::string_view type_name() const override {
    return v_.IsValid() ? std::string_view(v_.type()->name) : std::string_view("<nil>");
  }
  bool bool_value() const override { return v_.bool_value(); }
  int64_t int_value() const override { return v_.int_value(); }
  uint64_t uint_value() const override { return v_.uint_value(); }
  double float_value() const override { return v_.float_value(); }
  int float_bits() const override { return v_.type()->bits == 32 ? 32 : 64; }
  std::string_view string_value() const override { return v_.string_value(); }
  std::optional<std::string> StringForm() const override { return tmpl::StringForm(v_); }
  bool IsNil() const override { return v_.IsNil(); }
  bool IsArray() const override { return v_.type()->is_array; }
  bool IsBytes() const override {
    const TypeRef& elem = v_.type()->elem;
    return elem && elem->kind == tmpl::Kind::kUint && elem->bits == 8;
  }
  const void* address() const override { return v_.address(); }

  void VisitElements(gofmt::FunctionRef<void(const gofmt::Value&)> visit) const override {
    const ListValue* l = v_.list();
    const size_t n = l != nullptr ? l->Size() : 0;
    for (size_t i = 0; i < n; ++i) {
      const tmpl::Value e = l->At(i);
      visit(Printable(e));
    }
  }
  void VisitEntries(gofmt::FunctionRef<void(const gofmt::Value&, const gofmt::Value&)> visit)
      const override {
    for (const auto& [key, value] : SortMap(v_)) visit(Printable(key), Printable(value));
  }
  void VisitFields(gofmt::FunctionRef<void(std::string_view, const gofmt::Value&)> visit)
      const override {
    for (const auto& [name, value] : v_.record()->Fields()) visit(name, Printable(value));
  }
  void VisitTarget(gofmt::FunctionRef<void(const gofmt::Value&)> visit) const override {
    if (const tmpl::Value* target = v_.target()) visit(Printable(*target));
  }

 private:
  const tmpl::Value& v_;
};

// The engine's arguments for `args`; they refer to `holders`.
std::vector<gofmt::Arg> ArgsOf(std::span<const Value> args, std::vector<Printable>* holders) {
  holders->reserve(args.size());
  std::vector<gofmt::Arg> out;
  out.reserve(args.size());
  for (const Value& v : args) out.push_back(gofmt::Arg::Dynamic(holders->emplace_back(v)));
  return out;
}

}  // namespace

std::string FormatValue(const Value& v) {
  const Printable p(v);
  const gofmt::Arg arg = gofmt::Arg::Dynamic(p);
  return gofmt::Sprint(std::span<const gofmt::Arg>(&arg, 1));
}

std::string Sprint(std::span<const Value> args) {
  std::vector<Printable> holders;
  return gofmt::Sprint(ArgsOf(args, &holders));
}

std::string Sprintln(std::span<const Value> args) {
  std::vector<Printable> holders;
  return gofmt::Sprintln(ArgsOf(args, &holders));
}

std::string Sprintf(std::string_view format, std::span<const Value> args) {
  std::vector<Printable> holders;
  return gofmt::Format(format, ArgsOf(args, &holders));
}

std::string QuoteString(std::string_view s) { return gofmt::Quote(s); }

}  // namespace tq::output::tmpl
