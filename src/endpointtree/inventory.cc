#include <google/protobuf/descriptor.h>

#include <string_view>

#include "endpointtree/schema.h"
#include "schema/pool.h"

namespace tq::endpointtree {

// The text of inventory.txt, built into the program.
extern const char kSupplementaryInventory[];

std::vector<std::string> SupplementaryServices() {
  std::vector<std::string> out;
  std::string_view text = kSupplementaryInventory;
  while (!text.empty()) {
    size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    if (line.empty() || line[0] == '#') continue;
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string package = std::string(kRootName) + "." + std::string(line.substr(0, colon));
    std::string_view rest = line.substr(colon + 1);
    while (!rest.empty()) {
      size_t start = rest.find_first_not_of(' ');
      if (start == std::string_view::npos) break;
      size_t stop = rest.find(' ', start);
      out.push_back(package + "." + std::string(rest.substr(start, stop - start)));
      rest = stop == std::string_view::npos ? std::string_view() : rest.substr(stop);
    }
  }
  return out;
}

std::vector<std::string> SchemaPrivateServices() {
  std::vector<std::string> out;
  constexpr std::string_view kPrivateFolder = "tarvon/rozuz/priv/";
  for (const std::string& file_name : schema::AllFileNames()) {
    if (file_name.rfind(kPrivateFolder, 0) != 0) continue;
    const google::protobuf::FileDescriptor* file = schema::Pool()->FindFileByName(file_name);
    if (file == nullptr) continue;
    for (int i = 0; i < file->service_count(); ++i) {
      out.push_back(std::string(file->service(i)->full_name()));
    }
  }
  return out;
}

}  // namespace tq::endpointtree
