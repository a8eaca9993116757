#include "commands/compute/legacyoutput/cells.h"

#include <google/protobuf/descriptor.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace tq::commands::compute::legacyoutput {
namespace {

namespace pb = google::protobuf;
using std::chrono::duration_cast;

const pb::FieldDescriptor* Field(const Row& row, std::string_view name) {
  return row.GetDescriptor()->FindFieldByName(std::string(name));
}

int64_t IntField(const Row& row, std::string_view name) {
  const pb::FieldDescriptor* f = Field(row, name);
  if (f == nullptr || f->is_repeated()) return 0;
  const pb::Reflection* r = row.GetReflection();
  switch (f->cpp_type()) {
    case pb::FieldDescriptor::CPPTYPE_INT64:
      return r->GetInt64(row, f);
    case pb::FieldDescriptor::CPPTYPE_INT32:
      return r->GetInt32(row, f);
    case pb::FieldDescriptor::CPPTYPE_UINT32:
      return r->GetUInt32(row, f);
    case pb::FieldDescriptor::CPPTYPE_UINT64:
      return static_cast<int64_t>(r->GetUInt64(row, f));
    default:
      return 0;
  }
}

std::string StringField(const Row& row, std::string_view name) {
  const pb::FieldDescriptor* f = Field(row, name);
  if (f == nullptr || f->is_repeated() || f->cpp_type() != pb::FieldDescriptor::CPPTYPE_STRING) {
    return "";
  }
  return row.GetReflection()->GetString(row, f);
}

// The first element of a repeated message field, or null.
const Row* FirstElement(const Row& row, std::string_view name) {
  const pb::FieldDescriptor* f = Field(row, name);
  if (f == nullptr || !f->is_repeated() || f->cpp_type() != pb::FieldDescriptor::CPPTYPE_MESSAGE) {
    return nullptr;
  }
  if (row.GetReflection()->FieldSize(row, f) == 0) return nullptr;
  return &row.GetReflection()->GetRepeatedMessage(row, f, 0);
}

std::string EnumText(const pb::EnumDescriptor* type, int number) {
  const pb::EnumValueDescriptor* v = type->FindValueByNumber(number);
  return v != nullptr ? std::string(v->name()) : std::to_string(number);
}

std::string ScalarText(const Row& row, const pb::FieldDescriptor* f, int index) {
  const pb::Reflection* r = row.GetReflection();
  const bool rep = index >= 0;
  switch (f->cpp_type()) {
    case pb::FieldDescriptor::CPPTYPE_STRING:
      return rep ? r->GetRepeatedString(row, f, index) : r->GetString(row, f);
    case pb::FieldDescriptor::CPPTYPE_INT64:
      return std::to_string(rep ? r->GetRepeatedInt64(row, f, index) : r->GetInt64(row, f));
    case pb::FieldDescriptor::CPPTYPE_INT32:
      return std::to_string(rep ? r->GetRepeatedInt32(row, f, index) : r->GetInt32(row, f));
    case pb::FieldDescriptor::CPPTYPE_UINT64:
      return std::to_string(rep ? r->GetRepeatedUInt64(row, f, index) : r->GetUInt64(row, f));
    case pb::FieldDescriptor::CPPTYPE_UINT32:
      return std::to_string(rep ? r->GetRepeatedUInt32(row, f, index) : r->GetUInt32(row, f));
    case pb::FieldDescriptor::CPPTYPE_BOOL:
      return (rep ? r->GetRepeatedBool(row, f, index) : r->GetBool(row, f)) ? "true" : "false";
    case pb::FieldDescriptor::CPPTYPE_ENUM:
      return EnumText(f->enum_type(),
                      rep ? r->GetRepeatedEnumValue(row, f, index) : r->GetEnumValue(row, f));
    default:
      return "";
  }
}

// Seconds and nanoseconds of a google.protobuf.Timestamp message.
struct Stamp {
  int64_t seconds = 0;
  int32_t nanos = 0;
};

bool ReadStamp(const Row& row, std::string_view field, Stamp* out) {
  const Row* ts = SubMessage(row, field);
  if (ts == nullptr) return false;
  out->seconds = IntField(*ts, "seconds");
  out->nanos = static_cast<int32_t>(IntField(*ts, "nanos"));
  return true;
}

// UTC calendar text of whole seconds since the epoch; `sep` between date and time.
std::string FormatUtc(int64_t seconds, char sep, const char* suffix) {
  using namespace std::chrono;
  sys_seconds t{std::chrono::seconds(seconds)};
  sys_days day = floor<days>(t);
  year_month_day ymd{day};
  hh_mm_ss<std::chrono::seconds> hms{t - day};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u%c%02lld:%02lld:%02lld%s", int(ymd.year()),
                unsigned(ymd.month()), unsigned(ymd.day()), sep,
                static_cast<long long>(hms.hours().count()),
                static_cast<long long>(hms.minutes().count()),
                static_cast<long long>(hms.seconds().count()), suffix);
  return buf;
}

