// The built tq against a fake platform in this process: compute instance commands from the
// command line to the printed bytes, through a profile with an endpoint and an OAuth token.
#include <google/protobuf/empty.pb.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "fakes/fakecloud/fake_cloud.h"
#include "fakes/fakecloud/reply.h"
#include "tarvon/rozuz/compute/v1/image.pb.h"
#include "tarvon/rozuz/compute/v1/instance.pb.h"
#include "tarvon/rozuz/compute/v1/instance_service.pb.h"
#include "tarvon/rozuz/vpc/v1/subnet.pb.h"
#include "tarvon/rozuz/vpc/v1/subnet_service.pb.h"

namespace tq::e2e {
namespace {

namespace fs = std::filesystem;
namespace v1 = tarvon::rozuz::compute::v1;
using fakes::Reply;

constexpr char kGet[] = "tarvon.rozuz.compute.v1.InstanceService.Get";
constexpr char kList[] = "tarvon.rozuz.compute.v1.InstanceService.List";
constexpr char kCreate[] = "tarvon.rozuz.compute.v1.InstanceService.Create";
constexpr char kUpdate[] = "tarvon.rozuz.compute.v1.InstanceService.Update";
constexpr char kStop[] = "tarvon.rozuz.compute.v1.InstanceService.Stop";
constexpr char kStart[] = "tarvon.rozuz.compute.v1.InstanceService.Start";
constexpr char kDelete[] = "tarvon.rozuz.compute.v1.InstanceService.Delete";
constexpr char kImageGet[] = "tarvon.rozuz.compute.v1.ImageService.Get";
constexpr char kSubnets[] = "tarvon.rozuz.vpc.v1.SubnetService.List";

// What every run with an OAuth token in the profile writes first.
constexpr char kOAuthWarning[] =
    "Warning: Tarvon ID OAuth token authentication in Tarvon Rozuz CLI is deprecated.\n"
    "Please switch to a supported authentication method.\n"
    "See docs: https://tarvon.example/docs/cli/oauth-deprecation\n";

v1::Instance Web1() {
  v1::Instance i;
  i.set_id("in71");
  i.set_folder_id("tf1folder");
  i.mutable_created_at()->set_seconds(1709622489);
  i.set_name("web1");
  i.set_zone_id("tv-eastern1-a");
  i.mutable_resources()->set_memory(int64_t{2} << 30);
  i.mutable_resources()->set_cores(2);
  i.set_status(v1::Instance::RUNNING);
  auto* nic = i.add_network_interfaces();
  nic->mutable_primary_v4_address()->set_address("10.0.0.5");
  nic->mutable_primary_v4_address()->mutable_one_to_one_nat()->set_address("203.0.113.2");
  return i;
}

v1::Instance Db1() {
  v1::Instance i;
  i.set_id("in72");
  i.set_name("db1");
  i.set_zone_id("tv-eastern1-b");
  i.set_status(v1::Instance::STOPPED);
  i.add_network_interfaces()->mutable_primary_v4_address()->set_address("10.0.0.6");
  return i;
}

// An operation answered finished by the creating call.
Reply Done(const google::protobuf::MessageLite& response, const std::string& id = "op1") {
  fakes::OperationPlan plan;
  plan.operation.set_id(id);
  *plan.operation.mutable_response() = fakes::PackAny(response);
  plan.done_at_once = true;
  return Reply::Operation(plan);
}

class ComputeE2ETest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(fake_.Start(&error)) << error;
    const fs::path dir = fs::path(home_.path()) / ".config/tarvon-rozuz";
    fs::create_directories(dir);
    std::ofstream(dir / "config.yaml") << "current: demo\n"
                                          "profiles:\n"
                                          "  demo:\n"
                                          "    token: w0_e2e-oauth-token\n"
                                          "    folder-id: tf1folder\n"
                                          "    endpoint: "
                                       << fake_.address() << "\n";
  }

  Outcome Tq(std::vector<std::string> args) {
    args.insert(args.begin(), {TQ_BIN, "--plaintext"});
    return Spawn(args,
                 {"HOME=" + home_.path(), "PATH=/usr/bin:/bin", "TQ_METADATA_ADDR=127.0.0.1:1"});
  }

  void Script(const std::string& method, const Reply& reply) {
    std::string error;
    ASSERT_TRUE(fake_.Script(method, reply, &error)) << error;
  }

