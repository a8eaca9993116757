// gRPC's process-wide runtime, sized for a command-line client: a run makes a few calls one
// after another, while gRPC's default event engine starts a thread pool as large as the machine's
// core count (and starts it again for every channel made after the last one closed).
#pragma once

namespace tq::sdk {

// Makes every event engine gRPC creates from now on share one worker thread, started on first
// use and kept for the rest of the process. Safe to call from any thread and any number of
// times; only the first call acts. Call it before the first credentials or channel are made.
void InitGrpcRuntime();

}  // namespace tq::sdk
