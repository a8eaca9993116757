#include "config/v2_document.h"

#include "config/boundaries.h"
#include "config/profile_fields.h"
#include "config/write_atomic.h"
#include "config/yaml_errors.h"
#include "lib/yaml/decoder.h"
#include "lib/yaml/emitter.h"

namespace tq::config {

using lib::yaml::Decoder;
using lib::yaml::DocNode;
using lib::yaml::DocToYaml;
using lib::yaml::ParseYAML;

namespace {

using lib::yaml::Node;

using F = ProfileField::Kind;

Node Text(const std::string& s) { return Node::CompatString(s); }

Node EncodeProfile(const V2Profile& p) {
  Node m = Node::Mapping();
  for (const ProfileField& f : ProfileFields()) {
    if (f.key == nullptr) continue;
    switch (f.kind) {
      case F::kText:
        if (f.always || !(p.*f.text).empty()) m.Add(f.key, Text(p.*f.text));
        break;
      case F::kFlag:
        if (p.*f.flag) m.Add(f.key, Node::Bool(true));
        break;
      case F::kInt:
        if (p.*f.number) m.Add(f.key, Node::Plain(std::to_string(p.*f.number)));
        break;
      case F::kKey:
        if (p.*f.account_key) m.Add(f.key, KeyToYAML(*(p.*f.account_key)));
        break;
      case F::kList:
        if (p.*f.list && !(p.*f.list)->empty()) {
          Node seq = Node::Sequence();
          for (const std::string& s : *(p.*f.list)) seq.Append(Text(s));
          m.Add(f.key, std::move(seq));
        }
        break;
      case F::kBoundaries:
        if (p.resource_boundaries && !p.resource_boundaries->empty()) {
          Node seq = Node::Sequence();
          for (const ResourceBoundary& b : *p.resource_boundaries) seq.Append(BoundaryToYaml(b));
          m.Add(f.key, std::move(seq));
        }
        break;
      case F::kS3:
        if (!(p.s3 == V2S3Config{})) m.Add(f.key, EncodeS3(p.s3));
        break;
      case F::kExtensions:
        if (!p.extensions.empty()) {
          Node ext = Node::Mapping();
          for (const auto& [name, value] : p.extensions) ext.Add(Text(name), DocToYaml(value));
          m.Add(f.key, std::move(ext));
        }
        break;
      case F::kEndpoints:
        break;
    }
  }
  return m;
}

Node EncodeService(const V2Service& s) {
  Node m = Node::Mapping();
  if (!s.based_on.empty()) m.Add("based-on", Text(s.based_on));
  if (s.endpoint) {
    Node e = Node::Mapping();
    e.Add("address", Text(s.endpoint->address));
    e.Add("plaintext", Node::Bool(s.endpoint->plaintext));
    e.Add("insecure", Node::Bool(s.endpoint->insecure));
    m.Add("endpoint", std::move(e));
  }
  if (s.version_api) m.Add("version", Node::Plain(std::to_string(*s.version_api)));
  return m;
}

void DecodeList(Decoder& d, const DocNode& node, std::optional<std::vector<std::string>>& out) {
  if (node.IsNull()) {
    out.reset();
    return;
  }
  if (node.kind != DocNode::Kind::kSequence) return d.Mismatch(node, "[]string");
  out.emplace();
  for (const DocNode& item : node.content) {
    std::string s;
    d.String(item, &s);
    out->push_back(std::move(s));
  }
}

void DecodeProfile(Decoder& d, const DocNode& node, V2Profile& p) {
  d.Record(node, "configfile.V2ProfileYAML", [&](const std::string& key, const DocNode& v) {
    for (const ProfileField& f : ProfileFields()) {
      if (f.key == nullptr || key != f.key) continue;
      switch (f.kind) {
        case F::kText:
          d.String(v, &(p.*f.text));
          break;
        case F::kFlag:
          d.Bool(v, &(p.*f.flag));
          break;
        case F::kInt:
          d.Int(v, &(p.*f.number));
          break;
        case F::kKey:
          if (v.IsNull()) {
            (p.*f.account_key).reset();
          } else if (auto k = KeyFromYAML(v); k.ok()) {
            p.*f.account_key = std::move(k).value();
          } else {
            d.Abort(k.error());
          }
          break;
        case F::kList:
          DecodeList(d, v, p.*f.list);
          break;
        case F::kBoundaries:
          if (auto b = DecodeResourceBoundaries(v); b.ok()) {
            p.resource_boundaries = std::move(b).value();
          } else {
            d.Abort(b.error());
          }
          break;
        case F::kS3:
          DecodeS3(d, v, "configfile.V2S3Config", p.s3);
          break;
        case F::kExtensions:
          d.Map(v, "map[string]interface {}",
                [&](const std::string& name, const DocNode& x) { p.extensions[name] = x; });
          break;
        case F::kEndpoints:
          break;
      }
      return true;
    }
    return false;
  });
}

void DecodeService(Decoder& d, const DocNode& node, V2Service& s) {
  d.Record(node, "configfile.V2Service", [&](const std::string& key, const DocNode& v) {
    if (key == "based-on") return d.String(v, &s.based_on), true;
    if (key == "version") {
      if (!v.IsNull()) {
        int64_t n = 0;
        d.Int(v, &n);
        s.version_api = static_cast<int>(n);
      }
      return true;
    }
    if (key == "endpoint") {
      if (!v.IsNull()) s.endpoint.emplace();
      d.Record(v, "endpointconfig.Endpoint", [&](const std::string& k, const DocNode& x) {
        if (k == "address") return d.String(x, &s.endpoint->address), true;
        if (k == "plaintext") return d.Bool(x, &s.endpoint->plaintext), true;
        if (k == "insecure") return d.Bool(x, &s.endpoint->insecure), true;
        return false;
      });
      return true;
    }
    return false;
  });
}

}  // namespace

lib::errors::Result<std::string> EncodeV2ConfigFileSpec(const V2ConfigFileSpec& spec) {
  Node root = Node::Mapping();
  if (spec.version) root.Add("version", Node::Plain(std::to_string(spec.version)));
  if (!spec.current_profile.empty()) root.Add("current-profile", Text(spec.current_profile));
  root.Add("keep-log-files", Node::Plain(std::to_string(spec.keep_log_files)));
  root.Add("keep-log-days", Node::Plain(std::to_string(spec.keep_log_days)));
  if (!spec.profiles.empty()) {
    Node profiles = Node::Mapping();
    for (const auto& [name, p] : spec.profiles) profiles.Add(Text(name), EncodeProfile(p));
    root.Add("profiles", std::move(profiles));
  }
  if (!spec.services.empty()) {
    Node services = Node::Mapping();
    for (const auto& [name, s] : spec.services) services.Add(Text(name), EncodeService(s));
    root.Add("services", std::move(services));
  }
  return lib::yaml::Emit(root, 2);
}

lib::errors::Result<V2ConfigFileSpec> DecodeV2ConfigFileSpec(std::string_view text) {
  auto doc = ParseYAML(text);
  if (!doc.ok()) return doc.error();
  V2ConfigFileSpec spec;
  Decoder d;
  auto int_field = [&](const DocNode& v, int& out) {
    int64_t n = out;
    d.Int(v, &n);
    out = static_cast<int>(n);
  };
  d.Record(*doc, "configfile.V2ConfigFileSpec", [&](const std::string& key, const DocNode& v) {
    if (key == "version") return int_field(v, spec.version), true;
    if (key == "current-profile") return d.String(v, &spec.current_profile), true;
    if (key == "keep-log-files") return int_field(v, spec.keep_log_files), true;
    if (key == "keep-log-days") return int_field(v, spec.keep_log_days), true;
    if (key == "profiles") {
      d.Map(v, "map[string]*configfile.V2Profile", [&](const std::string& name, const DocNode& x) {
        DecodeProfile(d, x, spec.profiles[name]);
      });
      return true;
    }
    if (key == "services") {
      d.Map(v, "map[string]*configfile.V2Service", [&](const std::string& name, const DocNode& x) {
        DecodeService(d, x, spec.services[name]);
      });
      return true;
    }
    return false;
  });
  if (auto err = d.Finish()) return LegacyYAMLError(err, "config");
  return spec;
}

lib::errors::Error SaveV2ConfigFileSpec(lib::fs::FileSystem& fs, const std::string& path,
                                        const V2ConfigFileSpec* spec) {
  if (spec == nullptr) return lib::errors::New("config spec is nil");
  auto text = EncodeV2ConfigFileSpec(*spec);
  if (!text.ok()) return lib::errors::Errorf("marshal config spec: %w", text.error());
  return WriteAtomic(fs, path, *text, "->");
}

}  // namespace tq::config
