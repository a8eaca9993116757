// Masking of the API core packages: which types have a masker, what the
// private options say, and the masked results of their messages.
#include <gmock/gmock.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "lib/mask/masker.h"
#include "schema/pool.h"
#include "tarvon/rozuz/iam/subject.pb.h"
#include "tarvon/rozuz/operation/operation.pb.h"

namespace tq::lib::mask {
namespace {

namespace pb = google::protobuf;

const char* const kCoreFiles[] = {
    "tarvon/rozuz/access/access.proto",
    "tarvon/rozuz/api/operation.proto",
    "tarvon/rozuz/api/tools/options.proto",
    "tarvon/rozuz/devtools/tqvc/v1/control_service.proto",
    "tarvon/rozuz/endpoint/api_endpoint.proto",
    "tarvon/rozuz/endpoint/api_endpoint_service.proto",
    "tarvon/rozuz/iam/subject.proto",
    "tarvon/rozuz/imports.proto",
    "tarvon/rozuz/oauth/claims.proto",
    "tarvon/rozuz/operation/operation.proto",
    "tarvon/rozuz/operation/operation_service.proto",
    "tarvon/rozuz/priv/access/access.proto",
    "tarvon/rozuz/priv/cicd/iam_sidecar/v1/iam_sidecar_service.proto",
    "tarvon/rozuz/priv/iam/restriction.proto",
    "tarvon/rozuz/priv/iam/subject.proto",
    "tarvon/rozuz/priv/iam/v1/ts/iam_token_service_subject.proto",
    "tarvon/rozuz/priv/operation/operation.proto",
    "tarvon/rozuz/priv/operation/operation_service.proto",
    "tarvon/rozuz/priv/public_mapping.proto",
    "tarvon/rozuz/priv/resource/resource_reference.proto",
    "tarvon/rozuz/priv/sensitive.proto",
    "tarvon/rozuz/priv/servicecontrol/v1/access_service.proto",
    "tarvon/rozuz/priv/servicecontrol/v1/resource.proto",
    "tarvon/rozuz/priv/validation.proto",
    "tarvon/rozuz/quotamanager/v1/quota_limit_service.proto",
    "tarvon/rozuz/quotamanager/v1/quota_request.proto",
    "tarvon/rozuz/quotamanager/v1/quota_request_service.proto",
    "tarvon/rozuz/quotamanager/v1/resource.proto",
    "tarvon/rozuz/reference/reference.proto",
    "tarvon/rozuz/resourcemanager/v1/folder.proto",
    "tarvon/rozuz/resourcemanager/v1/folder_service.proto",
    "tarvon/rozuz/resourcemanager/v1/rozuz.proto",
    "tarvon/rozuz/resourcemanager/v1/rozuz_service.proto",
    "tarvon/rozuz/validation.proto",
};

// Every type of those files that has a masker; all others have none.
const std::set<std::string> kWithMasker = {
    "tarvon.rozuz.Dummy",
    "tarvon.rozuz.operation.Operation",
    "tarvon.rozuz.iam.Subject",
    "tarvon.rozuz.iam.UserAccount",
    "tarvon.rozuz.iam.SubjectContainer",
    "tarvon.rozuz.iam.ServiceAccount",
    "tarvon.rozuz.iam.Rozuz",
    "tarvon.rozuz.iam.Folder",
    "tarvon.rozuz.iam.Invitee",
    "tarvon.rozuz.iam.JobInfo",
    "tarvon.rozuz.oauth.SubjectClaims",
    "tarvon.rozuz.oauth.Federation",
    "tarvon.rozuz.resourcemanager.v1.ListRozuzOperationsResponse",
    "tarvon.rozuz.resourcemanager.v1.ListFolderOperationsResponse",
    "tarvon.rozuz.quotamanager.v1.ListQuotaRequestOperationsResponse",
    "tarvon.rozuz.priv.cicd.iam_sidecar.v1.GenerateAccessTokenResponse",
    "tarvon.rozuz.priv.iam.Subject",
    "tarvon.rozuz.priv.iam.Organization",
    "tarvon.rozuz.priv.iam.UserAccount",
    "tarvon.rozuz.priv.iam.SubjectContainer",
    "tarvon.rozuz.priv.iam.TarvonDetails",
    "tarvon.rozuz.priv.iam.ServiceAccount",
    "tarvon.rozuz.priv.iam.Rozuz",
    "tarvon.rozuz.priv.iam.Folder",
    "tarvon.rozuz.priv.iam.Invitee",
    "tarvon.rozuz.priv.iam.JobInfo",
    "tarvon.rozuz.priv.servicecontrol.v1.AuthenticateRequest",
    "tarvon.rozuz.priv.servicecontrol.v1.AuthorizeRequest",
    "tarvon.rozuz.priv.servicecontrol.v1.AccessKeySignature",
    "tarvon.rozuz.priv.operation.Operation",
};

void CollectTypes(const pb::Descriptor* d, std::vector<const pb::Descriptor*>* out) {
  if (d->options().map_entry()) return;
  out->push_back(d);
  for (int i = 0; i < d->nested_type_count(); ++i) CollectTypes(d->nested_type(i), out);
}

TEST(ApiMasking, TypesWithMasker) {
  std::set<std::string> found;
  for (const char* name : kCoreFiles) {
    const pb::FileDescriptor* file = schema::Pool()->FindFileByName(name);
    ASSERT_NE(file, nullptr) << name;
    std::vector<const pb::Descriptor*> types;
    for (int i = 0; i < file->message_type_count(); ++i)
      CollectTypes(file->message_type(i), &types);
    for (const pb::Descriptor* d : types) {
      EXPECT_EQ(HasMasker(d), kWithMasker.count(d->full_name()) > 0) << d->full_name();
      found.insert(d->full_name());
    }
  }
  for (const std::string& name : kWithMasker) EXPECT_TRUE(found.count(name)) << name;
}

// The private options must give each field of these files exactly the form its
// package masks it with.
TEST(ApiMasking, PrivateOptionsGiveTheForms) {
  const FieldForm hidden{Form::kHidden}, crc{Form::kCrc}, cleared{Form::kCleared};
  const FieldForm iam_token{Form::kIam, CredentialKind::kIamToken};
  const FieldForm iam_cookie{Form::kIam, CredentialKind::kIamCookie};
  const std::map<std::string, FieldForm> want = {
      {"tarvon.rozuz.priv.cicd.iam_sidecar.v1.GenerateAccessTokenResponse.access_token", iam_token},
      {"tarvon.rozuz.priv.iam.Subject.name", hidden},
      {"tarvon.rozuz.priv.iam.Organization.name", hidden},
      {"tarvon.rozuz.priv.iam.UserAccount.given_name", hidden},
      {"tarvon.rozuz.priv.iam.UserAccount.family_name", hidden},
      {"tarvon.rozuz.priv.iam.UserAccount.preferred_username", hidden},
      {"tarvon.rozuz.priv.iam.UserAccount.email", crc},
      {"tarvon.rozuz.priv.iam.UserAccount.gender", hidden},
      {"tarvon.rozuz.priv.iam.UserAccount.zoneinfo", hidden},
      {"tarvon.rozuz.priv.iam.UserAccount.locale", hidden},
      {"tarvon.rozuz.priv.iam.UserAccount.phone_number", hidden},
      {"tarvon.rozuz.priv.iam.UserAccount.picture", hidden},
      {"tarvon.rozuz.priv.iam.UserAccount.picture_data", hidden},
      {"tarvon.rozuz.priv.iam.SubjectContainer.name", hidden},
      {"tarvon.rozuz.priv.iam.TarvonDetails.corlith_login", hidden},
      {"tarvon.rozuz.priv.iam.TarvonDetails.login", hidden},
      {"tarvon.rozuz.priv.iam.TarvonDetails.avatar_id", hidden},
      {"tarvon.rozuz.priv.iam.TarvonDetails.email", hidden},
      {"tarvon.rozuz.priv.iam.TarvonDetails.karma", cleared},
      {"tarvon.rozuz.priv.iam.TarvonDetails.phones", hidden},
      {"tarvon.rozuz.priv.iam.TarvonDetails.domain", hidden},
      {"tarvon.rozuz.priv.iam.Rozuz.name", hidden},
      {"tarvon.rozuz.priv.iam.Folder.name", hidden},
      {"tarvon.rozuz.priv.iam.Invitee.email", hidden},
      {"tarvon.rozuz.priv.iam.Invitee.preferred_username", hidden},
      {"tarvon.rozuz.priv.iam.Invitee.picture", hidden},
      {"tarvon.rozuz.priv.iam.JobInfo.company_name", hidden},
      {"tarvon.rozuz.priv.iam.JobInfo.department", hidden},
      {"tarvon.rozuz.priv.iam.JobInfo.job_title", hidden},
      {"tarvon.rozuz.priv.iam.JobInfo.employee_id", hidden},
      {"tarvon.rozuz.priv.servicecontrol.v1.AuthenticateRequest.iam_token", iam_token},
      {"tarvon.rozuz.priv.servicecontrol.v1.AuthenticateRequest.api_key", crc},
      {"tarvon.rozuz.priv.servicecontrol.v1.AuthenticateRequest.iam_cookie", iam_cookie},
      {"tarvon.rozuz.priv.servicecontrol.v1.AuthorizeRequest.iam_token", iam_token},
      {"tarvon.rozuz.priv.servicecontrol.v1.AuthorizeRequest.api_key", crc},
      {"tarvon.rozuz.priv.servicecontrol.v1.AccessKeySignature.signature", crc},
  };
  std::set<std::string> seen;
  for (const char* name : kCoreFiles) {
    if (std::string_view(name).rfind("tarvon/rozuz/priv/", 0) != 0) continue;
    const pb::FileDescriptor* file = schema::Pool()->FindFileByName(name);
    ASSERT_NE(file, nullptr) << name;
    std::vector<const pb::Descriptor*> types;
    for (int i = 0; i < file->message_type_count(); ++i)
      CollectTypes(file->message_type(i), &types);
    for (const pb::Descriptor* d : types) {
      for (int i = 0; i < d->field_count(); ++i) {
        const pb::FieldDescriptor* f = d->field(i);
        auto it = want.find(f->full_name());
        std::optional<FieldForm> expected;
        if (it != want.end()) {
          expected = it->second;
          seen.insert(f->full_name());
        }
        EXPECT_EQ(Masker::Default().FormOf(f), expected) << f->full_name();
      }
    }
  }
  for (const auto& [name, form] : want) EXPECT_TRUE(seen.count(name)) << name;
}

// Every field that the private schema marks can take its form.
TEST(ApiMasking, PrivateMarksFitTheirFields) {
  for (const std::string& name : schema::AllFileNames()) {
    if (name.rfind("tarvon/rozuz/priv/", 0) != 0) continue;
    const pb::FileDescriptor* file = schema::Pool()->FindFileByName(name);
    ASSERT_NE(file, nullptr) << name;
    std::vector<const pb::Descriptor*> types;
    for (int i = 0; i < file->message_type_count(); ++i)
      CollectTypes(file->message_type(i), &types);
    for (const pb::Descriptor* d : types) {
      for (int i = 0; i < d->field_count(); ++i) {
        const pb::FieldDescriptor* f = d->field(i);
        std::optional<FieldForm> form = Masker::Default().FormOf(f);
        if (!form || form->form == Form::kCleared) continue;
        if (f->message_type() != nullptr) {
          // Marked message fields take their type's masker.
          EXPECT_EQ(form->form, Form::kHidden) << f->full_name();
          continue;
        }
        EXPECT_EQ(f->cpp_type(), pb::FieldDescriptor::CPPTYPE_STRING) << f->full_name();
      }
    }
  }
}

std::unique_ptr<pb::Message> Parse(std::string_view type, std::string_view text) {
  std::unique_ptr<pb::Message> m = schema::NewMessage(type);
  if (m == nullptr) {
    ADD_FAILURE() << "no type " << type;
    return nullptr;
  }
  EXPECT_TRUE(pb::TextFormat::ParseFromString(std::string(text), m.get())) << text;
  return m;
}

struct Case {
  std::string_view type;
  std::string in, want;
};

void ExpectMasked(const Case& c) {
  std::unique_ptr<pb::Message> m = Parse(c.type, c.in);
  std::unique_ptr<pb::Message> want = Parse(c.type, c.want);
  ASSERT_TRUE(m && want);
  HideSensitive(m.get());
  EXPECT_TRUE(pb::util::MessageDifferencer::Equals(*m, *want))
      << c.type << " {" << c.in << "}\n got:  " << m->ShortDebugString()
      << "\n want: " << want->ShortDebugString();
}

const std::string k31 = "a@" + std::string(24, 'b') + ".mail";
const std::string k32 = "ab@" + std::string(24, 'c') + ".mail";  // CRC-32C B5CCF80B
const std::string k40 = std::string(31, 'i') + "@invite.e";

TEST(ApiMasking, IamSubjects) {
  ASSERT_EQ(k31.size(), 31u);
  ASSERT_EQ(k32.size(), 32u);
  ASSERT_EQ(k40.size(), 40u);
  const Case cases[] = {
      {"tarvon.rozuz.iam.Subject",
       "sub: \"sv51\" type: USER_ACCOUNT created_at { seconds: 5 } status: ACTIVE name: \"Ann\" "
       "groups { id: \"g\" name: \"Team\" } external_id: \"x1\" user_account { "
       "given_name: \"A\" family_name: \"B\" preferred_username: \"ab\" email: \"" +
           k31 +
           "\" "
           "phone_number: \"+1\" suspend_reason: \"why\" last_id_proof_at { seconds: 1 } "
           "subject_container { id: \"c\" name: \"pool\" container_type: SAML } "
           "job_info { company_name: \"C\" department: \"D\" job_title: \"T\" employee_id: \"7\" } "
           "}",
       "sub: \"sv51\" type: USER_ACCOUNT created_at { seconds: 5 } status: ACTIVE "
       "name: \"*** hidden ***\" groups { id: \"g\" name: \"Team\" } external_id: \"x1\" "
       "user_account { given_name: \"*** hidden ***\" family_name: \"*** hidden ***\" "
       "preferred_username: \"*** hidden ***\" email: \"*** hidden ***\" "
       "phone_number: \"*** hidden ***\" suspend_reason: \"why\" last_id_proof_at { seconds: 1 } "
       "subject_container { id: \"c\" name: \"*** hidden ***\" container_type: SAML } "
       "job_info { company_name: \"*** hidden ***\" department: \"*** hidden ***\" "
       "job_title: \"*** hidden ***\" employee_id: \"*** hidden ***\" } }"},
      {"tarvon.rozuz.iam.UserAccount", "email: \"" + k32 + "\"",
       R"pb(email: "*** Hidden. (CRC-32c: B5CCF80B) ***")pb"},
      {"tarvon.rozuz.iam.UserAccount", R"pb(email: "" given_name: "")pb", ""},
      // An invitee's e-mail is hidden plainly, never in the CRC form.
      {"tarvon.rozuz.iam.Subject", "invitee { email: \"" + k40 + "\" preferred_username: \"i\" }",
       R"pb(invitee { email: "*** hidden ***" preferred_username: "*** hidden ***" })pb"},
      {"tarvon.rozuz.iam.Subject",
       R"pb(service_account {
              rozuz { id: "r" name: "R" }
              folder { id: "f" name: "F" }
              service_agent { service_id: "s" microservice_id: "m" }
            })pb",
       R"pb(service_account {
              rozuz { id: "r" name: "*** hidden ***" }
              folder { id: "f" name: "*** hidden ***" }
              service_agent { service_id: "s" microservice_id: "m" }
            })pb"},
      // A group subject and the group list hold nothing to hide.
      {"tarvon.rozuz.iam.Subject", R"pb(group { id: "g" name: "Admins" type: EXPLICIT }
                                        groups { name: "G" })pb",
       R"pb(group { id: "g" name: "Admins" type: EXPLICIT }
            groups { name: "G" })pb"},
  };
  for (const Case& c : cases) ExpectMasked(c);
}

