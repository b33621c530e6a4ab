#pragma once

#include <QString>

// The demo data folder's office-test material: a small question catalogue of made-up questions,
// a few of each kind, and two papers composed from it. Written into the open database, in one
// transaction; false with `error` when the database refuses.
namespace demopapers {
bool add(QString* error);
} // namespace demopapers
