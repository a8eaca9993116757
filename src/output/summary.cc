#include "output/summary.h"

#include <map>
#include <optional>

#include "lib/gofmt/quote.h"
#include "lib/gofmt/space.h"
#include "output/ascii_table.h"
#include "output/message_value.h"
#include "output/template/column_path.h"
#include "output/template/summary_funcs.h"
#include "output/template/template.h"

namespace tq::output {

namespace pb = google::protobuf;
using lib::errors::Error;
using lib::errors::Errorf;

namespace {

// Keeps the template engine's error (and its typed causes) as a cause of our chain.
class TemplateError final : public lib::errors::Node {
 public:
  explicit TemplateError(tmpl::Error e) : Node(e.text()), error_(std::move(e)) {}
  const tmpl::Error& error() const { return error_; }

 private:
  tmpl::Error error_;
};

ColumnPtr C(std::string name, std::string format) {
  return std::make_shared<const Column>(Column{std::move(name), std::move(format)});
}

using Table = std::map<std::string, std::vector<ColumnPtr>, std::less<>>;

Table MakeDefaults() {
  Table t;
  t["AccessBinding"] = {C("SUBJECT ID", "{{ with .Subject }}{{ .Id }}{{ end }}"),
                        C("ROLE ID", "{{ .RoleId }}")};
  t["AccessBindingDelta"] = {
      C("ACTION", "{{ .Action }}"), C("ROLE ID", "{{ with .AccessBinding }}{{ .RoleId }}{{ end }}"),
      C("SUBJECT ID", "{{ with .AccessBinding }}{{ with .Subject }}{{ .Id }}{{ end }}{{ end }}"),
      C("SUBJECT TYPE",
        "{{ with .AccessBinding }}{{ with .Subject }}{{ .Type }}{{ end }}{{ end }}")};
  t["AccessPolicy"] = {C("ID", "{{ .Id }}"),
                       C("NAME", "{{ .Name }}"),
                       C("ORGANIZATION ID", "{{ .OrganizationId }}"),
                       C("CARDINALITY", "{{ .Cardinality }}"),
                       C("DEPRECATED", "{{ .IsDeprecated }}"),
                       C("DESCRIPTION", "{{ .Description }}")};
  t["AccessPolicyBinding"] = {C("ID", "{{ .Id }}"),
                              C("TEMPLATE ID", "{{ .AccessPolicyTemplateId }}")};
  t["ParameterDefinition"] = {C("NAME", "{{ .Name }}"),
                              C("TYPE", "{{ .Type }}"),
                              C("ARRAY", "{{ .Array }}"),
                              C("OPTIONAL", "{{ .Optional }}"),
                              C("DEFAULT", "{{ .DefaultValue }}"),
                              C("DESCRIPTION", "{{ .Description }}")};
  t["Group"] = {C("ID", "{{ .Id }}"), C("NAME", "{{ .Name }}"), C("TYPE", "{{ .Type }}")};
  t["Organization"] = {C("ID", "{{ .Id }}"), C("NAME", "{{ .Name }}")};
  t["Restriction"] = {C("RESTRICTION TYPE ID", "{{ .RestrictionTypeId }}"),
                      C("KIND", "{{ .RestrictionKind }}"), C("ADDED AT", "{{ .AddedAt }}"),
                      C("ADDED BY", "{{ .AddedBy }}")};
  t["QuotaMetric"] = {C("NAME", "{{ .Name }}"), C("USAGE", "{{ .Usage }}"),
                      C("VALUE", "{{ .Value }}"), C("LIMIT", "{{ .Limit }}")};
  t["QuotaLimit"] = {C("QUOTA ID", "{{ .QuotaId }}"), C("USAGE", "{{ .Usage }}"),
                     C("LIMIT", "{{ .Limit }}")};
  t["Reference"] = {C("TYPE", "{{ .Type }}"),
                    C("REFERRER TYPE", "{{ with .Referrer }}{{ .Type }}{{ end }}"),
                    C("REFERRER ID", "{{ with .Referrer }}{{ .Id }}{{ end }}")};
  t["Operation"] = {
      C("ID", "{{ .Id }}"),
      C("CREATED AT", "{{ .CreatedAt }}"),
      C("CREATED BY", "{{ .CreatedBy }}"),
      C("MODIFIED AT", "{{ .ModifiedAt }}"),
      C("STATUS",
        "{{ if .Done }}{{ if operationResultHasError .Result }}ERROR{{ else }}DONE{{ end "
        "}}{{ else }}RUNNING{{ end }}"),
      C("DESCRIPTION", "{{ .Description }}")};
  t["FlowRow"] = {C("IDX/REV", "{{ .IdxRev }}"), C("ROOT", "{{ .Root }}"),
                  C("PROTO", "{{ .Proto }}"),    C("ADDRESSES", "{{ .Addresses }}"),
                  C("ACTION", "{{ .Action }}"),  C("FLAGS", "{{ .Flags }}"),
                  C("PKTS", "{{ .Pkts }}"),      C("ROUTES", "{{ .Routes }}")};
  t["FlowGroupRow"] = {C("CLASS", "{{ .Class }}"), C("COUNT", "{{ .Count }}")};
  t["TaskRow"] = {C("ID", "{{ .ID }}"),
                  C("OPERATION", "{{ .Operation }}"),
                  C("TARGET", "{{ .Target }}"),
                  C("FUNCTION", "{{ .Function }}"),
                  C("STAGE", "{{ .Stage }}"),
                  C("ERROR", "{{ .Error }}"),
                  C("CREATED AT", "{{ .CreatedAt }}")};
  t["SubjectAccessBinding"] = {C("ROLE ID", "{{ .RoleId }}"),
                               C("RESOURCE ID", "{{ with .Resource }}{{ .Id }}{{ end }}"),
                               C("RESOURCE TYPE", "{{ with .Resource }}{{ .Type }}{{ end }}"),
                               C("SUBJECT ID", "{{ with .Subject }}{{ .Id }}{{ end }}"),
                               C("SUBJECT TYPE", "{{ with .Subject }}{{ .Type }}{{ end }}"),
                               C("IS SYSTEM", "{{ .IsSystem }}")};
  t["iam.Subject"] = {C("SUB", "{{ .Sub }}"), C("NAME", "{{ .Name }}"), C("TYPE", "{{ .Type }}"),
                      C("STATUS", "{{ .Status }}"), C("CREATED AT", "{{ .CreatedAt }}")};
  std::vector<ColumnPtr> id_name_description = {C("ID", "{{ .Id }}"), C("NAME", "{{ .Name }}"),
                                                C("DESCRIPTION", "{{ .Description }}")};
  // Full identities: the package of the message and its Go type name.
  t["tarvon.rozuz.organizationmanager.v1.Group"] = id_name_description;
  // ...and the shared access-policy command code's own records.
  std::vector<ColumnPtr> template_id = {C("TEMPLATE ID", "{{ .AccessPolicyTemplateId }}")};
  t["tarvon.rozuz.access.AccessPolicy"] = id_name_description;
  t[std::string(kAccessPolicyPackage) + ".AccessPolicy"] = id_name_description;
  t["tarvon.rozuz.access.AccessPolicyBinding"] = template_id;
  t[std::string(kAccessPolicyPackage) + ".AccessPolicyBinding"] = template_id;
  return t;
}

const Table& Defaults() {
  static const Table* const kTable = new Table(MakeDefaults());
  return *kTable;
}

// Elements of the value, or an error for values that are not records or lists.
lib::errors::Result<std::vector<tmpl::Value>> NormalizeToSlice(const Result& value) {
  std::vector<tmpl::Value> out;
  switch (value.kind()) {
    case Result::Kind::kNone:
      return out;
    case Result::Kind::kMessage:
      if (value.message() == nullptr) return out;
      out.push_back(MessageValue(value.message(), value.type(), value.view()));
      return out;
    case Result::Kind::kMessageList:
      for (const MessagePtr& m : value.messages())
        out.push_back(MessageValue(m, value.type(), value.view()));
      return out;
    case Result::Kind::kTextList: {
      for (const std::string& s : value.texts()) out.push_back(tmpl::Value::String(s));
      return out;
    }
    case Result::Kind::kBytes: {
      for (char c : value.text()) out.push_back(tmpl::Value::Uint(uint8_t(c), tmpl::Uint8Type()));
      return out;
    }
    case Result::Kind::kCustom:
      if (const RecordRows* rows = value.As<RecordRows>()) return rows->Rows();
      return lib::errors::New("normalizeToSlice: expected struct or slice, got struct");
    default: {
      std::string kind = "interface";
      switch (value.kind()) {
        case Result::Kind::kText:
          kind = "string";
          break;
        case Result::Kind::kInt:
          kind = "int64";
          break;
        case Result::Kind::kUint:
          kind = "uint64";
          break;
        case Result::Kind::kFloat:
          kind = "float64";
          break;
        case Result::Kind::kBool:
          kind = "bool";
          break;
        case Result::Kind::kGeneric:
          kind = value.generic().is_object()  ? "map"
                 : value.generic().is_array() ? "slice"
                                              : "interface";
          break;
        default:
          kind = "struct";
      }
      if (value.kind() == Result::Kind::kGeneric && value.generic().is_array()) {
        for (size_t i = 0; i < value.generic().size(); ++i) out.emplace_back();
        return out;
      }
      return lib::errors::New("normalizeToSlice: expected struct or slice, got " + kind);
    }
  }
}

// The record type of the first element that is (or points to) a record.
// View-backed messages are known by their record type name alone: the
// generated records live in no package that the default columns name.
std::optional<RecordIdentity> ElementIdentity(const Result& value,
                                              const std::vector<tmpl::Value>& elements) {
  if (value.kind() == Result::Kind::kMessage || value.kind() == Result::Kind::kMessageList) {
    bool any_record = false;
    for (const MessagePtr& m : value.messages()) any_record = any_record || m != nullptr;
    if (!any_record || value.type() == nullptr) return std::nullopt;
    if (value.view() == View::kView) {
      return RecordIdentity{"", value.overlay().RecordTypeName(value.type())};
    }
    return RecordIdentity{value.type()->file()->package(), GoTypeName(value.type())};
  }
  const RecordRows* rows = value.As<RecordRows>();
  if (rows == nullptr) return std::nullopt;
  for (const tmpl::Value& e : elements) {
    auto [v, nil] = tmpl::Indirect(e);
    if (nil || v.kind() != tmpl::Kind::kRecord) continue;
    const std::string& name = v.type()->name;
    return RecordIdentity{rows->PackagePath(), name.substr(name.rfind('.') + 1)};
  }
  return std::nullopt;
}

}  // namespace

ColumnPtr NewColumnFromPath(const std::string& path) {
  return std::make_shared<const Column>(Column{path, tmpl::ColumnTemplateForPath(path)});
}

const Error& ErrNoColumnValues() {
  static const Error* const kErr =
      new Error(lib::errors::New("summary output has no column values"));
  return *kErr;
}

bool IsEmptySummary(const Error& err) { return lib::errors::Is(err, ErrNoColumnValues()); }

std::vector<ColumnPtr> DefaultColumnsFor(const RecordIdentity& id) {
  const Table& t = Defaults();
  const std::string& pkg = id.package_path;
  if (!pkg.empty()) {
    if (auto it = t.find(pkg + "." + id.type_name); it != t.end()) return it->second;
    std::string tail = pkg.substr(pkg.find_last_of("./") + 1);
    if (!tail.empty()) {
      if (auto it = t.find(tail + "." + id.type_name); it != t.end()) return it->second;
    }
  }
  if (auto it = t.find(id.type_name); it != t.end()) return it->second;
  return {};
}

std::vector<ColumnPtr> DefaultColumnsFor(const pb::Descriptor* type) {
  return DefaultColumnsFor(RecordIdentity{type->file()->package(), GoTypeName(type)});
}

lib::errors::Result<std::string> SummaryEncoder::Encode(const Result& value) {
  auto elements = NormalizeToSlice(value);
  if (!elements.ok()) return elements.error();
  if (elements->empty()) return std::string();

  std::vector<ColumnPtr> columns = columns_;
  bool lenient = false;
  if (columns.empty()) {
    if (std::optional<RecordIdentity> id = ElementIdentity(value, *elements)) {
      columns = DefaultColumnsFor(*id);
    }
  }
  if (columns.empty()) {
    columns = {C("id", "{{ .Id }}"), C("name", "{{ .Name }}"),
               C("description", "{{ .Description }}")};
    lenient = true;
  }

  std::vector<tmpl::Template> templates;
  for (size_t i = 0; i < columns.size(); ++i) {
    tmpl::Template t("");
    t.Funcs(tmpl::SummaryFuncs()).Option({"missingkey=default"});
    if (auto err = t.Parse(columns[i]->format)) {
      return Errorf("column %d template parse: %w (format=%q)", i,
                    lib::errors::Make<TemplateError>(*err), columns[i]->format);
    }
    templates.push_back(std::move(t));
  }

  std::vector<std::vector<std::string>> rows;
  bool any_element = false;
  for (size_t r = 0; r < elements->size(); ++r) {
    const tmpl::Value& element = (*elements)[r];
    std::vector<std::string> row;
    bool null = !element.IsValid() || element.IsNil();
    any_element = any_element || !null;
    for (size_t c = 0; c < columns.size(); ++c) {
      std::string cell;
      if (!null) {
        if (auto err = templates[c].Execute(&cell, element)) {
          bool tolerated = err->Find(tmpl::Error::Code::kNilField) != nullptr ||
                           (lenient && err->Find(tmpl::Error::Code::kMissingField) != nullptr);
          if (!tolerated) {
            return Errorf("row %d column %q: %w", r + 1, columns[c]->name,
                          lib::errors::Make<TemplateError>(*err));
          }
        }
      }
      row.push_back(std::move(cell));
    }
    rows.push_back(std::move(row));
  }

  bool all_blank = true;
  for (const auto& row : rows) {
    for (const auto& cell : row) {
      if (!lib::gofmt::TrimSpace(cell).empty()) all_blank = false;
    }
  }
  if (!rows.empty() && all_blank && any_element) return ErrNoColumnValues();

  AsciiTable table;
  std::vector<std::string> header;
  for (const ColumnPtr& c : columns) header.push_back(c->name);
  table.SetHeader(header);
  for (const auto& row : rows) table.Append(row);
  return table.Render();
}

}  // namespace tq::output