TEST(ApiMasking, KeyListsAndSshCertificates) {
  const Case cases[] = {
      // Listed keys stay countable but show nothing.
      {"tarvon.rozuz.kms.v1.ListSymmetricKeysResponse",
       R"pb(keys { id: "k1" name: "a" } keys { id: "k2" } keys {} next_page_token: "n")pb",
       R"pb(keys {} keys {} keys {} next_page_token: "n")pb"},
      {"tarvon.rozuz.kms.v1.ListSymmetricKeysResponse", R"pb(next_page_token: "n")pb",
       R"pb(next_page_token: "n")pb"},
      {"tarvon.rozuz.kms.v1.ListSymmetricKeyVersionsResponse",
       R"pb(key_versions { id: "v1" key_id: "k" })pb", R"pb(key_versions {})pb"},
      {"tarvon.rozuz.organizationmanager.v1.GenerateSshCertificateResponse",
       R"pb(signed_certificate: "ssh-rsa-cert-v01@openssh.com AAAA")pb",
       R"pb(signed_certificate: "*** hidden ***")pb"},
      {"tarvon.rozuz.organizationmanager.v1.GenerateSshCertificateResponse", "", ""},
  };
  for (const Case& c : cases) ExpectMasked(c);
}

TEST(ApiMasking, OauthClaims) {
  const Case cases[] = {
      {"tarvon.rozuz.oauth.SubjectClaims",
       "sub: \"u1\" name: \"N\" given_name: \"G\" family_name: \"F\" preferred_username: \"P\" "
       "picture: \"http://p\" email: \"" +
           k32 +
           "\" zoneinfo: \"Z\" locale: \"L\" "
           "phone_number: \"1\" sub_type: USER_ACCOUNT federation { id: \"fed\" name: \"Fed\" } "
           "last_authenticated_at { seconds: 3 }",
       "sub: \"u1\" name: \"*** hidden ***\" given_name: \"*** hidden ***\" "
       "family_name: \"*** hidden ***\" preferred_username: \"*** hidden ***\" "
       "picture: \"*** hidden ***\" email: \"*** Hidden. (CRC-32c: B5CCF80B) ***\" "
       "zoneinfo: \"*** hidden ***\" locale: \"*** hidden ***\" phone_number: \"*** hidden ***\" "
       "sub_type: USER_ACCOUNT federation { id: \"fed\" name: \"*** hidden ***\" } "
       "last_authenticated_at { seconds: 3 }"},
      {"tarvon.rozuz.oauth.SubjectClaims", "email: \"" + k31 + "\" sub_type: 7",
       R"pb(email: "*** hidden ***" sub_type: 7)pb"},
      {"tarvon.rozuz.oauth.SubjectClaims", R"pb(sub: "u" name: "")pb", R"pb(sub: "u")pb"},
  };
  for (const Case& c : cases) ExpectMasked(c);
}

