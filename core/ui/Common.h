#pragma once

// The shared routines of the main program: messages, the input box, search-condition fragments,
// the related combos of an editor, the import wizard's caption tables, the address normalizers and
// validators, and two small utilities. The list-view routines are in ListViewCommon.h, the status
// text in StatusText.h and the application title in AppInfo.h; all come with this header.

#include "AppInfo.h"
#include "ListViewCommon.h"
#include "MyInputBox.h"
#include "SqlCondition.h"
#include "StatusText.h"
#include "WaitPrompt.h"

#include <QDateTime>
#include <QString>

#include <functional>

class QComboBox;

// ---- messages ----

// The standard message box: the text, the application title as caption, one OK button.
void ShowInfoMessage(const QString& text);
// A save the database refused: the window's own text, then the data layer's reason (in the
// system's words, the engine's text as its detail) after a blank line. The reason goes to the log
// as well, where the engine's text helps whoever looks into the fault; it never holds a password.
void ShowSaveFailure(const QString& text, const QString& reason);
// The input box frmMyInputBox with caption, prompt and default text: the text as typed on OK, the
// default text on Cancel. Under the prompt service's test mode it is answered from its queue.
QString ShowInputBox(const QString& caption, const QString& prompt, const QString& defaultText);

// ---- search-condition fragments ----
// Each answers an empty condition (no restriction) or one parenthesised condition on the given
// column; the user's text is always a bound value. Search windows join the fragments with
// SqlCondition::joined(parts, " AND ") and put "SELECT ID FROM <table> WHERE " before the result.
// The wildcard is "%" for a partial match and "" for a whole-word match. The user's text is a
// LIKE pattern in every search alike (SqlCondition::likePattern): a "%" or "_" typed stands for any
// text or any one character.

// (column LIKE wildcard+text+wildcard); empty for an empty text.
SqlCondition LikeCondition(const QString& text, const QString& wildcard, const QString& column);
// (column=key of the selected item); empty when the last item ("-- 不限制 --") or nothing is selected.
SqlCondition ComboEqualsCondition(const QComboBox* combo, const QString& column);
// The column's value lies from `from` to `to`, both counted in whole units of the interval:
// "d" days (what the searches use), "m" months, "yyyy" years, "h" hours, "n" minutes, "s" seconds.
SqlCondition DateRangeCondition(const QString& interval, const QString& column, const QDateTime& from, const QDateTime& to);
// ((column >= from) AND (column < the day after to)): the column's day lies from `from` to `to`.
// The stored text is compared with date-only bounds, so an index on the column serves the range
// and a value stored with or without its time of day falls in it alike; date(column) would hide
// the index. An invalid `to` leaves the range open at its end.
SqlCondition DayRangeCondition(const QString& column, const QDate& from, const QDate& to);
// (column IN (SELECT ID FROM table WHERE nameColumn LIKE wildcard+text+wildcard)); empty for "".
SqlCondition NameLikeSubqueryCondition(const QString& text, const QString& wildcard, const QString& column,
                                       const QString& table, const QString& nameColumn);

// ---- related combos of an editor ----
// Combo entries carry their record key as item data. Any combo may be null.
using TRelatedCombosFiller = std::function<void(int customer, QComboBox* customerCombo, QComboBox* corrManCombo,
                                                QComboBox* projectCombo, QComboBox* contractCombo, int selectId)>;
// Puts the customer on top of the customer combo and its contact persons, projects and contracts
// on top of theirs, then selects the entry keyed selectId in those three (the top one otherwise).
void FillRelatedCombos(int customer, QComboBox* customerCombo, QComboBox* corrManCombo, QComboBox* projectCombo,
                       QComboBox* contractCombo, int selectId);
// The same, starting from a contact person, project or contract: its customer's records, with the
// starting record selected.
void FillRelatedCombosFromCorrMan(int corrMan, QComboBox* customerCombo, QComboBox* corrManCombo, QComboBox* projectCombo,
                                  QComboBox* contractCombo, const TRelatedCombosFiller& filler = FillRelatedCombos);
void FillRelatedCombosFromProject(int project, QComboBox* customerCombo, QComboBox* corrManCombo, QComboBox* projectCombo,
                                  QComboBox* contractCombo, const TRelatedCombosFiller& filler = FillRelatedCombos);
void FillRelatedCombosFromContract(int contract, QComboBox* customerCombo, QComboBox* corrManCombo,
                                   QComboBox* projectCombo, QComboBox* contractCombo,
                                   const TRelatedCombosFiller& filler = FillRelatedCombos);

// ---- import captions: the column of a header caption, "" for an unknown one ----
QString ImportColumnOfCustomer(const QString& caption);
QString ImportColumnOfCorrMan(const QString& caption);
QString ImportColumnOfProduct(const QString& caption);
QString ImportColumnOfContract(const QString& caption);

// ---- addresses ----
QString NormalizeEmailAddress(const QString& text); // blanks removed at both ends
QString NormalizeMobileNumber(const QString& text); // ASCII digits only
QString NormalizeFaxNumber(const QString& text);    // ASCII digits only
// A web address as the desktop opener gets it: trimmed; one that starts with "http://" or
// "https://" (any letter case) stays as it is, anything else gets "http://" in front; "" stays "".
QString NormalizeWebAddress(const QString& text);
// An "@" that is neither first nor last, and no white space or control character anywhere (such a
// character would carry commands into the mail server's conversation).
bool IsValidEmail(const QString& text);
bool IsMobileNumber(const QString& text); // more than 10 ASCII digits
bool IsPhoneNumber(const QString& text);  // more than 5 ASCII digits

// ---- utilities ----
qint64 FileSizeOf(const QString& path); // 0 when the file cannot be opened or measured
int CountQuotes(const QString& text);   // double-quote characters
