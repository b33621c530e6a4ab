#pragma once

#include <QString>

namespace store {
// True when the text holds no single quote; teacher-typed names are refused otherwise.
bool quoteCheck(const QString& text);
} // namespace store
