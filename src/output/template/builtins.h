// The functions every template can call, and the rules for handing values to
// functions: assignability, nil-able types and the guarded call.
#pragma once

#include <span>
#include <string_view>

#include "output/template/value.h"

namespace tq::output::tmpl {

// The 19 built-in functions: and, or, not, call, index, slice, len, print,
// printf, println, html, js, urlquery, eq, ne, lt, le, gt, ge. Built once.
// The engine evaluates "and" and "or" itself and routes "call" to CallFunction.
const FuncMap& Builtins();

// The "call" built-in: calls function value `fn` (named `name` in messages)
// with `args`.
CallResult CallFunction(std::string_view name, const Value& fn, std::span<const Value> args);

// Calls `fn`; an exception thrown by it becomes the call's error, and an
// error result of a function without one is ignored.
CallResult SafeCall(const Function& fn, std::span<const Value> args);

// A value of type `v` can be passed where `t` is expected unchanged.
bool AssignableTo(const Type& v, const Type& t);
// Pointers, functions, interfaces, maps, lists and dynamic values can be nil.
bool CanBeNil(const Type& t);
// An integer converted to integer type `t`, wrapping to its width.
Value ConvertInt(const Value& v, const TypeRef& t);

// What printing an action's value shows: pointers followed, no value as
// "<no value>"; none for a function without a string form.
std::optional<Value> PrintableValue(const Value& v);

// The comparison built-ins.
CallResult Eq(const Value& arg1, std::span<const Value> others);
CallResult Lt(const Value& a, const Value& b);

}  // namespace tq::output::tmpl
