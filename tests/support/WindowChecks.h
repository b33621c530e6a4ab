#pragma once

#include <QString>

class QWidget;

// Every visible label, button, group box, combo box, tool bar, menu bar and grid column of the
// window is at least as large as its text needs.
void expectNothingClipped(QWidget* window);
// Shows the window, saves it as <build>/screenshots/<name>.png and checks nothing is clipped.
void renderAndCheck(QWidget* window, const QString& name);
