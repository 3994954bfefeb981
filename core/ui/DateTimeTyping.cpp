#include "DateTimeTyping.h"

#include "Clock.h"
#include "Prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTimeEdit>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

#include <optional>
#include <utility>

namespace {

// The digits of one part of a date or a time as the field shows them, and where they stand.
struct ShownPart {
    qsizetype start = 0;
    qsizetype end = 0;
    QString digits;
};

// The runs of digits of the field's text: one per part, in order, as every format of the program
// parts its digits with other characters.
QList<ShownPart> shownParts(const QString& text)
{
    QList<ShownPart> parts;
    for (qsizetype i = 0; i < text.size();) {
        if (!text.at(i).isDigit()) {
            ++i;
            continue;
        }
        ShownPart part;
        part.start = i;
        while (i < text.size() && text.at(i).isDigit())
            ++i;
        part.end = i;
        part.digits = text.mid(part.start, i - part.start);
        parts.append(part);
    }
    return parts;
}

// The index of the field's year among the parts of the text, or -1 (no year, or the text does not
// show every part).
int yearPartOf(const QDateTimeEdit* field, const QList<ShownPart>& parts)
{
    if (parts.size() != field->sectionCount())
        return -1;
    for (int i = 0; i < parts.size(); ++i)
        if (field->sectionAt(i) == QDateTimeEdit::YearSection)
            return i;
    return -1;
}

// The field's own check of its text, which also lets a year of one or two digits stand while it
// is typed. Qt's field takes the digits of a year only as the start of a year of four digits within
// its range, so from 1752 on "16" and "05" could be nothing and were refused without a sign, and a
// "0" turned into "0000"; the two-digit rule never saw them.
class ShortYearCheck : public QValidator {
public:
    ShortYearCheck(QDateTimeEdit* field, const QValidator* fieldsOwn) : QValidator(field), m_field(field), m_own(fieldsOwn) {}

    State validate(QString& input, int& pos) const override
    {
        const QList<ShownPart> parts = shownParts(input);
        const int year = yearPartOf(m_field, parts);
        if (year < 0 || parts.at(year).digits.size() > 2)
            return m_own->validate(input, pos);
        // The rest of the text has to stand as it is, with a year of four digits in its place.
        const ShownPart& typed = parts.at(year);
        const QString fullYear = QStringLiteral("%1").arg(m_field->date().year(), 4, 10, QLatin1Char('0'));
        QString withFullYear = QString(input).replace(typed.start, typed.end - typed.start, fullYear);
        int fullPos = pos + int(fullYear.size() - typed.digits.size());
        const State rest = m_own->validate(withFullYear, fullPos);
        // Last, so that the field knows where the parts of the text it shows stand.
        QString shown = input;
        int shownPos = pos;
        m_own->validate(shown, shownPos);
        return rest == Invalid ? Invalid : Intermediate;
    }

