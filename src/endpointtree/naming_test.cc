#include "endpointtree/naming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tq::endpointtree {
namespace {

TEST(SegmentFieldTest, FieldNamesAndKeys) {
  struct Case {
    const char* segment;
    const char* field;
    const char* key;
  };
  const Case cases[] = {
      {"compute", "Compute", "compute"},
      {"v1alpha", "V1alpha", "v1alpha"},
      {"v1alpha1", "V1alpha1", "v1alpha1"},
      {"foundation_models", "FoundationModels", "foundation-models"},
      {"batch_inference", "BatchInference", "batch-inference"},
      {"k8s", "K8s", "k8s"},
      {"pkcs7signature", "Pkcs7signature", "pkcs7signature"},
      {"iam", "IAM", "iam"},
      {"morvel", "MORVEL", "morvel"},
      {"mysql", "MySQL", "mysql"},
      {"iot", "IoT", "iot"},
      {"loadbalancer", "LoadBalancer", "load-balancer"},
      {"healthcheck", "HealthCheck", "health-check"},
      {"apigateway", "APIGateway", "api-gateway"},
      {"cloudshell", "RozuzShell", "rozuz-shell"},
      {"fakecloud", "FakeRozuz", "fake-rozuz"},
      {"endpoint", "RozuzEndpoint", "rozuz-endpoint"},
      // The word list applies per word of a segment.
      {"iam_sidecar", "IAMSidecar", "iam-sidecar"},
  };
  for (const Case& c : cases) {
    FieldName f = SegmentField(c.segment);
    EXPECT_EQ(f.field, c.field) << c.segment;
    EXPECT_EQ(f.key, c.key) << c.segment;
  }
}

TEST(SlotFieldTest, FieldNamesAndKeys) {
  struct Case {
    const char* service;
    const char* field;
    const char* key;
  };
  const Case cases[] = {
      {"DiskTypeService", "DiskType", "disk-type"},
      {"ServiceAccountService", "ServiceAccount", "service-account"},
      {"TokenAgent", "TokenAgent", "token-agent"},
      {"PerformanceDiagnosticsServiceV2", "PerformanceDiagnosticsServiceV2",
       "performance-diagnostics-service-v2"},
      {"EndpointService", "Endpoint", "endpoint"},
      {"OAuthService", "OAuth", "o-auth"},
      {"HBARuleService", "HBARule", "hba-rule"},
      {"DedicatedIPService", "DedicatedIP", "dedicated-ip"},
      {"SSHCrtService", "SSHCrt", "ssh-crt"},
      {"DockerImageV2Service", "DockerImageV2", "docker-image-v2"},
      {"S3Service", "S3", "s3"},
      {"Fido2Service", "Fido2", "fido2"},
      {"PKCS7SignatureCryptoService", "PKCS7SignatureCrypto", "pkcs7-signature-crypto"},
      // The one departure: UK8S before a capitalised word stays whole...
      {"BastionUK8SClusterService", "BastionUK8SCluster", "bastion-uk8s-cluster"},
      // ...while K8S after a small letter follows the rule.
      {"ManagedK8SClusterService", "ManagedK8SCluster", "managed-k8-s-cluster"},
      {"Service", "Service", "service"},
  };
  for (const Case& c : cases) {
    FieldName f = SlotField(c.service);
    EXPECT_EQ(f.field, c.field) << c.service;
    EXPECT_EQ(f.key, c.key) << c.service;
  }
}

TEST(OrderTest, VersionsFirstInPreReleaseOrderThenOthersIgnoringCase) {
  std::vector<std::string> segments = {"inner",    "v2",    "Zeta",    "v1", "v3",
                                       "v1alpha1", "alpha", "v1alpha", "v10"};
  std::sort(segments.begin(), segments.end(), [](const std::string& a, const std::string& b) {
    return SubNodeLess(a, SegmentField(a).field, b, SegmentField(b).field);
  });
  EXPECT_EQ(segments, (std::vector<std::string>{"v1alpha", "v1alpha1", "v1", "v2", "v3", "v10",
                                                "alpha", "inner", "Zeta"}));
  EXPECT_TRUE(ServiceLess("QuotaLimitService", "QuotaService"));
  EXPECT_TRUE(ServiceLess("apiService", "BService"));
  EXPECT_FALSE(IsVersionSegment("v"));
  EXPECT_FALSE(IsVersionSegment("v1x"));
  EXPECT_TRUE(IsVersionSegment("v2beta1"));
}

}  // namespace
}  // namespace tq::endpointtree
