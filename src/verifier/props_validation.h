#pragma once
// The schema stage of block verification: a block's props held against its component's
// JSON Schema. Props that are not JSON (nesting beyond the input limit included) and every
// violation are findings of the stage, never failures.

#include "course/records.h"
#include "verifier/verification_result.h"

namespace lumora::verifier {

// Blocks of a component without a schema pass without their props being read. Each
// violation is reported once, at the leaf where it lies: `path` is the JSON Pointer of the
// offending value ("" for the props value itself; for a missing property, the object that
// lacks it). The schema is compiled anew for every call.
StageResult validate_props(const Block& block);

}  // namespace lumora::verifier