TEST(ApiMasking, PrivateIamSubjects) {
  const Case cases[] = {
      {"tarvon.rozuz.priv.iam.Subject",
       R"pb(sub: "s"
            name: "N"
            parent_organization { id: "o" name: "Org" }
            member_organizations { id: "m1" name: "M1" }
            member_organizations { id: "m2" }
            groups { id: "g" name: "G" external_id: "e" }
            user_account {
              given_name: "G"
              gender: "x"
              zoneinfo: "z"
              locale: "l"
              picture: "p"
              picture_data: "d"
              email: "ann@example.com"
              suspend_reason: "r"
              tarvon_details {
                corlith_login: "c"
                tessaly_uid: 77
                login: "l"
                avatar_id: "a"
                email: "e@x"
                two_factor_authentication_enabled: true
                karma: 12
                phones: [ "1", "", "2" ]
                domain: "d"
                domain_id: "di"
                domain_hosted: true
                account_type: "t"
              }
              organizations { id: "o2" name: "O2" }
              job_info { job_title: "J" }
            })pb",
       R"pb(sub: "s"
            name: "*** hidden ***"
            parent_organization { id: "o" name: "*** hidden ***" }
            member_organizations { id: "m1" name: "*** hidden ***" }
            member_organizations { id: "m2" }
            groups { id: "g" name: "G" external_id: "e" }
            user_account {
              given_name: "*** hidden ***"
              gender: "*** hidden ***"
              zoneinfo: "*** hidden ***"
              locale: "*** hidden ***"
              picture: "*** hidden ***"
              picture_data: "*** hidden ***"
              email: "*** hidden ***"
              suspend_reason: "r"
              tarvon_details {
                corlith_login: "*** hidden ***"
                tessaly_uid: 77
                login: "*** hidden ***"
                avatar_id: "*** hidden ***"
                email: "*** hidden ***"
                two_factor_authentication_enabled: true
                phones: [ "*** hidden ***", "", "*** hidden ***" ]
                domain: "*** hidden ***"
                domain_id: "di"
                domain_hosted: true
                account_type: "t"
              }
              organizations { id: "o2" name: "*** hidden ***" }
              job_info { job_title: "*** hidden ***" }
            })pb"},
      {"tarvon.rozuz.priv.iam.Subject", "user_account { email: \"" + k31 + "\" }",
       R"pb(user_account { email: "*** hidden ***" })pb"},
      {"tarvon.rozuz.priv.iam.Subject", "user_account { email: \"" + k32 + "\" }",
       R"pb(user_account { email: "*** Hidden. (CRC-32c: B5CCF80B) ***" })pb"},
      {"tarvon.rozuz.priv.iam.Subject", R"pb(user_account { email: "" })pb",
       R"pb(user_account { email: "" })pb"},
      {"tarvon.rozuz.priv.iam.Subject", R"pb(group { id: "g" name: "G" type: META })pb",
       R"pb(group { id: "g" name: "G" type: META })pb"},
      {"tarvon.rozuz.priv.iam.Subject",
       R"pb(invitee { email: "e" preferred_username: "u" picture: "p" })pb",
       R"pb(invitee {
              email: "*** hidden ***"
              preferred_username: "*** hidden ***"
              picture: "*** hidden ***"
            })pb"},
  };
  for (const Case& c : cases) ExpectMasked(c);
}

