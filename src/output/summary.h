// The summary format: one table row per element of the result, one column per
// summary column, each cell a field template evaluated on the element.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lib/errors/errors.h"
#include "output/encoder.h"

namespace tq::output {

struct Column {
  std::string name;    // header as its maker wrote it ("SUBJECT ID", "instance.id")
  std::string format;  // field template ("{{ .Id }}")
};
using ColumnPtr = std::shared_ptr<const Column>;

// A column of a field path: "instance.id" gives the template
// "{{ .Instance.Id }}"; "disks[0].size" selects the first element.
ColumnPtr NewColumnFromPath(const std::string& path);

// "summary output has no column values": every cell was blank.
const lib::errors::Error& ErrNoColumnValues();
// Whether `err`'s chain holds ErrNoColumnValues.
bool IsEmptySummary(const lib::errors::Error& err);

class SummaryEncoder : public Encoder {
 public:
  void SetColumns(std::vector<ColumnPtr> columns) { columns_ = std::move(columns); }
  const std::vector<ColumnPtr>& columns() const { return columns_; }
  lib::errors::Result<std::string> Encode(const Result& value) override;

 private:
  std::vector<ColumnPtr> columns_;
};

// The default columns of a message type (by full identity, then short form,
// then type name), or an empty list.
std::vector<ColumnPtr> DefaultColumnsFor(const google::protobuf::Descriptor* type);

}  // namespace tq::output
