// An encoder turns one result into output bytes.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "lib/errors/result.h"
#include "output/result.h"

namespace tq::output {

class Encoder {
 public:
  virtual ~Encoder() = default;
  virtual lib::errors::Result<std::string> Encode(const Result& value) = 0;
};

// A plain function as an encoder.
class EncoderFunc : public Encoder {
 public:
  using Fn = std::function<lib::errors::Result<std::string>(const Result&)>;
  explicit EncoderFunc(Fn fn) : fn_(std::move(fn)) {}
  lib::errors::Result<std::string> Encode(const Result& value) override { return fn_(value); }

 private:
  Fn fn_;
};

}  // namespace tq::output
