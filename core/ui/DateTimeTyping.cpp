#include "DateTimeTyping.h"

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

// The field takes the keys (its text edit's focus goes to it); the clicks land on its text edit.
class SectionTyping : public QObject {
public:
    SectionTyping(QDateTimeEdit* field, QLineEdit* text, std::function<void()> startEmpty)
        : QObject(field), m_field(field), m_text(text), m_startEmpty(std::move(startEmpty))
    {
        field->installEventFilter(this);
        text->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_text && event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_typedIn = -1;
            // The text edit places the caret (or ends a drag) first; a bare caret then takes its part.
            m_text->event(event);
            if (!m_text->hasSelectedText())
                selectPartAround(m_text->cursorPosition());
            return true;
        }
        if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            m_typedIn = -1;
        if (watched == m_field && event->type() == QEvent::KeyPress)
            return keyPressed(static_cast<QKeyEvent*>(event));
        if (watched == m_field && event->type() == QEvent::InputMethod)
            return committed(static_cast<QInputMethodEvent*>(event));
        return false;
    }

private:
    // True when the key is used up here.
    bool keyPressed(const QKeyEvent* key)
    {
        // Shift pressed for a ":" comes between the part filled and the separator.
        if (isModifier(key->key()))
            return false;
        const bool movedOn = takeMovedOn();
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !hasDigits(m_text->text())) {
            // Nothing shown to move between: Qt's field would keep the Tab and the focus.
            leaveField(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
            return movedOn; // the move the field made already
        const QString typed = key->text();
        if (typed.size() != 1 || !typed.at(0).isPrint() || (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
            || m_field->isReadOnly())
            return false;
        if (!typed.at(0).isDigit())
            return separatorTyped(typed.at(0), movedOn);
        if (!hasDigits(m_text->text())) {
            // Nothing to type into: the field gets a value, and the digit goes into its first part.
            if (m_startEmpty)
                m_startEmpty();
            m_field->setDateTime(m_field->dateTime());
            selectFirstPart();
        } else if (m_text->hasSelectedText() && m_text->selectedText() == m_text->text()) {
            // Typing over the whole field: from its first part on.
            selectFirstPart();
        }
        m_typedIn = m_field->currentSectionIndex();
        return false;
    }

    // "年", "月" and "日" reach the field from an input method, as committed text rather than keys.
    bool committed(const QInputMethodEvent* input)
    {
        const QString text = input->commitString();
        if (!input->preeditString().isEmpty() || text.size() != 1 || text.at(0).isDigit() || m_field->isReadOnly())
            return false;
        return separatorTyped(text.at(0), takeMovedOn());
    }

    // The part the last key's digit went into, when the field has since moved on to another part
    // by itself and nothing else happened meanwhile: forgotten once asked for.
    bool takeMovedOn()
    {
        const bool movedOn = m_typedIn >= 0 && m_field->currentSectionIndex() != m_typedIn && m_text->hasSelectedText();
        m_typedIn = -1;
        if (movedOn)
            tidyPartsBehind();
        return movedOn;
    }

    // True when the separator is used up here.
    bool separatorTyped(QChar typed, bool movedOn)
    {
        if (endsPart(typed)) {
            // Right after the field moved on by itself, the separator is that move; otherwise it
            // ends the part typed, and on the last part there is nothing to move to.
            if (!movedOn)
                moveToNextPart();
            return true;
        }
        // The separator in front of the part the field moved on to: already passed.
        const int start = m_text->selectionStart();
        return movedOn && start > 0 && m_text->text().at(start - 1) == typed;
    }

    // A part typed in another form than the field shows it ("03" for a month shown as "3") shifts
    // the parts behind it, and the field would take the next digit for a part it does not see
    // the caret in. Once the field has moved on past it, the text is shown in the field's own
    // form, the part moved to selected as before.
    void tidyPartsBehind()
    {
        QString text = m_text->text();
        int position = m_text->cursorPosition();
        if (!m_field->keyboardTracking()
            || static_cast<const QAbstractSpinBox*>(m_field)->validate(text, position) != QValidator::Acceptable)
            return;
        const QDateTimeEdit::Section part = m_field->currentSection();
        m_field->setDateTime(m_field->dateTime());
        m_field->setSelectedSection(part);
    }

    // The separators people type between the parts of a date or a time, whichever one the field
    // shows: Qt's field takes only its own and refuses the others, so the next digit joined the
    // part before ("2024/1/5" gave 2024-01-25, "1.30" 13:00:00).
    bool endsPart(QChar typed) const
    {
        const QDateTimeEdit::Section part = m_field->currentSection();
        if (part & QDateTimeEdit::DateSections_Mask)
            return QStringView(u"-/. 年月日").contains(typed);
        if (part & QDateTimeEdit::TimeSections_Mask)
            return QStringView(u":. ").contains(typed);
        return false;
    }

    void moveToNextPart()
    {
        const int next = m_field->currentSectionIndex() + 1;
        if (next < m_field->sectionCount())
            m_field->setSelectedSection(m_field->sectionAt(next));
    }

    // To the next or the previous control, as a Tab elsewhere moves: the window moves the focus
    // on from the field, which would move between its own parts.
    void leaveField(bool forward)
    {
        QKeyEvent tab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab, Qt::NoModifier);
        QCoreApplication::sendEvent(m_field->window(), &tab);
    }

    static bool isModifier(int key)
    {
        switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Meta:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
            return true;
        default:
            return false;
        }
    }

    static bool hasDigits(const QString& text)
    {
        return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
    }

    void selectFirstPart()
    {
        const QString text = m_text->text();
        qsizetype first = 0;
        while (first < text.size() && !text.at(first).isDigit())
            ++first;
        selectPartAround(int(first));
    }

    // Selects the digits around the position, which are one part of the field; the caret goes to
    // the part's start, where the field takes it for its current part.
    void selectPartAround(int position)
    {
        const QString text = m_text->text();
        int start = qBound(0, position, int(text.size()));
        // Past the last part (on the text after it, or beyond the text): the last part.
        if (!hasDigits(text.mid(start)))
            while (start > 0 && !text.at(start - 1).isDigit())
                --start;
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
    std::function<void()> m_startEmpty;
    int m_typedIn = -1;
};

} // namespace

void EnableSectionTyping(QDateTimeEdit* field, std::function<void()> startEmpty)
{
    if (auto* text = field->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
        new SectionTyping(field, text, std::move(startEmpty));
}
