#pragma once

#include "logic/export/ExportFormat.h"

#include <QList>
#include <QObject>

class AppContext;
class Dialogs;
class ScoreView;

// The export copies on a monitoring view's command bar: the rows the view's score grid shows,
// with the console's captions, go to the score exports with the console's messages. The test
// view offers the workbook, the TSC file and the RPT file; the training view has no TSC file.
class ConsoleExports : public QObject {
    Q_OBJECT
public:
    ConsoleExports(const AppContext& context, Dialogs& dialogs, ScoreView& view, bool testMode,
                   QObject* parent = nullptr);

    static QList<ExportFormat> formats(bool testMode);

    void run(ExportFormat format);

signals:
    // The export cleared every tick (the view has read its rows again): the select-all caption
    // goes back to "全部選取".
    void ticksCleared();

private:
    const AppContext& m_context;
    Dialogs& m_dialogs;
    ScoreView& m_view;
    bool m_testMode;
};