  template <class T>
  std::vector<T> Requests(const std::string& method) {
    std::vector<T> out;
    for (const auto& call : fake_.Calls(method)) {
      T request;
      EXPECT_TRUE(call.RequestAs(&request));
      out.push_back(std::move(request));
    }
    return out;
  }

  TempDir home_;
  fakes::FakeCloud fake_;
};

TEST_F(ComputeE2ETest, ListPrintsTheTable) {
  v1::ListInstancesResponse page;
  *page.add_instances() = Web1();
  *page.add_instances() = Db1();
  Script(kList, Reply::Ok(page));
  Outcome got = Tq({"compute", "instance", "list"});
  EXPECT_EQ(got.code, 0) << got.err;
  EXPECT_EQ(got.err, kOAuthWarning);
  EXPECT_EQ(got.out,
            "+------+------+---------------+---------+-------------+-------------+\n"
            "|  ID  | NAME |    ZONE ID    | STATUS  | EXTERNAL IP | INTERNAL IP |\n"
            "+------+------+---------------+---------+-------------+-------------+\n"
            "| in71 | web1 | tv-eastern1-a | RUNNING | 203.0.113.2 | 10.0.0.5    |\n"
            "| in72 | db1  | tv-eastern1-b | STOPPED |             | 10.0.0.6    |\n"
            "+------+------+---------------+---------+-------------+-------------+\n"
            "\n");
  auto lists = Requests<v1::ListInstancesRequest>(kList);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].folder_id(), "tf1folder");
}

// --jq runs over the legacy JSON of the list and needs a JSON-like format.
TEST_F(ComputeE2ETest, JqPrintsOnlyItsResults) {
  v1::ListInstancesResponse page;
  *page.add_instances() = Web1();
  *page.add_instances() = Db1();
  Script(kList, Reply::Ok(page));
  Outcome got = Tq({"compute", "instance", "list", "--jq", ".[].name"});
  EXPECT_EQ(got.code, 0) << got.err;
  EXPECT_EQ(got.out, "web1\ndb1\n");

  Script(kList, Reply::Ok(page));
  Outcome rest =
      Tq({"compute", "instance", "list", "--format", "json-rest", "--jq", ".[0].zoneId"});
  EXPECT_EQ(rest.code, 0) << rest.err;
  EXPECT_EQ(rest.out, "tv-eastern1-a\n");

  Script(kList, Reply::Ok(page));
  Outcome yaml = Tq({"compute", "instance", "list", "--format", "yaml", "--jq", ".[].name"});
  EXPECT_EQ(yaml.code, 1);
  EXPECT_EQ(yaml.out, "");
  EXPECT_NE(yaml.err.find("impossible to use jq flag with format (yaml)"), std::string::npos)
      << yaml.err;
}

TEST_F(ComputeE2ETest, GetByNamePrintsTheLegacyJson) {
  v1::ListInstancesResponse found;
  *found.add_instances() = Web1();
  Script(kList, Reply::Ok(found));
  Script(kGet, Reply::Ok(Web1()));
  Outcome got = Tq({"compute", "instance", "get", "--name", "web1", "--format", "json"});
  EXPECT_EQ(got.code, 0) << got.err;
  EXPECT_EQ(got.out,
            "{\n"
            "  \"id\": \"in71\",\n"
            "  \"folder_id\": \"tf1folder\",\n"
            "  \"created_at\": \"2024-03-05T07:08:09Z\",\n"
            "  \"name\": \"web1\",\n"
            "  \"zone_id\": \"tv-eastern1-a\",\n"
            "  \"resources\": {\n"
            "    \"memory\": \"2147483648\",\n"
            "    \"cores\": \"2\"\n"
            "  },\n"
            "  \"status\": \"RUNNING\",\n"
            "  \"network_interfaces\": [\n"
            "    {\n"
            "      \"primary_v4_address\": {\n"
            "        \"address\": \"10.0.0.5\",\n"
            "        \"one_to_one_nat\": {\n"
            "          \"address\": \"203.0.113.2\"\n"
            "        }\n"
            "      }\n"
            "    }\n"
            "  ]\n"
            "}\n"
            "\n");
  auto lists = Requests<v1::ListInstancesRequest>(kList);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].filter(), "name = \"web1\"");
  auto gets = Requests<v1::GetInstanceRequest>(kGet);
  ASSERT_EQ(gets.size(), 1u);
  EXPECT_EQ(gets[0].instance_id(), "in71");
}