TEST(ApiMasking, ServiceControlAndSidecar) {
  const std::string sig20(20, 'g');
  const std::string sig32(32, 'x');  // CRC-32C ADDCFE07
  const Case cases[] = {
      // A subject identity is left as it is.
      {"tarvon.rozuz.priv.servicecontrol.v1.AuthorizeRequest",
       R"pb(subject { user_account { id: "u" federation_id: "f" } }
            permission: "p"
            resource_path { id: "r" type: "t" })pb",
       R"pb(subject { user_account { id: "u" federation_id: "f" } }
            permission: "p"
            resource_path { id: "r" type: "t" })pb"},
      {"tarvon.rozuz.priv.servicecontrol.v1.AuthorizeRequest", R"pb(iam_token: "q5.body.sig")pb",
       R"pb(iam_token: "q5.body.**** (A6D7DDCE)")pb"},
      {"tarvon.rozuz.priv.servicecontrol.v1.AuthorizeRequest", "api_key: \"" + sig32 + "\"",
       R"pb(api_key: "*** Hidden. (CRC-32c: ADDCFE07) ***")pb"},
      {"tarvon.rozuz.priv.servicecontrol.v1.AccessKeySignature",
       "access_key_id: \"k\" string_to_sign: \"GET /\" signature: \"" + sig20 +
           "\" "
           "v2_parameters { signature_method: HMAC_SHA256 }",
       R"pb(access_key_id: "k"
            string_to_sign: "GET /"
            signature: "*** hidden ***"
            v2_parameters { signature_method: HMAC_SHA256 })pb"},
      {"tarvon.rozuz.priv.servicecontrol.v1.AuthenticateRequest",
       "signature { string_to_sign: \"s\" signature: \"" + sig32 + "\" }",
       R"pb(signature { string_to_sign: "s" signature: "*** Hidden. (CRC-32c: ADDCFE07) ***" })pb"},
      {"tarvon.rozuz.priv.servicecontrol.v1.AuthenticateRequest", R"pb(iam_token: "q5.body")pb",
       R"pb(iam_token: "*** hidden ***")pb"},
      // An empty selected member stays empty and selected.
      {"tarvon.rozuz.priv.servicecontrol.v1.AuthenticateRequest", R"pb(iam_token: "")pb",
       R"pb(iam_token: "")pb"},
      {"tarvon.rozuz.priv.servicecontrol.v1.AuthenticateRequest",
       R"pb(iam_cookie: "k5.body.sig")pb", R"pb(iam_cookie: "k5.body.**** (7C769C18)")pb"},
      {"tarvon.rozuz.priv.servicecontrol.v1.AuthenticateRequest",
       R"pb(iam_cookie: "q5.body.sig")pb", R"pb(iam_cookie: "*** hidden ***")pb"},
      {"tarvon.rozuz.priv.cicd.iam_sidecar.v1.GenerateAccessTokenResponse",
       R"pb(access_token: "q5.body.sig"
            expire_time { seconds: 9 })pb",
       R"pb(access_token: "q5.body.**** (A6D7DDCE)"
            expire_time { seconds: 9 })pb"},
      {"tarvon.rozuz.priv.cicd.iam_sidecar.v1.GenerateAccessTokenResponse",
       R"pb(access_token: "opaque")pb", R"pb(access_token: "*** hidden ***")pb"},
      {"tarvon.rozuz.priv.cicd.iam_sidecar.v1.GenerateAccessTokenResponse", "", ""},
  };
  for (const Case& c : cases) ExpectMasked(c);
}

