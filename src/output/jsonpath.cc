#include "output/jsonpath.h"

#include <memory>
#include <vector>

#include "lib/gofmt/number.h"

namespace tq::output {

using lib::errors::Error;
using Json = nlohmann::json;
using Values = std::vector<const Json*>;

namespace {

std::string Text(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "<nil>";
    case Json::value_t::string:
      return v.get<std::string>();
    case Json::value_t::boolean:
      return v.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return lib::gofmt::FormatFloat(v.get<double>(), 'g', -1);
    case Json::value_t::array: {
      std::string out = "[";
      for (size_t i = 0; i < v.size(); ++i) out += (i ? " " : "") + Text(v[i]);
      return out + "]";
    }
    case Json::value_t::object: {
      std::string out = "map[";
      bool first = true;
      for (const auto& [k, e] : v.items()) {
        out += (first ? "" : " ") + k + ":" + Text(e);
        first = false;
      }
      return out + "]";
    }
    default:
      return "";
  }
}

// One parsed piece of the template.
struct Piece {
  enum Kind { kText, kPaths, kRange, kEnd } kind = kText;
  std::string text;  // kText; for kPaths/kRange the expression
};

class Evaluator {
 public:
  Evaluator(const Json& root) : root_(root) {}

  // Evaluates a union of paths against `cur`.
  Error Eval(std::string_view expr, const Json& cur, Values* out) {
    for (std::string_view part : SplitTop(expr, ',')) {
      part = Trim(part);
      if (part.empty()) continue;
      if (part.front() == '"' || part.front() == '\'') {
        literals_.push_back(std::make_unique<Json>(Unquote(part)));
        out->push_back(literals_.back().get());
        continue;
      }
      Values vals;
      if (Error err = Path(part, cur, &vals)) return err;
      out->insert(out->end(), vals.begin(), vals.end());
    }
    return nullptr;
  }

 private:
  static std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
  }