    void fixup(QString& input) const override { m_own->fixup(input); }

private:
    QDateTimeEdit* m_field;
    const QValidator* m_own;
};

// The field takes the keys (its text edit's focus goes to it); the clicks land on its text edit.
class SectionTyping : public QObject {
public:
    SectionTyping(QDateTimeEdit* field, QLineEdit* text, std::function<void()> startEmpty)
        : QObject(field), m_field(field), m_text(text), m_startEmpty(std::move(startEmpty))
    {
        field->installEventFilter(this);
        text->installEventFilter(this);
        if (const QValidator* own = text->validator())
            text->setValidator(new ShortYearCheck(field, own));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A field being destroyed is no date-time edit any more (its focus goes as its QWidget
        // part ends): there is nothing left to take.
        if (!qobject_cast<QDateTimeEdit*>(static_cast<QObject*>(m_field)))
            return false;
        // Before the caret leaves the part typed, where Qt's field would drop a year of two digits.
        // The click goes on; a part that cannot be taken has been refused with a beep. A right
        // click opens the field's menu and leaves the caret where it is.
        if (watched == m_text && isLeftPress(event))
            takeTypedPart();
        if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            && static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) {
            // A menu (the main window's 文件 > 保存, or the field's own) opens over the field and
            // closes again: the field keeps the focus and its typing as they were, for the command
            // chosen to read. Qt's field would take what is typed as the menu opened, and quietly
            // drop a part it cannot finish (a year of one digit), and the focus coming back was
            // taken for a new typing, which forgot a day the field had changed by itself and that
            // the field had no date before it.
            m_text->event(event);
            m_field->update(); // its frame, as it shows the focus
            return true;
        }
        if (watched == m_field && event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // The focus goes on; what cannot be taken has been refused with a beep. Where the click
            // of a button took the focus (保存并关闭, 确定), the command that button starts reads the
            // field as the click ends: the refusal stops it (TakeTypedDateTimes).
            auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            if (!takeTyped() && reason == Qt::MouseFocusReason && button) {
                m_refusedFor = button;
                m_refusedPart = m_field->currentSection();
                button->installEventFilter(this);
            }
        }
        if (watched == m_refusedFor && event->type() == QEvent::MouseButtonRelease) {
            // The release comes to the button its press went to; once the click's command has run,
            // the refusal has had its say.
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(this, [this] { m_refusedFor = nullptr; }, Qt::QueuedConnection);
        }
        if (watched == m_field && (event->type() == QEvent::Wheel || isLeftPress(event)) && !m_field->isReadOnly()) {
            // The wheel, the step buttons and the calendar's button go on from the value typed,
            // and what they give is a value of their own, not one being typed; from a value
            // refused they do nothing.
            if (!takeTyped()) {
                event->accept();
                return true;
            }
            startTyping();
        }
        if (watched == m_text && event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            startTyping();
            // The text edit places the caret (or ends a drag) first; a bare caret then takes its part.
            m_text->event(event);
            if (!m_text->hasSelectedText())
                selectPartAround(m_text->cursorPosition());
            return true;
        }
        if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
            startTyping();
            m_afterSeparator = false;
        }
        if (watched == m_field && event->type() == QEvent::FocusIn
            && static_cast<QFocusEvent*>(event)->reason() == Qt::BacktabFocusReason) {
            // Qt's field comes in on its last part from Shift+Tab, and a whole date typed then
            // went into the day ("2024-01-05" gave the 20th). Whichever way the keyboard brings
            // the focus in, typing starts at the first part, as a Tab brings it; a click still
            // takes the part clicked.
            m_field->event(event);
            if (hasDigits(m_text->text()))
                selectFirstPart();
            return true;
        }
        if (watched == m_field && event->type() == QEvent::ShortcutOverride && isShortcut(static_cast<QKeyEvent*>(event))
            && !isEditing(static_cast<QKeyEvent*>(event)) && !takeTyped()) {
            // A shortcut (a button's Alt+letter, the main window's Ctrl+F4) would act on the
            // field's value: a part that cannot be taken keeps the key for the field, which
            // refuses it.
            event->accept();
            return true;
        }
        if (watched == m_field && event->type() == QEvent::KeyPress)
            return keyPressed(static_cast<QKeyEvent*>(event));
        if (watched == m_field && event->type() == QEvent::InputMethod)
            return committed(static_cast<QInputMethodEvent*>(event));
        return false;
    }

public:
    // Whatever is still being typed, in every part, is taken, as when the field is left; false
    // when something was refused (with a beep, the part refused shown again and selected).
    bool takeTyped()
    {
        if (m_refusedFor && QApplication::focusWidget() == m_refusedFor) {
            // Refused as the click that reads the field took the focus: the beep has sounded, and
            // the field gets the focus back on the part refused.
            m_refusedFor = nullptr;
            m_field->setFocus(Qt::OtherFocusReason);
            m_field->setSelectedSection(m_refusedPart);
            return false;
        }
        if (!hasDigits(m_text->text())) {
            // Erased, by keys or from the field's own menu (剪切, 删除): a field that may hold no
            // value holds none, as it shows none; any other shows its value again. Qt's field put
            // the value back, and a save stored a date nobody saw.
            showHeld(bool(m_startEmpty));
            return true;
        }
        return takeTypedPart() && takeFieldsOwn() && dayAsTyped();
    }

private:
    // The field moved on by itself after the first digit of a part (a "6" in the minutes, a "3" in
    // the month), and the next digit went on into the part it moved to, before any separator was
    // typed: should a separator follow, the value is typed with separators after all, and the
    // digit was that part's second one.
    struct Carried {
        int from = -1; // the part moved on from
        int to = -1;   // the part the digit went into
        QChar digit;
        QDateTime before; // the field's value before the digit
    };