// Operations carry masked content in Anys: metadata, response and error details.
class OperationMasking : public ::testing::TestWithParam<std::string_view> {
 protected:
  static void SetAny(pb::Message* any, std::string_view type, const std::string& value) {
    const pb::Descriptor* d = any->GetDescriptor();
    any->GetReflection()->SetString(any, d->FindFieldByName("type_url"),
                                    "type.googleapis.com/" + std::string(type));
    any->GetReflection()->SetString(any, d->FindFieldByName("value"), value);
  }
  static pb::Message* Field(pb::Message* m, std::string_view name) {
    return m->GetReflection()->MutableMessage(
        m, m->GetDescriptor()->FindFieldByName(std::string(name)));
  }
  static pb::Message* Add(pb::Message* m, std::string_view name) {
    return m->GetReflection()->AddMessage(m,
                                          m->GetDescriptor()->FindFieldByName(std::string(name)));
  }
  static std::string Value(const pb::Message& any) {
    return any.GetReflection()->GetString(any, any.GetDescriptor()->FindFieldByName("value"));
  }
  std::unique_ptr<pb::Message> NewOperation() { return schema::NewMessage(GetParam()); }

  const std::string claims_ =
      Parse("tarvon.rozuz.oauth.SubjectClaims", R"pb(sub: "u" name: "N")pb")->SerializeAsString();
  const std::string masked_claims_ =
      Parse("tarvon.rozuz.oauth.SubjectClaims", R"pb(sub: "u" name: "*** hidden ***")pb")
          ->SerializeAsString();
  const std::string group_ =
      Parse("tarvon.rozuz.iam.Group", R"pb(id: "g" name: "G")pb")->SerializeAsString();
};

