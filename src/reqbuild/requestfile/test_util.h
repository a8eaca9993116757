// The test schema's views: the thing request with a text-carried number and
// a field kept out of templates.
#pragma once

#include "view/view.h"

namespace tq::reqbuild::requestfile {

inline constexpr char kThing[] = "tq.reqbuildfile.v1.UpdateThingRequest";

inline const view::Views& TestViews() {
  static const view::Views* views = [] {
    auto* v = new view::Views();
    (void)v->Load(R"pb(
                    message {
                      type: "tq.reqbuildfile.v1.UpdateThingRequest"
                      field { proto: "quota" json_string: true }
                    }
                    message {
                      type: "tq.reqbuildfile.v1.Spec"
                      field { proto: "secret" no_template: true }
                    }
                  )pb",
                  "overlay");
    return v;
  }();
  return *views;
}

}  // namespace tq::reqbuild::requestfile
