#include "reqbuild/updatemask/mask_flag_set.h"

#include <algorithm>
#include <set>

#include "lib/errors/client_error.h"
#include "lib/validate/update_mask_checker.h"
#include "reqbuild/updatemask/path_map.h"

namespace tq::reqbuild::updatemask {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using lib::errors::Error;

constexpr char kShorthandJsonType[] = "shorthand/json";

std::string Trim(std::string_view s) {
  const char* ws = " \t\n\r\v\f";
  size_t b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return "";
  size_t e = s.find_last_not_of(ws);
  return std::string(s.substr(b, e - b + 1));
}

std::vector<std::string> SplitAndTrim(const std::vector<std::string>& entries) {
  std::vector<std::string> out;
  for (const std::string& entry : entries) {
    size_t start = 0;
    while (true) {
      size_t comma = entry.find(',', start);
      std::string piece = Trim(std::string_view(entry).substr(
          start, comma == std::string::npos ? std::string::npos : comma - start));
      if (!piece.empty()) out.push_back(std::move(piece));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  return out;
}

std::vector<std::string> SortedUnique(const std::vector<std::string>& paths) {
  std::set<std::string> s;
  for (const std::string& p : paths) {
    if (!p.empty()) s.insert(p);
  }
  return {s.begin(), s.end()};
}

std::vector<std::string> Trusted(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  for (const std::string& p : paths) out.push_back(NormalizeFieldMaskPath(p));
  return out;
}

std::vector<std::string> MapAll(const PathMap& map, const std::vector<std::string>& keys) {
  std::vector<std::string> out;
  for (const std::string& k : keys) {
    std::string v = map.Lookup(k);
    if (!v.empty()) out.push_back(std::move(v));
  }
  return out;
}

lib::errors::Result<std::vector<std::string>> Finalize(const std::vector<std::string>& paths,
                                                       const Message& request,
                                                       const std::vector<std::string>& excluded) {
  std::vector<std::string> normalized = Trusted(paths);
  std::vector<lib::validate::UpdateMaskOption> options;
  if (!excluded.empty()) options.push_back(lib::validate::WithExcludedFields(excluded));
  auto factory = lib::validate::UpdateMaskCheckerFactory::NewV2(request.GetDescriptor(), options);
  if (!factory.ok()) {
    return lib::errors::ClientWithMessage(factory.error(), "failed to create updateFactory");
  }
  if (Error err = factory.value()->ValidatePaths(normalized)) {
    return lib::errors::ClientWithMessage(
        err, "tq internal error: invalid field mask in update request");
  }
  return normalized;
}

Error ValidateResourcePath(const Descriptor* resource, const std::string& path) {
  if (path.empty()) return lib::errors::New("empty path");
  const Descriptor* current = resource;
  size_t start = 0;
  while (true) {
    size_t dot = path.find('.', start);
    std::string segment =
        path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (current == nullptr) {
      return lib::errors::Errorf("path %q: segment %q has no parent message", path, segment);
    }
    const FieldDescriptor* f = current->FindFieldByName(segment);
    if (f == nullptr) {
      return lib::errors::Errorf("path %q: unknown field %q in message %q", path, segment,
                                 current->full_name());
    }
    if (dot == std::string::npos) return nullptr;
    // A map field's message type is its entry (key, value).
    current = f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE ? f->message_type() : nullptr;
    start = dot + 1;
  }
}

lib::errors::Result<std::vector<std::string>> FinalizeAIP134(const std::vector<std::string>& paths,
                                                             std::string_view resource_field,
                                                             const Descriptor* resource) {
  std::vector<std::string> kept;
  const std::string prefix = std::string(resource_field) + ".";
  for (const std::string& raw : paths) {
    std::string p = NormalizeFieldMaskPath(raw);
    if (p.rfind(prefix, 0) == 0) {
      p = p.substr(prefix.size());
    } else if (p == resource_field) {
      p.clear();
    }
    if (p.empty()) continue;
    if (Error err = ValidateResourcePath(resource, p)) {
      return lib::errors::ClientWithMessage(
          err, "tq internal error: invalid field mask in AIP-134 update request");
    }
    kept.push_back(std::move(p));
  }
  return SortedUnique(kept);
}

}  // namespace

void MaskFlagSet::BindUpdateMaskFlag() {
  fs_->StringSliceVarP(&update_mask_paths_, kUpdateMaskFlag, "", {}, kUpdateMaskUsage);
}

bool MaskFlagSet::ExplicitGiven(const std::vector<std::string>& explicit_paths) const {
  return fs_->Lookup(kUpdateMaskFlag) != nullptr && fs_->Changed(kUpdateMaskFlag) &&
         !explicit_paths.empty();
}

std::vector<std::string> MaskFlagSet::FromCommandLine(
    const PathMap& map, const std::vector<std::string>& explicit_paths) {
  std::vector<std::string> paths =
      MapAll(map, recorded_ != nullptr ? recorded_->Take() : std::vector<std::string>{});
  fs_->VisitAll([&](cli::Flag& f) {
    if (f.hidden || !f.changed) return;
    if (f.value != nullptr && f.value->Type() == kShorthandJsonType) return;
    static const std::set<std::string, std::less<>> kSkipped = {
        "async", "update-mask", "example-json", "example-yaml", "request-file"};
    if (kSkipped.count(f.name) != 0) return;
    std::string v = map.Lookup(f.name);
    if (!v.empty()) paths.push_back(std::move(v));
  });
  paths.insert(paths.end(), explicit_paths.begin(), explicit_paths.end());
  return SortedUnique(paths);
}

lib::errors::Result<std::vector<std::string>> MaskFlagSet::GenerateUpdateMask(
    const MaskRequest& request, const RequestBodyMeta& meta) {
  const PathMap map = PathMap::Build(*request.message, *request.view, *request.views);
  const std::vector<std::string> explicit_paths = SplitAndTrim(update_mask_paths_);
  const std::vector<std::string> excluded = ExcludedFields(*request.view);
  if (ExplicitGiven(explicit_paths)) return Trusted(explicit_paths);
  if (meta.has_update_mask_key) return Trusted(FileMaskPaths(*request.message));
  if (!meta.top_level_keys.empty()) {
    return Finalize(SortedUnique(MapAll(map, meta.top_level_keys)), *request.message, excluded);
  }
  return Finalize(FromCommandLine(map, explicit_paths), *request.message, excluded);
}

lib::errors::Result<std::vector<std::string>> MaskFlagSet::GenerateAIP134UpdateMask(
    const MaskRequest& request, std::string_view resource_field, const RequestBodyMeta& meta) {
  if (request.message == nullptr) return lib::errors::NewClientError({"AIP-134 mask: nil request"});
  const Descriptor* d = request.message->GetDescriptor();
  const FieldDescriptor* f = d->FindFieldByName(std::string(resource_field));
  if (f == nullptr) {
    return lib::errors::ClientErrorf("AIP-134 mask: request %q has no field %q", d->full_name(),
                                     resource_field);
  }
  if (f->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) {
    return lib::errors::ClientErrorf("AIP-134 mask: request field %q is not a message",
                                     resource_field);
  }
  const Descriptor* resource = f->message_type();
  const PathMap map = PathMap::Build(*request.message, *request.view, *request.views);
  const std::vector<std::string> explicit_paths = SplitAndTrim(update_mask_paths_);
  if (ExplicitGiven(explicit_paths))
    return FinalizeAIP134(explicit_paths, resource_field, resource);
  if (meta.has_update_mask_key) {
    return FinalizeAIP134(FileMaskPaths(*request.message), resource_field, resource);
  }
  if (!meta.top_level_keys.empty()) {
    return FinalizeAIP134(SortedUnique(MapAll(map, meta.top_level_keys)), resource_field, resource);
  }
  return FinalizeAIP134(FromCommandLine(map, explicit_paths), resource_field, resource);
}

namespace {

const FieldDescriptor* UpdateMaskField(const Message& request) {
  const FieldDescriptor* f = request.GetDescriptor()->FindFieldByName("update_mask");
  if (f == nullptr || f->is_repeated() || f->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE ||
      f->message_type()->full_name() != "google.protobuf.FieldMask") {
    return nullptr;
  }
  return f;
}

}  // namespace

std::vector<std::string> FileMaskPaths(const Message& request) {
  const FieldDescriptor* f = UpdateMaskField(request);
  if (f == nullptr || !request.GetReflection()->HasField(request, f)) return {};
  const Message& mask = request.GetReflection()->GetMessage(request, f);
  const FieldDescriptor* paths = mask.GetDescriptor()->FindFieldByName("paths");
  std::vector<std::string> out;
  const int n = mask.GetReflection()->FieldSize(mask, paths);
  for (int i = 0; i < n; ++i)
    out.push_back(mask.GetReflection()->GetRepeatedString(mask, paths, i));
  return out;
}

bool StoreUpdateMask(Message* request, const std::vector<std::string>& paths) {
  const FieldDescriptor* f = UpdateMaskField(*request);
  if (f == nullptr) return false;
  Message* mask = request->GetReflection()->MutableMessage(request, f);
  mask->Clear();
  const FieldDescriptor* pf = mask->GetDescriptor()->FindFieldByName("paths");
  for (const std::string& p : paths) mask->GetReflection()->AddString(mask, pf, p);
  return true;
}

}  // namespace tq::reqbuild::updatemask
