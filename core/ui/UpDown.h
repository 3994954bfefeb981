#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// The small pair of arrows beside a number edit: each click steps the edit's number by the
// increment within [minimum, maximum]; a text that is not a number steps from the minimum. The edit
// stays the one place that holds the value, so typing and stepping never disagree.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    TUpDown(QLineEdit* associate, int minimum, int maximum, int increment = 1, QWidget* parent = nullptr);
    void step(int direction); // +1 up, -1 down

private:
    QLineEdit* m_edit;
    int m_minimum;
    int m_maximum;
    int m_increment;
};
