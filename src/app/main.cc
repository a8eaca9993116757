// Process entry of tq: one environment for the whole process, the agent front end, the run.
#include <cstdio>
#include <iostream>
#include <string>

#include "app/agent_entry.h"
#include "app/environment.h"
#include "app/runner.h"

int main(int argc, char** argv) {
  auto env = tq::app::PublicEnvironment(tq::app::ProcessArgs(argc, argv));
  if (!env.ok()) {
    if (argc >= 2 && std::string(argv[1]) == "--agent") {
      return tq::app::WriteAgentFailure(std::cout, env.error());
    }
    std::cout << tq::app::InitialiseError(env.error());
    std::cout.flush();
    return 1;
  }
  const tq::app::TreeBuilder builder = tq::app::PublicTreeBuilder();
  int code = tq::app::AgentProcess(*env, builder);
  std::cout.flush();
  std::cerr.flush();
  return code;
}
