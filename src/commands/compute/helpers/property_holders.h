// The one-occurrence composite flags of instance create and update: --metadata-options,
// --network-settings and --serial-port-settings. Each holder keeps its last occurrence.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/flag_set.h"
#include "flags/keyvalue/flag_set.h"
#include "reqbuild/legacyflags/key_value_flag_set.h"
#include "tarvon/rozuz/compute/v1/instance.pb.h"

namespace tq::commands::compute::helpers {

namespace compute_v1 = tarvon::rozuz::compute::v1;

inline constexpr char kMetadataOptionsFlag[] = "metadata-options";
inline constexpr char kMetadataOptionsHelp[] =
    "Options set the access mode to instance's metadata.";

// Six metadata-service switches; `parsed` stays empty until the flag has been given.
class MetadataOptions final : public reqbuild::legacyflags::KeyValueCallback {
 public:
  // Registers --metadata-options over this holder.
  void Register(cli::FlagSet& fs);

  void BindFlags(flags::keyvalue::FlagSet& fs) override;
  void FlagsParsed() override;

  // "metadata_options.<field>" for each option set to something other than unspecified, in the
  // order aws_v1_http_endpoint, aws_v1_http_token, aws_v2_http_endpoint, aws_v2_http_token,
  // gce_http_endpoint, gce_http_token; none before the flag was parsed.
  std::vector<std::string> UpdateMask() const;
  const std::optional<compute_v1::MetadataOptions>& parsed() const { return parsed_; }

 private:
  compute_v1::MetadataOption aws_v1_endpoint_ = compute_v1::METADATA_OPTION_UNSPECIFIED;
  compute_v1::MetadataOption aws_v1_token_ = compute_v1::METADATA_OPTION_UNSPECIFIED;
  compute_v1::MetadataOption aws_v2_endpoint_ = compute_v1::METADATA_OPTION_UNSPECIFIED;
  compute_v1::MetadataOption aws_v2_token_ = compute_v1::METADATA_OPTION_UNSPECIFIED;
  compute_v1::MetadataOption gce_endpoint_ = compute_v1::METADATA_OPTION_UNSPECIFIED;
  compute_v1::MetadataOption gce_token_ = compute_v1::METADATA_OPTION_UNSPECIFIED;
  std::optional<compute_v1::MetadataOptions> parsed_;
};

// --network-settings: the property "type" (NetworkSettings.Type).
class NetworkSetting final : public reqbuild::legacyflags::KeyValueCallback {
 public:
  void Register(cli::FlagSet& fs);
  void BindFlags(flags::keyvalue::FlagSet& fs) override;
  void FlagsParsed() override { parsed_ = value_; }
  compute_v1::NetworkSettings::Type parsed() const { return parsed_; }

 private:
  compute_v1::NetworkSettings::Type value_ = compute_v1::NetworkSettings::TYPE_UNSPECIFIED;
  compute_v1::NetworkSettings::Type parsed_ = compute_v1::NetworkSettings::TYPE_UNSPECIFIED;
};

// --serial-port-settings: the property "ssh-authorization" (SerialPortSettings.SSHAuthorization).
class SerialSetting final : public reqbuild::legacyflags::KeyValueCallback {
 public:
  void Register(cli::FlagSet& fs);
  void BindFlags(flags::keyvalue::FlagSet& fs) override;
  void FlagsParsed() override { parsed_ = value_; }
  compute_v1::SerialPortSettings::SSHAuthorization parsed() const { return parsed_; }

 private:
  compute_v1::SerialPortSettings::SSHAuthorization value_ =
      compute_v1::SerialPortSettings::SSH_AUTHORIZATION_UNSPECIFIED;
  compute_v1::SerialPortSettings::SSHAuthorization parsed_ =
      compute_v1::SerialPortSettings::SSH_AUTHORIZATION_UNSPECIFIED;
};

}  // namespace tq::commands::compute::helpers
