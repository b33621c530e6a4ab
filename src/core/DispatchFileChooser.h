#pragma once

#include "core/DispatchKind.h"

#include <QStringList>

#include <optional>

// Lets the teacher pick the files of a dispatch (the selection window).
class DispatchFileChooser {
public:
    virtual ~DispatchFileChooser() = default;

    // The chosen files as full paths in list order; nullopt when the teacher cancels.
    virtual std::optional<QStringList> chooseFiles(const DispatchKind& kind) = 0;
};
