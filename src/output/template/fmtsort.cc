#include "output/template/fmtsort.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace tq::output::tmpl {
namespace {

template <typename T>
int Compare3(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// NaN sorts below every number and equal to another NaN.
int CompareFloats(double a, double b) {
  bool an = std::isnan(a), bn = std::isnan(b);
  if (an || bn) return an && bn ? 0 : (an ? -1 : 1);
  return Compare3(a, b);
}

}  // namespace

int CompareKeys(const Value& a, const Value& b) {
  if (!a.IsValid() || !b.IsValid()) {
    if (!a.IsValid() && !b.IsValid()) return 0;
    return a.IsValid() ? 1 : -1;  // nil first
  }
  // Keys of different types (values of an interface-keyed map): by type
  // name, a fixed order within a run.
  if (!SameType(*a.type(), *b.type())) {
    if (int c = Compare3(a.type()->name, b.type()->name); c != 0) return c;
    return Compare3(static_cast<int>(a.kind()), static_cast<int>(b.kind()));
  }
  switch (a.kind()) {
    case Kind::kInt:
      return Compare3(a.int_value(), b.int_value());
    case Kind::kUint:
      return Compare3(a.uint_value(), b.uint_value());
    case Kind::kString:
      return Compare3(a.string_value(), b.string_value());
    case Kind::kFloat:
      return CompareFloats(a.float_value(), b.float_value());
    case Kind::kBool:
      return a.bool_value() == b.bool_value() ? 0 : (a.bool_value() ? 1 : -1);
    case Kind::kPointer:
    case Kind::kFunc:
      return Compare3(reinterpret_cast<uintptr_t>(a.address()),
                      reinterpret_cast<uintptr_t>(b.address()));
    case Kind::kRecord: {
      auto fa = a.record()->Fields();
      auto fb = b.record()->Fields();
      for (size_t i = 0; i < fa.size() && i < fb.size(); ++i) {
        if (int c = CompareKeys(fa[i].second, fb[i].second); c != 0) return c;
      }
      return 0;
    }
    case Kind::kList: {
      size_t n = std::min(a.Len(), b.Len());
      for (size_t i = 0; i < n; ++i) {
        if (int c = CompareKeys(a.list()->At(i), b.list()->At(i)); c != 0) return c;
      }
      return 0;
    }
    default:
      return 0;
  }
}

std::vector<std::pair<Value, Value>> SortMap(const Value& m) {
  if (m.kind() != Kind::kMap || m.map() == nullptr) return {};
  std::vector<std::pair<Value, Value>> entries = m.map()->Entries();
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& x, const auto& y) { return CompareKeys(x.first, y.first) < 0; });
  return entries;
}

}  // namespace tq::output::tmpl
