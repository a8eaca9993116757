#include "commands/compute/legacyoutput/tables.h"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "lib/errors/panic.h"
#include "schema/pool.h"

namespace tq::commands::compute::legacyoutput {
namespace {

using output::Align;
using output::CellPrinter;

const google::protobuf::Descriptor* Type(const std::string& name) {
  const google::protobuf::Descriptor* d = schema::Pool()->FindMessageTypeByName(name);
  if (d == nullptr) lib::errors::Panicf("compute tables: unknown message type %s", name);
  return d;
}

// A column showing one field as it is.
CellPrinter F(std::string header, std::string field) {
  return {std::move(header), Align::kDefault,
          [field = std::move(field)](const Row& row) { return FieldCell(row, field); }};
}

CellPrinter C(std::string header, std::function<std::string(const Row&)> get,
              Align align = Align::kDefault) {
  return {std::move(header), align, std::move(get)};
}

CellPrinter Stamp(std::string header, std::string field) {
  return {std::move(header), Align::kDefault,
          [field = std::move(field)](const Row& row) { return TimestampCell(row, field); }};
}

// The first element of resource_path: its `key`, empty when the path is empty.
std::string FirstResource(const Row& maintenance, const char* key) {
  const auto* f = maintenance.GetDescriptor()->FindFieldByName("resource_path");
  if (f == nullptr || maintenance.GetReflection()->FieldSize(maintenance, f) == 0) return "";
  return FieldCell(maintenance.GetReflection()->GetRepeatedMessage(maintenance, f, 0), key);
}

void Must(lib::errors::Error err) {
  if (err) lib::errors::Panic(err);
}

}  // namespace

std::unique_ptr<output::TextEncoderRegistry> NewComputeTables(NowFunc now) {
  auto r = std::make_unique<output::TextEncoderRegistry>();
  const std::string v1 = "tarvon.rozuz.compute.v1.";
  const std::string ig = "tarvon.rozuz.compute.v1.instancegroup.";
  auto table = [&](const std::string& type, std::vector<CellPrinter> columns) {
    Must(r->RegisterTableEncoder(Type(type), std::move(columns)));
  };

  table(v1 + "Zone", {F("ID", "id"), F("STATUS", "status")});
  table("tarvon.rozuz.operation.Operation",
        {F("ID", "id"), Stamp("CREATED AT", "created_at"), F("CREATED BY", "created_by"),
         Stamp("MODIFIED AT", "modified_at"), C("STATUS", OperationStatusCell),
         F("DESCRIPTION", "description")});
  table(v1 + "DiskType", {F("ID", "id"), F("DESCRIPTION", "description")});
  table(v1 + "Disk", {F("ID", "id"), F("NAME", "name"), F("SIZE", "size"), F("ZONE", "zone_id"),
                      F("STATUS", "status"), F("INSTANCE IDS", "instance_ids"),
                      C("PLACEMENT GROUP", DiskPlacementCell), F("DESCRIPTION", "description")});
  table(v1 + "Image", {F("ID", "id"), F("NAME", "name"), F("FAMILY", "family"),
                       F("PRODUCT IDS", "product_ids"), F("STATUS", "status")});
  table(v1 + "HostGroup",
        {F("ID", "id"), F("NAME", "name"), F("ZONE", "zone_id"), F("STATUS", "status"),
         F("TYPE", "type_id"), C("SIZE", FixedScaleSizeCell)});
  table(v1 + "Host", {F("ID", "id"), F("SERVER_ID", "server_id"),
                      C("REPLACEMENT HOST ID",
                        [](const Row& host) {
                          const Row* replacement = SubMessage(host, "replacement");
                          return replacement ? FieldCell(*replacement, "host_id") : "";
                        }),
                      C("REPLACEMENT DEADLINE", DeadlineCell)});
  table(v1 + "Snapshot",
        {F("ID", "id"), F("NAME", "name"), F("PRODUCT IDS", "product_ids"), F("STATUS", "status")});
  table(v1 + "SnapshotSchedule",
        {F("ID", "id"), F("NAME", "name"), F("STATUS", "status"), F("DESCRIPTION", "description")});
  table(v1 + "ReservedInstancePool",
        {F("ID", "id"), F("NAME", "name"), F("ZONE ID", "zone_id"), F("SIZE", "size")});
  table(v1 + "GpuCluster",
        {F("ID", "id"), F("NAME", "name"), F("INTERCONNECT_TYPE", "interconnect_type"),
         F("ZONE", "zone_id"), F("STATUS", "status"), F("DESCRIPTION", "description")});
  table(v1 + "PlacementGroup",
        {F("ID", "id"), F("NAME", "name"), C("STRATEGY", PlacementStrategyCell)});
  table(v1 + "Filesystem",
        {F("ID", "id"), F("NAME", "name"), F("SIZE", "size"), F("ZONE", "zone_id"),
         F("STATUS", "status"), F("DESCRIPTION", "description")});
  table(v1 + "DiskPlacementGroup", {F("ID", "id"), F("NAME", "name"), F("ZONE", "zone_id"),
                                    F("STATUS", "status"), C("STRATEGY", PlacementStrategyCell)});
  table(v1 + "HostType", {F("ID", "id"), F("CORES", "cores"), F("MEMORY", "memory"),
                          F("DISKS", "disks"), F("DISK SIZE", "disk_size")});
  table(v1 + "Instance",
        {F("ID", "id"), F("NAME", "name"), F("ZONE ID", "zone_id"), F("STATUS", "status"),
         C("EXTERNAL IP", ExternalAddressCell), C("INTERNAL IP", InternalAddressCell)});

  // Serial-port output prints its contents byte for byte.
  output::Result serial =
      output::Result::NullMessage(Type(v1 + "GetInstanceSerialPortOutputResponse"));
  Must(r->RegisterEncoder(serial.TypeKey(), serial.TypeName(),
                          std::make_shared<output::EncoderFunc>(
                              [](const output::Result& v) -> lib::errors::Result<std::string> {
                                if (v.kind() != output::Result::Kind::kMessage ||
                                    v.message() == nullptr) {
                                  return std::string();
                                }
                                return FieldCell(*v.message(), "contents");
                              })));

  table(ig + "InstanceGroup", {F("ID", "id"), F("NAME", "name"), F("STATUS", "status"),
                               C("SIZE", GroupSizeCell, Align::kRight)});
  table(ig + "ManagedInstance",
        {F("INSTANCE_ID", "instance_id"), F("NAME", "name"), C("EXTERNAL IP", ExternalAddressCell),
         C("INTERNAL IP", InternalAddressCell),
         C("STATUS", [now](const Row& row) { return ManagedStatusCell(row, now); }),
         F("STATUS MESSAGE", "status_message")});

  // Instance-group logs: one "<time>\t<message>" line per record.
  output::Result logs = output::Result::MessageList(Type(ig + "LogRecord"), {});
  Must(r->RegisterEncoder(logs.TypeKey(), logs.TypeName(),
                          std::make_shared<output::EncoderFunc>(
                              [](const output::Result& v) -> lib::errors::Result<std::string> {
                                std::string out;
                                for (const output::MessagePtr& m : v.messages()) {
                                  if (m == nullptr) continue;
                                  out += TimestampCell(*m, "timestamp") + "\t" +
                                         FieldCell(*m, "message") + "\n";
                                }
                                return out;
                              })));

  table(
      "tarvon.rozuz.maintenance.v2.Maintenance",
      {F("ID", "id"),
       C("ROZUZ_ID", [](const Row& m) { return ResourcePathCell(m, "resource-manager.rozuz"); }),
       C("FOLDER_ID", [](const Row& m) { return ResourcePathCell(m, "resource-manager.folder"); }),
       C("RESOURCE_TYPE", [](const Row& m) { return FirstResource(m, "type"); }),
       C("RESOURCE_ID", [](const Row& m) { return FirstResource(m, "id"); }), F("STATUS", "status"),
       Stamp("CREATED_AT", "created_at"), Stamp("START_SCHEDULED_AT", "start_scheduled_at"),
       Stamp("STARTED_AT", "started_at")});
  return r;
}

const output::TextEncoderRegistry& ComputeTables() {
  static const output::TextEncoderRegistry* const kTables =
      NewComputeTables([] {
        return std::chrono::time_point_cast<std::chrono::nanoseconds>(
            std::chrono::system_clock::now());
      }).release();
  return *kTables;
}

}  // namespace tq::commands::compute::legacyoutput
