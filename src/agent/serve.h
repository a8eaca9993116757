// The agent front end: `tq --agent` reads one JSON request on standard input
// and writes one JSON document on standard output. Process is the wrapper
// every invocation passes through; Serve reads, checks, resolves and answers
// a request (a `run` inside a worker process).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "agent/documents.h"
#include "agent/errors.h"
#include "agent/host.h"
#include "agent/resolve.h"
#include "lib/errors/result.h"

namespace tq::agent {

inline constexpr int64_t kMaxTimeoutMs = 86400000;

// Every invocation: a plain run goes to `runner`; "--agent" alone reads the
// request and hands a `run` to a worker, anything else back to `runner`
// (whose Serve answers it).
int Process(Env& env, const Runner& runner);

// Answers the request on env.in; `legacy` lets commands of older v0 trees run
// with the older global flags.
int Serve(const Env& env, const TreeBuilder& build, const DependencyOpener& open, bool legacy);

// The request read strictly: exactly one JSON value, names matched exactly,
// unknown members refused.
lib::errors::Result<Request> ReadRequest(std::string_view bytes);

// The request's checks in order; the first failure.
lib::errors::Error Validate(const Request& request);

// The `data` of describe for the resolved path; the flag table offers the global flags of the
// path's own tree style.
lib::errors::Result<std::string> DescribeCommand(const Path& path, framework::Dependencies* deps,
                                                 const std::vector<std::string>& canonical);

}  // namespace tq::agent
