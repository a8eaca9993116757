#include "deps/credential_chain.h"

#include <sstream>

#include "fedcreds/credentials/credentials.h"
#include "framework/clierrors.h"
#include "lib/errors/client_error.h"
#include "lib/errors/errors.h"
#include "lib/fs/path.h"
#include "lib/gofmt/sprintf.h"
#include "lib/log/field.h"
#include "sdk/credentials/iam_sidecar.h"
#include "sdk/credentials/service_account_key.h"

namespace tq::deps {
namespace {

using lib::errors::Error;
using lib::errors::Result;
namespace creds = sdk::credentials;
namespace lf = lib::log;

class BoundedMetadataCredentials final : public creds::NonExchangeableCredentials {
 public:
  BoundedMetadataCredentials(std::shared_ptr<creds::MetadataServiceCredentialProvider> provider,
                             std::chrono::nanoseconds timeout)
      : provider_(std::move(provider)), timeout_(timeout) {}

  Result<creds::CredentialsToken> IAMToken(const sdk::Context& ctx) override {
    auto [bounded, cancel] =
        ctx.WithTimeout(std::chrono::duration_cast<sdk::Context::Clock::duration>(timeout_));
    auto token = provider_->IAMToken(bounded);
    cancel();
    if (!token.ok()) {
      return lib::errors::Errorf("get IAM token from metadata service: %w", token.error());
    }
    return token;
  }
  std::string TypeName() const override { return "*base.boundedMetadataCredentials"; }

 private:
  std::shared_ptr<creds::MetadataServiceCredentialProvider> provider_;
  std::chrono::nanoseconds timeout_;
};

class FederationSDKCredentials final : public creds::NonExchangeableCredentials {
 public:
  explicit FederationSDKCredentials(std::unique_ptr<fedcreds::credentials::Credentials> fed)
      : fed_(std::move(fed)) {}

  Result<creds::CredentialsToken> IAMToken(const sdk::Context&) override {
    std::lock_guard<std::mutex> lock(mu_);
    auto token = fed_->IAMToken(fedcreds::base::Context::Background());
    if (!token.ok()) return token.error();
    return creds::CredentialsToken{token->iam_token, ExpiryOf(*token)};
  }
  std::string TypeName() const override { return "*base.federationSDKCredentials"; }

  static lib::clock::Time ExpiryOf(const fedcreds::base::IAMToken& token) {
    if (!token.expires_at) return lib::clock::Time();
    return lib::clock::Time::FromWall(
        lib::clock::WallTime(std::chrono::seconds(token.expires_at->seconds) +
                             std::chrono::nanoseconds(token.expires_at->nanos)));
  }

