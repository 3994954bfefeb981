#include "PinyinSearch.h"
#include "TestMain.h"
#include "TestWidgets.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

// Pinyin initials, the item filter, and the combo search keystroke by keystroke.
class TestPinyinSearch : public QObject {
    Q_OBJECT

private slots:
    void initialOfCharacter_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<QString>("initial");
        QTest::newRow("啊, first code of A") << "啊" << "A";
        QTest::newRow("芭, first code of B") << "芭" << "B";
        QTest::newRow("座, last first-level code") << "座" << "Z";
        // The last codes of X come after the old table's end of X.
        QTest::newRow("选") << "选" << "X";
        QTest::newRow("学") << "学" << "X";
        QTest::newRow("雪") << "雪" << "X";
        QTest::newRow("血") << "血" << "X";
        QTest::newRow("寻") << "寻" << "X";
        QTest::newRow("训") << "训" << "X";
        QTest::newRow("讯") << "讯" << "X";
        QTest::newRow("迅, last X") << "迅" << "X";
        QTest::newRow("压, first Y") << "压" << "Y";
        QTest::newRow("褖, a GBK extension") << "褖" << "";
        QTest::newRow("亍, second level") << "亍" << "";
        QTest::newRow("full-width comma") << "，" << "";
        QTest::newRow("Latin a") << "a" << "";
        QTest::newRow("Latin Z") << "Z" << "";
        QTest::newRow("digit") << "7" << "";
        QTest::newRow("beyond the BMP") << QString::fromUcs4(U"\U00020000") << "";
    }
    void initialOfCharacter()
    {
        QFETCH(QString, character);
        QFETCH(QString, initial);
        const QChar got = PinyinInitial(char32_t(character.toUcs4().first()));
        QCOMPARE(got.isNull() ? QString() : QString(got), initial);
    }

    void initialOfCode_data()
    {
        QTest::addColumn<uint>("code");
        QTest::addColumn<QString>("initial");
        QTest::newRow("0xB0A1") << 0xB0A1u << "A";
        QTest::newRow("0xB0C4") << 0xB0C4u << "A";
        QTest::newRow("0xB0C5") << 0xB0C5u << "B";
        QTest::newRow("0xD1B8") << 0xD1B8u << "X";
        QTest::newRow("0xD1B9") << 0xD1B9u << "Y";
        QTest::newRow("0xD7F9") << 0xD7F9u << "Z";
        QTest::newRow("0xB0A0 below the first level") << 0xB0A0u << "";
        QTest::newRow("0xD7FA above the first level") << 0xD7FAu << "";
        QTest::newRow("0xD189 second byte below 0xA1") << 0xD189u << "";
        QTest::newRow("0xB440 GBK extension inside C") << 0xB440u << "";
        QTest::newRow("0x41 single byte") << 0x41u << "";
    }
    void initialOfCode()
    {
        QFETCH(uint, code);
        QFETCH(QString, initial);
        const QChar got = PinyinInitialOfCode(code);
        QCOMPARE(got.isNull() ? QString() : QString(got), initial);
    }

    void filter_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        const QStringList cities{"北京", "上海", "白山", "北京西站", "苏州", "石嘴山"};
        QTest::newRow("two letters, item order kept") << cities << "bj" << QStringList{"北京", "北京西站"};
        QTest::newRow("upper case typed") << cities << "SZ" << QStringList{"苏州", "石嘴山"};
        QTest::newRow("first letter only") << cities << "b" << QStringList{"北京", "白山", "北京西站"};
        QTest::newRow("question mark skips a character") << cities << "?h" << QStringList{"上海"};
        QTest::newRow("longer than the item") << cities << "bjx" << QStringList{"北京西站"};
        QTest::newRow("no match") << cities << "q" << QStringList{};
        // A Latin letter or digit takes one position and does not shift the characters after it.
        QTest::newRow("Latin letter takes one position")
            << QStringList{"A座大厦", "座大"} << "?zd" << QStringList{"A座大厦"};
        QTest::newRow("digit takes one position") << QStringList{"3号楼", "号楼"} << "?hl" << QStringList{"3号楼"};
        QTest::newRow("Latin letters have no initial") << QStringList{"abc", "爱"} << "a" << QStringList{"爱"};
    }
    void filter()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        QCOMPARE(FilterByPinyinInitials(items, typed), expected);
    }

    // The search as the user meets it: each letter narrows the matches, which move to the top in
    // their order with the first selected; letters never enter the edit; a key with no match
    // clears the selection and the next key starts over; digits go to the edit.
    void comboKeystrokes()
    {
        QComboBox combo;
        combo.setEditable(true);
        combo.setInsertPolicy(QComboBox::NoInsert);
        for (const char* s : {"北京", "上海", "石嘴山", "沈阳", "苏州", "深圳"})
            combo.addItem(QString::fromUtf8(s), QString::fromUtf8(s).toUtf8().toHex());
        auto* search = TPinyinComboSearch::attach(&combo);
        QCOMPARE(TPinyinComboSearch::attach(&combo), search);
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        combo.setFocus();

        QTest::keyClick(&combo, Qt::Key_S, Qt::NoModifier);
        QCOMPARE(TestWidgets::comboItems(combo), (QStringList{"上海", "石嘴山", "沈阳", "苏州", "深圳", "北京"}));
        QCOMPARE(combo.currentIndex(), 0);
        QCOMPARE(combo.lineEdit()->text(), QStringLiteral("上海"));
        QCOMPARE(search->searchText(), QStringLiteral("s"));
        QVERIFY(combo.view()->isVisible()); // the list drops down while typing
        // The moved items keep their values.
        QCOMPARE(combo.itemData(1).toString(), QString::fromUtf8(QStringLiteral("石嘴山").toUtf8().toHex()));

        // Later keys reach the list while it is down; the search carries on there.
        QTest::keyClick(combo.view(), Qt::Key_Z, Qt::NoModifier);
        // 圳 is a second-level character without an initial, so 深圳 no longer matches.
        QCOMPARE(TestWidgets::comboItems(combo), (QStringList{"石嘴山", "苏州", "上海", "沈阳", "深圳", "北京"}));
        QCOMPARE(combo.currentText(), QStringLiteral("石嘴山"));
        QCOMPARE(combo.lineEdit()->text(), QStringLiteral("石嘴山"));
        QCOMPARE(search->searchText(), QStringLiteral("sz"));

        QTest::keyClick(&combo, Qt::Key_X, Qt::NoModifier);
        QCOMPARE(combo.currentIndex(), -1);
        QCOMPARE(combo.lineEdit()->text(), QString());
        QCOMPARE(search->searchText(), QString());

        // A new search from the first character; a single match is selected where it stands.
        QTest::keyClick(&combo, Qt::Key_B, Qt::NoModifier);
        QCOMPARE(combo.currentText(), QStringLiteral("北京"));
        QCOMPARE(combo.currentIndex(), 5);
        QCOMPARE(search->searchText(), QStringLiteral("b"));

        // Digits and Backspace pass to the edit and take no part in the search.
        QTest::keyClick(&combo, Qt::Key_1, Qt::NoModifier);
        QCOMPARE(search->searchText(), QStringLiteral("b"));
        QCOMPARE(combo.lineEdit()->text(), QStringLiteral("北京1"));
        QTest::keyClick(&combo, Qt::Key_Backspace, Qt::NoModifier);
        QCOMPARE(combo.lineEdit()->text(), QStringLiteral("北京"));
        QCOMPARE(search->searchText(), QStringLiteral("b"));
    }

    void questionMarkSkipsFirstCharacter()
    {
        QComboBox combo;
        combo.setEditable(true);
        combo.addItems({"北京", "上海", "沈阳", "辽阳"});
        QString searchText;
        QChar key = QLatin1Char('?');
        QVERIFY(!ComboPinyinKeyPress(&combo, searchText, key)); // "?" is no letter: it passes on
        QCOMPARE(key, QLatin1Char('?'));
        key = QLatin1Char('y');
        QVERIFY(ComboPinyinKeyPress(&combo, searchText, key));
        QVERIFY(key.isNull());
        QCOMPARE(TestWidgets::comboItems(combo), (QStringList{"沈阳", "辽阳", "北京", "上海"}));
        QCOMPARE(combo.currentText(), QStringLiteral("沈阳"));
        QCOMPARE(searchText, QStringLiteral("?y"));
    }
};

KELVRAY_TEST_MAIN(TestPinyinSearch)
#include "tst_PinyinSearch.moc"
