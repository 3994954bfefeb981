/*
 * Adds a vertical pair of auto-repeating arrow buttons that step the integer in an associated line
 * edit. Each click reads the edit's text, steps and clamps it, and writes the result back, so the
 * widget keeps no value of its own.
 */
#include "UpDown.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

TUpDown::TUpDown(QLineEdit* associate, int minimum, int maximum, int increment, QWidget* parent)
    : QWidget(parent), m_edit(associate), m_minimum(minimum), m_maximum(maximum), m_increment(increment)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // +1 makes the up button, added first so that it sits on top.
    for (int direction : {1, -1}) {
        auto* b = new QToolButton(this);
        b->setObjectName(direction > 0 ? QStringLiteral("btnUp") : QStringLiteral("btnDown"));
        b->setArrowType(direction > 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setAutoRepeat(true);
        b->setFixedSize(16, 11);
        connect(b, &QToolButton::clicked, this, [this, direction] { step(direction); });
        layout->addWidget(b);
    }
}

void TUpDown::step(int direction)
{
    bool ok = false;
    // Surrounding spaces are ignored: " 7 " with increment 5 and range 0..10 steps up to 10, not
    // 12.
    int position = m_edit->text().trimmed().toInt(&ok);
    // Empty or non-numeric text is reset to the minimum in either direction, without stepping.
    if (!ok)
        position = m_minimum;
    else
        position = std::clamp(position + direction * m_increment, m_minimum, m_maximum);
    m_edit->setText(QString::number(position));
}
