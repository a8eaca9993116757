// Tables of one embedded descriptor set, written by tools/schema/gen_descdb.py.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tq::schema::internal {

struct EmbeddedFile {
  const char* name;
  uint32_t offset;  // of the serialised FileDescriptorProto inside the blob
  uint32_t size;
};

struct EmbeddedSymbol {
  const char* name;  // full name: message, enum, enum value, service, extension
  uint32_t file;     // index into files
};

struct EmbeddedExtension {
  const char* extendee;  // full name without the leading dot
  int32_t number;
  uint32_t file;
};

// Files, symbols and extensions are sorted by name (bytewise), extensions by
// (extendee, number).
struct EmbeddedSet {
  const char* set_name;
  const unsigned char* blob;
  size_t blob_size;
  const EmbeddedFile* files;
  size_t file_count;
  const EmbeddedSymbol* symbols;
  size_t symbol_count;
  const EmbeddedExtension* extensions;
  size_t extension_count;
};

// The schema of api/, linked into every binary.
extern const EmbeddedSet kSet_api;

// Adds a set (a test schema) to the pool's database. Call only during static
// initialisation, before the pool is first used. Returns true.
bool RegisterEmbeddedSet(const EmbeddedSet* set);

}  // namespace tq::schema::internal
