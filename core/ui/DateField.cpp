#include "DateField.h"

#include "Clock.h"
#include "DateTimeTyping.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace {

bool hasDigits(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

// The date format without its weekday ("ddd", "dddd") and the commas and blanks it leaves at either
// end.
QString withoutWeekday(const QString& format)
{
    QString dateOnly;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        qsizetype run = 1;
        if (!quoted && c == QLatin1Char('d')) {
            while (i + run < format.size() && format.at(i + run) == c)
                ++run;
            if (run < 3)
                dateOnly += format.mid(i, run);
        } else {
            if (c == QLatin1Char('\''))
                quoted = !quoted;
            dateOnly += c;
        }
        i += run;
    }
    auto loose = [](QChar c) { return c == QLatin1Char(',') || c.isSpace(); };
    while (!dateOnly.isEmpty() && loose(dateOnly.front()))
        dateOnly.remove(0, 1);
    while (!dateOnly.isEmpty() && loose(dateOnly.back()))
        dateOnly.chop(1);
    return dateOnly;
}

} // namespace

TDateField::TDateField(QWidget* parent) : QDateTimeEdit(parent)
{
    setCalendarPopup(true);
    setSpecialValueText(QStringLiteral(" "));
    calendarWidget()->installEventFilter(this);
    // A digit typed into the field without a date starts from today's date, as a step does; the
    // typing also takes an erased text for no date when the field is read.
    EnableSectionTyping(this, [this] { setDate(Clock::today()); });
}

bool TDateField::hasDate() const
{
    return dateTime() != minimumDateTime() && hasDigits(lineEdit()->text());
}

void TDateField::clearDate()
{
    setDateTime(minimumDateTime());
}

void TDateField::showLongDate()
{
    const QString format = locale().dateFormat(QLocale::LongFormat);
    const QString dateOnly = withoutWeekday(format);
    setDisplayFormat(dateOnly);
    if (dateOnly == format || m_weekday)
        return;
    // Text beside the parts, inside the field's own edit, where the locale's long date has it.
    m_weekday = new QLabel(lineEdit());
    m_weekday->setObjectName(QStringLiteral("lblWeekday"));
    m_weekday->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_weekday->setForegroundRole(QPalette::Text);
    m_weekday->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(lineEdit(), &QLineEdit::textChanged, this, &TDateField::showWeekday);
    // The field puts its own text back without a signal (a part typed and refused); the part
    // selected then tells.
    connect(lineEdit(), &QLineEdit::selectionChanged, this, &TDateField::showWeekday);
    connect(this, &QDateTimeEdit::dateTimeChanged, this, &TDateField::showWeekday);
    showWeekday();
}

void TDateField::showWeekday()
{
    if (!m_weekday)
        return;
    QLineEdit* edit = lineEdit();
    // Only beside the date the field holds: a year still being typed ("25年2月3日") is no date yet,
    // and the weekday of the date held would stand beside it as if it were its own.
    const bool shown = hasDate() && QDate::fromString(edit->text(), displayFormat()) == date();
    m_weekday->setVisible(shown);
    if (!shown)
        return;
    m_weekday->setText(locale().dayName(date().dayOfWeek(), QLocale::LongFormat));
    m_weekday->setFont(edit->font());
    // The edit draws its text 2 pixels into its margins, from the left.
    const int x = edit->textMargins().left() + 2 + edit->fontMetrics().horizontalAdvance(edit->text());
    m_weekday->setGeometry(x, 0, std::max(0, edit->width() - x), edit->height());
}

void TDateField::stepBy(int steps)
{
    if (dateTime() != minimumDateTime()) {
        QDateTimeEdit::stepBy(steps);
        return;
    }
    // The first step of an empty field gives it a date to go on from: today, at the time of day
    // it holds.
    setDate(Clock::today());
}

QAbstractSpinBox::StepEnabled TDateField::stepEnabled() const
{
    // At the smallest date a picker would step up only, and from there.
    return dateTime() != minimumDateTime() ? QDateTimeEdit::stepEnabled() : StepEnabled(StepUpEnabled | StepDownEnabled);
}

bool TDateField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == calendarWidget() && event->type() == QEvent::Show && !hasDate()) {
        // Today, marked: the calendar would mark the day of the smallest date in today's month
        // (the 14th). Quietly, so that the field gets no date before the user picks one; closed
        // without a pick, it stays without one.
        const QDate today = Clock::today();
        const QSignalBlocker quiet(calendarWidget());
        calendarWidget()->setSelectedDate(today);
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    return QDateTimeEdit::eventFilter(watched, event);
}

void TDateField::resizeEvent(QResizeEvent* event)
{
    QDateTimeEdit::resizeEvent(event);
    showWeekday();
}
