// Cores decide whether an entry is written, encode it and write it.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/log/encoder.h"
#include "lib/log/entry.h"
#include "lib/log/field.h"
#include "lib/log/write_syncer.h"

namespace tq::lib::log {

class Core {
 public:
  virtual ~Core() = default;
  virtual bool Enabled(Level level) const = 0;
  // A core that writes `fields` with every entry.
  virtual std::shared_ptr<Core> With(std::span<const Field> fields) const = 0;
  // Writes one entry (the level is already checked).
  virtual errors::Error Write(const Entry& entry, std::span<const Field> fields) = 0;
  virtual errors::Error Sync() = 0;
};

// Encodes with `encoder` and writes to `out` every entry at `min_level` or
// above; entries above the error level also flush `out`. `out` is used as it
// is (wrap it with Lock when several threads log).
std::shared_ptr<Core> NewIoCore(std::unique_ptr<Encoder> encoder, std::shared_ptr<WriteSyncer> out,
                                Level min_level);

// Forwards to `inner`, rewriting the fields of every entry and of every With
// by FlattenErrFields first.
std::shared_ptr<Core> NewFlattenErrFieldsCore(std::shared_ptr<Core> inner);

// The standard core over an encoder, a target and a level, with error fields
// flattened.
std::shared_ptr<Core> NewCore(std::unique_ptr<Encoder> encoder, std::shared_ptr<WriteSyncer> out,
                              Level min_level);

// Replaces each error field whose error is a structured error
// (errors/structured.h) by an error field with the same key holding the
// innermost cause, prefixed with every non-empty message outermost first
// ("get folder: not found"), followed by the fields of all levels, innermost
// level first, flattened in turn. Other fields stay as they are.
std::vector<Field> FlattenErrFields(std::span<const Field> fields);

}  // namespace tq::lib::log
