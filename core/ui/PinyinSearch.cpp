/*
 * Finds the pinyin initial of a Chinese character by encoding it to GB18030 and looking up its
 * two-byte code in a table of letter ranges, then matches typed letters against the leading
 * characters of strings. TPinyinComboSearch watches a combo box and its drop-down list and passes
 * typed characters to ComboPinyinKeyPress. That function grows a search text kept per combo, moves
 * the matching items to the top and selects the first. The search text is cleared whenever nothing
 * matches, so the next key starts a new search.
 */
#include "PinyinSearch.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStringEncoder>

namespace {
struct InitialRange {
    char letter;
    uint first;
    uint last;
};

// First-level GB2312 characters by initial. Each range ends at the last code of its letter, so
// the codes between X and Y (0xD1A1 to 0xD1B8: 选, 学, 雪, 血, 寻, 训, 讯, 迅 ...) are X too.
constexpr InitialRange kInitialRanges[] = {
    {'A', 0xB0A1, 0xB0C4}, {'B', 0xB0C5, 0xB2C0}, {'C', 0xB2C1, 0xB4ED}, {'D', 0xB4EE, 0xB6E9},
    {'E', 0xB6EA, 0xB7A1}, {'F', 0xB7A2, 0xB8C0}, {'G', 0xB8C1, 0xB9FD}, {'H', 0xB9FE, 0xBBF6},
    {'J', 0xBBF7, 0xBFA5}, {'K', 0xBFA6, 0xC0AB}, {'L', 0xC0AC, 0xC2E7}, {'M', 0xC2E8, 0xC4C2},
    {'N', 0xC4C3, 0xC5B5}, {'O', 0xC5B6, 0xC5BD}, {'P', 0xC5BE, 0xC6D9}, {'Q', 0xC6DA, 0xC8BA},
    {'R', 0xC8BB, 0xC8F5}, {'S', 0xC8F6, 0xCBF9}, {'T', 0xCBFA, 0xCDD9}, {'W', 0xCDDA, 0xCEF3},
    {'X', 0xCEF4, 0xD1B8}, {'Y', 0xD1B9, 0xD4D0}, {'Z', 0xD4D1, 0xD7F9},
};

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool passesUnchanged(QChar key)
{
    // Backspace, carriage return and digits are never taken as search characters.
    return key == QChar(8) || key == QChar(13) || (key >= QLatin1Char('0') && key <= QLatin1Char('9'));
}

// Moves the item at `from` to `to` (to <= from) with everything it carries.
void moveItem(QComboBox* combo, int from, int to)
{
    if (from == to)
        return;
    // Taking and reinserting the whole row keeps every role of the item, while other models keep
    // only its text and data.
    if (auto* model = qobject_cast<QStandardItemModel*>(combo->model())) {
        const QList<QStandardItem*> row = model->takeRow(from);
        model->insertRow(to, row);
        return;
    }
    const QString text = combo->itemText(from);
    const QVariant value = combo->itemData(from);
    combo->removeItem(from);
    combo->insertItem(to, text, value);
}
} // namespace

QChar PinyinInitialOfCode(uint code)
{
    // Only GB2312 codes: both bytes at least 0xA1. GBK's extensions have no pinyin order.
    if ((code >> 8) < 0xA1 || (code & 0xFF) < 0xA1 || code > 0xFFFF)
        return QChar();
    // Ranges are tried in order and the first one that holds the code wins; a code outside every
    // range gets no initial.
    for (const InitialRange& r : kInitialRanges)
        if (code >= r.first && code <= r.last)
            return QLatin1Char(r.letter);
    return QChar();
}

QChar PinyinInitial(char32_t character)
{
    if (character < 0x80)
        return QChar();
    thread_local QStringEncoder encoder("GB18030");
    const QByteArray bytes = encoder.encode(QString::fromUcs4(&character, 1));
    // The encoder's state is reset after a failure, so the next character is encoded from a clean
    // state.
    if (encoder.hasError()) {
        encoder.resetState();
        return QChar();
    }
    if (bytes.size() != 2)
        return QChar();
    return PinyinInitialOfCode((uint(uchar(bytes.at(0))) << 8) | uchar(bytes.at(1)));
}