  static std::vector<std::string_view> SplitTop(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    int depth = 0;
    char quote = 0;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      char c = s[i];
      if (quote) {
        if (c == '\\')
          ++i;
        else if (c == quote)
          quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[' || c == '(') {
        ++depth;
      } else if (c == ']' || c == ')') {
        --depth;
      } else if (c == sep && depth == 0) {
        out.push_back(s.substr(start, i - start));
        start = i + 1;
      }
    }
    out.push_back(s.substr(start));
    return out;
  }

  static std::string Unquote(std::string_view s) {
    std::string out;
    for (size_t i = 1; i + 1 < s.size(); ++i) {
      if (s[i] == '\\' && i + 2 < s.size()) {
        char n = s[++i];
        out.push_back(n == 'n' ? '\n' : n == 't' ? '\t' : n);
      } else {
        out.push_back(s[i]);
      }
    }
    return out;
  }

  static void Descend(const Json& v, Values* out) {
    out->push_back(&v);
    if (v.is_object()) {
      for (const auto& [k, e] : v.items()) Descend(e, out);
    } else if (v.is_array()) {
      for (const auto& e : v) Descend(e, out);
    }
  }

  Error Path(std::string_view p, const Json& cur, Values* out) {
    Values vals;
    size_t i = 0;
    if (p[0] == '$') {
      vals.push_back(&root_);
      i = 1;
    } else {
      vals.push_back(&cur);
      if (p[0] == '@') i = 1;
    }
    while (i < p.size()) {
      if (p.compare(i, 2, "..") == 0) {
        Values all;
        for (const Json* v : vals) Descend(*v, &all);
        vals = std::move(all);
        i += 1;  // the second dot starts the next field step
        size_t end = i + 1;
        while (end < p.size() && p[end] != '.' && p[end] != '[') ++end;
        std::string name(p.substr(i + 1, end - i - 1));
        Values next;
        for (const Json* v : vals) {
          if (v->is_object() && v->contains(name)) next.push_back(&(*v)[name]);
        }
        vals = std::move(next);
        i = end;
      } else if (p[i] == '.') {
        size_t end = i + 1;
        while (end < p.size() && p[end] != '.' && p[end] != '[') ++end;
        std::string name(p.substr(i + 1, end - i - 1));
        i = end;
        if (name.empty()) continue;
        if (Error err = Field(name, &vals)) return err;
      } else if (p[i] == '[') {
        size_t close = FindClose(p, i);
        if (close == std::string_view::npos) return lib::errors::New("unterminated array");
        if (Error err = Bracket(p.substr(i + 1, close - i - 1), &vals)) return err;
        i = close + 1;
      } else {
        return lib::errors::New("unrecognized character in action: " + std::string(1, p[i]));
      }
    }
    *out = std::move(vals);
    return nullptr;
  }

  static size_t FindClose(std::string_view p, size_t open) {
    int depth = 0;
    char quote = 0;
    for (size_t i = open; i < p.size(); ++i) {
      char c = p[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        ++depth;
      } else if (c == ']' && --depth == 0) {
        return i;
      }
    }
    return std::string_view::npos;
  }

  Error Field(const std::string& name, Values* vals) {
    Values next;
    for (const Json* v : *vals) {
      if (name == "*") {
        if (v->is_object()) {
          for (const auto& [k, e] : v->items()) next.push_back(&e);
        } else if (v->is_array()) {
          for (const auto& e : *v) next.push_back(&e);
        }
        continue;
      }
      if (!v->is_object() || !v->contains(name)) return lib::errors::New(name + " is not found");
      next.push_back(&(*v)[name]);
    }
    *vals = std::move(next);
    return nullptr;
  }

  Error Bracket(std::string_view in, Values* vals) {
    in = Trim(in);
    if (!in.empty() && in[0] == '?') return Filter(in, vals);
    Values next;
    for (std::string_view part : SplitTop(in, ',')) {
      part = Trim(part);
      if (part == "*") {
        Values all = *vals;
        if (Error err = Field("*", &all)) return err;
        next.insert(next.end(), all.begin(), all.end());
        continue;
      }
      if (!part.empty() && (part[0] == '\'' || part[0] == '"')) {
        Values one = *vals;
        if (Error err = Field(Unquote(part), &one)) return err;
        next.insert(next.end(), one.begin(), one.end());
        continue;
      }
      for (const Json* v : *vals) {
        if (!v->is_array()) return lib::errors::New("not an array");
        long n = static_cast<long>(v->size());
        std::vector<std::string_view> s = SplitTop(part, ':');
        auto num = [](std::string_view t, long dflt) {
          t = Trim(t);
          return t.empty() ? dflt : std::stol(std::string(t));
        };
        if (s.size() == 1) {
          long idx = num(s[0], 0);
          if (idx < 0) idx += n;
          if (idx < 0 || idx >= n) {
            return lib::errors::New("array index out of bounds: index " + std::string(s[0]) +
                                    ", length " + std::to_string(n));
          }
          next.push_back(&(*v)[idx]);
          continue;
        }
        long from = num(s[0], 0), to = num(s[1], n), step = s.size() > 2 ? num(s[2], 1) : 1;
        if (from < 0) from += n;
        if (to < 0) to += n;
        from = std::max(0L, std::min(from, n));
        to = std::max(0L, std::min(to, n));
        for (long k = from; k < to && step > 0; k += step) next.push_back(&(*v)[k]);
      }
    }
    *vals = std::move(next);
    return nullptr;
  }

  Error Filter(std::string_view in, Values* vals) {
    // ?( left op right ) or ?( path )
    std::string_view body = Trim(in.substr(1));
    if (body.size() < 2 || body.front() != '(' || body.back() != ')') {
      return lib::errors::New("invalid filter " + std::string(in));
    }
    body = Trim(body.substr(1, body.size() - 2));
    static constexpr std::string_view kOps[] = {"==", "!=", "<=", ">=", "<", ">"};
    std::string_view op, left = body, right;
    for (std::string_view o : kOps) {
      size_t p = body.find(o);
      if (p != std::string_view::npos) {
        op = o;
        left = Trim(body.substr(0, p));
        right = Trim(body.substr(p + o.size()));
        break;
      }
    }
    Values next;
    for (const Json* container : *vals) {
      Values items;
      if (container->is_array()) {
        for (const auto& e : *container) items.push_back(&e);
      } else {
        items.push_back(container);
      }
      for (const Json* item : items) {
        Values l;
        if (Path(left, *item, &l)) continue;  // a missing key fails the test
        if (op.empty()) {
          if (!l.empty()) next.push_back(item);
          continue;
        }
        Json r;
        if (!right.empty() && (right[0] == '@' || right[0] == '$')) {
          Values rv;
          if (Path(right, *item, &rv) || rv.empty()) continue;
          r = *rv.front();
        } else if (!right.empty() && (right[0] == '\'' || right[0] == '"')) {
          r = Unquote(right);
        } else {
          try {
            r = Json::parse(right);
          } catch (const Json::exception&) {
            return lib::errors::New("unrecognized filter value " + std::string(right));
          }
        }
        for (const Json* lv : l) {
          bool keep = false;
          if (op == "==")
            keep = *lv == r;
          else if (op == "!=")
            keep = *lv != r;
          else if (lv->is_number() && r.is_number()) {
            double a = lv->get<double>(), b = r.get<double>();
            keep = op == "<" ? a < b : op == ">" ? a > b : op == "<=" ? a <= b : a >= b;
          }
          if (keep) {
            next.push_back(item);
            break;
          }
        }
      }
    }
    *vals = std::move(next);
    return nullptr;
  }

  const Json& root_;
  std::vector<std::unique_ptr<Json>> literals_;
};

lib::errors::Result<std::vector<Piece>> Split(const std::string& tmpl) {
  std::vector<Piece> out;
  size_t i = 0;
  while (i < tmpl.size()) {
    size_t open = tmpl.find('{', i);
    if (open == std::string::npos) {
      out.push_back({Piece::kText, tmpl.substr(i)});
      break;
    }
    if (open > i) out.push_back({Piece::kText, tmpl.substr(i, open - i)});
    size_t close = std::string::npos;
    char quote = 0;
    for (size_t k = open + 1; k < tmpl.size(); ++k) {
      char c = tmpl[k];
      if (quote) {
        if (c == '\\')
          ++k;
        else if (c == quote)
          quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '}') {
        close = k;
        break;
      }
    }
    if (close == std::string::npos) return lib::errors::New("unclosed action");
    std::string action = tmpl.substr(open + 1, close - open - 1);
    size_t b = action.find_first_not_of(' ');
    action = b == std::string::npos ? "" : action.substr(b, action.find_last_not_of(' ') - b + 1);
    if (action == "end") {
      out.push_back({Piece::kEnd, ""});
    } else if (action.rfind("range ", 0) == 0) {
      out.push_back({Piece::kRange, action.substr(6)});
    } else {
      out.push_back({Piece::kPaths, action});
    }
    i = close + 1;
  }
  return out;
}

// Runs pieces [from, to) with `cur` as the current value.
Error Run(const std::vector<Piece>& pieces, size_t from, size_t to, const Json& cur, Evaluator* ev,
          std::string* out) {
  for (size_t i = from; i < to; ++i) {
    const Piece& p = pieces[i];
    if (p.kind == Piece::kText) {
      *out += p.text;
    } else if (p.kind == Piece::kPaths) {
      Values vals;
      if (Error err = ev->Eval(p.text, cur, &vals)) return err;
      for (size_t k = 0; k < vals.size(); ++k) *out += (k ? " " : "") + Text(*vals[k]);
    } else if (p.kind == Piece::kRange) {
      int depth = 1;
      size_t end = i + 1;
      for (; end < to; ++end) {
        if (pieces[end].kind == Piece::kRange) ++depth;
        if (pieces[end].kind == Piece::kEnd && --depth == 0) break;
      }
      if (end >= to) return lib::errors::New("not in range, nothing to end");
      Values vals;
      if (Error err = ev->Eval(p.text, cur, &vals)) return err;
      for (const Json* v : vals) {
        if (Error err = Run(pieces, i + 1, end, *v, ev, out)) return err;
      }
      i = end;
    } else {
      return lib::errors::New("not in range, nothing to end");
    }
  }
  return nullptr;
}

}  // namespace

lib::errors::Result<std::string> ExecuteJsonPath(const std::string& tmpl, const Json& data) {
  auto pieces = Split(tmpl);
  if (!pieces.ok()) return pieces.error();
  Evaluator ev(data);
  std::string out;
  if (Error err = Run(*pieces, 0, pieces->size(), data, &ev, &out)) return err;
  return out;
}

}  // namespace tq::output