TEST_F(ComputeE2ETest, CreateSendsTheDiskNetworkAndMetadataAndPrintsTheInstance) {
  const std::string user_data = home_.path() + "/user-data.yaml";
  std::ofstream(user_data) << "#cloud-config\nruncmd: [echo hi]\n";
  v1::Image image;
  image.set_id("img1");
  image.set_min_disk_size(int64_t{3} << 30);
  Script(kImageGet, Reply::Ok(image));
  tarvon::rozuz::vpc::v1::ListSubnetsResponse subnets;
  auto* subnet = subnets.add_subnets();
  subnet->set_id("subnet-a");
  subnet->set_name("default");
  subnet->set_zone_id("tv-eastern1-a");
  Script(kSubnets, Reply::Ok(subnets));
  v1::Instance created;
  created.set_id("in73");
  created.set_name("web3");
  created.set_status(v1::Instance::PROVISIONING);
  Script(kCreate, Done(created));

  Outcome got =
      Tq({"compute", "instance", "create", "web3", "--zone", "tv-eastern1-a", "--create-boot-disk",
          "image-id=img1", "--network-interface", "subnet-name=default,nat-ip-version=ipv4",
          "--metadata-from-file", "user-data=" + user_data});
  EXPECT_EQ(got.code, 0) << got.err;
  EXPECT_EQ(got.out, "id: in73\nname: web3\nstatus: PROVISIONING\n\n");

  auto creates = Requests<v1::CreateInstanceRequest>(kCreate);
  ASSERT_EQ(creates.size(), 1u);
  const v1::CreateInstanceRequest& req = creates[0];
  EXPECT_EQ(req.folder_id(), "tf1folder");
  EXPECT_EQ(req.name(), "web3");
  EXPECT_EQ(req.zone_id(), "tv-eastern1-a");
  EXPECT_EQ(req.boot_disk_spec().disk_spec().image_id(), "img1");
  EXPECT_EQ(req.boot_disk_spec().disk_spec().size(), int64_t{3} << 30);
  ASSERT_EQ(req.network_interface_specs_size(), 1);
  EXPECT_EQ(req.network_interface_specs(0).subnet_id(), "subnet-a");
  EXPECT_EQ(
      req.network_interface_specs(0).primary_v4_address_spec().one_to_one_nat_spec().ip_version(),
      v1::IPV4);
  EXPECT_EQ(req.metadata().at("user-data"), "#cloud-config\nruncmd: [echo hi]\n");
}

TEST_F(ComputeE2ETest, LifecycleLabelsAndDelete) {
  // stop answers Empty: nothing is printed.
  Script(kStop, Done(google::protobuf::Empty()));
  Outcome stop = Tq({"compute", "instance", "stop", "--id", "in71"});
  EXPECT_EQ(stop.code, 0) << stop.err;
  EXPECT_EQ(stop.out, "");
  ASSERT_EQ(Requests<v1::StopInstanceRequest>(kStop).size(), 1u);
  EXPECT_EQ(Requests<v1::StopInstanceRequest>(kStop)[0].instance_id(), "in71");

  v1::Instance running = Db1();
  running.set_status(v1::Instance::RUNNING);
  Script(kStart, Done(running));
  Outcome start = Tq({"compute", "instance", "start", "--id", "in72"});
  EXPECT_EQ(start.code, 0) << start.err;
  EXPECT_EQ(start.out,
            "id: in72\n"
            "name: db1\n"
            "zone_id: tv-eastern1-b\n"
            "status: RUNNING\n"
            "network_interfaces:\n"
            "  - primary_v4_address:\n"
            "      address: 10.0.0.6\n"
            "\n");

  v1::Instance labelled = Web1();
  Script(kGet, Reply::Ok(labelled));
  (*labelled.mutable_labels())["env"] = "prod";
  Script(kUpdate, Done(labelled));
  Outcome labels = Tq({"compute", "instance", "add-labels", "--id", "in71", "--labels", "env=prod",
                       "--format", "json-rest"});
  EXPECT_EQ(labels.code, 0) << labels.err;
  EXPECT_NE(labels.out.find("\"folderId\": \"tf1folder\""), std::string::npos) << labels.out;
  EXPECT_NE(labels.out.find("\"labels\": {\n    \"env\": \"prod\"\n  }"), std::string::npos)
      << labels.out;
  auto updates = Requests<v1::UpdateInstanceRequest>(kUpdate);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].labels().at("env"), "prod");
  EXPECT_EQ(updates[0].update_mask().paths_size(), 1);
  EXPECT_EQ(updates[0].update_mask().paths(0), "labels");

  Script(kDelete, Done(google::protobuf::Empty(), "op-del"));
  Outcome del = Tq({"compute", "instance", "delete", "--id", "in71"});
  EXPECT_EQ(del.code, 0) << del.err;
  EXPECT_EQ(del.out, "");

  Outcome async = Tq({"compute", "instance", "delete", "--id", "in71", "--async"});
  EXPECT_EQ(async.code, 0) << async.err;
  // The operation itself, as YAML of its legacy JSON.
  EXPECT_EQ(async.out.substr(0, 48), "id: op-del\ndone: true\nresponse:\n  '@type': type.")
      << async.out;
  EXPECT_NE(async.out.find("type.googleapis.com/google.protobuf.Empty\n  value: {}\n"),
            std::string::npos)
      << async.out;
  EXPECT_EQ(Requests<v1::DeleteInstanceRequest>(kDelete).size(), 2u);
}

