#include "commands/cic/v0/tables.h"

#include <google/protobuf/message.h>

#include <string>

#include "commands/kit/older_output.h"

namespace tq::commands::cic::v0 {
namespace {

namespace pb = google::protobuf;
using Row = pb::Message;
using kit::BracketedColumn;
using kit::Column;
using kit::EnumColumn;
using kit::FieldColumn;

const pb::FieldDescriptor* Field(const Row& row, const char* name) {
  return row.GetDescriptor()->FindFieldByName(name);
}

// The value's name without its first `cut` characters, each underscore replaced by `sep`. A
// value the schema has no name for shows its number.
std::string Trimmed(const pb::EnumDescriptor* type, int number, size_t cut, char sep) {
  const pb::EnumValueDescriptor* v = type->FindValueByNumber(number);
  if (v == nullptr) return std::to_string(number);
  std::string name = v->name().size() > cut ? v->name().substr(cut) : std::string();
  for (char& c : name) {
    if (c == '_') c = sep;
  }
  return name;
}

std::string ServiceTypes(const Row& row) {
  const pb::FieldDescriptor* f = Field(row, "ipv4_allowed_service_types");
  std::string out;
  for (int i = 0; i < row.GetReflection()->FieldSize(row, f); ++i) {
    if (i > 0) out += ", ";
    out += Trimmed(f->enum_type(), row.GetReflection()->GetRepeatedEnumValue(row, f, i), 14, ' ');
  }
  return out;
}

// The transceiver of a single-port or LAG direct joint; "-" for any other joint or none.
std::string Transceiver(const Row& row) {
  for (const char* joint : {"single_port_direct_joint", "lag_direct_joint"}) {
    const pb::FieldDescriptor* f = Field(row, joint);
    if (!row.GetReflection()->HasField(row, f)) continue;
    const Row& j = row.GetReflection()->GetMessage(row, f);
    const pb::FieldDescriptor* t = Field(j, "transceiver_type");
    return Trimmed(t->enum_type(), j.GetReflection()->GetEnumValue(j, t), 17, '-');
  }
  return "-";
}

std::string PointOfPresence(const Row& row) {
  const pb::FieldDescriptor* f = Field(row, "point_of_presence_id");
  if (!row.GetReflection()->HasField(row, f)) return "";
  const Row& w = row.GetReflection()->GetMessage(row, f);
  return w.GetReflection()->GetString(w, Field(w, "value"));
}

std::string Capacity(const Row& row) {
  const pb::FieldDescriptor* f = Field(row, "capacity");
  return Trimmed(f->enum_type(), row.GetReflection()->GetEnumValue(row, f), 9, '-');
}

std::unique_ptr<output::TextEncoderRegistry> NewTables() {
  auto r = std::make_unique<output::TextEncoderRegistry>();
  const std::string v1 = "tarvon.rozuz.cic.v1.";
  kit::MustRegisterTable(*r, "tarvon.rozuz.operation.Operation", kit::OperationColumns());
  kit::MustRegisterTable(*r, v1 + "Partner",
                         {FieldColumn("ID", "id"), EnumColumn("STATUS", "status"),
                          FieldColumn("NAME", "name"), FieldColumn("URL", "url"),
                          BracketedColumn("POP IDS", "pop_ids"),
                          EnumColumn("MAX BANDWIDTH", "max_trunk_bandwidth")});
  kit::MustRegisterTable(*r, v1 + "PointOfPresence",
                         {FieldColumn("ID", "id"), FieldColumn("NAME", "name"),
                          FieldColumn("LOCATION", "location_address"),
                          BracketedColumn("CONNECTION POINTS", "connection_points")});
  kit::MustRegisterTable(*r, v1 + "PrivateConnection",
                         {FieldColumn("ID", "id"), FieldColumn("NAME", "name"),
                          FieldColumn("TRUNK CONNECTION ID", "trunk_connection_id")});
  kit::MustRegisterTable(*r, v1 + "PublicConnection",
                         {FieldColumn("ID", "id"), FieldColumn("NAME", "name"),
                          FieldColumn("TRUNK CONNECTION ID", "trunk_connection_id"),
                          Column("SERVICE TYPES", ServiceTypes)});
  kit::MustRegisterTable(*r, v1 + "TrunkConnection",
                         {FieldColumn("ID", "id"), FieldColumn("NAME", "name"),
                          Column("POINT OF PRESENCE ID (POP)", PointOfPresence),
                          Column("TRANSCEIVER TYPE", Transceiver), Column("CAPACITY", Capacity)});
  return r;
}

}  // namespace

const output::TextEncoderRegistry& Tables() {
  static const auto* tables = NewTables().release();
  return *tables;
}

}  // namespace tq::commands::cic::v0