// d rounded to a multiple of m (m > 0), halves away from zero.
int64_t Round(int64_t d, int64_t m) {
  int64_t r = d % m;
  if (d < 0) {
    r = -r;
    return r + r < m ? d + r : d - m + r;
  }
  return r + r < m ? d - r : d + m - r;
}

bool EndsWith(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string TrimSuffix(std::string s, std::string_view suffix) {
  if (EndsWith(s, suffix)) s.resize(s.size() - suffix.size());
  return s;
}

// Whole seconds as hours, minutes and seconds with leading zero units left out.
std::string WholeSecondsText(int64_t seconds) {
  if (seconds == 0) return "0s";
  std::string sign = seconds < 0 ? "-" : "";
  uint64_t u = seconds < 0 ? 0 - static_cast<uint64_t>(seconds) : static_cast<uint64_t>(seconds);
  uint64_t h = u / 3600, m = u / 60 % 60, s = u % 60;
  std::string out = sign;
  if (h > 0) out += std::to_string(h) + "h";
  if (u >= 60) out += std::to_string(m) + "m";
  out += std::to_string(s) + "s";
  return out;
}

// The addresses of the first interface's v4 and v6 primary address, or of their NAT records.
std::string AddressCell(const Row& resource, bool nat) {
  const Row* iface = FirstElement(resource, "network_interfaces");
  if (iface == nullptr) return "";
  std::string out;
  for (std::string_view which : {"primary_v4_address", "primary_v6_address"}) {
    const Row* addr = SubMessage(*iface, which);
    if (addr != nullptr && nat) addr = SubMessage(*addr, "one_to_one_nat");
    if (addr == nullptr) continue;
    if (!out.empty()) out += ", ";
    out += StringField(*addr, "address");
  }
  return out;
}

}  // namespace

std::string FieldCell(const Row& row, std::string_view field) {
  const pb::FieldDescriptor* f = Field(row, field);
  if (f == nullptr) return "";
  if (!f->is_repeated()) return ScalarText(row, f, -1);
  std::string out;
  for (int i = 0; i < row.GetReflection()->FieldSize(row, f); ++i) {
    if (i > 0) out += ", ";
    out += ScalarText(row, f, i);
  }
  return out;
}

const Row* SubMessage(const Row& row, std::string_view field) {
  const pb::FieldDescriptor* f = Field(row, field);
  if (f == nullptr || f->is_repeated() || f->cpp_type() != pb::FieldDescriptor::CPPTYPE_MESSAGE) {
    return nullptr;
  }
  if (!row.GetReflection()->HasField(row, f)) return nullptr;
  return &row.GetReflection()->GetMessage(row, f);
}

std::string TimestampCell(const Row& row, std::string_view field) {
  Stamp stamp;
  if (!ReadStamp(row, field, &stamp)) return "";
  return FormatUtc(stamp.seconds, ' ', "");
}

