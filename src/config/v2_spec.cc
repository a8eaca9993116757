#include "config/v2_spec.h"

#include "config/profile_fields.h"
#include "lib/errors/client_error.h"

namespace tq::config {
namespace {

template <typename T>
bool IsZero(const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return value.empty();
  } else {
    return !value.has_value();
  }
}

template <typename T>
void Fill(T& target, const T& source) {
  if (IsZero(target)) target = source;
}

}  // namespace

std::vector<ResourceBoundaries> V2Profile::ResourceBoundaryLayers() const {
  std::vector<ResourceBoundaries> layers = inherited_resource_boundaries;
  if (resource_boundaries) layers.push_back(*resource_boundaries);
  return layers;
}

void UpdateEmptyFields(V2Profile& t, const V2Profile& s) {
  for (const ProfileField& f : ProfileFields()) {
    if (FieldIsEmpty(f, t)) CopyField(f, s, t);
  }
}

void UpdateEmptyFields(V2Service& t, const V2Service& s) {
  Fill(t.based_on, s.based_on);
  Fill(t.endpoint, s.endpoint);
  Fill(t.version_api, s.version_api);
}

lib::errors::Error MoreThanOneCredential(const V2Profile& p) {
  std::vector<std::string> set;
  if (!p.oauth_token.empty()) set.push_back("token");
  if (p.service_account_key) set.push_back("service-account-key");
  if (p.user_account_key) set.push_back("user-account-key");
  if (!p.iam_token.empty()) set.push_back("iam-token");
  if (!p.subject_id.empty()) {
    set.push_back("subject-id");
  } else {
    if (!p.federation_id.empty()) set.push_back("federation-id");
    if (!p.userpool_id.empty()) set.push_back("userpool-id");
    if (!p.username.empty()) set.push_back("username");
  }
  if (set.size() < 2) return {};
  std::string joined;
  for (size_t i = 0; i < set.size(); ++i) joined += (i ? "', '" : "") + set[i];
  return lib::errors::ClientErrorf("only one of '%s' should be specified", joined);
}

}  // namespace tq::config
