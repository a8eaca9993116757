// Links every typed class of the schema; with an argument, also builds the
// descriptors of one type from the embedded set.
#include <cstdio>

#include "schema/pool.h"

int main(int argc, char** argv) {
  if (argc > 1) {
    auto m = tq::schema::NewMessage(argv[1]);
    std::puts(m ? "found" : "missing");
  }
  return 0;
}
