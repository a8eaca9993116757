// Feeds arbitrary bytes to the request-file decoder (JSON, else YAML, the
// lenient rewrite, then the strict read) over a request with maps keyed by
// numbers, a oneof, an enum, a duration, a field mask and a recursive record;
// every input must end in a filled request or an error.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "reqbuild/requestfile/loader.h"
#include "reqbuild/requestfile/test_util.h"
#include "schema/pool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tq::reqbuild::requestfile;  // NOLINT
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<google::protobuf::Message> message = tq::schema::NewMessage(kThing);
  Request request{message.get(), &TestViews().Of(message->GetDescriptor()), &TestViews()};
  if (auto err = UnmarshalData(text, request, "request.yaml")) (void)err.Text();
  return 0;
}
