#pragma once

#include <QWidget>

// frm_Score_Collection: the collection window shown after a collection is set up. It is a
// layout: its commands are not wired to any work.
class ScoreCollectionWindow : public QWidget {
    Q_OBJECT
public:
    explicit ScoreCollectionWindow(QWidget* parent = nullptr);
};
