#include "config/routing.h"

#include "lib/errors/client_error.h"
#include "lib/errors/os_errors.h"
#include "lib/fs/real_file_system.h"
#include "lib/yaml/decoder.h"

namespace tq::config {

using lib::yaml::Decoder;
using lib::yaml::DocNode;
using lib::yaml::ParseYAML;

namespace {

using lib::errors::ClientErrorf;
using lib::errors::Error;
using lib::errors::Errorf;

std::string Trim(std::string_view s) {
  const char* blanks = " \t\r\n\v\f";
  size_t b = s.find_first_not_of(blanks);
  if (b == std::string_view::npos) return "";
  size_t e = s.find_last_not_of(blanks);
  return std::string(s.substr(b, e - b + 1));
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// One override text; errors are the bare reasons.
lib::errors::Result<EndpointOverride> ParseOne(std::string_view text, std::string_view prefix) {
  size_t eq = text.find('=');
  if (eq == std::string_view::npos) {
    return ClientErrorf(
        "missing equals sign; expected path.to.v1.Service=host:port[,insecure][,plaintext]");
  }
  std::string path = Trim(text.substr(0, eq));
  if (path.empty()) return ClientErrorf("empty service path");
  std::vector<std::string_view> items;
  std::string_view rest = text.substr(eq + 1);
  for (;;) {
    size_t comma = rest.find(',');
    items.push_back(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  EndpointOverride out;
  out.address = Trim(items[0]);
  if (out.address.empty()) return ClientErrorf("empty endpoint address");
  for (size_t i = 1; i < items.size(); ++i) {
    std::string word = Trim(items[i]);
    if (word == "insecure") {
      out.transport = EndpointTransport::kInsecure;
    } else if (word == "plaintext") {
      out.transport = EndpointTransport::kPlaintext;
    } else {
      return ClientErrorf("unexpected token %q", std::string(items[i]));
    }
  }
  out.proto_name = std::string(prefix) + path;
  return out;
}

}  // namespace

lib::errors::Result<std::string> NormalizeCommandTreeVersion(std::string_view text) {
  std::string v = Lower(Trim(text));
  if (v == "0" || v == "v0") return std::string("v0");
  if (v == "1" || v == "v1") return std::string("v1");
  return ClientErrorf("invalid command tree version %q (use v0 or v1)", std::string(text));
}

lib::errors::Result<int> CommandTreeVersionToInt(std::string_view text) {
  auto v = NormalizeCommandTreeVersion(text);
  if (!v.ok()) return v.error();
  return *v == "v0" ? 0 : 1;
}

lib::errors::Result<std::string> ParseCommandTreeVersionYAML(const DocNode& version) {
  if (version.kind == DocNode::Kind::kSequence || version.kind == DocNode::Kind::kMapping) {
    return lib::errors::New("services.*.version must be a scalar (v0, v1, 0, or 1)");
  }
  if (version.ShortTag() == "!!int") {
    Decoder d;
    int64_t n = 0;
    d.Int(version, &n);
    if (auto err = d.Finish()) return err;
    if (n == 0) return std::string("v0");
    if (n == 1) return std::string("v1");
    return Errorf("invalid services.*.version integer %d (use 0, 1, v0, or v1)", n);
  }
  return NormalizeCommandTreeVersion(version.value);
}

lib::errors::Result<std::optional<PublicProfileRouting>> LoadPublicProfileRouting(
    const std::string& path) {
  lib::fs::RealFileSystem fs;
  auto text = fs.ReadFile(path);
  if (!text.ok()) return Errorf("read %q: %w", path, text.error());
  auto doc = ParseYAML(*text);
  if (!doc.ok()) return Errorf("parse yaml %q: %w", path, doc.error());
  const DocNode* services = nullptr;
  if (doc->kind == DocNode::Kind::kMapping) {
    for (size_t i = 0; i < doc->MapSize(); ++i) {
      if (doc->Key(i).value == "services") services = &doc->Value(i);
    }
  } else if (!doc->IsNull()) {
    Decoder d;
    d.Mismatch(*doc, "configfile.publicProfileRoutingYAML");
    return Errorf("parse yaml %q: %w", path, d.Finish());
  }
  if (services == nullptr || services->IsNull()) return std::optional<PublicProfileRouting>();
  PublicProfileRouting routing;
  Decoder d;
  Error failure;
  d.Map(*services, "map[string]*configfile.PublicServiceRouting",
        [&](const std::string& name, const DocNode& entry) {
          if (failure || entry.IsNull()) return;
          if (entry.kind != DocNode::Kind::kMapping) {
            Decoder inner;
            inner.Mismatch(entry, "configfile.rawServiceRouting");
            failure = Errorf("decode service routing: %w", inner.Finish());
            return;
          }
          std::optional<std::string> version;
          for (size_t i = 0; i < entry.MapSize() && !failure; ++i) {
            if (entry.Key(i).value != "version" || entry.Value(i).IsNull()) continue;
            auto v = ParseCommandTreeVersionYAML(entry.Value(i));
            if (!v.ok()) {
              failure = v.error();
            } else {
              version = *v;
            }
          }
          routing[name] = version;
        });
  if (!failure) failure = d.Finish();
  if (failure) return Errorf("parse yaml %q: %w", path, failure);
  return std::optional<PublicProfileRouting>(std::move(routing));
}

lib::errors::Result<std::vector<EndpointOverride>> ParseEndpointOverridesWithPrefix(
    const std::vector<std::string>& texts, std::string_view prefix) {
  std::vector<EndpointOverride> out;
  for (const std::string& text : texts) {
    auto parsed = ParseOne(text, prefix);
    if (!parsed.ok()) {
      return lib::errors::ClientWithMessagef(parsed.error(), "invalid --endpoint value %q", text);
    }
    out.push_back(std::move(parsed).value());
  }
  return out;
}

PrefixToEndpoint ApplyEndpointOverrides(const PrefixToEndpoint& endpoints,
                                        const std::vector<EndpointOverride>& overrides) {
  if (overrides.empty()) return endpoints;
  PrefixToEndpoint out = endpoints;
  for (auto it = out.begin(); it != out.end();) {
    bool covered = false;
    for (const EndpointOverride& o : overrides) {
      const std::string& p = it->first;
      covered = covered || p == o.proto_name ||
                (p.size() >= o.proto_name.size() + 2 && p.rfind(o.proto_name + ".", 0) == 0);
    }
    it = covered ? out.erase(it) : std::next(it);
  }
  for (const EndpointOverride& o : overrides) {
    EndpointParams params{o.address, {}};
    if (o.transport == EndpointTransport::kInsecure) {
      params.options.push_back(EndpointOption::kSkipTLSVerify);
    } else if (o.transport == EndpointTransport::kPlaintext) {
      params.options.push_back(EndpointOption::kPlaintext);
    }
    out[o.proto_name] = std::move(params);
  }
  return out;
}

}  // namespace tq::config
