#include "DateTimeTyping.h"

#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

// The field takes the keys (its text edit's focus goes to it); the clicks land on its text edit.
class SectionTyping : public QObject {
public:
    SectionTyping(QDateTimeEdit* field, QLineEdit* text) : QObject(field), m_field(field), m_text(text)
    {
        field->installEventFilter(this);
        text->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_text && event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // The text edit places the caret (or ends a drag) first; a bare caret then takes its part.
            m_text->event(event);
            if (!m_text->hasSelectedText())
                selectPartAround(m_text->cursorPosition());
            return true;
        }
        if (watched == m_field && event->type() == QEvent::KeyPress)
            return keyPressed(static_cast<QKeyEvent*>(event));
        return false;
    }

private:
    // True when the key is used up here.
    bool keyPressed(const QKeyEvent* key)
    {
        const QString typed = key->text();
        if (typed.size() != 1 || !typed.at(0).isPrint() || (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
            || !m_text->hasSelectedText() || m_field->isReadOnly())
            return false;
        const QString text = m_text->text();
        if (m_text->selectedText() == text) {
            // Typing over the whole field: from its first part on.
            qsizetype first = 0;
            while (first < text.size() && !text.at(first).isDigit())
                ++first;
            selectPartAround(int(first));
            return false;
        }
        // A part selected by the field itself once the part before it was complete: the separator
        // the user types next is the one in front of it, already passed.
        const int start = m_text->selectionStart();
        return !typed.at(0).isDigit() && start > 0 && text.at(start - 1) == typed.at(0);
    }

    // Selects the digits around the position, which are one part of the field; the caret goes to
    // the part's start, where the field takes it for its current part.
    void selectPartAround(int position)
    {
        const QString text = m_text->text();
        int start = qBound(0, position, int(text.size()));
        int end = start;
        while (start > 0 && text.at(start - 1).isDigit())
            --start;
        while (end < text.size() && text.at(end).isDigit())
            ++end;
        if (end > start)
            m_text->setSelection(end, start - end);
    }

    QDateTimeEdit* m_field;
    QLineEdit* m_text;
};

} // namespace

void EnableSectionTyping(QDateTimeEdit* field)
{
    if (auto* text = field->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
        new SectionTyping(field, text);
}
