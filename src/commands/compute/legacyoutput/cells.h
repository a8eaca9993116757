// The computed cells of the compute tables: each takes one listed message (of the schema's pool)
// and gives the text shown in its column.
#pragma once

#include <google/protobuf/message.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "lib/clock/time.h"

namespace tq::commands::compute::legacyoutput {

using Row = google::protobuf::Message;
// The current wall time, for ages.
using NowFunc = std::function<lib::clock::WallTime()>;

// A plain field by its schema name: text unchanged, numbers in decimal, true or false, an
// enumeration value by its name (its number when the schema has no name for it); a repeated
// field of text joined by ", ".
std::string FieldCell(const Row& row, std::string_view field);

// The message held in `field`, or null when it is not set.
const Row* SubMessage(const Row& row, std::string_view field);

// A google.protobuf.Timestamp field as "2024-03-05 07:08:09" in UTC; empty when not set.
std::string TimestampCell(const Row& row, std::string_view field);
// Host: the replacement's deadline as "2024-03-05T07:08:09Z"; empty without one or when it is
// not after the Unix epoch.
std::string DeadlineCell(const Row& host);
// Operation: "ERROR: <message>" for a failed one, else "DONE" or "RUNNING".
std::string OperationStatusCell(const Row& operation);
// Disk: the placement group id, with " [<partition>]" for a partition other than 0.
std::string DiskPlacementCell(const Row& disk);
// Placement groups (of instances and of disks): "SPREAD", "PARTITION [<n>]" or empty.
std::string PlacementStrategyCell(const Row& group);
// Instances and managed instances: the one-to-one NAT addresses of the first interface (v4,
// then v6), joined by ", ".
std::string ExternalAddressCell(const Row& resource);
// Instances and managed instances: the primary addresses of the first interface (v4, then v6).
std::string InternalAddressCell(const Row& resource);
// Instance group: the running actual count, or "<actual> -> <target>" while it changes.
std::string GroupSizeCell(const Row& group);
// Managed instance: "<STATUS> [<age>]" with the age since its status changed.
std::string ManagedStatusCell(const Row& instance, const NowFunc& now);
// Maintenance: the id of the first element of resource_path of type `type`.
std::string ResourcePathCell(const Row& maintenance, std::string_view type);
// Host group: the size of its fixed scale; empty without one.
std::string FixedScaleSizeCell(const Row& host_group);

// A duration in whole hours, minutes and seconds as "1h2m3s", rounded as the managed status
// shows it: above 4 hours to hours ("5h"), above 5 minutes to minutes ("12m", "1h30m"),
// otherwise to seconds.
std::string AgeText(lib::clock::Duration age);

}  // namespace tq::commands::compute::legacyoutput
