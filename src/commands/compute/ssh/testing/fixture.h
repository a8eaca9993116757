// A fake platform for the SSH commands: the scripted fake for compute and the resource manager,
// and a certificate service that signs the key it is sent with a test CA.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/compute/ssh/testing/ssh_test_util.h"
#include "fakes/fakecloud/fake_cloud.h"
#include "tarvon/rozuz/compute/v1/instance.pb.h"
#include "tarvon/rozuz/compute/v1/instance_service.pb.h"
#include "tarvon/rozuz/organizationmanager/v1/ssh_certificate_service.pb.h"
#include "tarvon/rozuz/resourcemanager/v1/folder_service.pb.h"

namespace tq::commands::compute::ssh::testing {

class SshFixture : public ::testing::Test {
 protected:
  static constexpr char kInstanceGet[] = "tarvon.rozuz.compute.v1.InstanceService.Get";
  static constexpr char kInstanceList[] = "tarvon.rozuz.compute.v1.InstanceService.List";
  static constexpr char kFolderGet[] = "tarvon.rozuz.resourcemanager.v1.FolderService.Get";
  static constexpr char kGenerate[] =
      "/tarvon.rozuz.organizationmanager.v1.SshCertificateService/Generate";

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(fake_.Start(&error)) << error;
    ASSERT_TRUE(ca_.ok());
    sdk_ = BuildSdk({{"tarvon.rozuz", fake_.address()},
                     {"tarvon.rozuz.organizationmanager", signer_.address()}});
    ASSERT_NE(sdk_, nullptr);
    deps_.sdk = sdk_;
    deps_.home = home_.path();
  }

  // The certificate service's answer: the key signed for `principals_`, or `reply_` when set.
  grpc::Status Sign(const std::string& request_bytes, std::string* response_bytes) {
    tarvon::rozuz::organizationmanager::v1::GenerateSshCertificateRequest request;
    if (!request.ParseFromString(request_bytes)) {
      return grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "bad request");
    }
    tarvon::rozuz::organizationmanager::v1::GenerateSshCertificateResponse response;
    response.set_signed_certificate(reply_ ? *reply_ : ca_.Sign(request.public_key(), principals_));
    *response_bytes = response.SerializeAsString();
    return grpc::Status::OK;
  }

  // The requests the certificate service got.
  std::vector<tarvon::rozuz::organizationmanager::v1::GenerateSshCertificateRequest> Generated() {
    std::vector<tarvon::rozuz::organizationmanager::v1::GenerateSshCertificateRequest> out;
    for (const auto& [method, bytes] : signer_.Calls()) {
      out.emplace_back();
      out.back().ParseFromString(bytes);
    }
    return out;
  }

  static tarvon::rozuz::compute::v1::Instance Instance(const std::string& id,
                                                       const std::string& address) {
    tarvon::rozuz::compute::v1::Instance instance;
    instance.set_id(id);
    instance.set_folder_id("folder1");
    instance.add_network_interfaces()->mutable_primary_v4_address()->set_address(address);
    return instance;
  }

  void ScriptFolder(const std::string& rozuz_id) {
    ASSERT_TRUE(fake_.Script(
        kFolderGet, fakes::Reply::OkText("id: \"folder1\" rozuz_id: \"" + rozuz_id + "\"")));
  }

  fakes::FakeCloud fake_;
  TestCa ca_;
  std::vector<std::string> principals_ = {"tq-user"};
  std::optional<std::string> reply_;
  FuncServer signer_{[this](const std::string&, const std::string& in, std::string* out) {
    return Sign(in, out);
  }};
  std::shared_ptr<sdk::Sdk> sdk_;
  TempDir home_;
  TestRunDeps deps_;
};

}  // namespace tq::commands::compute::ssh::testing