std::string DeadlineCell(const Row& host) {
  const Row* replacement = SubMessage(host, "replacement");
  Stamp stamp;
  if (replacement == nullptr || !ReadStamp(*replacement, "deadline_at", &stamp)) return "";
  if (stamp.seconds <= 0) return "";
  return FormatUtc(stamp.seconds, 'T', "Z");
}

std::string OperationStatusCell(const Row& operation) {
  if (const Row* status = SubMessage(operation, "error")) {
    return "ERROR: " + StringField(*status, "message");
  }
  return FieldCell(operation, "done") == "true" ? "DONE" : "RUNNING";
}

std::string DiskPlacementCell(const Row& disk) {
  const Row* policy = SubMessage(disk, "disk_placement_policy");
  if (policy == nullptr) return "";
  std::string group = StringField(*policy, "placement_group_id");
  int64_t partition = IntField(*policy, "placement_group_partition");
  if (partition == 0) return group;
  return group + " [" + std::to_string(partition) + "]";
}

std::string PlacementStrategyCell(const Row& group) {
  if (SubMessage(group, "spread_placement_strategy") != nullptr) return "SPREAD";
  if (const Row* partition = SubMessage(group, "partition_placement_strategy")) {
    return "PARTITION [" + std::to_string(IntField(*partition, "partitions")) + "]";
  }
  return "";
}

std::string ExternalAddressCell(const Row& resource) { return AddressCell(resource, true); }

std::string InternalAddressCell(const Row& resource) { return AddressCell(resource, false); }

std::string GroupSizeCell(const Row& group) {
  int64_t actual = 0, target = 0, outdated = 0, processing = 0;
  if (const Row* state = SubMessage(group, "managed_instances_state")) {
    actual = IntField(*state, "running_actual_count");
    target = IntField(*state, "target_size");
    outdated = IntField(*state, "running_outdated_count");
    processing = IntField(*state, "processing_count");
  }
  if (actual == target && outdated + processing == 0) return std::to_string(actual);
  return std::to_string(actual) + " -> " + std::to_string(target);
}

std::string ManagedStatusCell(const Row& instance, const NowFunc& now) {
  Stamp stamp;
  (void)ReadStamp(instance, "status_changed_at", &stamp);
  lib::clock::WallTime changed{std::chrono::seconds(stamp.seconds) +
                               std::chrono::nanoseconds(stamp.nanos)};
  lib::clock::Duration age = now() - changed;
  return FieldCell(instance, "status") + " [" + AgeText(age) + "]";
}

std::string ResourcePathCell(const Row& maintenance, std::string_view type) {
  const pb::FieldDescriptor* f = Field(maintenance, "resource_path");
  if (f == nullptr || !f->is_repeated()) return "";
  const pb::Reflection* r = maintenance.GetReflection();
  for (int i = 0; i < r->FieldSize(maintenance, f); ++i) {
    const Row& element = r->GetRepeatedMessage(maintenance, f, i);
    if (StringField(element, "type") == type) return StringField(element, "id");
  }
  return "";
}

std::string FixedScaleSizeCell(const Row& host_group) {
  const Row* policy = SubMessage(host_group, "scale_policy");
  const Row* fixed = policy != nullptr ? SubMessage(*policy, "fixed_scale") : nullptr;
  if (fixed == nullptr) return "";
  return std::to_string(IntField(*fixed, "size"));
}

std::string AgeText(lib::clock::Duration age) {
  constexpr int64_t kSecond = 1'000'000'000;
  constexpr int64_t kMinute = 60 * kSecond;
  constexpr int64_t kHour = 60 * kMinute;
  const int64_t d = age.count();
  if (d > 4 * kHour) return TrimSuffix(WholeSecondsText(Round(d, kHour) / kSecond), "0m0s");
  if (d > 5 * kMinute) return TrimSuffix(WholeSecondsText(Round(d, kMinute) / kSecond), "0s");
  return WholeSecondsText(Round(d, kSecond) / kSecond);
}

}  // namespace tq::commands::compute::legacyoutput
