#include "autoprompt/run.h"

#include <atomic>
#include <memory>

#include "autoprompt/model.h"

namespace tq::autoprompt {
namespace {

// The running program, shared so that a background task that found it keeps it alive.
std::shared_ptr<term::Program> g_active_program;
std::atomic<uint64_t> g_active_generation{0};

void SetActiveProgram(std::shared_ptr<term::Program> p) {
  std::atomic_store(&g_active_program, std::move(p));
  g_active_generation.fetch_add(1);
}

}  // namespace

lib::errors::Error SuspendUI(const std::function<lib::errors::Error()>& fn) {
  const uint64_t generation = g_active_generation.load();
  std::shared_ptr<term::Program> p = std::atomic_load(&g_active_program);
  if (p == nullptr) return fn();
  if (p->Release()) return fn();
  lib::errors::Error err = fn();
  if (generation == g_active_generation.load() && p == std::atomic_load(&g_active_program)) {
    p->Restore();
  }
  return err;
}

lib::errors::Result<RunResult> Run(const framework::Context& ctx, cli::Command* root,
                                   const Environment& env, config::GlobalParams* gp,
                                   Container* deps, const std::vector<std::string>& args) {
  Model model(root, &env, gp, deps, args);
  auto program = std::make_shared<term::Program>(model, env.in_fd, env.out_fd, ctx);
  SetActiveProgram(program);
  lib::errors::Error err = program->Run();
  SetActiveProgram(nullptr);
  if (err) return lib::errors::Errorf("autoprompt ui: %w", err);
  RunResult result;
  result.profile_switched = model.profile_switched;
  if (model.aborted) {
    result.aborted = true;
    return result;
  }
  result.args = model.final_args;
  return result;
}

}  // namespace tq::autoprompt
