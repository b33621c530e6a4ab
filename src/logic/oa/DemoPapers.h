#pragma once

#include "store/Failure.h"

// The demo data folder's office-test material: a small question catalogue of made-up questions,
// a few of each kind, and two papers composed from it. Written into the open database, in one
// transaction; the failure when the database refuses.
namespace demopapers {
[[nodiscard]] Failure add();
} // namespace demopapers