bool MatchesPinyinInitials(const QString& item, const QString& typed)
{
    // Only the first typed.size() characters are compared, so this is a prefix match; '?' matches
    // any character, and letters match in either case. Example: "b?" matches an item of at least
    // two characters whose first character has the initial B.
    const QList<uint> characters = item.toUcs4();
    if (characters.size() < typed.size())
        return false;
    for (int j = 0; j < typed.size(); ++j) {
        const QChar letter = typed.at(j);
        if (letter == QLatin1Char('?'))
            continue;
        const QChar initial = PinyinInitial(char32_t(characters.at(j)));
        if (initial.isNull() || initial != letter.toUpper())
            return false;
    }
    return true;
}

QStringList FilterByPinyinInitials(const QStringList& items, const QString& typed)
{
    QStringList out;
    for (const QString& item : items)
        if (MatchesPinyinInitials(item, typed))
            out << item;
    return out;
}

bool ComboPinyinKeyPress(QComboBox* combo, QString& searchText, QChar& key)
{
    if (passesUnchanged(key))
        return false;
    searchText += key;

    QList<int> matches;
    for (int i = 0; i < combo->count(); ++i)
        if (MatchesPinyinInitials(combo->itemText(i), searchText))
            matches << i;
    // The selection is cleared first, so when nothing matches the combo has no current item.
    combo->setCurrentIndex(-1);
    if (matches.size() == 1) {
        combo->setCurrentIndex(matches.first());
    } else if (matches.size() > 1) {
        // Matches are ascending and each one moves to a position no later than its own, so earlier
        // moves never shift later matches: matches {2, 5} move 2 to 0, then 5 to 1.
        for (int pos = 0; pos < matches.size(); ++pos)
            moveItem(combo, matches.at(pos), pos);
        combo->setCurrentIndex(0);
    }
    if (combo->currentIndex() < 0)
        searchText.clear();
    if (combo->view() && combo->view()->isVisible() && combo->currentIndex() >= 0)
        combo->view()->setCurrentIndex(combo->model()->index(combo->currentIndex(), combo->modelColumn()));

    // A letter is used up by the search and cleared from key so that the caller drops it; any
    // other character returns false and still reaches the edit line.
    if (isAsciiLetter(key)) {
        key = QChar();
        return true;
    }
    return false;
}

TPinyinComboSearch::TPinyinComboSearch(QComboBox* combo) : QObject(combo), m_combo(combo)
{
    combo->installEventFilter(this);
    if (combo->view())
        combo->view()->installEventFilter(this);
}

TPinyinComboSearch* TPinyinComboSearch::attach(QComboBox* combo)
{
    // A combo gets at most one filter: an existing direct child is returned instead of adding a
    // second.
    if (auto* existing = combo->findChild<TPinyinComboSearch*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new TPinyinComboSearch(combo);
}

bool TPinyinComboSearch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const QString text = keyEvent->text();
    if (text.size() != 1 || (keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return QObject::eventFilter(watched, event);
    QChar key = text.at(0);
    if (!passesUnchanged(key) && !key.isPrint())
        return QObject::eventFilter(watched, event);

    // Apart from the combo itself, the list view is the only object this filter is installed on.
    const bool inList = watched != m_combo;
    if (inList && key == QChar(13))
        return QObject::eventFilter(watched, event); // Enter chooses from the list
    if (!passesUnchanged(key) && !inList && !m_combo->view()->isVisible() && m_combo->count() > 0)
        m_combo->showPopup(); // the list drops down while the user types
    if (ComboPinyinKeyPress(m_combo, m_searchText, key))
        return true;
    // A key that passes while the list is down belongs to the edit, as it would with the list up.
    if (inList && m_combo->lineEdit()) {
        // The original event was aimed at the view, so a copy goes to the combo's edit line and
        // the view's event is consumed.
        QKeyEvent copy(QEvent::KeyPress, keyEvent->key(), keyEvent->modifiers(), keyEvent->text());
        QCoreApplication::sendEvent(m_combo->lineEdit(), &copy);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
