#pragma once

// Small helpers of the record windows' tests: reading the database, typing into and choosing in
// real widgets, and a stand-in opener program that records what it was asked to open.

#include "DbQuery.h"
#include "ListView.h"
#include "dmeDatabase.h"

#include <QComboBox>
#include <QFile>
#include <QTabBar>
#include <QtTest>

namespace RecordsTestKit {

// The fields of the first row in their text forms, joined by "|"; "<none>" without a row.
inline QString scalar(const QString& sql)
{
    DbQuery q(&dmeDatabase->ADOConnection1);
    q.setSql(sql);
    if (!q.open() || q.eof())
        return QStringLiteral("<none>");
    QStringList fields;
    for (int i = 0; i < q.fieldCount(); ++i)
        fields << q.text(i);
    return fields.join(QLatin1Char('|'));
}

// The first field of every row.
inline QStringList column(const QString& sql)
{
    DbQuery q(&dmeDatabase->ADOConnection1);
    q.setSql(sql);
    QStringList values;
    if (!q.open())
        return {QStringLiteral("<error>")};
    for (; !q.eof(); q.next())
        values << q.text(0);
    return values;
}

// Types text as key presses, one character at a time (Chinese included).
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Chooses an item of a drop-down list with the keyboard, as the user does: one step onto it, so
// the combo reports one choice of the user (whose handler may then choose another).
inline void chooseItem(QComboBox* combo, int index)
{
    QVERIFY(index >= 0 && index < combo->count() && combo->count() > 1);
    if (index > 0) {
        combo->setCurrentIndex(index - 1);
        QTest::keyClick(combo, Qt::Key_Down);
    } else {
        combo->setCurrentIndex(1);
        QTest::keyClick(combo, Qt::Key_Up);
    }
}

inline void chooseItem(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    QVERIFY2(index >= 0, qPrintable(text));
    chooseItem(combo, index);
}

inline QPoint rowCentre(TListView* list, int row)
{
    return list->visualRect(list->model()->index(row, 0)).center();
}

inline void clickRow(TListView* list, int row, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rowCentre(list, row));
}

inline void doubleClickRow(TListView* list, int row)
{
    clickRow(list, row);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, row));
}

// The texts of one column, in list order.
inline QStringList columnTexts(const TListView* list, int column = 0)
{
    QStringList texts;
    for (int row = 0; row < list->itemCount(); ++row)
        texts << list->itemText(row, column);
    return texts;
}

inline void clickTab(QTabBar* bar, int index)
{
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

// A stand-in opener in the folder that appends each argument it gets to opened.txt beside it.
inline QString installOpenerRecorder(const QString& folder)
{
    const QString path = folder + QStringLiteral("/record-opener");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >> \"$(dirname \"$0\")/opened.txt\"\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

inline QStringList openedTargets(const QString& folder)
{
    QFile f(folder + QStringLiteral("/opened.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace RecordsTestKit
