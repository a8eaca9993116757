// The endpoint table files built into the program.
#pragma once

#include <vector>

namespace tq::sdk::tqpendpoints {

struct EmbeddedFile {
  const char* path;  // "endpoints/stable/prod.yaml"
  const char* text;
};

const std::vector<EmbeddedFile>& EmbeddedFiles();

}  // namespace tq::sdk::tqpendpoints
