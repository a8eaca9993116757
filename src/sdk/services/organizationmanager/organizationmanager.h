// The organization manager: SSH certificates. Rows written by tq_services_rowgen from the schema.
#pragma once

#include <string_view>

#include "sdk/services/client.h"
#include "sdk/services/resolver.h"
#include "sdk/services/rpc.h"
#include "tarvon/rozuz/organizationmanager/v1/ssh_certificate_service.pb.h"

namespace tq::sdk::services::organizationmanager {

struct SshCertificateService {
  static constexpr std::string_view kName =
      "tarvon.rozuz.organizationmanager.v1.SshCertificateService";
  using Generate =
      Unary<"Generate", tarvon::rozuz::organizationmanager::v1::GenerateSshCertificateRequest,
            tarvon::rozuz::organizationmanager::v1::GenerateSshCertificateResponse>;
  using Rpcs = RpcList<Generate>;
};
using SshCertificateClient = Client<SshCertificateService>;

using Services = std::tuple<SshCertificateService>;

}  // namespace tq::sdk::services::organizationmanager
