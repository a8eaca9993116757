#include "flags/bytes_value.h"

#include <vector>

#include "lib/errors/client_error.h"
#include "lib/gofmt/strconv.h"
#include "view/json_doc.h"

namespace tq::flags {
namespace {

std::string_view Trim(std::string_view s) {
  auto sp = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (!s.empty() && sp(s.front())) s.remove_prefix(1);
  while (!s.empty() && sp(s.back())) s.remove_suffix(1);
  return s;
}

cli::Error Fail(const lib::errors::Error& err) { return cli::Error::Failure(err.Text(), err); }

}  // namespace

std::string BytesValue::String() const {
  return v_.get()->empty() ? "" : view::Base64Encode(*v_.get());
}

cli::Error BytesValue::Set(std::string_view text) {
  if (text.find(',') == std::string_view::npos) {
    auto std_dec = view::Base64Decode(text);
    if (std_dec.ok()) {
      *v_.get() = std::move(std_dec.value());
      is_set_ = true;
      return cli::Error();
    }
    if (text.find_first_of("+/") == std::string_view::npos) {
      std::string url(text);
      for (char& c : url) {
        if (c == '-') c = '+';
        if (c == '_') c = '/';
      }
      auto url_dec = view::Base64Decode(url);
      if (url_dec.ok()) {
        *v_.get() = std::move(url_dec.value());
        is_set_ = true;
        return cli::Error();
      }
    }
    return Fail(lib::errors::Errorf("not valid base64 and not a uint-list: %w", std_dec.error()));
  }
  std::string out;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    std::string_view piece = Trim(text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    auto p = lib::gofmt::ParseUint(piece, 10, 8);
    if (!p.ok()) {
      return Fail(lib::errors::Errorf("invalid byte value %q in uint-list: %s", piece, *p.error));
    }
    out.push_back(static_cast<char>(p.value));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  *v_.get() = std::move(out);
  is_set_ = true;
  return cli::Error();
}

std::string Base64Value::String() const { return view::Base64Encode(*v_.get()); }

cli::Error Base64Value::Set(std::string_view text) {
  auto dec = view::Base64Decode(Trim(text));
  if (!dec.ok()) return Fail(dec.error());
  *v_.get() = std::move(dec.value());
  return cli::Error();
}

cli::Error UnitBytesValue::Set(std::string_view text) {
  lib::errors::Error err = ub_.Set(text);
  if (!err) return cli::Error();
  if (type_ != "bytes") return Fail(err);
  return Fail(lib::errors::ClientErrorf("Invalid bytes value %q. Example: %s", text,
                                        view::UnitBytes::kExample));
}

}  // namespace tq::flags
