// The one-line protobuf text form that raw messages print in templates:
// `disk_id:"d1" size:10 created_at:{seconds:1}`.
#pragma once

#include <google/protobuf/message.h>

#include <string>

namespace tq::output {

std::string CompactText(const google::protobuf::Message& message);

}  // namespace tq::output
