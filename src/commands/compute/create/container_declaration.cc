#include "commands/compute/create/container_declaration.h"

#include <yaml-cpp/yaml.h>

#include "lib/gofmt/sprintf.h"
#include "lib/yaml/document.h"
#include "lib/yaml/emitter.h"
#include "lib/yaml/node.h"

namespace tq::commands::compute::create {

namespace errors = lib::errors;
using lib::yaml::Node;

namespace {

Node Str(const std::string& s) { return Node::CompatString(s); }

Node StrList(const std::vector<std::string>& items) {
  Node seq = Node::Sequence();
  for (const auto& s : items) seq.Append(Str(s));
  return seq;
}

Node EncodeContainer(const Container& c) {
  Node m = Node::Mapping();
  if (!c.name.empty()) m.Add("name", Str(c.name));
  if (!c.image.empty()) m.Add("image", Str(c.image));
  if (!c.command.empty()) m.Add("command", StrList(c.command));
  if (!c.args.empty()) m.Add("args", StrList(c.args));
  if (!c.volume_mounts.empty()) {
    Node seq = Node::Sequence();
    for (const auto& vm : c.volume_mounts) {
      Node item = Node::Mapping();
      item.Add("name", Str(vm.name));
      item.Add("mountPath", Str(vm.mount_path));
      if (vm.read_only) item.Add("readOnly", Node::Bool(true));
      seq.Append(std::move(item));
    }
    m.Add("volumeMounts", std::move(seq));
  }
  if (!c.env.empty()) {
    Node seq = Node::Sequence();
    for (const auto& e : c.env) {
      Node item = Node::Mapping();
      item.Add("name", Str(e.name));
      item.Add("value", Str(e.value));
      seq.Append(std::move(item));
    }
    m.Add("env", std::move(seq));
  }
  if (c.privileged) {
    Node sc = Node::Mapping();
    sc.Add("privileged", Node::Bool(true));
    m.Add("securityContext", std::move(sc));
  }
  if (c.stdin) m.Add("stdin", Node::Bool(true));
  if (c.tty) m.Add("tty", Node::Bool(true));
  return m;
}

// A failure of the shape of a known key.
errors::Error ShapeError(const YAML::Node& node, std::string_view want) {
  return errors::Errorf("yaml: line %d: cannot unmarshal %s into %s", node.Mark().line + 1,
                        node.IsScalar()     ? "!!str `" + node.Scalar() + "`"
                        : node.IsSequence() ? std::string("!!seq")
                                            : std::string("!!map"),
                        want);
}

errors::Error ReadString(const YAML::Node& node, std::string* out) {
  if (!node || node.IsNull()) return nullptr;
  if (!node.IsScalar()) return ShapeError(node, "string");
  *out = node.Scalar();
  return nullptr;
}

errors::Error ReadBool(const YAML::Node& node, bool* out) {
  if (!node || node.IsNull()) return nullptr;
  bool value = false;
  if (!node.IsScalar() || !YAML::convert<bool>::decode(node, value)) {
    return ShapeError(node, "bool");
  }
  *out = value;
  return nullptr;
}

errors::Error ReadInt(const YAML::Node& node, int64_t* out) {
  if (!node || node.IsNull()) return nullptr;
  int64_t value = 0;
  if (!node.IsScalar() || !YAML::convert<int64_t>::decode(node, value)) {
    return ShapeError(node, "int");
  }
  *out = value;
  return nullptr;
}

errors::Error ReadStrings(const YAML::Node& node, std::vector<std::string>* out) {
  if (!node || node.IsNull()) return nullptr;
  if (!node.IsSequence()) return ShapeError(node, "[]string");
  out->clear();
  for (const auto& item : node) {
    std::string s;
    if (auto err = ReadString(item, &s)) return err;
    out->push_back(std::move(s));
  }
  return nullptr;
}

errors::Error CheckMap(const YAML::Node& node, std::string_view want) {
  if (!node.IsMap()) return ShapeError(node, want);
  return nullptr;
}

// Applies `fn` to every item of a list-valued key.
template <typename T, typename F>
errors::Error ReadList(const YAML::Node& node, std::string_view want, std::vector<T>* out, F fn) {
  if (!node || node.IsNull()) return nullptr;
  if (!node.IsSequence()) return ShapeError(node, want);
  out->clear();
  for (const auto& item : node) {
    T value;
    if (item.IsNull()) {
      out->push_back(std::move(value));
      continue;
    }
    if (auto err = CheckMap(item, want.substr(2))) return err;
    if (auto err = fn(item, &value)) return err;
    out->push_back(std::move(value));
  }
  return nullptr;
}

errors::Error ReadContainer(const YAML::Node& n, Container* c) {
  if (auto err = ReadString(n["name"], &c->name)) return err;
  if (auto err = ReadString(n["image"], &c->image)) return err;
  if (auto err = ReadStrings(n["command"], &c->command)) return err;
  if (auto err = ReadStrings(n["args"], &c->args)) return err;
  if (auto err = ReadList(n["volumeMounts"], "[]VolumeMounts", &c->volume_mounts,
                          [](const YAML::Node& m, VolumeMount* vm) -> errors::Error {
                            if (auto err = ReadString(m["name"], &vm->name)) return err;
                            if (auto err = ReadString(m["mountPath"], &vm->mount_path)) return err;
                            return ReadBool(m["readOnly"], &vm->read_only);
                          })) {
    return err;
  }
  if (auto err = ReadList(n["env"], "[]Env", &c->env,
                          [](const YAML::Node& m, ContainerEnv* e) -> errors::Error {
                            if (auto err = ReadString(m["name"], &e->name)) return err;
                            return ReadString(m["value"], &e->value);
                          })) {
    return err;
  }
  if (auto sc = n["securityContext"]; sc && !sc.IsNull()) {
    if (auto err = CheckMap(sc, "SecurityContext")) return err;
    if (auto err = ReadBool(sc["privileged"], &c->privileged)) return err;
  }
  if (auto err = ReadBool(n["stdin"], &c->stdin)) return err;
  return ReadBool(n["tty"], &c->tty);
}

errors::Error ReadVolume(const YAML::Node& n, Volume* v) {
  if (auto err = ReadString(n["name"], &v->name)) return err;
  if (auto ed = n["emptyDir"]; ed && !ed.IsNull()) {
    if (auto err = CheckMap(ed, "EmptyDirVolume")) return err;
    v->empty_dir.emplace();
    if (auto err = ReadString(ed["medium"], &v->empty_dir->medium)) return err;
  }
  if (auto hp = n["hostPath"]; hp && !hp.IsNull()) {
    if (auto err = CheckMap(hp, "HostPathVolume")) return err;
    v->host_path.emplace();
    if (auto err = ReadString(hp["path"], &v->host_path->path)) return err;
  }
  return nullptr;
}

errors::Error ReadDisk(const YAML::Node& n, TqDisk* d) {
  if (auto err = ReadString(n["device_name"], &d->device_name)) return err;
  if (auto err = ReadString(n["host_path"], &d->host_path)) return err;
  if (auto err = ReadString(n["fs_type"], &d->fs_type)) return err;
  return ReadInt(n["partition"], &d->partition);
}

}  // namespace

errors::Result<std::string> EncodeDeclaration(const ContainerSpec& spec) {
  Node s = Node::Mapping();
  Node containers = Node::Sequence();
  for (const auto& c : spec.spec.containers) containers.Append(EncodeContainer(c));
  s.Add("containers", std::move(containers));
  if (!spec.spec.volumes.empty()) {
    Node seq = Node::Sequence();
    for (const auto& v : spec.spec.volumes) {
      Node item = Node::Mapping();
      item.Add("name", Str(v.name));
      if (v.empty_dir) {
        Node ed = Node::Mapping();
        ed.Add("medium", Str(v.empty_dir->medium));
        item.Add("emptyDir", std::move(ed));
      }
      if (v.host_path) {
        Node hp = Node::Mapping();
        hp.Add("path", Str(v.host_path->path));
        item.Add("hostPath", std::move(hp));
      }
      seq.Append(std::move(item));
    }
    s.Add("volumes", std::move(seq));
  }
  if (spec.spec.restart_policy) s.Add("restartPolicy", Str(*spec.spec.restart_policy));

  Node root = Node::Mapping();
  root.Add("spec", std::move(s));
  if (!spec.disks.empty()) {
    Node seq = Node::Sequence();
    for (const auto& d : spec.disks) {
      Node item = Node::Mapping();
      item.Add("device_name", Str(d.device_name));
      item.Add("host_path", Str(d.host_path));
      if (!d.fs_type.empty()) item.Add("fs_type", Str(d.fs_type));
      if (d.partition != 0) item.Add("partition", Node::Plain(std::to_string(d.partition)));
      seq.Append(std::move(item));
    }
    root.Add("x-tq-disks", std::move(seq));
  }
  return lib::yaml::Emit(root, 2);
}

namespace {

errors::Result<ContainerSpec> Decode(const YAML::Node& root) {
  ContainerSpec out;
  if (!root || root.IsNull()) return out;
  if (auto err = CheckMap(root, "ContainerSpec")) return err;
  if (auto s = root["spec"]; s && !s.IsNull()) {
    if (auto err = CheckMap(s, "ContainerSpecStruct")) return err;
    if (auto err = ReadList(s["containers"], "[]Container", &out.spec.containers, ReadContainer)) {
      return err;
    }
    if (auto err = ReadList(s["volumes"], "[]Volume", &out.spec.volumes, ReadVolume)) return err;
    if (auto rp = s["restartPolicy"]; rp && !rp.IsNull()) {
      std::string value;
      if (auto err = ReadString(rp, &value)) return err;
      out.spec.restart_policy = value;
    }
  }
  if (auto err = ReadList(root["x-tq-disks"], "[]TqDisk", &out.disks, ReadDisk)) return err;
  return out;
}

}  // namespace

errors::Result<ContainerSpec> DecodeDeclaration(std::string_view text) {
  // yaml-cpp shares aliased nodes and the walk above would visit an alias's subtree once per
  // use, so the document reader's alias limit is applied first (its errors read the same).
  if (auto checked = lib::yaml::ParseYAML(text); !checked.ok()) return checked.error();
  try {
    const YAML::Node root = YAML::Load(std::string(text));
    return Decode(root);
  } catch (const YAML::Exception& e) {
    return errors::Errorf("yaml: line %d: %s", e.mark.line + 1, e.msg);
  }
}

}  // namespace tq::commands::compute::create
