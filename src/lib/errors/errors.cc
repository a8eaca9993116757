#include "lib/errors/errors.h"

#include <algorithm>

namespace tq::lib::errors {
namespace {

const std::string& EmptyText() {
  static const std::string* const kEmpty = new std::string();
  return *kEmpty;
}

// errors.New and fmt.Errorf without %w.
class PlainError final : public Node {
 public:
  explicit PlainError(std::string text) : Node(std::move(text)) {}
};

// fmt.Errorf with one %w.
class WrapError final : public Node {
 public:
  WrapError(std::string text, Error cause) : Node(std::move(text)), cause_(std::move(cause)) {}
  Error Unwrap() const override { return cause_; }

 private:
  Error cause_;
};

// fmt.Errorf with several %w, and errors.Join.
class ManyError final : public Node {
 public:
  ManyError(std::string text, std::vector<Error> causes)
      : Node(std::move(text)), causes_(std::move(causes)) {}
  std::span<const Error> UnwrapMany() const override { return causes_; }

 private:
  std::vector<Error> causes_;
};

}  // namespace

const std::string& Error::Text() const { return node_ ? node_->text() : EmptyText(); }

Error::operator gofmt::Arg() const {
  if (!node_) return gofmt::Arg(nullptr);
  return gofmt::Arg::Error(node_->text());
}

std::ostream& operator<<(std::ostream& out, const Error& err) {
  return out << (err ? err.Text() : std::string("<nil>"));
}

Error New(std::string text) { return Make<PlainError>(std::move(text)); }

Error Unwrap(const Error& err) { return err ? err.node()->Unwrap() : Error(); }

namespace internal {

Error ErrorfImpl(std::string_view format, std::span<const gofmt::Arg> args,
                 std::span<const Error* const> sources) {
  std::vector<size_t> wrapped;
  std::string text = gofmt::Format(format, args, &wrapped);
  std::sort(wrapped.begin(), wrapped.end());
  wrapped.erase(std::unique(wrapped.begin(), wrapped.end()), wrapped.end());
  std::vector<Error> causes;
  for (size_t index : wrapped) {
    if (sources[index] != nullptr && *sources[index]) causes.push_back(*sources[index]);
  }
  if (wrapped.size() == 1 && causes.size() == 1) {
    return Make<WrapError>(std::move(text), std::move(causes[0]));
  }
  if (wrapped.size() > 1) return Make<ManyError>(std::move(text), std::move(causes));
  return Make<PlainError>(std::move(text));
}

bool WalkChain(const Error& err, const std::function<bool(const Error&)>& fn) {
  Error current = err;
  while (current) {
    if (fn(current)) return true;
    Error next = current.node()->Unwrap();
    if (next) {
      current = std::move(next);
      continue;
    }
    for (const Error& e : current.node()->UnwrapMany()) {
      if (WalkChain(e, fn)) return true;
    }
    return false;
  }
  return false;
}

}  // namespace internal

bool Is(const Error& err, const Error& target) {
  if (!err || !target) return err == target;
  return internal::WalkChain(err,
                             [&](const Error& e) { return e == target || e.node()->Is(target); });
}

Error Join(std::vector<Error> errs) {
  errs.erase(std::remove_if(errs.begin(), errs.end(), [](const Error& e) { return !e; }),
             errs.end());
  if (errs.empty()) return {};
  std::string text;
  for (size_t i = 0; i < errs.size(); ++i) {
    if (i > 0) text.push_back('\n');
    text += errs[i].Text();
  }
  return Make<ManyError>(std::move(text), std::move(errs));
}

Error Visit(const Error& err, const std::function<bool(const Error&)>& visitor) {
  Error current = err;
  while (current) {
    if (!visitor(current)) return current;
    Error next = current.node()->Unwrap();
    if (!next) return current;
    current = std::move(next);
  }
  return current;
}

}  // namespace tq::lib::errors
