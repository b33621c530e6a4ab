#pragma once

class QComboBox;
class QString;
class QWidget;

// The roster boxes of the monitoring views (`Combo5` expected students of a test, `Combo6`
// students of a practice class): editable, digits only; any other key is swallowed silently.
namespace rosterbox {
QComboBox* make(const QString& name, QWidget* parent);
} // namespace rosterbox
