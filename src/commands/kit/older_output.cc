#include "commands/kit/older_output.h"

#include <google/protobuf/message.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "commands/kit/run_services.h"
#include "framework/runner_traits.h"
#include "lib/errors/panic.h"
#include "output/legacy_output.h"
#include "schema/pool.h"

namespace tq::commands::kit {
namespace {

namespace errs = lib::errors;
namespace pb = google::protobuf;
using Row = pb::Message;

const pb::FieldDescriptor* Field(const Row& row, const std::string& name) {
  const pb::FieldDescriptor* f = row.GetDescriptor()->FindFieldByName(name);
  if (f == nullptr) errs::Panicf("table: %s has no field %s", row.GetTypeName(), name);
  return f;
}

class OlderOutputRunner final : public framework::BindRunner,
                                public framework::InteractionRequirement {
 public:
  OlderOutputRunner(std::shared_ptr<framework::BindRunner> wrapped,
                    const output::TextEncoderRegistry* tables)
      : wrapped_(std::move(wrapped)), tables_(tables) {}

  errs::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& flags,
                                               framework::Dependencies* deps) override {
    return wrapped_->BindFlags(flags, deps);
  }
  errs::Error RegisterFlagCompletion(cli::Command& cmd, framework::Dependencies* deps) override {
    return wrapped_->RegisterFlagCompletion(cmd, deps);
  }
  errs::Result<framework::Value> Run(const framework::Context& ctx, framework::Dependencies* deps,
                                     const std::vector<std::string>& args) override {
    auto result = wrapped_->Run(ctx, deps, args);
    if (!result.ok()) return result.error();
    framework::Value value = std::move(result).value();
    const auto* out = std::any_cast<output::Result>(&value);
    // A value the output layer does not know keeps the framework's own printing.
    if (out == nullptr) return value;
    if (out->empty()) return framework::Value();
    std::string jq;
    if (auto services = ServicesOf(deps)) jq = services->Profile().jq;
    output::RegisterLegacyEncoders();
    return framework::Value(output::Result::Custom(
        std::make_shared<output::LegacyOutput>(*out, false, std::move(jq), tables_)));
  }
  bool RequiresInteraction() const override {
    const auto* inner = dynamic_cast<const framework::InteractionRequirement*>(wrapped_.get());
    return inner != nullptr && inner->RequiresInteraction();
  }

 private:
  std::shared_ptr<framework::BindRunner> wrapped_;
  const output::TextEncoderRegistry* tables_;
};

}  // namespace

framework::CommandPtr WithOlderOutput(framework::CommandPtr cmd,
                                      const output::TextEncoderRegistry* tables) {
  if (cmd == nullptr) return cmd;
  cmd->default_output_format = "text";
  if (cmd->bind_runner != nullptr) {
    cmd->bind_runner = std::make_shared<OlderOutputRunner>(std::move(cmd->bind_runner), tables);
  }
  for (const framework::CommandPtr& child : cmd->sub_commands) WithOlderOutput(child, tables);
  return cmd;
}

output::CellPrinter FieldColumn(std::string header, std::string field) {
  return Column(std::move(header), [field](const Row& row) {
    return row.GetReflection()->GetString(row, Field(row, field));
  });
}

output::CellPrinter EnumColumn(std::string header, std::string field) {
  return Column(std::move(header), [field](const Row& row) {
    const pb::FieldDescriptor* f = Field(row, field);
    int n = row.GetReflection()->GetEnumValue(row, f);
    const pb::EnumValueDescriptor* v = f->enum_type()->FindValueByNumber(n);
    return v != nullptr ? v->name() : std::to_string(n);
  });
}

output::CellPrinter BracketedColumn(std::string header, std::string field) {
  return Column(std::move(header), [field](const Row& row) {
    const pb::FieldDescriptor* f = Field(row, field);
    std::string out = "[";
    for (int i = 0; i < row.GetReflection()->FieldSize(row, f); ++i) {
      if (i > 0) out += " ";
      out += row.GetReflection()->GetRepeatedString(row, f, i);
    }
    return out + "]";
  });
}

output::CellPrinter Column(std::string header, std::function<std::string(const Row&)> get) {
  return {std::move(header), output::Align::kDefault, std::move(get)};
}

std::string TimestampCell(const Row& row, const std::string& field) {
  const pb::FieldDescriptor* f = Field(row, field);
  if (!row.GetReflection()->HasField(row, f)) return "";
  const Row& ts = row.GetReflection()->GetMessage(row, f);
  std::time_t secs =
      static_cast<std::time_t>(ts.GetReflection()->GetInt64(ts, Field(ts, "seconds")));
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

std::vector<output::CellPrinter> OperationColumns() {
  auto status = [](const Row& op) -> std::string {
    const pb::FieldDescriptor* error = Field(op, "error");
    if (op.GetReflection()->HasField(op, error)) {
      const Row& st = op.GetReflection()->GetMessage(op, error);
      return "ERROR: " + st.GetReflection()->GetString(st, Field(st, "message"));
    }
    return op.GetReflection()->GetBool(op, Field(op, "done")) ? "DONE" : "RUNNING";
  };
  return {FieldColumn("ID", "id"),
          Column("CREATED AT", [](const Row& r) { return TimestampCell(r, "created_at"); }),
          FieldColumn("CREATED BY", "created_by"),
          Column("MODIFIED AT", [](const Row& r) { return TimestampCell(r, "modified_at"); }),
          Column("STATUS", status), FieldColumn("DESCRIPTION", "description")};
}

void MustRegisterTable(output::TextEncoderRegistry& registry, const std::string& type,
                       std::vector<output::CellPrinter> columns) {
  const pb::Descriptor* d = schema::Pool()->FindMessageTypeByName(type);
  if (d == nullptr) errs::Panicf("table: unknown message type %s", type);
  if (errs::Error err = registry.RegisterTableEncoder(d, std::move(columns))) errs::Panic(err);
}

}  // namespace tq::commands::kit
