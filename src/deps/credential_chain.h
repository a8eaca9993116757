// The credential chain: which credentials the run's SDK gets, chosen once per SDK build from
// the resolved configuration, two switches of internal installations and the reachability of
// instance-metadata services.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "config/resolved_config.h"
#include "config/v2_spec.h"
#include "deps/metadata.h"
#include "deps/run_env.h"
#include "lib/errors/result.h"
#include "lib/log/logger.h"
#include "sdk/context.h"
#include "sdk/credentials/authenticator.h"
#include "sdk/credentials/credentials.h"
#include "sdk/credentials/metadata_service.h"
#include "sdk/credentials/service_account_key.h"

namespace tq::deps {

inline constexpr char kAssumeMetadataEnv[] = "TQP_ASSUME_METADATA_AVAILABLE";
inline constexpr char kAssumeUnderlayMetadataEnv[] = "TQP_ASSUME_UNDERLAY_METADATA_AVAILABLE";
inline constexpr char kDefaultIamSidecarEndpoint[] = "[::1]:9062";
inline constexpr char kUnderlayMetadataAddr[] = "localhost:6770";

struct ChainInput {
  const config::ResolvedConfig* cfg = nullptr;
  const config::V2Profile* profile = nullptr;
  // --profile when given, else the file's current profile.
  std::string profile_name;
  const RunEnv* env = nullptr;
  lib::log::Logger logger;
  std::shared_ptr<MetadataChecker> checker;
  bool tcp_only_probe = true;
  // Bound of one metadata token request; zero or less: unbounded.
  std::chrono::nanoseconds metadata_token_timeout = std::chrono::seconds(10);
  // For the federated sign-in.
  std::string token_store_path;
  std::string config_path;
  bool interactive = false;
};

using CredentialsPtr = std::shared_ptr<sdk::credentials::Credentials>;

// The first credentials that apply, or the chain's user-facing error.
lib::errors::Result<CredentialsPtr> SDKCredentials(const sdk::Context& ctx, const ChainInput& in);

// A metadata provider whose token requests end after `timeout` with
// "get IAM token from metadata service: %w".
CredentialsPtr BoundMetadata(std::shared_ptr<sdk::credentials::MetadataServiceCredentialProvider> p,
                             std::chrono::nanoseconds timeout);

// The token of the service account to impersonate, none when the profile names none; failure
// "create IAM token for service account: %w".
lib::errors::Result<std::optional<sdk::credentials::IamToken>> GetImpersonatedToken(
    const sdk::Context& ctx, const config::ResolvedConfig& cfg,
    sdk::credentials::Authenticator& authenticator);

// The SDK's key record of a profile key.
sdk::credentials::Key ToSDKKey(const config::ResolvedKey& key);

}  // namespace tq::deps
