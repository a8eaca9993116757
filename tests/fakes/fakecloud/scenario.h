// Scenario files: a fake platform's scripts, endpoints and tokens as JSON, for
// the fakecloud program and for tests that keep scenarios as data.
//
//   {
//     "endpoints": [{"id": "compute"}, {"id": "storage", "address": "127.0.0.1:9000"}],
//     "iam": {"token": "q5.x", "service_account_token": "q5.y",
//             "expires_at": "2030-01-01T00:00:00Z"},
//     "operations": [{"operation": {"id": "op1", ...}, "pending_polls": 1}],
//     "methods": {
//       "tarvon.rozuz.compute.v1.InstanceService.Get": [
//         {"error": {"code": 14, "message": "try later"}},
//         {"response": {"id": "i1"}, "headers": {"x-request-id": "r1"}}
//       ]
//     }
//   }
//
// "endpoints" replaces the discovery list (an entry without "address" points
// at the fake itself). A method maps to one reply or a list of them, used in
// order, the last one repeating. A reply holds one of
//   "response": the JSON of the output type; "responses": a list of them (a stream);
//   "response_text": the text format of the output type;
//   "error": the JSON of a google.rpc.Status ({"code", "message", "details"});
//   "operation": the JSON of the finished Operation, with "pending_polls",
//     "not_found_polls", "done_at_once" and "poll_interval" beside it;
// and optionally "headers" and "trailers" (objects of strings). "operations"
// holds operations served by OperationService without a creating call, in the
// same form. Method names are dotted or "/pkg.Service/Method".
#pragma once

#include <string>
#include <string_view>

#include "fakes/fakecloud/fake_cloud.h"

namespace tq::fakes {

// Applies the scenario to `fake`. False, with the reason in `error`, when the
// text is not a valid scenario; parts before the fault may have been applied.
bool LoadScenario(std::string_view json, FakeCloud* fake, std::string* error);

// The same, from a file.
bool LoadScenarioFile(const std::string& path, FakeCloud* fake, std::string* error);

}  // namespace tq::fakes