TEST_P(OperationMasking, RunningOperationGetsOnlyItsMetadataMasked) {
  std::unique_ptr<pb::Message> op = NewOperation();
  ASSERT_TRUE(
      pb::TextFormat::ParseFromString(R"pb(id: "op" description: "d" done: false)pb", op.get()));
  const std::string bare = op->SerializeAsString();
  HideSensitive(op.get());
  EXPECT_EQ(op->SerializeAsString(), bare);  // nothing to mask: unchanged

  SetAny(Field(op.get(), "metadata"), "tarvon.rozuz.oauth.SubjectClaims", claims_);
  HideSensitive(op.get());
  EXPECT_EQ(Value(*Field(op.get(), "metadata")), masked_claims_);
  EXPECT_FALSE(op->GetReflection()->HasField(*op, op->GetDescriptor()->FindFieldByName("error")));
  EXPECT_FALSE(
      op->GetReflection()->HasField(*op, op->GetDescriptor()->FindFieldByName("response")));
}

TEST_P(OperationMasking, ErrorDetailsAreMaskedInPlace) {
  std::unique_ptr<pb::Message> op = NewOperation();
  pb::Message* status = Field(op.get(), "error");
  ASSERT_TRUE(pb::TextFormat::ParseFromString(R"pb(code: 7 message: "denied")pb", status));
  SetAny(Add(status, "details"), "no.such.Detail", claims_);
  SetAny(Add(status, "details"), "tarvon.rozuz.oauth.SubjectClaims", claims_);
  SetAny(Add(status, "details"), "tarvon.rozuz.iam.Group", group_);
  std::unique_ptr<pb::Message> before(op->New());
  before->CopyFrom(*op);

  HideSensitive(op.get());
  const pb::Message& masked = *Field(op.get(), "error");
  const pb::Message& original = *Field(before.get(), "error");
  const pb::FieldDescriptor* details = masked.GetDescriptor()->FindFieldByName("details");
  const pb::Reflection* r = masked.GetReflection();
  ASSERT_EQ(r->FieldSize(masked, details), 3);
  EXPECT_EQ(r->GetRepeatedMessage(masked, details, 0).SerializeAsString(),
            r->GetRepeatedMessage(original, details, 0).SerializeAsString());
  EXPECT_EQ(Value(r->GetRepeatedMessage(masked, details, 1)), masked_claims_);
  EXPECT_EQ(r->GetRepeatedMessage(masked, details, 2).SerializeAsString(),
            r->GetRepeatedMessage(original, details, 2).SerializeAsString());
  EXPECT_EQ(masked.ShortDebugString().substr(0, 25), "code: 7 message: \"denied\"");
}

