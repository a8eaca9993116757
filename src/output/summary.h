// The summary format: one table row per element of the result, one column per
// summary column, each cell a field template evaluated on the element.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lib/errors/errors.h"
#include "output/encoder.h"
#include "output/template/value.h"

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

// A record type as the default columns know it: the path of the package that
// defines it ("tarvon.rozuz.iam" for messages, the folder of the command code
// for the program's own records; may be empty) and its type name.
struct RecordIdentity {
  std::string package_path;
  std::string type_name;
};

// The package path under which the shared access-policy command code declares
// its own AccessPolicy and AccessPolicyBinding records.
inline constexpr char kAccessPolicyPackage[] = "commands/common/accesspolicy";

// The default columns of a record type: by full identity (package path, ".",
// type name), then short form (last segment of the path, ".", type name),
// then type name alone; or an empty list.
std::vector<ColumnPtr> DefaultColumnsFor(const RecordIdentity& identity);
// Of a raw message type: its package and Go type name ("Outer_Inner").
std::vector<ColumnPtr> DefaultColumnsFor(const google::protobuf::Descriptor* type);

// A custom result (Result::Custom) made of the program's own records rather
// than API messages, such as the rows of a flow listing: the summary format
// reads them as template records.
class RecordRows {
 public:
  virtual ~RecordRows() = default;
  // One element per row: a record or a pointer to one; nil pointers and no
  // value stand for null rows. A single record is a list of one.
  virtual std::vector<tmpl::Value> Rows() const = 0;
  // The package path of the rows' record type; the type name is the record
  // type's own ("flows.FlowRow" gives FlowRow).
  virtual std::string PackagePath() const = 0;
};

}  // namespace tq::output