    // True when the key is used up here.
    bool keyPressed(QKeyEvent* key)
    {
        // Shift pressed for a ":" comes between the part filled and the separator.
        if (isModifier(key->key()))
            return false;
        const int movedFrom = m_typedIn;
        const bool movedAfterFirstDigit = m_typedFirst;
        const bool movedOn = takeMovedOn();
        const bool afterSeparator = std::exchange(m_afterSeparator, false);
        const Carried carried = std::exchange(m_carried, Carried{});
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (!hasDigits(m_text->text())) {
                // Nothing shown to move between: Qt's field would keep the Tab and the focus.
                leaveField(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
                return true;
            }
            if (key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier) && movedOn)
                return true; // the move the field made already
            // A part that cannot be taken keeps the caret: the Tab is refused.
            return !takeTypedPart();
        }
        const QString typed = key->text();
        if (typed.size() != 1 || !typed.at(0).isPrint() || (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
            // Enter (a dialog's default button reads the field next), the arrows, Home and End,
            // a step up or down: each goes on from what is typed, or is refused with it.
            return !isEditing(key) && !takeTyped();
        }
        if (m_field->isReadOnly())
            return false;
        const QChar digit = typed.at(0);
        if (!digit.isDigit())
            return separatorTyped(digit, movedOn || afterSeparator, carried);
        if (!hasDigits(m_text->text())) {
            // Nothing to type into: the field shows a value again, the one it held before its text
            // was erased, or the one startEmpty gives a field without one, and the digit goes into
            // its first part. Until a part typed is taken, a refusal gives a field that may hold no
            // value back without one, as it showed.
            if (m_startEmpty && m_field->dateTime() == m_field->minimumDateTime())
                m_startEmpty();
            m_field->setDateTime(m_field->dateTime());
            selectFirstPart();
            startTyping();
            m_fromNoValue = bool(m_startEmpty);
        } else if (m_text->hasSelectedText() && m_text->selectedText() == m_text->text()) {
            // Typing over the whole field: from its first part on.
            selectFirstPart();
            startTyping();
        }
        if (movedOn && movedAfterFirstDigit) {
            // Right after the field moved on from a part by itself, after its first digit: in a
            // value typed with separators ("12:60", "2024/31/1") the digit is that part's second
            // one, and one that makes the part impossible is refused, where Qt's field put it into
            // the next part (12:06:00). Typed without separators ("2024315"), the digits go on
            // from part to part as before.
            if (m_separatorsTyped && secondDigitImpossible(movedFrom, digit)) {
                Prompt::beep();
                // The move the field made stands: a Tab or a separator next is that move.
                m_typedIn = movedFrom;
                m_typedFirst = false;
                return true;
            }
            if (!m_separatorsTyped)
                m_carried = {movedFrom, m_field->currentSectionIndex(), digit, m_field->dateTime()};
        }
        if (refused(digit)) {
            m_carried = {};
            Prompt::beep();
            return true;
        }
        m_typedFirst = startsPart();
        m_typedIn = m_field->currentSectionIndex();
        // The field takes the digit here, so that a day it changes by itself is seen.
        const int dayBefore = shownDay();
        m_field->event(key);
        noteDayChanged(dayBefore, m_field->sectionAt(m_typedIn) == QDateTimeEdit::DaySection);
        return true;
    }

    // The day the text shows; 0 where it shows none.
    int shownDay() const
    {
        for (int i = 0; i < m_field->sectionCount(); ++i)
            if (m_field->sectionAt(i) == QDateTimeEdit::DaySection) {
                const std::optional<ShownPart> day = shownPart(i);
                return day ? day->digits.toInt() : 0;
            }
        return 0;
    }

    // Qt's field makes the day fit a year or a month typed (the 29th of February 2024 becomes the
    // 28th once "2025" is typed over the year, the 31st the 30th with April typed): a day nobody
    // typed. It stands as shown while the rest is typed, the day perhaps among it; what reads the
    // field while it stands is refused (dayAsTyped), and the day shown and selected.
    void noteDayChanged(int dayBefore, bool typedIntoDay)
    {
        const int day = shownDay();
        if (typedIntoDay)
            m_dayBeforeChange = 0;
        else if (m_dayBeforeChange == 0 && dayBefore > 0 && day > 0 && day != dayBefore)
            m_dayBeforeChange = dayBefore;
        else if (m_dayBeforeChange == day)
            m_dayBeforeChange = 0; // the day as it was, a longer month typed after all
    }

    // False, with a beep and the day selected, where the field changed the day by itself since
    // the typing began (noteDayChanged); the next read takes the day shown.
    bool dayAsTyped()
    {
        if (m_dayBeforeChange == 0)
            return true;
        m_dayBeforeChange = 0;
        Prompt::beep();
        m_field->setSelectedSection(QDateTimeEdit::DaySection);
        return false;
    }

