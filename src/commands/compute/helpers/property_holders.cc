#include "commands/compute/helpers/property_holders.h"

#include "reqbuild/legacyflags/enum_value.h"

namespace tq::commands::compute::helpers {

namespace lf = reqbuild::legacyflags;

namespace {

constexpr char kMetadataOptionEnum[] = "tarvon.rozuz.compute.v1.MetadataOption";

void OptionProperty(flags::keyvalue::FlagSet& fs, compute_v1::MetadataOption* target,
                    std::string_view name, std::string_view help) {
  lf::EnumVar(fs, lf::EnumRef(target, kMetadataOptionEnum), name,
              compute_v1::METADATA_OPTION_UNSPECIFIED, help, {lf::DontAddValuesToHelp()});
}

}  // namespace

void MetadataOptions::Register(cli::FlagSet& fs) {
  lf::KeyValueFlagSetVar(fs, this, kMetadataOptionsFlag, kMetadataOptionsHelp);
}

void MetadataOptions::BindFlags(flags::keyvalue::FlagSet& fs) {
  OptionProperty(fs, &aws_v1_endpoint_, "aws-v1-http-endpoint",
                 "Enables access to AWS flavored metadata (IMDSv1). Values: enabled, disabled");
  OptionProperty(fs, &aws_v1_token_, "aws-v1-http-token",
                 "Enables access to IAM credentials with AWS flavored metadata (IMDSv1). Values: "
                 "enabled, disabled");
  OptionProperty(fs, &aws_v2_endpoint_, "aws-v2-http-endpoint",
                 "Enables access to AWS flavored metadata (IMDSv2). Values: enabled, disabled");
  OptionProperty(fs, &aws_v2_token_, "aws-v2-http-token",
                 "Enables access to STS credentials with AWS flavored metadata (IMDSv2). Values: "
                 "enabled, disabled");
  OptionProperty(fs, &gce_endpoint_, "gce-http-endpoint",
                 "Enables access to GCE flavored metadata. Values: enabled, disabled");
  OptionProperty(fs, &gce_token_, "gce-http-token",
                 "Enables access to IAM credentials with GCE flavored metadata. Values: enabled, "
                 "disabled");
}

void MetadataOptions::FlagsParsed() {
  compute_v1::MetadataOptions options;
  options.set_aws_v1_http_endpoint(aws_v1_endpoint_);
  options.set_aws_v1_http_token(aws_v1_token_);
  options.set_aws_v2_http_endpoint(aws_v2_endpoint_);
  options.set_aws_v2_http_token(aws_v2_token_);
  options.set_gce_http_endpoint(gce_endpoint_);
  options.set_gce_http_token(gce_token_);
  parsed_ = std::move(options);
}

std::vector<std::string> MetadataOptions::UpdateMask() const {
  std::vector<std::string> paths;
  if (!parsed_) return paths;
  const std::pair<compute_v1::MetadataOption, const char*> fields[] = {
      {parsed_->aws_v1_http_endpoint(), "metadata_options.aws_v1_http_endpoint"},
      {parsed_->aws_v1_http_token(), "metadata_options.aws_v1_http_token"},
      {parsed_->aws_v2_http_endpoint(), "metadata_options.aws_v2_http_endpoint"},
      {parsed_->aws_v2_http_token(), "metadata_options.aws_v2_http_token"},
      {parsed_->gce_http_endpoint(), "metadata_options.gce_http_endpoint"},
      {parsed_->gce_http_token(), "metadata_options.gce_http_token"},
  };
  for (const auto& [value, path] : fields) {
    if (value != compute_v1::METADATA_OPTION_UNSPECIFIED) paths.push_back(path);
  }
  return paths;
}

void NetworkSetting::Register(cli::FlagSet& fs) {
  lf::KeyValueFlagSetVar(fs, this, "network-settings", "Network settings for the instance.");
}

void NetworkSetting::BindFlags(flags::keyvalue::FlagSet& fs) {
  lf::EnumVar(fs, lf::EnumRef(&value_, "tarvon.rozuz.compute.v1.NetworkSettings.Type"), "type",
              compute_v1::NetworkSettings::TYPE_UNSPECIFIED,
              "Type of a network for virtual machine instance. Values: standard, "
              "software-accelerated",
              {lf::DontAddValuesToHelp()});
}

void SerialSetting::Register(cli::FlagSet& fs) {
  lf::KeyValueFlagSetVar(fs, this, "serial-port-settings",
                         "Serial port settings for the instance.");
}

void SerialSetting::BindFlags(flags::keyvalue::FlagSet& fs) {
  lf::EnumVar(fs,
              lf::EnumRef(&value_, "tarvon.rozuz.compute.v1.SerialPortSettings.SSHAuthorization"),
              "ssh-authorization", compute_v1::SerialPortSettings::SSH_AUTHORIZATION_UNSPECIFIED,
              "Authorization mode in interactive serial port console via SSH. Values: "
              "instance_metadata, os_login",
              {lf::DontAddValuesToHelp()});
}

}  // namespace tq::commands::compute::helpers