TEST_F(ComputeE2ETest, Failures) {
  Outcome both = Tq({"compute", "instance", "get", "--id", "in71", "--name", "web1"});
  EXPECT_EQ(both.code, 1);
  EXPECT_EQ(both.out, "");
  EXPECT_EQ(both.err,
            "ERROR: execute command: run command: only one of --id, --name or positional arg "
            "should be passed\n");

  Script(kGet, Reply::Error(grpc::StatusCode::NOT_FOUND, "Instance in79 not found"));
  Outcome missing = Tq({"compute", "instance", "get", "--id", "in79"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("rpc error: code = NotFound desc = Instance in79 not found\n"),
            std::string::npos)
      << missing.err;

  fake_.RemoveEndpoint("compute");
  Outcome region = Tq({"compute", "instance", "list"});
  EXPECT_EQ(region.code, 1);
  // The compute message replaces the SDK's; the trace lines after it vary from run to run.
  const std::string first_line =
      "ERROR: execute command: run command: Service 'compute' required for this command group, "
      "but it is not available in your Rozuz region.\n";
  EXPECT_EQ(region.err.substr(0, first_line.size()), first_line) << region.err;
  EXPECT_EQ(region.out, "");

  Outcome bare = Tq({"compute"});
  EXPECT_EQ(bare.code, 1);
  EXPECT_EQ(bare.out, "");
  EXPECT_EQ(bare.err,
            "ERROR: execute command: run command: command name argument expected\n"
            "Usage:\n"
            "  tq compute <group|command> [optional flags]\n"
            "\n"
            "For detailed information on this command and its flags, run:\n"
            "  tq compute --help\n");
}

// A refused value names its flag, whichever kind of value refused it.
TEST_F(ComputeE2ETest, RefusedFlagValuesNameTheFlag) {
  struct Case {
    std::vector<std::string> flag;
    std::string err;
  };
  const Case cases[] = {
      {{"--memory", "12X"},
       R"(invalid argument "12X" for "--memory" flag: strconv.UnmarshalText: parsing "12X": )"
       "invalid syntax"},
      {{"--maintenance-grace-period", "5x"},
       R"(invalid argument "5x" for "--maintenance-grace-period" flag: time: unknown unit "x" in )"
       R"(duration "5x")"},
      {{"--maintenance-policy", "bogus"},
       R"(invalid argument "bogus" for "--maintenance-policy" flag: Unexpected enum value, )"
       "possible values: ['restart', 'migrate'].\nAny case and underscores are allowed."},
      {{"--cores", "abc"},
       R"(invalid argument "abc" for "--cores" flag: strconv.ParseInt: parsing "abc": invalid )"
       "syntax"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"compute", "instance", "create", "--name", "x"};
    args.insert(args.end(), c.flag.begin(), c.flag.end());
    Outcome run = Tq(args);
    EXPECT_EQ(run.code, 1) << c.flag[0];
    EXPECT_EQ(run.out, "") << c.flag[0];
    EXPECT_EQ(run.err, "ERROR: execute command: " + c.err + "\n") << c.flag[0];
  }
  EXPECT_TRUE(fake_.Calls(kCreate).empty());
}

}  // namespace
}  // namespace tq::e2e