TEST_P(OperationMasking, Response) {
  std::unique_ptr<pb::Message> op = NewOperation();
  SetAny(Field(op.get(), "response"), "tarvon.rozuz.oauth.SubjectClaims", claims_);
  HideSensitive(op.get());
  EXPECT_EQ(Value(*Field(op.get(), "response")), masked_claims_);

  // A response of a type the schema does not know stays as it was.
  std::unique_ptr<pb::Message> unknown = NewOperation();
  SetAny(Field(unknown.get(), "response"), "no.such.Response", claims_);
  const std::string bytes = unknown->SerializeAsString();
  HideSensitive(unknown.get());
  EXPECT_EQ(unknown->SerializeAsString(), bytes);
}

INSTANTIATE_TEST_SUITE_P(PublicAndPrivate, OperationMasking,
                         ::testing::Values("tarvon.rozuz.operation.Operation",
                                           "tarvon.rozuz.priv.operation.Operation"));

TEST(ApiMasking, HoldersOfOperationsAndStatuses) {
  const std::string claims =
      Parse("tarvon.rozuz.oauth.SubjectClaims", R"pb(name: "N")pb")->SerializeAsString();
  auto any_text = [&](const std::string& bytes) {
    std::string escaped;
    for (unsigned char ch : bytes) {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\%03o", ch);
      escaped += buf;
    }
    return "type_url: \"type.googleapis.com/tarvon.rozuz.oauth.SubjectClaims\" value: \"" +
           escaped + "\"";
  };
  const std::string masked =
      Parse("tarvon.rozuz.oauth.SubjectClaims", R"pb(name: "*** hidden ***")pb")
          ->SerializeAsString();
  const Case cases[] = {
      {"tarvon.rozuz.resourcemanager.v1.ListFolderOperationsResponse",
       "operations { id: \"1\" metadata { " + any_text(claims) +
           " } } operations { id: \"2\" } "
           "next_page_token: \"t\"",
       "operations { id: \"1\" metadata { " + any_text(masked) +
           " } } operations { id: \"2\" } "
           "next_page_token: \"t\""},
      {"tarvon.rozuz.resourcemanager.v1.ListRozuzOperationsResponse",
       "operations { response { " + any_text(claims) + " } }",
       "operations { response { " + any_text(masked) + " } }"},
      {"tarvon.rozuz.quotamanager.v1.ListQuotaRequestOperationsResponse",
       "operations { error { code: 3 details { " + any_text(claims) + " } } }",
       "operations { error { code: 3 details { " + any_text(masked) + " } } }"},
      {"tarvon.rozuz.resourcemanager.v1.ListFolderOperationsResponse",
       R"pb(next_page_token: "t")pb", R"pb(next_page_token: "t")pb"},
      {"tarvon.rozuz.Dummy",
       "status { code: 5 details { " + any_text(claims) + " } } request_info { request_id: \"r\" }",
       "status { code: 5 details { " + any_text(masked) +
           " } } request_info { request_id: \"r\" }"},
  };
  for (const Case& c : cases) ExpectMasked(c);
}

