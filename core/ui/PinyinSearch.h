#pragma once

#include <QChar>
#include <QObject>
#include <QString>
#include <QStringList>

class QComboBox;

// Finding entries of a combo box by the initial letters of the pinyin readings of their Chinese
// characters: "bj" finds "北京". The initial of a character comes from its GB2312 code: the
// first-level characters (0xB0A1 to 0xD7F9) are ordered by pinyin, so a table of ranges gives the
// letter. Second-level characters, GBK extensions, Latin letters and digits have no initial.

// The initial of a GB2312 code (first byte high), 'A' to 'Z', or QChar() (code 0) for none.
QChar PinyinInitialOfCode(uint code);
// The initial of one character (a Unicode code point), by its GB2312 code.
QChar PinyinInitial(char32_t character);

// True when, for every position j of the typed letters, the letter is "?" or the j-th character of
// the item has that initial (letters compared in upper case). Positions are characters, so a Latin
// letter or a digit of the item takes one position like a Chinese character.
bool MatchesPinyinInitials(const QString& item, const QString& typed);
// The items that match, in their order.
QStringList FilterByPinyinInitials(const QStringList& items, const QString& typed);

// The key-press step of a combo with the search. Backspace, Enter and digits pass unchanged and do
// nothing else. Any other character is added to the search text; the matching entries move to the
// top of the list in their order and the first is selected (a single match is selected where it
// stands); when nothing is selected afterwards the search text is cleared, so the next key starts
// a new search. Letters are consumed (key becomes QChar() and the answer is true), so they never
// reach the combo's edit; other characters pass on.
bool ComboPinyinKeyPress(QComboBox* combo, QString& searchText, QChar& key);

// Gives a combo the search: watches its key presses (also while its list is dropped down), keeps
// the search text and drops the list down while the user types. Owned by the combo.
class TPinyinComboSearch : public QObject {
    Q_OBJECT
public:
    static TPinyinComboSearch* attach(QComboBox* combo);
    QString searchText() const { return m_searchText; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TPinyinComboSearch(QComboBox* combo);
    QComboBox* m_combo;
    QString m_searchText;
};