    // "年", "月" and "日" reach the field from an input method, as committed text rather than keys.
    bool committed(const QInputMethodEvent* input)
    {
        const QString text = input->commitString();
        if (!input->preeditString().isEmpty() || text.size() != 1 || text.at(0).isDigit() || m_field->isReadOnly())
            return false;
        const bool movedOn = takeMovedOn();
        const Carried carried = std::exchange(m_carried, Carried{});
        return separatorTyped(text.at(0), std::exchange(m_afterSeparator, false) || movedOn, carried);
    }

    // The part the last key's digit went into, when the field has since moved on to another part
    // by itself and nothing else happened meanwhile: forgotten once asked for.
    bool takeMovedOn()
    {
        const bool movedOn = m_typedIn >= 0 && m_field->currentSectionIndex() != m_typedIn && m_text->hasSelectedText();
        m_typedIn = -1;
        if (movedOn) {
            m_fromNoValue = false;
            tidyPartsBehind();
        }
        return movedOn;
    }

    // True when the separator is used up here. movedOn: the field has just moved on, by itself or
    // by another separator. carried: the digit before it went on into the next part (Carried).
    bool separatorTyped(QChar typed, bool movedOn, const Carried& carried)
    {
        if (endsPart(typed)) {
            m_separatorsTyped = true;
            if (carried.from >= 0 && secondDigitImpossible(carried.from, carried.digit)) {
                // "30:": the "0" was the hour's second digit, which no hour has. It is refused,
                // the minutes it went into are as they were, and the separator is the move the
                // field made after the "3".
                Prompt::beep();
                m_field->setDateTime(carried.before);
                m_field->setSelectedSection(m_field->sectionAt(carried.to));
                m_afterSeparator = true;
                return true;
            }
            // Right after the field moved on, the separator is that move, and a second one typed
            // ("2024//1/9", "2020- 1- 2") does nothing more; otherwise it ends the part typed, and
            // on the last part there is nothing to move to.
            if (!movedOn) {
                // Refused with the part typed: the caret stays on it.
                if (!takeTypedPart())
                    return true;
                moveToNextPart();
            }
            m_afterSeparator = true;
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
            return QStringView(u"-/. 年月日,，").contains(typed);
        if (part & QDateTimeEdit::TimeSections_Mask)
            return QStringView(u":. ,，").contains(typed);
        return false;
    }

    // A part typed and ended (a separator, a Tab, leaving the field, anything that reads the
    // field). A year of two digits is the year ending in them that lies from 80 years before today
    // to 19 years after it ("24" is 2024, "78" 1978, "05" 2005); one of four digits is the year
    // typed, which the field holds already. A year of one digit or three, and a month or a day of
    // 0, is no value: it is refused with a beep and the field shows the part as it holds it again,
    // selected, where Qt's field kept its old value without a sign (or made another year of the
    // digits). False when refused.
    bool takeTypedPart()
    {
        if (m_field->isReadOnly())
            return true;
        const int index = m_field->currentSectionIndex();
        const std::optional<ShownPart> typed = shownPart(index);
        if (!typed)
            return true;
        const QDateTimeEdit::Section section = m_field->sectionAt(index);
        const QString& digits = typed->digits;
        switch (section) {
        case QDateTimeEdit::YearSection:
            if (digits.size() == 4)
                return taken();
            if (digits.size() == 2) {
                const int latest = Clock::today().year() + 19;
                const int year = latest - (latest - digits.toInt()) % 100;
                const QDate held = m_field->date();
                const int dayBefore = shownDay();
                // The 29th of February in a year without one: the field makes the day fit, as it
                // does under a year of four digits, and the typing goes on; the read judges the day.
                m_field->setDate(QDate(year, held.month(), std::min(held.day(), QDate(year, held.month(), 1).daysInMonth())));
                noteDayChanged(dayBefore, false);
                m_field->setSelectedSection(QDateTimeEdit::YearSection);
                return taken();
            }
            break;
        case QDateTimeEdit::MonthSection:
        case QDateTimeEdit::DaySection:
            if (digits.toInt() != 0)
                return taken();
            break;
        default:
            return taken();
        }
        refuse(section);
        return false;
    }

    // A part typed has been taken: from now on a refusal shows the value the field holds.
    bool taken()
    {
        m_fromNoValue = false;
        return true;
    }

    // A part typed is refused: a beep, and the field shows the part again as it holds it,
    // selected; where the typing gave a field without a value its first one, it has none again.
    void refuse(QDateTimeEdit::Section section)
    {
        Prompt::beep();
        showHeld(std::exchange(m_fromNoValue, false));
        m_dayBeforeChange = 0;
        m_field->setSelectedSection(section);
    }

    // The field shows the value it holds again, over what its text shows; or, noValue, that it
    // holds none (its smallest value, shown blank).
    void showHeld(bool noValue) { m_field->setDateTime(noValue ? m_field->minimumDateTime() : m_field->dateTime()); }

    // The field's own reading of its text, as when it is left, for the parts Qt's field holds as
    // unfinished while they may still get another digit: a day of 1, 2 or 3, a month of 1, an hour
    // of 0 to 2, a minute or a second of 0 to 5. Qt takes them only once the field is left, so 保存
    // on the tool bar (the focus stays in the field) stored "1985/6/2" as the 1st of June. A part
    // the field cannot read is refused, as a part typed is.
    bool takeFieldsOwn()
    {
        if (m_field->isReadOnly())
            return true;
        QString text = m_text->text();
        int position = m_text->cursorPosition();
        if (static_cast<const QAbstractSpinBox*>(m_field)->validate(text, position) == QValidator::Acceptable)
            return true; // held as shown, as the field took it while it was typed
        const QList<ShownPart> typed = shownParts(m_text->text());
        const QDateTimeEdit::Section current = m_field->currentSection();
        m_field->interpretText();
        const QList<ShownPart> held = shownParts(m_text->text());
        if (typed.size() != held.size()) {
            refuse(current);
            return false;
        }
        for (int i = 0; i < typed.size(); ++i) {
            if (typed.at(i).digits.toInt() != held.at(i).digits.toInt()) {
                refuse(m_field->sectionAt(i));
                return false;
            }
        }
        if (m_field->hasFocus())
            m_field->setSelectedSection(current);
        return true;
    }

    // The part at index as the field's text shows it; none when there is no such part or the text
    // does not show every part (erased, or half typed over).
    std::optional<ShownPart> shownPart(int index) const
    {
        const QList<ShownPart> parts = shownParts(m_text->text());
        if (index < 0 || parts.size() != m_field->sectionCount() || index >= parts.size())
            return std::nullopt;
        return parts.at(index);
    }

    // Whether the digit as the second one of the part at index, which shows one digit, makes that
    // part impossible ("6" and "0" in the minutes, "3" and "1" in the month).
    bool secondDigitImpossible(int index, QChar digit) const
    {
        const std::optional<ShownPart> part = shownPart(index);
        if (!part)
            return false;
        QString text = m_text->text();
        text.replace(part->start, part->end - part->start, QString::number(part->digits.toInt()) + digit);
        return impossible(text, part->start + 1);
    }

    // Whether the selection (or the caret) stands at the start of its part, which the next digit
    // then begins.
    bool startsPart() const
    {
        if (!m_text->hasSelectedText())
            return false;
        const std::optional<ShownPart> part = shownPart(m_field->currentSectionIndex());
        if (!part)
            return true;
        return m_text->selectionStart() == part->start && m_text->selectedText().size() == part->end - part->start;
    }

    // A value typed anew: a click into a part, the focus come in, typing over the whole field.
    void startTyping()
    {
        m_fromNoValue = false;
        m_dayBeforeChange = 0;
        m_typedIn = -1;
        m_typedFirst = false;
        m_separatorsTyped = false;
        m_carried = {};
    }

    // True when the digit would make its part a value the part cannot hold: a 13th month, the 30th
    // of February, a 25th hour. Qt's field refused some of them without a sign and took others
    // as the nearest value it could hold (2024年2月30日 became the 29th), so the same keys gave
    // different dates in different fields; so is a digit typed after the last part once it is
    // full. A digit that starts a part is never refused: more may follow.
    bool refused(QChar digit) const
    {
        QString text = m_text->text();
        qsizetype at = m_text->cursorPosition();
        if (m_text->hasSelectedText()) {
            at = m_text->selectionStart();
            text.replace(at, m_text->selectedText().size(), digit);
        } else {
            text.insert(at, digit);
        }
        return impossible(text, at);
    }

    // Whether the text, with a digit just put at `at`, holds a part that cannot be.
    bool impossible(const QString& text, qsizetype at) const
    {
        const QList<ShownPart> parts = shownParts(text);
        if (parts.size() != m_field->sectionCount())
            return false;
        const auto typedIn = std::find_if(parts.cbegin(), parts.cend(),
                                          [at](const ShownPart& p) { return p.start <= at && at < p.end; });
        if (typedIn == parts.cend())
            return false;
        const QString& digits = typedIn->digits;
        const int value = digits.toInt();
        const QDateTimeEdit::Section section = m_field->sectionAt(int(typedIn - parts.cbegin()));
        // After a full part that the field did not move on from, its last: "2024-02-03" and a "0".
        if (at == typedIn->end - 1 && digits.size() > (section == QDateTimeEdit::YearSection ? 4 : 2))
            return true;
        // What the other parts hold, for the days of the month.
        auto partValue = [&](QDateTimeEdit::Section wanted, int width, int otherwise) {
            for (int i = 0; i < parts.size(); ++i)
                if (m_field->sectionAt(i) == wanted && parts.at(i).digits.size() >= width)
                    return parts.at(i).digits.toInt();
            return otherwise;
        };
        switch (section) {
        case QDateTimeEdit::YearSection: {
            // Two digits are a year whatever they are; three have to begin one of four digits the
            // field can hold.
            const int lowest = digits.size() == 3 ? value * 10 : value;
            const int highest = digits.size() == 3 ? value * 10 + 9 : value;
            return digits.size() >= 3
                   && (highest < m_field->minimumDate().year() || lowest > m_field->maximumDate().year());
        }
        case QDateTimeEdit::MonthSection:
            return digits.size() <= 2 && (value > 12 || (digits.size() == 2 && value == 0));
        case QDateTimeEdit::DaySection: {
            const int month = partValue(QDateTimeEdit::MonthSection, 1, m_field->date().month());
            const QDate first(partValue(QDateTimeEdit::YearSection, 4, m_field->date().year()),
                              month >= 1 && month <= 12 ? month : m_field->date().month(), 1);
            return digits.size() <= 2 && (value > first.daysInMonth() || (digits.size() == 2 && value == 0));
        }
        case QDateTimeEdit::HourSection:
            return digits.size() <= 2 && value > 23;
        case QDateTimeEdit::MinuteSection:
        case QDateTimeEdit::SecondSection:
            return digits.size() <= 2 && value > 59;
        default:
            return false;
        }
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

    // A key that edits the text where it stands (BackSpace, Delete, select all, copy, paste,
    // undo), or Esc, which drops what a dialog holds: what is typed stays as it is.
    static bool isEditing(const QKeyEvent* key)
    {
        return key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Escape
               || key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Copy)
               || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Paste)
               || key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo);
    }

    // A key that may be a shortcut of the window (not one typed into the field).
    static bool isShortcut(const QKeyEvent* key)
    {
        return !isModifier(key->key())
               && ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
                   || (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F35));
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

    static bool isLeftPress(const QEvent* event)
    {
        return event->type() == QEvent::MouseButtonPress && static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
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
    int m_typedIn = -1;            // the part the last key's digit went into
    bool m_typedFirst = false;     // and that digit was the part's first
    bool m_separatorsTyped = false; // the value being typed has a separator in it
    Carried m_carried;             // for the next key only
    bool m_afterSeparator = false; // the last key was a separator that moved on, or the move made
    // The typing gave a value to a field that showed none and may hold none (a date field without
    // a date), and no part typed has been taken yet.
    bool m_fromNoValue = false;
    int m_dayBeforeChange = 0; // the day held before the field changed it by itself, or 0
    // A part refused as a click took the focus from the field, and the widget the click gave it to.
    QPointer<QWidget> m_refusedFor;
    QDateTimeEdit::Section m_refusedPart = QDateTimeEdit::NoSection;
};

} // namespace

void EnableSectionTyping(QDateTimeEdit* field, std::function<void()> startEmpty)
{
    if (auto* text = field->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
        new SectionTyping(field, text, std::move(startEmpty));
}

bool TakeTypedDateTimes(QWidget* window)
{
    QList<QDateTimeEdit*> fields = window->findChildren<QDateTimeEdit*>();
    if (auto* field = qobject_cast<QDateTimeEdit*>(window))
        fields.prepend(field);
    bool taken = true;
    for (QDateTimeEdit* field : std::as_const(fields))
        for (QObject* child : field->children())
            if (auto* typing = dynamic_cast<SectionTyping*>(child))
                taken = typing->takeTyped() && taken;
    return taken;
}