TEST(ApiMasking, TypedLiteMessages) {
  tarvon::rozuz::iam::UserAccount account;
  account.set_given_name("Ann");
  account.set_email(k32);
  account.set_suspend_reason("r");
  ASSERT_TRUE(HideSensitiveLite(&account));
  EXPECT_EQ(account.given_name(), "*** hidden ***");
  EXPECT_EQ(account.email(), "*** Hidden. (CRC-32c: B5CCF80B) ***");
  EXPECT_EQ(account.suspend_reason(), "r");

  // A type without masker is left as it is.
  tarvon::rozuz::iam::Group group;
  group.set_name("G");
  ASSERT_TRUE(HideSensitiveLite(&group));
  EXPECT_EQ(group.name(), "G");

  tarvon::rozuz::operation::Operation op;
  op.mutable_metadata()->set_type_url("type.googleapis.com/tarvon.rozuz.iam.UserAccount");
  tarvon::rozuz::iam::UserAccount inner;
  inner.set_phone_number("+1");
  op.mutable_metadata()->set_value(inner.SerializeAsString());
  ASSERT_TRUE(HideSensitiveLite(&op));
  ASSERT_TRUE(inner.ParseFromString(op.metadata().value()));
  EXPECT_EQ(inner.phone_number(), "*** hidden ***");
}

}  // namespace
}  // namespace tq::lib::mask
