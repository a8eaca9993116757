#include "commands/compute/create/network_spec.h"

#include <gtest/gtest.h>

#include "commands/compute/create/test_util.h"
#include "tarvon/rozuz/vpc/v1/subnet_service.pb.h"

namespace tq::commands::compute::create {
namespace {

using testing::ParseOccurrence;

// Typed classes are LITE (no reflection): messages compare by their serialized bytes.
std::string Text(const google::protobuf::MessageLite& m) { return m.SerializeAsString(); }

compute_v1::NetworkInterfaceSpec Want(
    const std::function<void(compute_v1::NetworkInterfaceSpec*)>& f) {
  compute_v1::NetworkInterfaceSpec spec;
  f(&spec);
  return spec;
}

struct Case {
  std::string text;
  compute_v1::NetworkInterfaceSpec want;
};

class NetworkSpecTest : public testing::FakeCloudRunTest {};

TEST_F(NetworkSpecTest, OccurrencesBecomeInterfaceSpecs) {
  using S = compute_v1::NetworkInterfaceSpec;
  std::vector<Case> cases = {
      {"", Want([](S* s) { s->mutable_primary_v4_address_spec(); })},
      {"subnet-id=sn41", Want([](S* s) {
         s->set_subnet_id("sn41");
         s->mutable_primary_v4_address_spec();
       })},
      {"subnet-id=", Want([](S* s) { s->mutable_primary_v4_address_spec(); })},
      {"address=10.0.0.5",
       Want([](S* s) { s->mutable_primary_v4_address_spec()->set_address("10.0.0.5"); })},
      {"address=fd00::5",
       Want([](S* s) { s->mutable_primary_v6_address_spec()->set_address("fd00::5"); })},
      {"address=auto",
       Want([](S* s) { s->mutable_primary_v6_address_spec()->set_address("auto"); })},
      {"ipv4-address=auto", Want([](S* s) { s->mutable_primary_v4_address_spec(); })},
      {"ipv4-address=10.0.0.7,ipv6-address=auto", Want([](S* s) {
         s->mutable_primary_v4_address_spec()->set_address("10.0.0.7");
         s->mutable_primary_v6_address_spec();
       })},
      {"ipv6-address=fd00::7",
       Want([](S* s) { s->mutable_primary_v6_address_spec()->set_address("fd00::7"); })},
      {"nat-ip-version=ipv4", Want([](S* s) {
         s->mutable_primary_v4_address_spec()->mutable_one_to_one_nat_spec()->set_ip_version(
             compute_v1::IPV4);
       })},
      {"nat-address=203.0.113.7", Want([](S* s) {
         s->mutable_primary_v4_address_spec()->mutable_one_to_one_nat_spec()->set_address(
             "203.0.113.7");
       })},
      {"security-group-ids=[sg1,sg2],security-group-ids=sg3", Want([](S* s) {
         s->mutable_primary_v4_address_spec();
         s->add_security_group_ids("sg1");
         s->add_security_group_ids("sg2");
         s->add_security_group_ids("sg3");
       })},
      {"dns-record-spec={name=a.example.,ttl=600,ptr=true},dns-record-spec={name=b.example.}",
       Want([](S* s) {
         auto* v4 = s->mutable_primary_v4_address_spec();
         auto* a = v4->add_dns_record_specs();
         a->set_fqdn("a.example.");
         a->set_ttl(600);
         a->set_ptr(true);
         v4->add_dns_record_specs()->set_fqdn("b.example.");
       })},
      {"ipv6-dns-record-spec={name=x.example.}",
       Want([](S* s) { s->mutable_primary_v4_address_spec(); })},
      {"ipv6-address=fd00::8,ipv6-dns-record-spec={name=x.example.,dns-zone-id=z1}", Want([](S* s) {
         auto* v6 = s->mutable_primary_v6_address_spec();
         v6->set_address("fd00::8");
         auto* r = v6->add_dns_record_specs();
         r->set_fqdn("x.example.");
         r->set_dns_zone_id("z1");
       })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto elem = ParseOccurrence<Network>(c.text);
    ASSERT_TRUE(elem.ok()) << elem.error();
    auto got = (*elem)->Parse(*run_);
    ASSERT_TRUE(got.ok()) << got.error();
    EXPECT_EQ(Text(*got), Text(c.want)) << got->ShortDebugString();
    EXPECT_TRUE(got->index().empty());
  }
}

TEST_F(NetworkSpecTest, RefusedOccurrences) {
  struct Failure {
    std::string text;
    std::string message;
  };
  std::vector<Failure> cases = {
      {"address=10.0.0.5,ipv4-address=10.0.0.6",
       "maximum one of '--address' or '--ipv4-address' should be set"},
      {"subnet-id=a,subnet-name=b",
       "maximum one of '--subnet-id' or '--subnet-name' should be set"},
      {"address=fd00::1,ipv6-address=fd00::2",
       "maximum one of '--address' or '--ipv6-address' should be set"},
      {"ipv6-address=fd00::5,nat-ip-version=ipv4",
       "'nat-ip-version' can be specified only if ipv4 address is requested for the network "
       "interface"},
      {"nat-ip-version=IPv4", "value for 'nat-ip-version' must be 'ipv4' or 'ipv6', not 'IPv4'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto elem = ParseOccurrence<Network>(c.text);
    ASSERT_TRUE(elem.ok()) << elem.error();
    auto got = (*elem)->Parse(*run_);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().Text(), c.message);
  }
}

TEST(NetworkSpec, DnsRecordErrorsComeFromTheFlagParse) {
  struct Failure {
    std::string text;
    std::string message;
  };
  std::vector<Failure> cases = {
      {"dns-record-spec={ttl=5}", "no name field"},
      {"dns-record-spec={name=a,ttl=ten}", "bad ttl value: ten"},
      {"dns-record-spec={name=a,zone=z}", "bad key: zone"},
      {"dns-record-spec={name=a,junk}", "invalid key-value pair: junk"},
      {"dns-record-spec={name=a,ptr=maybe}",
       "strconv.ParseBool: parsing \"maybe\": invalid syntax"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto elem = ParseOccurrence<Network>(c.text);
    ASSERT_FALSE(elem.ok());
    EXPECT_NE(elem.error().Text().find(c.message), std::string::npos) << elem.error();
  }
}

TEST(RecordSpec, StringsAndType) {
  RecordSpecs specs;
  EXPECT_EQ(specs.String(), "");
  ASSERT_TRUE(specs.Set("name=a.,ttl=5,dns-zone-id=z,ptr=true").ok());
  ASSERT_TRUE(specs.Set(" name = b. ").ok());
  EXPECT_FALSE(specs.Set("").ok());
  EXPECT_EQ(specs.records().size(), 2u);
  EXPECT_EQ(specs.String(),
            "\"name=a.,dns-zone-id=z,ttl=5,ptr=true\"\n\"name=b.,dns-zone-id=,ttl=0,ptr=false\"");
  EXPECT_EQ(specs.Type(), "\"name=<name>[,ttl=<ttl>][,dns-zone-id=<id>][,ptr={true|false}]\"");
}

TEST(NetworkSpec, IPv4Test) {
  EXPECT_TRUE(IsIPv4Address("10.0.0.5"));
  EXPECT_FALSE(IsIPv4Address("::1"));
  EXPECT_FALSE(IsIPv4Address("::ffff:10.0.0.5"));
  EXPECT_FALSE(IsIPv4Address("10.0.0"));
  EXPECT_FALSE(IsIPv4Address("fd00::5"));
  EXPECT_FALSE(IsIPv4Address("auto"));
  EXPECT_FALSE(IsIPv4Address(""));
}

TEST_F(NetworkSpecTest, SubnetNameResolvesInTheProfileFolder) {
  tarvon::rozuz::vpc::v1::ListSubnetsResponse subnets;
  auto* s = subnets.add_subnets();
  s->set_id("sn4subnet");
  s->set_name("default");
  Script("tarvon.rozuz.vpc.v1.SubnetService.List", subnets);

  auto elem = ParseOccurrence<Network>("subnet-name=default");
  ASSERT_TRUE(elem.ok()) << elem.error();
  auto got = (*elem)->Parse(*run_);
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_EQ(got->subnet_id(), "sn4subnet");
  EXPECT_TRUE(got->has_primary_v4_address_spec());
  EXPECT_FALSE(got->primary_v4_address_spec().has_one_to_one_nat_spec());
  EXPECT_FALSE(got->has_primary_v6_address_spec());

  auto calls = fake_.Calls("tarvon.rozuz.vpc.v1.SubnetService.List");
  ASSERT_EQ(calls.size(), 1u);
  tarvon::rozuz::vpc::v1::ListSubnetsRequest req;
  ASSERT_TRUE(calls[0].RequestAs(&req));
  EXPECT_EQ(req.folder_id(), "tf1folder");
  EXPECT_EQ(req.filter(), "name = \"default\"");
}

TEST_F(NetworkSpecTest, UnknownSubnetNameFailsWithTheResolverMessage) {
  tarvon::rozuz::vpc::v1::ListSubnetsResponse empty;
  Script("tarvon.rozuz.vpc.v1.SubnetService.List", empty);
  auto elem = ParseOccurrence<Network>("subnet-name=nope");
  ASSERT_TRUE(elem.ok());
  auto got = (*elem)->Parse(*run_);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().Text().rfind("Subnet with name \"nope\" not found", 0), 0u) << got.error();
}

}  // namespace
}  // namespace tq::commands::compute::create
