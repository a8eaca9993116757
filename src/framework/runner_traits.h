// What a front end may ask of a command's runner or of the run's container beyond their
// interfaces; found by dynamic_cast, absent means "no".
#pragma once

#include <google/protobuf/message.h>

namespace tq::framework {

// A runner of a command that needs a terminal (the agent refuses to run it).
class InteractionRequirement {
 public:
  virtual ~InteractionRequirement() = default;
  virtual bool RequiresInteraction() const = 0;
};

// A container that sees the request model a runner hands over while its flags are bound (the
// request loader calls it).
class CommandRequestObserver {
 public:
  virtual ~CommandRequestObserver() = default;
  virtual void ObserveCommandRequest(const google::protobuf::Message& request) = 0;
};

}  // namespace tq::framework
