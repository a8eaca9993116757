#include "output/template/summary_funcs.h"

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "output/template/fmtsort.h"
#include "output/template/format.h"

namespace tq::output::tmpl {
namespace {

CallResult Ok(Value v) { return {std::move(v), std::nullopt}; }
CallResult Text(std::string s) { return Ok(Value::String(std::move(s))); }

std::string V(const Value& v) { return FormatValue(v); }

// Follows pointers (and empty boxes); no value at a nil one.
Value Deref(const Value& v) {
  Value cur = v;
  while (cur.kind() == Kind::kPointer || cur.kind() == Kind::kInterface) {
    if (cur.IsNil()) return Value();
    cur = *cur.target();
  }
  return cur;
}

// Follows pointers only.
Value DerefPointers(const Value& v) {
  Value cur = v;
  while (cur.kind() == Kind::kPointer) {
    if (cur.IsNil()) return Value();
    cur = *cur.target();
  }
  return cur;
}

std::string Join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += sep;
    out += parts[i];
  }
  return out;
}

// Go's reflect.Value.IsZero.
bool IsZero(const Value& v) {
  switch (v.kind()) {
    case Kind::kInvalid:
      return true;
    case Kind::kBool:
      return !v.bool_value();
    case Kind::kInt:
      return v.int_value() == 0;
    case Kind::kUint:
      return v.uint_value() == 0;
    case Kind::kFloat:
      return std::bit_cast<uint64_t>(v.float_value()) == 0;
    case Kind::kString:
      return v.string_value().empty();
    case Kind::kList:
      if (!v.type()->is_array) return v.IsNil();
      for (size_t i = 0; i < v.Len(); ++i) {
        if (!IsZero(v.list()->At(i))) return false;
      }
      return true;
    case Kind::kRecord:
      for (const auto& field : v.record()->Fields()) {
        if (!IsZero(field.second)) return false;
      }
      return true;
    default:
      return v.IsNil();
  }
}

std::string JoinMap(const Value& m, bool skip_zero) {
  if (m.kind() != Kind::kMap) return "";  // a pointer to a map does not count
  std::vector<std::string> lines;
  for (const auto& [key, value] : SortMap(m)) {
    if (skip_zero && IsZero(value)) continue;
    lines.push_back(V(key) + ": " + V(value));
  }
  return Join(lines, "\n");
}

// The field `name` of a record element (pointers followed), if it has one.
std::optional<Value> RecordField(const Value& element, std::string_view name) {
  Value rec = DerefPointers(element);
  if (rec.kind() != Kind::kRecord) return std::nullopt;
  FieldLookup f = rec.record()->Field(name);
  if (f.status != FieldLookup::Status::kFound) return std::nullopt;
  return f.value;
}

CallResult PluckJoin(std::span<const Value> args) {
  Value list = Deref(args[0]);
  if (list.kind() != Kind::kList) return Text("");
  std::vector<std::string> parts;
  for (size_t i = 0; i < list.Len(); ++i) {
    if (auto f = RecordField(list.list()->At(i), args[1].string_value())) parts.push_back(V(*f));
  }
  return Text(Join(parts, args[2].string_value()));
}

CallResult KvJoin(std::span<const Value> args) {
  Value list = Deref(args[0]);
  if (list.kind() != Kind::kList) return Text("");
  std::vector<std::string> lines;
  for (size_t i = 0; i < list.Len(); ++i) {
    Value element = list.list()->At(i);
    auto k = RecordField(element, args[1].string_value());
    auto v = RecordField(element, args[2].string_value());
    if (k && v) lines.push_back(V(*k) + ": " + V(*v));
  }
  return Text(Join(lines, "\n"));
}

CallResult JoinSorted(std::span<const Value> args) {
  Value list = Deref(args[0]);
  if (list.kind() != Kind::kList) return Text("");
  std::vector<std::string> parts;
  for (size_t i = 0; i < list.Len(); ++i) parts.push_back(V(list.list()->At(i)));
  std::sort(parts.begin(), parts.end());
  std::string sep = args.size() > 1 ? args[1].string_value() : " ";
  return Text(Join(parts, sep));
}

CallResult DerefFunc(std::span<const Value> args) {
  const Value& v = args[0];
  if (v.kind() == Kind::kPointer) return Ok(v.IsNil() ? Value() : *v.target());
  return Ok(v);
}

CallResult OperationResultHasError(std::span<const Value> args) {
  Value result = Deref(args[0]);
  if (!result.IsValid()) return Ok(Value::Bool(false));
  if (result.kind() != Kind::kRecord) {
    return {Value(), Error::New("unexpected operation result type " + result.type()->name)};
  }
  FieldLookup error = result.record()->Field("Error");
  if (error.status == FieldLookup::Status::kFound) return Ok(Value::Bool(IsTrue(error.value)));
  if (result.record()->Field("Response").status == FieldLookup::Status::kFound)
    return Ok(Value::Bool(false));
  return {Value(), Error::New("operation result type " + result.type()->name +
                              " has neither Error nor Response")};
}

std::shared_ptr<const Function> Func(std::vector<TypeRef> params, bool variadic, TypeRef result,
                                     bool returns_error, Function::Body body) {
  auto type = FuncType(std::move(params), variadic, std::move(result), returns_error);
  return std::make_shared<const Function>(std::move(type), std::move(body));
}

FuncMap MakeSummaryFuncs() {
  const TypeRef& any = AnyType();
  const TypeRef& str = StringType();
  FuncMap m;
  m["joinMapValues"] = Func({any}, false, str, false, [](std::span<const Value> args) {
    return Text(JoinMap(args[0], false));
  });
  m["joinMapValuesNonZero"] = Func({any}, false, str, false, [](std::span<const Value> args) {
    return Text(JoinMap(args[0], true));
  });
  m["pluckJoin"] = Func({any, str, str}, false, str, false, PluckJoin);
  m["kvJoin"] = Func({any, str, str}, false, str, false, KvJoin);
  m["joinSorted"] = Func({any, ListOf(str)}, true, str, false, JoinSorted);
  m["deref"] = Func({any}, false, any, false, DerefFunc);
  m["operationResultHasError"] = Func({any}, false, BoolType(), true, OperationResultHasError);
  return m;
}

}  // namespace

const FuncMap& SummaryFuncs() {
  static const FuncMap* const kFuncs = new FuncMap(MakeSummaryFuncs());
  return *kFuncs;
}

}  // namespace tq::output::tmpl