 private:
  std::mutex mu_;
  std::unique_ptr<fedcreds::credentials::Credentials> fed_;
};

void LogSelected(const ChainInput& in, std::string kind, std::vector<lf::Field> extra = {}) {
  std::vector<lf::Field> fields;
  fields.push_back(lf::String("kind", std::move(kind)));
  for (auto& f : extra) fields.push_back(std::move(f));
  in.logger.Log(lf::Level::kDebug, "Selected credentials provider", fields);
}

CredentialsPtr Bounded(const ChainInput& in,
                       std::shared_ptr<creds::MetadataServiceCredentialProvider> p) {
  if (in.metadata_token_timeout.count() <= 0) return p;
  return BoundMetadata(std::move(p), in.metadata_token_timeout);
}

// The sidecar's credentials, none when no sidecar is configured.
Result<CredentialsPtr> IamSidecarCredentials(const ChainInput& in, bool metadata_env) {
  const config::ResolvedAuth& auth = in.cfg->auth;
  if (auth.iam_sidecar_service_account_id.empty()) {
    if (auth.iam_sidecar_endpoint.empty()) return CredentialsPtr();
    return lib::errors::Errorf(
        "iam-sidecar: %w",
        lib::errors::ClientErrorf("--%s should be set", "iam-sidecar-service-account-id"));
  }
  if (metadata_env || auth.instance_service_account) {
    return lib::errors::Errorf(
        "iam-sidecar: %w",
        lib::errors::ClientErrorf("--%s cannot be combined with '%s', '%s' or "
                                  "instance-service-account",
                                  "iam-sidecar-service-account-id", kAssumeMetadataEnv,
                                  kAssumeUnderlayMetadataEnv));
  }
  if (in.cfg->endpoints.region.empty()) {
    return lib::errors::Errorf(
        "iam-sidecar: %w",
        lib::errors::ClientErrorf("use a profile with a region, e.g. --profile=prod"));
  }
  const std::string addr =
      auth.iam_sidecar_endpoint.empty() ? kDefaultIamSidecarEndpoint : auth.iam_sidecar_endpoint;
  LogSelected(in, "iam-sidecar",
              {lf::String("addr", addr),
               lf::String("service_account_id", auth.iam_sidecar_service_account_id),
               lf::String("installation", in.cfg->endpoints.region)});
  return CredentialsPtr(creds::IAMSidecarWithAddr(addr, auth.iam_sidecar_service_account_id,
                                                  in.cfg->endpoints.region));
}

std::shared_ptr<creds::MetadataServiceCredentialProvider> FirstAvailableMetadataService(
    const sdk::Context& ctx, const ChainInput& in,
    const std::vector<std::shared_ptr<creds::MetadataServiceCredentialProvider>>& providers) {
  for (const auto& p : providers) {
    bool available;
    if (in.tcp_only_probe && in.checker) {
      available = !in.checker->IsMetadataAvailable(p->Addr());
    } else {
      available = p->Available(ctx);
    }
    if (available) {
      in.logger.Debug(
          lib::gofmt::Sprintf("Using SA authentication in metadata service %s", p->Addr()));
      return p;
    }
    in.logger.Debug(lib::gofmt::Sprintf("Metadata service %s not available", p->Addr()));
  }
  return nullptr;
}

lib::errors::Error OpenInBrowserHint(std::ostream* out, const std::string& url) {
  if (out == nullptr) return {};
  *out << "\n\t> To continue, open the url in your browser: " << url << "\n";
  out->flush();
  if (!*out)
    return lib::errors::Errorf("write federation url hint: %w", lib::errors::New("write failed"));
  return {};
}

std::string DebugInstructions(const std::string& url) {
  std::ostringstream s;
  s << "\nFederation auth debug enabled.\n"
    << "- Open new browser tab with some neutral page, e.g. about:blank\n"
    << "- Enable developer tools (F12 in Chromium based browsers)\n"
    << "- Go to 'Network' tab and ensure network log recording enabled (red circle in left "
       "upper corner)\n"
    << "- Paste this URL manually and press 'enter':\n\t" << url << "\n\n"
    << "- When page loading finished, click right mouse button somewhere on network events, "
       "choose 'Save all as HAR with content'\n"
    << "- Remove your IAM token from HAR file:\n"
    << "  - Exec:\n"
    << "    sed -i -E 's/([?&]token=)[^&\"]*/\\1TOKEN/g' <saved file>.har\n"
    << "  - Or open HAR file in text editor and replace all symbols between substrings "
       "'?token=' and '&' with 'TOKEN'\n"
    << "- Finish CLI with Ctrl+C if it has not been finished yet\n"
    << "- Attach to support ticket saved HAR file and CLI debug log\n\n";
  return s.str();
}

Result<CredentialsPtr> FederationCredentials(const ChainInput& in) {
  const config::ResolvedAuth& auth = in.cfg->auth;
  std::string kind, key, id;
  if (!auth.subject_id.empty()) {
    kind = "subject", key = "subject-id", id = auth.subject_id;
  } else if (!auth.username.empty()) {
    kind = "username", key = "username", id = auth.username;
  } else if (!auth.userpool_id.empty()) {
    kind = "userpool", key = "userpool-id", id = auth.userpool_id;
  } else {
    kind = "federation", key = "federation-id", id = auth.federation_id;
  }
  const std::string& endpoint = in.cfg->endpoints.federation;
  if (endpoint.empty()) {
    // The configuration knows no environment name; the region is the closest one it has.
    return lib::errors::Errorf(
        "federation endpoint: %w",
        lib::errors::ClientErrorf("%s authentication specified for %s '%s' but "
                                  "'federation-endpoint' is not specified for environment '%s'",
                                  key, kind, id, in.cfg->endpoints.region));
  }
  if (auth.skip_browser) {
    in.logger.Debug(lib::gofmt::Sprintf(
        "fed-auth-browser-skip is set. Skip browser interaction when authenticating using %s.",
        kind));
  }
  if (!auth.method.empty() && auth.method != "none" && auth.method != "yubikey" &&
      auth.method != "file-system") {
    return lib::errors::Errorf(
        "dpop method: %w",
        lib::errors::ClientErrorf("unknown authentication method for profile %s; "
                                  "authentication method must be one of %s",
                                  in.profile_name, "none, yubikey, file-system"));
  }
  const RunEnv& env = *in.env;
  fedcreds::credentials::Params p;
  p.logger = in.logger;
  p.federation_id = auth.federation_id;
  p.userpool_id = auth.userpool_id;
  p.subject_id = auth.subject_id;
  p.username = auth.username;
  p.federation_endpoint = endpoint;
  p.token_store_path = in.token_store_path;
  p.config_dir = env.build.bin_name == "tqp" ? lib::fs::Join({env.home_dir, ".config", "tqp"})
                                             : lib::fs::Dir(in.config_path);
  p.interactive = in.interactive && !auth.skip_browser;
  p.auth_method = auth.method;
  p.app_name = env.build.bin_name;
  p.app_version = env.build.version_tag;
  p.stdin_stream = env.in;
  p.stderr_stream = env.err ? *env.err : nullptr;
  p.fs = env.fs;
  p.clock = env.clock;
  if (auth.no_browser) {
    std::ostream** out = env.out;
    p.open_in_browser = [out](const std::string& url) {
      return OpenInBrowserHint(out ? *out : nullptr, url);
    };
  } else if (!env.Getenv("TQ_CLI_DEBUG_FEDERATION_AUTH").empty()) {
    std::ostream** err = env.err;
    p.open_in_browser = [err](const std::string& url) -> Error {
      std::ostream* e = err ? *err : nullptr;
      if (e == nullptr) return {};
      *e << DebugInstructions(url);
      e->flush();
      if (!*e) {
        return lib::errors::Errorf("write federation debug instructions: %w",
                                   lib::errors::New("write failed"));
      }
      return {};
    };
  }
  p.client_id = env.build.bin_name == "tq" ? "ok.nnjgw.oaujyg-kif" : "yw.lnshk.xwwlqni-iqe";
  LogSelected(
      in, kind,
      {lf::String("credential_id", id), lf::String("federation_endpoint", endpoint),
       lf::Bool("browser_skip", auth.skip_browser), lf::String("dpop_method", auth.method)});
  if (env.agent_mode) {
    auto cached = fedcreds::credentials::CachedIAMToken(std::move(p));
    if (!cached.ok()) {
      return lib::errors::Errorf("load cached federation credentials: %w", cached.error());
    }
    return CredentialsPtr(
        creds::IAMTokenWithExpiry(cached->iam_token, FederationSDKCredentials::ExpiryOf(*cached)));
  }
  auto fed = fedcreds::credentials::NewCredentials(std::move(p));
  if (!fed.ok()) return fed.error();
  return CredentialsPtr(std::make_shared<FederationSDKCredentials>(std::move(*fed)));
}

}  // namespace

CredentialsPtr BoundMetadata(std::shared_ptr<creds::MetadataServiceCredentialProvider> p,
                             std::chrono::nanoseconds timeout) {
  return std::make_shared<BoundedMetadataCredentials>(std::move(p), timeout);
}

creds::Key ToSDKKey(const config::ResolvedKey& key) {
  creds::Key out;
  out.set_id(key.id);
  if (key.subject_kind == 1) out.set_service_account_id(key.service_account_id);
  if (key.subject_kind == 2) out.set_user_account_id(key.user_account_id);
  out.set_description(key.description);
  out.set_key_algorithm(static_cast<tarvon::rozuz::iam::v1::Key_Algorithm>(key.algorithm));
  out.set_public_key(key.public_key);
  out.set_private_key(key.private_key);
  return out;
}

Result<CredentialsPtr> SDKCredentials(const sdk::Context& ctx, const ChainInput& in) {
  const config::ResolvedAuth& auth = in.cfg->auth;
  if (!auth.iam_token.empty()) {
    LogSelected(in, "iam-token");
    return CredentialsPtr(creds::IAMToken(auth.iam_token));
  }
  if (in.profile != nullptr) {
    if (Error e = config::MoreThanOneCredential(*in.profile)) {
      return framework::WithMessagef(e, "more than one credential specified");
    }
  }
  if (!auth.oauth_token.empty()) {
    LogSelected(in, "oauth-token");
    return CredentialsPtr(creds::OAuthToken(auth.oauth_token));
  }
  if (auth.service_account_key) {
    creds::Key key = ToSDKKey(*auth.service_account_key);
    key.set_service_account_id(auth.service_account_key->service_account_id);
    auto c = creds::ServiceAccountKey(key);
    if (!c.ok()) return lib::errors::Errorf("service account key credentials: %w", c.error());
    LogSelected(in, "service-account-key",
                {lf::String("key_id", key.id()),
                 lf::String("service_account_id", key.service_account_id())});
    return CredentialsPtr(*c);
  }
  if (auth.user_account_key) {
    creds::Key key = ToSDKKey(*auth.user_account_key);
    key.set_user_account_id(auth.user_account_key->user_account_id);
    auto c = creds::UserAccountKey(key);
    if (!c.ok()) return lib::errors::Errorf("user account key credentials: %w", c.error());
    LogSelected(
        in, "user-account-key",
        {lf::String("key_id", key.id()), lf::String("user_account_id", key.user_account_id())});
    return CredentialsPtr(*c);
  }
  const bool assume_metadata = !in.env->Getenv(kAssumeMetadataEnv).empty();
  const bool assume_underlay = !in.env->Getenv(kAssumeUnderlayMetadataEnv).empty();
  if (assume_metadata && assume_underlay) {
    return lib::errors::Errorf(
        "metadata env: %w",
        lib::errors::ClientErrorf("one or none of '%s', '%s' should be set", kAssumeMetadataEnv,
                                  kAssumeUnderlayMetadataEnv));
  }
  auto sidecar = IamSidecarCredentials(in, assume_metadata || assume_underlay);
  if (!sidecar.ok() || *sidecar) return sidecar;
  if (assume_metadata) {
    auto p = creds::MetadataService();
    LogSelected(in, "metadata-service", {lf::String("addr", p->Addr())});
    return Bounded(in, p);
  }
  if (assume_underlay) {
    auto p = creds::NewMetadataServiceCredentialProvider(kUnderlayMetadataAddr);
    LogSelected(in, "underlay-metadata-service", {lf::String("addr", p->Addr())});
    return Bounded(in, p);
  }
  if (auth.instance_service_account) {
    auto p = auth.instance_metadata_endpoint.empty()
                 ? creds::MetadataService()
                 : creds::NewMetadataServiceCredentialProvider(auth.instance_metadata_endpoint);
    LogSelected(in, "metadata-service",
                {lf::String("addr", p->Addr()), lf::Bool("instance_service_account", true)});
    return Bounded(in, p);
  }
  if (!auth.federation_id.empty() || !auth.userpool_id.empty() || !auth.subject_id.empty() ||
      !auth.username.empty()) {
    return FederationCredentials(in);
  }
  in.logger.Debug(
      "Checking if compute instance SA authentication in metadata service is "
      "available.");
  auto found = FirstAvailableMetadataService(
      ctx, in,
      {creds::MetadataService(),
       creds::NewMetadataServiceCredentialProvider(kUnderlayMetadataAddr)});
  if (found) return Bounded(in, found);
  in.logger.Debug("Compute instance SA authentication failed.");
  in.logger.Debug(
      lib::gofmt::Sprintf("Try disabling metadata service availability detection: set %s or %s.",
                          kAssumeMetadataEnv, kAssumeUnderlayMetadataEnv));
  return lib::errors::Errorf(
      "sdk credentials: %w",
      lib::errors::ClientErrorf("one of 'token' or 'service-account-key' must be specified, or "
                                "metadata service SA authentication should be available"));
}

Result<std::optional<creds::IamToken>> GetImpersonatedToken(const sdk::Context& ctx,
                                                            const config::ResolvedConfig& cfg,
                                                            creds::Authenticator& authenticator) {
  if (cfg.auth.impersonate_service_account_id.empty()) return std::optional<creds::IamToken>();
  auto token =
      authenticator.CreateIAMTokenForServiceAccount(ctx, cfg.auth.impersonate_service_account_id);
  if (!token.ok()) {
    return lib::errors::Errorf("create IAM token for service account: %w", token.error());
  }
  return std::optional<creds::IamToken>(*token);
}

}  // namespace tq::deps
