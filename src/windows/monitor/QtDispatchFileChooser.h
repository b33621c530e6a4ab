#pragma once

#include "core/DispatchFileChooser.h"

class AppContext;
class QWidget;

// Lets the teacher choose the files in the selection window, shown modally over `parent`.
class QtDispatchFileChooser : public DispatchFileChooser {
public:
    QtDispatchFileChooser(const AppContext& context, QWidget* parent);

    std::optional<QStringList> chooseFiles(const DispatchKind& kind) override;

private:
    const AppContext& m_context;
    QWidget* m_parent;
};
