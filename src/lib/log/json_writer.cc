#include "lib/log/json_writer.h"

#include <cmath>

#include "lib/errors/field.h"
#include "lib/gofmt/number.h"

namespace tq::lib::log::internal {

using errors::AppendJsonString;

void JsonWriter::AddElementSeparator() {
  if (buf_->empty()) return;
  switch (buf_->back()) {
    case '{':
    case '[':
    case ':':
    case ',':
    case ' ':
      return;
    default:
      buf_->push_back(',');
      if (spaced_) buf_->push_back(' ');
  }
}

void JsonWriter::AddKey(std::string_view key) {
  AddElementSeparator();
  AppendJsonString(buf_, key);
  buf_->push_back(':');
  if (spaced_) buf_->push_back(' ');
}

void JsonWriter::AddString(std::string_view key, std::string_view value) {
  AddKey(key);
  AppendJsonString(buf_, value);
}

void JsonWriter::AppendTime(gofmt::WallTime t) {
  if (config_->time_form) {
    std::string text;
    config_->time_form(t, &text);
    AppendJsonString(buf_, text);
  } else {
    *buf_ += gofmt::FormatInt(t.time_since_epoch().count());
  }
}

void JsonWriter::AddError(std::string_view key, const errors::Error& err) {
  AddString(key, err.Text());
  const std::vector<errors::Error>* list = err.node()->ErrorList();
  if (list == nullptr) return;
  AddKey(std::string(key) + "Causes");
  buf_->push_back('[');
  for (const errors::Error& e : *list) {
    if (!e) continue;
    AddElementSeparator();
    buf_->push_back('{');
    AddError("error", e);
    buf_->push_back('}');
  }
  buf_->push_back(']');
}

void JsonWriter::AddField(const Field& field) {
  struct Visitor {
    JsonWriter* w;
    const std::string& key;
    void operator()(const std::monostate&) const {}
    void operator()(const std::string& v) const { w->AddString(key, v); }
    void operator()(int64_t v) const {
      w->AddKey(key);
      *w->buf_ += gofmt::FormatInt(v);
    }
    void operator()(uint64_t v) const {
      w->AddKey(key);
      *w->buf_ += gofmt::FormatUint(v);
    }
    void operator()(double v) const {
      w->AddKey(key);
      if (std::isnan(v)) {
        *w->buf_ += "\"NaN\"";
      } else if (std::isinf(v)) {
        *w->buf_ += v > 0 ? "\"+Inf\"" : "\"-Inf\"";
      } else {
        *w->buf_ += gofmt::FormatFloat(v, 'f', -1, 64);
      }
    }
    void operator()(bool v) const {
      w->AddKey(key);
      *w->buf_ += v ? "true" : "false";
    }
    void operator()(std::chrono::nanoseconds v) const {
      w->AddKey(key);
      if (w->config_->duration_form) {
        w->config_->duration_form(v, w->buf_);
      } else {
        *w->buf_ += gofmt::FormatInt(v.count());
      }
    }
    void operator()(gofmt::WallTime v) const {
      w->AddKey(key);
      w->AppendTime(v);
    }
    void operator()(const errors::Error& v) const {
      if (v) w->AddError(key, v);
    }
    void operator()(const RawJson& v) const {
      w->AddKey(key);
      *w->buf_ += v.text;
    }
  };
  std::visit(Visitor{this, field.key}, field.value);
}

}  // namespace tq::lib::log::internal
