// Every rule of the schema parses and every pattern compiles: the checks that
// a broken rule would otherwise fail only when a request reaches it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/validate/validator.h"
#include "schema/pool.h"

namespace tq::lib::validate {
namespace {

namespace pb = google::protobuf;

// A failure names each field whose rule is broken: mend the schema file.
TEST(SchemaRules, EveryRuleOfThePoolParsesAndCompiles) {
  std::vector<std::string> faults;
  size_t messages = 0, with_rules = 0;
  std::function<void(const pb::Descriptor*)> walk = [&](const pb::Descriptor* d) {
    ++messages;
    if (HasRules(d)) {
      ++with_rules;
      std::string error = RuleError(d);
      if (!error.empty()) faults.push_back(error);
    }
    for (int i = 0; i < d->nested_type_count(); ++i) walk(d->nested_type(i));
  };
  for (const std::string& name : schema::AllFileNames()) {
    const pb::FileDescriptor* file = schema::Pool()->FindFileByName(name);
    ASSERT_NE(file, nullptr) << name;
    for (int i = 0; i < file->message_type_count(); ++i) walk(file->message_type(i));
  }
  std::string report;
  for (const std::string& f : faults) report += "\n  " + f;
  EXPECT_TRUE(faults.empty()) << faults.size() << " messages with broken rules:" << report;
  EXPECT_GT(messages, 5000u);
  EXPECT_GT(with_rules, 1000u);
}

}  // namespace
}  // namespace tq::lib::validate
