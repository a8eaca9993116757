#include "schema/pool.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "schema/embedded_set.h"

namespace tq::schema {
namespace internal {
namespace {

std::vector<const EmbeddedSet*>& ExtraSets() {
  static std::vector<const EmbeddedSet*> sets;
  return sets;
}

bool Less(const char* a, std::string_view b) {
  return std::string_view(a) < b;
}

// Serves files of the embedded sets by name, symbol and extension. The tables
// are static data, so look-ups need no lock.
class EmbeddedDatabase : public google::protobuf::DescriptorDatabase {
 public:
  EmbeddedDatabase() {
    sets_.push_back(&kSet_api);
    for (const EmbeddedSet* s : ExtraSets()) sets_.push_back(s);
  }

  bool FindFileByName(const std::string& filename,
                      google::protobuf::FileDescriptorProto* output) override {
    for (const EmbeddedSet* s : sets_) {
      const EmbeddedFile* end = s->files + s->file_count;
      const EmbeddedFile* it = std::lower_bound(
          s->files, end, filename,
          [](const EmbeddedFile& f, std::string_view n) { return Less(f.name, n); });
      if (it != end && filename == it->name) return Parse(*s, *it, output);
    }
    return false;
  }

  bool FindFileContainingSymbol(const std::string& symbol_name,
                                google::protobuf::FileDescriptorProto* output) override {
    // Fields, methods and oneofs are not indexed: their parent is.
    std::string_view name = symbol_name;
    while (!name.empty()) {
      for (const EmbeddedSet* s : sets_) {
        const EmbeddedSymbol* end = s->symbols + s->symbol_count;
        const EmbeddedSymbol* it = std::lower_bound(
            s->symbols, end, name,
            [](const EmbeddedSymbol& e, std::string_view n) { return Less(e.name, n); });
        if (it != end && name == it->name) return Parse(*s, s->files[it->file], output);
      }
      size_t dot = name.rfind('.');
      if (dot == std::string_view::npos) break;
      name = name.substr(0, dot);
    }
    return false;
  }

  bool FindFileContainingExtension(const std::string& containing_type, int field_number,
                                   google::protobuf::FileDescriptorProto* output) override {
    for (const EmbeddedSet* s : sets_) {
      for (size_t i = 0; i < s->extension_count; ++i) {
        const EmbeddedExtension& e = s->extensions[i];
        if (e.number == field_number && containing_type == e.extendee) {
          return Parse(*s, s->files[e.file], output);
        }
      }
    }
    return false;
  }

  bool FindAllExtensionNumbers(const std::string& extendee_type,
                               std::vector<int>* output) override {
    bool found = false;
    for (const EmbeddedSet* s : sets_) {
      for (size_t i = 0; i < s->extension_count; ++i) {
        if (extendee_type == s->extensions[i].extendee) {
          output->push_back(s->extensions[i].number);
          found = true;
        }
      }
    }
    return found;
  }

  bool FindAllFileNames(std::vector<std::string>* output) override {
    for (const EmbeddedSet* s : sets_) {
      for (size_t i = 0; i < s->file_count; ++i) output->emplace_back(s->files[i].name);
    }
    std::sort(output->begin(), output->end());
    output->erase(std::unique(output->begin(), output->end()), output->end());
    return true;
  }

 private:
  static bool Parse(const EmbeddedSet& s, const EmbeddedFile& f,
                    google::protobuf::FileDescriptorProto* output) {
    return output->ParseFromArray(s.blob + f.offset, static_cast<int>(f.size));
  }

  std::vector<const EmbeddedSet*> sets_;
};

EmbeddedDatabase* Database() {
  static EmbeddedDatabase* db = new EmbeddedDatabase();
  return db;
}

}  // namespace

bool RegisterEmbeddedSet(const EmbeddedSet* set) {
  ExtraSets().push_back(set);
  return true;
}

}  // namespace internal

// The pool and factory live for the whole process: messages made from them may
// be destroyed during exit, after function-local statics would be gone.
const google::protobuf::DescriptorPool* Pool() {
  static const google::protobuf::DescriptorPool* pool =
      new google::protobuf::DescriptorPool(internal::Database());
  return pool;
}

google::protobuf::MessageFactory* Factory() {
  static google::protobuf::DynamicMessageFactory* factory =
      new google::protobuf::DynamicMessageFactory(Pool());
  return factory;
}

const google::protobuf::Descriptor* FindMessage(std::string_view full_name) {
  return Pool()->FindMessageTypeByName(std::string(full_name));
}

std::unique_ptr<google::protobuf::Message> NewMessage(std::string_view full_name) {
  const google::protobuf::Descriptor* d = FindMessage(full_name);
  if (d == nullptr) return nullptr;
  return std::unique_ptr<google::protobuf::Message>(Factory()->GetPrototype(d)->New());
}

std::unique_ptr<google::protobuf::Message> ToDynamic(const google::protobuf::MessageLite& lite) {
  std::unique_ptr<google::protobuf::Message> m = NewMessage(lite.GetTypeName());
  if (m == nullptr || !m->ParseFromString(lite.SerializeAsString())) return nullptr;
  return m;
}

bool FromDynamic(const google::protobuf::Message& dynamic, google::protobuf::MessageLite* lite) {
  if (dynamic.GetDescriptor()->full_name() != lite->GetTypeName()) return false;
  return lite->ParseFromString(dynamic.SerializeAsString());
}

std::vector<std::string> AllFileNames() {
  std::vector<std::string> names;
  internal::Database()->FindAllFileNames(&names);
  return names;
}

std::string_view TypeNameOfUrl(std::string_view type_url) {
  size_t slash = type_url.rfind('/');
  return slash == std::string_view::npos ? type_url : type_url.substr(slash + 1);
}

std::unique_ptr<google::protobuf::Message> UnpackAny(std::string_view type_url,
                                                     std::string_view value) {
  std::unique_ptr<google::protobuf::Message> m = NewMessage(TypeNameOfUrl(type_url));
  if (m == nullptr || !m->ParseFromArray(value.data(), static_cast<int>(value.size()))) {
    return nullptr;
  }
  return m;
}

std::string EnumName(const google::protobuf::EnumDescriptor* type, int number) {
  const google::protobuf::EnumValueDescriptor* v = type->FindValueByNumber(number);
  return v != nullptr ? v->name() : std::to_string(number);
}

}  // namespace tq::schema
