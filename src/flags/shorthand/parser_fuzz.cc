// Feeds arbitrary text to the shorthand parser for each target kind and
// writes what parses into a request with nested records, maps, lists, enums,
// oneofs and durations; every input must end in a value or an error.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "flags/shorthand/assign.h"
#include "flags/shorthand/parser.h"
#include "schema/pool.h"
#include "view/view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using tq::flags::shorthand::ShorthandTarget;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  static const google::protobuf::Descriptor* type =
      tq::schema::Pool()->FindMessageTypeByName("tarvon.rozuz.compute.v1.CreateInstanceRequest");
  for (ShorthandTarget target :
       {ShorthandTarget::kObject, ShorthandTarget::kList, ShorthandTarget::kOther}) {
    auto value = tq::flags::shorthand::ParseShorthand(text, target);
    if (!value.ok()) {
      (void)value.error().Text();
      continue;
    }
    if (target != ShorthandTarget::kObject || type == nullptr) continue;
    std::unique_ptr<google::protobuf::Message> m = tq::schema::NewMessage(type->full_name());
    const tq::view::Views& views = tq::view::Global();
    if (auto err = tq::flags::shorthand::AssignShorthandToMessage(*value, m.get(), views.Of(type),
                                                                  views)) {
      (void)err.Text();
    }
  }
  return 0;
}
