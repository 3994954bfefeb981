/*
 * Tests the shared helper routines against a fresh business database for each test. init opens the
 * database through TestDb into m_folder and m_db, points the global dmeDatabase at it and inserts
 * a few customers, contact persons, projects and contracts. cleanup undoes this in reverse order.
 * Data-driven tests pair a _data slot, which declares columns and rows, with a slot that fetches
 * one row at a time. Condition tests build SqlCondition objects and run them through keysWhere,
 * and PaintLog lets the please-wait test see which text each paint of a label showed.
 */
#include "AmountField.h"
#include "Common.h"
#include "DbConversions.h"
#include "DbQuery.h"
#include "MoneyAmount.h"
#include "Prompt.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "TestWidgets.h"
#include "WaitPrompt.h"
#include "dmeDatabase.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QWindow>
#include <QtTest>

namespace {

// Each paint of a label: the text it showed and the row the task had reached.
class PaintLog : public QObject {
public:
    // One logged paint: the label text at that moment and the value the caller's row counter held
    // then.
    struct Paint {
        QString text;
        int row;
    };
    // The filter is installed here and removed in the destructor, which uses the label, so a log
    // must not outlive its label. The counter is read through the pointer at every paint, so it
    // must outlive the log as well.
    PaintLog(QLabel* label, const int* row) : m_label(label), m_row(row) { label->installEventFilter(this); }
    ~PaintLog() override { m_label->removeEventFilter(this); }

    QList<Paint> paints;

protected:
    // Only paint events are recorded. Returning false passes every event on to the label, so
    // logging never changes what is drawn.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            paints.append({m_label->text(), *m_row});
        return false;
    }

private:
    QLabel* m_label;
    // Points at the caller's counter; the log only reads it.
    const int* m_row;
};

} // namespace

// The shared routines: messages and input box, condition fragments, related combos, import
// captions, address validators and the small utilities.
class TestCommon : public QObject {
    Q_OBJECT

    void run(const QString& sql) { QVERIFY2(m_db->ADOConnection1.executeScript(sql), qPrintable(sql)); }

    // The keys a condition selects from a table, in key order; "error" when the statement failed.
    QStringList keysWhere(const QString& table, const SqlCondition& condition)
    {
        // The statement is itself a SqlCondition, so appending the condition brings its bound
        // values along with its text. With an empty condition no WHERE is added and every row
        // comes back.
        SqlCondition statement(QStringLiteral("SELECT ID FROM %1").arg(table));
        if (!condition.isEmpty())
            statement.append(QStringLiteral(" WHERE ")).append(condition);
        // Ordering by ID makes the result comparable with the expected lists. Those lists are in
        // key order, and with single-digit keys string and numeric order agree.
        statement.append(QStringLiteral(" ORDER BY ID"));
        QStringList keys;
        // A failed statement yields a one-element list starting with "error: ". It never equals a
        // list of keys, so the comparison message shows the database error.
        if (!m_db->LoadFirstColumn(keys, statement))
            return {QStringLiteral("error: ") + m_db->lastError()};
        return keys;
    }

private slots:
    void init()
    {
        QString why;
        // Each test gets its own folder and database; the reason text from opening is printed if
        // it fails.
        QVERIFY2(TestDb::openBusinessDatabase(m_folder, m_db, &why), qPrintable(why));
        // The routines under test that read data, such as FillRelatedCombos, take no database
        // argument, so they reach the data through this global.
        dmeDatabase = m_db.get();
        // Seed data. Customer 3's name has an apostrophe and customer 4's a percent sign, for the
        // quoting and pattern rows. Customers 1, 3 and 4 are in area 2 and customer 2 is in area
        // 4. Contacts 1 and 2 belong to customer 1 and contact 3 to customer 2. Project 2 has no
        // customer, and contract 3 belongs to customer 2.
        run(QStringLiteral(
            "INSERT INTO Customer(ID, Name, Area) VALUES(1, '张江电子', 2), (2, '张江', 4), (3, 'O''Brien', 2), (4, '100%纯', 2);"
            "INSERT INTO CorrMan(ID, Name, Customer) VALUES(1, '张三', 1), (2, '李四', 1), (3, '王五', 2);"
            "INSERT INTO Project(ID, Subject, Customer) VALUES(1, '网络改造', 1), (2, '无主项目', NULL);"
            "INSERT INTO Contract(ID, Subject, Customer) VALUES(1, '合同一', 1), (2, '合同二', 1), (3, '别家合同', 2);"));
    }
    void cleanup()
    {
        // The global is cleared before the database is destroyed, so it never points at a freed
        // object. Test mode is switched back on because inputBoxKeys turns it off to show the real
        // dialog.
        dmeDatabase = nullptr;
        m_db.reset();
        m_folder.reset();
        Prompt::setTestMode(true);
    }

    // ---- addresses ----

    void validators_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        // The email rows pin this rule: at least one character before the first @ and at least one
        // after it. Only the first @ counts, so "a@b@" passes. Any blank, tab, line break, control
        // character or ideographic space fails, so no second mail command can ride along after a
        // line break.
        QTest::newRow("email: @ alone") << "email" << "@" << false;
        QTest::newRow("email: starts with @") << "email" << "@b.com" << false;
        QTest::newRow("email: ends with its first @") << "email" << "a@" << false;
        QTest::newRow("email: no @") << "email" << "ab.com" << false;
        QTest::newRow("email: one character each side") << "email" << "a@b" << true;
        QTest::newRow("email: later @ not checked") << "email" << "a@b@" << true;
        QTest::newRow("email: blank inside") << "email" << "a b@c.com" << false;
        QTest::newRow("email: line break carrying a command") << "email" << "a@b.com\r\nRCPT TO:<x@y>" << false;
        QTest::newRow("email: tab") << "email" << "a@b\tc" << false;
        QTest::newRow("email: control character") << "email" << QStringLiteral("a@b") + QChar(7) << false;
        QTest::newRow("email: ideographic space") << "email" << QStringLiteral("a@b") + QChar(0x3000) << false;
        // Mobile: ten ASCII digits fail and eleven pass, and a full-width digit does not count as
        // a digit. Phone: five digits fail, six pass, and a dash makes the number fail.
        QTest::newRow("mobile: ten digits") << "mobile" << "1381234567" << false;
        QTest::newRow("mobile: eleven digits") << "mobile" << "13812345678" << true;
        QTest::newRow("mobile: empty") << "mobile" << "" << false;
        QTest::newRow("mobile: full-width digit") << "mobile" << "1381234567８" << false;
        QTest::newRow("phone: five digits") << "phone" << "12345" << false;
        QTest::newRow("phone: six digits") << "phone" << "123456" << true;
        QTest::newRow("phone: empty") << "phone" << "" << false;
        QTest::newRow("phone: dash") << "phone" << "010-62345678" << false;
    }
    void validators()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(bool, expected);
        // Any kind other than "email" or "mobile" goes to the phone check.
        const bool actual = kind == QLatin1String("email")    ? IsValidEmail(text)
                          : kind == QLatin1String("mobile") ? IsMobileNumber(text)
                                                            : IsPhoneNumber(text);
        QCOMPARE(actual, expected);
    }

    void normalizers()
    {
        // As these cases show, normalizing a mobile number keeps only ASCII digits. "+86 138-1234
        // (5678)" loses its plus, blanks, dash and brackets and becomes 8613812345678. Full-width
        // digits are dropped as well, so "１３８12" leaves "12". Fax numbers lose brackets, blanks
        // and dashes, and email addresses are trimmed of blanks and tabs at both ends.
        QCOMPARE(NormalizeMobileNumber(QStringLiteral("+86 138-1234 (5678)")), QStringLiteral("8613812345678"));
        QCOMPARE(NormalizeMobileNumber(QStringLiteral("１３８12")), QStringLiteral("12"));
        QCOMPARE(NormalizeFaxNumber(QStringLiteral("(010) 6234-5678")), QStringLiteral("01062345678"));
        QCOMPARE(NormalizeEmailAddress(QStringLiteral("  a@b.com \t")), QStringLiteral("a@b.com"));
        QVERIFY(IsValidEmail(NormalizeEmailAddress(QStringLiteral(" a@b.com "))));
        // The thirteen-digit result with its country code still passes the mobile check, so
        // normalizing before validating accepts numbers typed with spacing.
        QVERIFY(IsMobileNumber(NormalizeMobileNumber(QStringLiteral("+86 138 1234 5678"))));
    }

    // ---- conditions ----

    void conditionFragments_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<SqlCondition>("condition");
        QTest::addColumn<QStringList>("expected");
        const QString name = QStringLiteral("Customer.Name");
        const QString percent = QStringLiteral("%");
        // LikeCondition takes the text, the wildcard for both ends and the column. With "%" the
        // text may appear anywhere, and with an empty wildcard it must match the whole value.
        // Empty text selects all four customers; the text of the second row matches customers 1
        // and 2.
        QTest::newRow("like: empty text, no restriction") << "Customer" << LikeCondition({}, percent, name)
                                                          << QStringList{"1", "2", "3", "4"};
        QTest::newRow("like: anywhere") << "Customer" << LikeCondition("江", percent, name) << QStringList{"1", "2"};
        QTest::newRow("like: whole word") << "Customer" << LikeCondition("张江", {}, name) << QStringList{"2"};
        QTest::newRow("like: apostrophe") << "Customer" << LikeCondition("O'Brien", {}, name) << QStringList{"3"};
        // Texts shaped like SQL, or like a parameter name such as ":sc1", match no name and select
        // nothing. The text only ever reaches the statement as a bound value.
        QTest::newRow("like: injection") << "Customer" << LikeCondition("' OR '1'='1", percent, name) << QStringList{};
        QTest::newRow("like: statement break") << "Customer" << LikeCondition("'); DROP TABLE Customer; --", percent, name)
                                               << QStringList{};
        QTest::newRow("like: parameter look-alike") << "Customer" << LikeCondition(":sc1", percent, name) << QStringList{};
        // The text is a pattern in every search: a typed "%" or "_" is a wildcard, also in a whole word.
        QTest::newRow("like: typed percent sign") << "Customer" << LikeCondition("张%", {}, name) << QStringList{"1", "2"};
        // The underscore matches exactly one character, so only customer 2's two-character name
        // matches, while the typed "%" in the row above also matches customer 1's longer name.
        QTest::newRow("like: typed underscore") << "Customer" << LikeCondition("张_", {}, name) << QStringList{"2"};
        // NameLikeSubqueryCondition selects rows whose outer column holds the ID of a Customer
        // whose Name matches. Here the pattern with a leading "%" as a whole word matches only
        // customer 1, so the result is its contacts 1 and 2.
        QTest::newRow("subquery: typed percent sign")
            << "CorrMan" << NameLikeSubqueryCondition("%电子", {}, "CorrMan.Customer", "Customer", "Name")
            << QStringList{"1", "2"};
        // Matched anywhere, the text hits customers 1 and 2, so all three contacts come back.
        // Matched as a whole word it hits only customer 2, so only contact 3 does.
        QTest::newRow("subquery: contact persons of 张江 customers")
            << "CorrMan" << NameLikeSubqueryCondition("张江", percent, "CorrMan.Customer", "Customer", "Name")
            << QStringList{"1", "2", "3"};
        QTest::newRow("subquery: whole word") << "CorrMan"
                                              << NameLikeSubqueryCondition("张江", {}, "CorrMan.Customer", "Customer", "Name")
                                              << QStringList{"3"};
        QTest::newRow("subquery: injection") << "CorrMan"
                                             << NameLikeSubqueryCondition("' OR '1'='1", percent, "CorrMan.Customer",
                                                                          "Customer", "Name")
                                             << QStringList{};
        QTest::newRow("subquery: empty text") << "CorrMan"
                                              << NameLikeSubqueryCondition({}, percent, "CorrMan.Customer", "Customer", "Name")
                                              << QStringList{"1", "2", "3"};
        // The empty SqlCondition in the list adds nothing. The result is the union of "O'"
        // (customer 3) and the character matching customer 1, giving 1 and 3.
        QTest::newRow("joined with OR") << "Customer"
                                        << SqlCondition::joined({LikeCondition("O'", percent, name), SqlCondition(),
                                                                 LikeCondition("子", percent, name)},
                                                                " OR ")
                                        << QStringList{"1", "3"};
        // With AND the result is the intersection: the first text matches customers 1 and 2, the
        // second only 1, so the result is 1.
        QTest::newRow("joined with AND") << "Customer"
                                         << SqlCondition::joined({LikeCondition("张", percent, name),
                                                                  LikeCondition("子", percent, name)},
                                                                 " AND ")
                                         << QStringList{"1"};
    }
    void conditionFragments()
    {
        QFETCH(QString, table);
        QFETCH(SqlCondition, condition);
        QFETCH(QStringList, expected);
        QCOMPARE(keysWhere(table, condition), expected);
        // If any injection-shaped text had run as SQL and dropped or grown Customer, this would
        // fail or differ from 4.
        QCOMPARE(m_db->MaxIdOf(QStringLiteral("Customer")), 4); // nothing was run but the query
        // No user text in the statement itself.
        QVERIFY(!condition.text().contains(QLatin1Char('\'')));
    }

    // ---- amounts ----

    // The money rule on the texts of amounts: what an amount reads as, to the ten-thousandth, and
    // how it shows, to the cent. Halves round away from zero on the decimal digits, whatever the
    // binary form of the number (0.045, 1.005 and 2.675 are all just below their half as doubles).
    void moneyRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("reading");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("cents");
        QTest::addColumn<QString>("currency");
        // The reading kinds are compared as ints so they can travel in a QTest data column.
        const int ok = int(MoneyAmount::Reading::Amount);
        const int tooLarge = int(MoneyAmount::Reading::TooLarge);
        const int notANumber = int(MoneyAmount::Reading::NotANumber);
        // 0.045, 1.005 and 2.675 round up at the cent even though their doubles lie just below the
        // half, because rounding works on the decimal digits read from the text.
        QTest::newRow("a half cent") << "0.045" << ok << "0.045" << "0.05" << "¥0.05";
        QTest::newRow("1.005") << "1.005" << ok << "1.005" << "1.01" << "¥1.01";
        QTest::newRow("2.675") << "2.675" << ok << "2.675" << "2.68" << "¥2.68";
        // Negative halves round away from zero, to -0.05. The currency text shows a negative
        // amount in brackets instead of with a minus sign.
        QTest::newRow("a negative half cent") << "-0.045" << ok << "-0.045" << "-0.05" << "(¥0.05)";
        // Cents are rounded from the read units, not in two steps: 0.0449 shows 0.04, although
        // rounding first to three decimals would give 0.045 and then 0.05.
        QTest::newRow("just below a half cent") << "0.0449" << ok << "0.0449" << "0.04" << "¥0.04";
        QTest::newRow("a half ten-thousandth") << "0.00015" << ok << "0.0002" << "0.00" << "¥0.00";
        // -0.00004 rounds to zero units, and zero is written "0" without a sign.
        QTest::newRow("below the step is 0, without a sign") << "-0.00004" << ok << "0" << "0.00" << "¥0.00";
        // Leading and trailing blanks, a plus sign, a point without a leading digit and exponents
        // are all accepted. For example 1.2345e3 reads as 1234.5, and 15e-5 is 0.00015, which
        // rounds to 0.0002.
        QTest::newRow("blanks and a plus") << " +.5 " << ok << "0.5" << "0.50" << "¥0.50";
        QTest::newRow("an exponent") << "1.2345e3" << ok << "1234.5" << "1234.50" << "¥1,234.50";
        QTest::newRow("a small exponent") << "15e-5" << ok << "0.0002" << "0.00" << "¥0.00";
        QTest::newRow("empty") << "" << ok << "0" << "0.00" << "¥0.00";
        // The units may reach 99999999999.9999 even though the cents text of that value rounds up
        // to 100000000000.00. One more in the fifth decimal rounds the units beyond that and reads
        // as TooLarge. Over-large exponents are also TooLarge rather than NotANumber.
        QTest::newRow("the largest") << "99999999999.99994" << ok << "99999999999.9999" << "100000000000.00"
                                     << "¥100,000,000,000.00";
        QTest::newRow("rounding beyond the largest") << "99999999999.99995" << tooLarge << "" << "" << "";
        QTest::newRow("1e20") << "1e20" << tooLarge << "" << "" << "";
        QTest::newRow("a huge exponent") << "1e999999999999" << tooLarge << "" << "" << "";
        // A comma is not accepted, neither as a decimal point nor for grouping. Two points, an
        // exponent with no digits before or after it, and a lone sign all read as NotANumber.
        QTest::newRow("a comma") << "12,5" << notANumber << "" << "" << "";
        QTest::newRow("two points") << "1.2.3" << notANumber << "" << "" << "";
        QTest::newRow("an exponent alone") << "e5" << notANumber << "" << "" << "";
        QTest::newRow("an exponent without digits") << "1e" << notANumber << "" << "" << "";
        QTest::newRow("a sign alone") << "-" << notANumber << "" << "" << "";
    }
    void moneyRule()
    {
        QFETCH(QString, text);
        QFETCH(int, reading);
        QFETCH(QString, plain);
        QFETCH(QString, cents);
        QFETCH(QString, currency);
        // Shown as a Chinese desktop shows money.
        const QLocale before;
        // A Chinese desktop locale gives the "¥" sign and comma grouping. The scope guard puts the
        // previous default back on every return, including a failed QCOMPARE, so later tests keep
        // their locale.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
        MoneyAmount::Units units = 0;
        QCOMPARE(int(MoneyAmount::read(text, &units)), reading);
        // Rows that do not read as an amount stop here; their empty text columns are never
        // checked.
        if (reading != int(MoneyAmount::Reading::Amount))
            return;
        QCOMPARE(MoneyAmount::plainText(units), plain);
        QCOMPARE(MoneyAmount::centsText(units), cents);
        QCOMPARE(MoneyAmount::currencyText(units), currency);
        // What a money column stores for it reads back as the same amount.
        MoneyAmount::Units stored = 0;
        // Converting the units to a double, as a money column stores them, and reading that double
        // back yields the same units. This holds even at the largest amount.
        QCOMPARE(int(MoneyAmount::fromDouble(MoneyAmount::toDouble(units), &stored)), reading);
        QCOMPARE(stored, units);
        // roundCurrency applied straight to the text's double agrees with the units. For "2.675",
        // whose double is just below the half, both give 2.675, and "0.00015" gives 0.0002 both
        // ways.
        QCOMPARE(DbConversions::roundCurrency(text.toDouble()), MoneyAmount::toDouble(units));
    }

    void amountReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("reading");
        QTest::addColumn<double>("amount");
        const int ok = int(AmountField::Reading::Amount);
        const int tooLarge = int(AmountField::Reading::TooLarge);
        const int notANumber = int(AmountField::Reading::NotANumber);
        // Unlike MoneyAmount, a lone point is refused here. Blank and empty texts read as 0, and
        // extra decimals round to four places: 1.23456 becomes 1.2346.
        QTest::newRow("empty is 0") << "" << ok << 0.0;
        QTest::newRow("blanks are 0") << "  " << ok << 0.0;
        QTest::newRow("typed") << "200" << ok << 200.0;
        QTest::newRow("four decimals kept") << "1.23456" << ok << 1.2346;
        QTest::newRow("negative") << "-12.5" << ok << -12.5;
        // Failed readings expect 0.0, the value the test's variable starts with, so a failed read
        // must leave the out value at 0.
        QTest::newRow("two points") << "1.2.3" << notANumber << 0.0;
        QTest::newRow("a lone point") << "." << notANumber << 0.0;
        // The accepted range is up to 99999999999.9999 of either sign. 100000000000, a
        // twenty-digit text, 1e20, and a value that rounds past the limit are all TooLarge.
        QTest::newRow("the largest") << "99999999999.9999" << ok << 99999999999.9999;
        QTest::newRow("the largest, negative") << "-99999999999.9999" << ok << -99999999999.9999;
        QTest::newRow("a hundred thousand million") << "100000000000" << tooLarge << 0.0;
        QTest::newRow("rounds up beyond the largest") << "99999999999.99995" << tooLarge << 0.0;
        QTest::newRow("twenty digits") << "99999999999999999999" << tooLarge << 0.0;
        QTest::newRow("an exponent beyond it") << "1e20" << tooLarge << 0.0;
        QTest::newRow("a half rounds up on its decimal digits") << "0.00015" << ok << 0.0002;
    }
    void amountReading()
    {
        QFETCH(QString, text);
        QFETCH(int, reading);
        QFETCH(double, amount);
        double read = 0;
        QCOMPARE(int(AmountField::read(text, &read)), reading);
        QCOMPARE(read, amount);
        // Every amount it accepts is stored and read back exactly.
        if (reading == int(AmountField::Reading::Amount))
            QCOMPARE(DbConversions::formatNumber(read).toDouble(), read);
        // A field that takes no negative amount refuses exactly the negative ones.
        const int notNegative = int(AmountField::read(text, nullptr, AmountField::Sign::NotNegative));
        QCOMPARE(notNegative, reading == int(AmountField::Reading::Amount) && amount < 0 ? int(AmountField::Reading::Negative) : reading);
    }

    // A minus sign is typed only where a field takes negative amounts, and only in front.
    void minusTypedIntoAmountField_data()
    {
        QTest::addColumn<bool>("negativeAllowed");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a payment taken back") << true << "-12.5" << "-12.5";
        // A minus sign typed after a digit is dropped, so "1-2" shows "12". In a field without
        // negative amounts the leading minus is dropped too.
        QTest::newRow("a minus after digits") << true << "1-2" << "12";
        QTest::newRow("a field without negative amounts") << false << "-12.5" << "12.5";
    }
    void minusTypedIntoAmountField()
    {
        QFETCH(bool, negativeAllowed);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QLineEdit edit;
        // The keys go to the edit one at a time, as typing does, so a refused character is simply
        // left out of the text.
        AmountField::attach(&edit, QStringLiteral("0.00"), negativeAllowed ? AmountField::Sign::Any : AmountField::Sign::NotNegative);
        QTest::keyClicks(&edit, typed);
        QCOMPARE(edit.text(), shown);
    }

    // An emptied field stays empty while the user is in it; leaving it shows the field's zero.
    void amountFieldNormalisedOnLeaving()
    {
        // A second edit gives the focus somewhere to go. The window must be active before
        // setFocus, otherwise moving focus away would not reach the field and it would not be
        // normalized.
        QWidget window;
        auto* edit = new QLineEdit(&window);
        auto* other = new QLineEdit(&window);
        AmountField::attach(edit, QStringLiteral("0.00"));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        // Selecting all and deleting leaves the text empty while the field has focus; "0.00" is
        // not put back at once.
        edit->setText(QStringLiteral("0.00"));
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QString());
        // The letter and the minus after digits are dropped, leaving "200". Ctrl+A and Backspace
        // then empty the field, and moving focus to the other edit makes it show its zero text
        // "0.00".
        QTest::keyClicks(edit, QStringLiteral("2a0-0"));
        QCOMPARE(edit->text(), QStringLiteral("200"));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        other->setFocus();
        QCOMPARE(edit->text(), QStringLiteral("0.00"));
    }

    void comboEqualsCondition()
    {
        QComboBox combo;
        combo.addItem(QStringLiteral("华北"), 2);
        combo.addItem(QStringLiteral("华东"), 4);
        // The item carrying NoneId means "no restriction": selecting it gives an empty condition,
        // as does having no item selected at all (index -1).
        combo.addItem(QStringLiteral("-- 不限制 --"), NoneId);
        combo.setCurrentIndex(2);
        QVERIFY(ComboEqualsCondition(&combo, QStringLiteral("Customer.Area")).isEmpty());
        combo.setCurrentIndex(1);
        const SqlCondition c = ComboEqualsCondition(&combo, QStringLiteral("Customer.Area"));
        // The selected item's data is written into the text as an integer, (Customer.Area=4),
        // which selects customer 2.
        QCOMPARE(c.text(), QStringLiteral("(Customer.Area=4)"));
        QCOMPARE(keysWhere(QStringLiteral("Customer"), c), QStringList{"2"});
        combo.setCurrentIndex(-1);
        QVERIFY(ComboEqualsCondition(&combo, QStringLiteral("Customer.Area")).isEmpty());
    }

    // Whole days: the time of day of the bounds and of the values does not count.
    void dateRange_data()
    {
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QStringList>("expected");
        // Rows in Action_1: 1 at the last second of the 8th, 2 and 3 on the 9th, 4 at the last
        // second of the 10th, 5 at midnight starting the 11th, 6 with no date, and 7 in April.
        const QDate d9(2004, 3, 9);
        // With "d", the bounds at 18:00 on the 9th and 06:00 on the 10th still cover both whole
        // days, giving 2, 3 and 4. Rows 1 and 5 fall just outside.
        QTest::newRow("two whole days") << "d" << QDateTime(d9, QTime(18, 0)) << QDateTime(d9.addDays(1), QTime(6, 0))
                                        << QStringList{"2", "3", "4"};
        // Both bounds at the last second of the 9th still cover that whole day, giving 2 and 3.
        QTest::newRow("one day, late bounds") << "d" << QDateTime(d9, QTime(23, 59, 59)) << QDateTime(d9, QTime(23, 59, 59))
                                              << QStringList{"2", "3"};
        // A from date after the to date is not swapped and selects nothing.
        QTest::newRow("reversed range") << "d" << QDateTime(d9.addDays(1), QTime(0, 0)) << QDateTime(d9, QTime(0, 0))
                                        << QStringList{};
        // With "m", both bounds fall in March, so the whole month is covered even though from is
        // the 31st and to the 1st. Rows 1 to 5 come back, while the April row 7 and the undated
        // row 6 do not.
        QTest::newRow("whole month") << "m" << QDateTime(QDate(2004, 3, 31), QTime(0, 0))
                                     << QDateTime(QDate(2004, 3, 1), QTime(0, 0)) << QStringList{"1", "2", "3", "4", "5"};
    }
    void dateRange()
    {
        QFETCH(QString, interval);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QStringList, expected);
        run(QStringLiteral("INSERT INTO Action_1(ID, Subject, DoDate) VALUES"
                           " (1, 'a', '2004-03-08 23:59:59'), (2, 'b', '2004-03-09 00:00:00'), (3, 'c', '2004-03-09 12:00:00'),"
                           " (4, 'd', '2004-03-10 23:59:59'), (5, 'e', '2004-03-11 00:00:00'), (6, 'f', NULL),"
                           " (7, 'g', '2004-04-01 00:00:00')"));
        QCOMPARE(keysWhere(QStringLiteral("Action_1"), DateRangeCondition(interval, QStringLiteral("Action_1.DoDate"), from, to)),
                 expected);
    }

    void conditionValuesKeepTheirOwnNames()
    {
        // Two conditions made apart never share a parameter, and a base statement's own parameter
        // is left alone.
        const SqlCondition a = LikeCondition(QStringLiteral("张"), QStringLiteral("%"), QStringLiteral("Name"));
        const SqlCondition b = LikeCondition(QStringLiteral("李"), QStringLiteral("%"), QStringLiteral("Name"));
        // Each condition gets its own value names, so joining two of them never makes one value
        // overwrite the other.
        QVERIFY(a.values().first().name != b.values().first().name);
        SqlCondition statement(QStringLiteral("SELECT ID FROM CorrMan WHERE Customer=:ID AND "));
        statement.append(SqlCondition::joined({a, b}, QStringLiteral(" OR ")));
        // prepare writes the statement's text and its condition values into the query. The base
        // statement's own :ID is then bound by name, with customer 1. Both of that customer's
        // contacts match one of the two patterns, giving two rows.
        DbQuery q(&m_db->ADOConnection1);
        statement.prepare(q);
        q.bindInteger(QStringLiteral("ID"), 1);
        QVERIFY2(q.open(), qPrintable(q.lastError()));
        QCOMPARE(q.rowCount(), 2);
        // The extracted WHERE part keeps the condition's values, and the stored value already
        // carries the wildcards on both sides of the text.
        QCOMPARE(ExtractWhereClause(statement).valueText(a.values().first().name), QStringLiteral("%张%"));
    }

    // A statement with its values written in: two statements built apart ask the same exactly when
    // their literal texts are equal, whatever their parameter names; the text still runs.
    void literalText()
    {
        auto build = [](const QString& name, int area) {
            // addInteger and addText store a value on s and return the placeholder to splice into
            // the text.
            SqlCondition s(QStringLiteral("SELECT ID FROM Customer WHERE (Area = "));
            s.append(s.addInteger(area) + QStringLiteral(") AND (Name LIKE ") + s.addText(name) + QStringLiteral(")"));
            return s;
        };
        const SqlCondition first = build(QStringLiteral("O'Brien%"), 2);
        const SqlCondition again = build(QStringLiteral("O'Brien%"), 2);
        // Two builds of the same statement get different placeholder names, so their texts differ.
        QVERIFY(first.text() != again.text());
        // literalText writes each value in place: the integer as digits, and the text in quotes
        // with its apostrophe doubled. Changing either the area or one letter of the name changes
        // the result.
        QCOMPARE(first.literalText(), again.literalText());
        QCOMPARE(first.literalText(), QStringLiteral("SELECT ID FROM Customer WHERE (Area = 2) AND (Name LIKE 'O''Brien%')"));
        QVERIFY(build(QStringLiteral("O'Brien%"), 3).literalText() != first.literalText());
        QVERIFY(build(QStringLiteral("O'Brie%"), 2).literalText() != first.literalText());
        // A colon that names no value of the statement stays as it is.
        SqlCondition plain(QStringLiteral("SELECT ID FROM Action_1 WHERE DoTime = '10:00' AND ID = :ID"));
        // '10:00' inside quotes and :ID are not names of values stored on this statement, so they
        // stay unchanged.
        QCOMPARE(plain.literalText(), plain.text());
    }

    // ---- messages and input box ----

    void infoMessageCarriesTheTitle()
    {
        // The message box takes the application title as its caption. Prompt keeps a list of what
        // was shown; it is cleared first, so the single entry is this message.
        SetApplicationTitle(QStringLiteral("Kelvray 测试"));
        Prompt::clearShown();
        ShowInfoMessage(QStringLiteral("保存成功。"));
        QCOMPARE(Prompt::shown().size(), 1);
        QCOMPARE(Prompt::shown().first().kind, Prompt::Kind::Information);
        QCOMPARE(Prompt::shown().first().caption, QStringLiteral("Kelvray 测试"));
        QCOMPARE(Prompt::shown().first().text, QStringLiteral("保存成功。"));
    }

    void inputBoxAnsweredInTestMode()
    {
        // A queued input is returned exactly as given, blanks included. A queued Cancel makes the
        // box return its default text, and the caption and prompt are still recorded.
        Prompt::queueInput(QStringLiteral("  新名称 "));
        QCOMPARE(ShowInputBox(QStringLiteral("改名"), QStringLiteral("请输入名称："), QStringLiteral("旧名称")),
                 QStringLiteral("  新名称 "));
        Prompt::queueAnswer(Prompt::Answer::Cancel);
        QCOMPARE(ShowInputBox(QStringLiteral("改名"), QStringLiteral("请输入名称："), QStringLiteral("旧名称")),
                 QStringLiteral("旧名称"));
        QCOMPARE(Prompt::shown().last().caption, QStringLiteral("改名"));
        QCOMPARE(Prompt::shown().last().text, QStringLiteral("请输入名称："));
    }

    // The real dialog: typed text on Enter or a line feed, the default on Esc even after typing.
    void inputBoxKeys_data()
    {
        QTest::addColumn<int>("closingKey");
        QTest::addColumn<QString>("closingText");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Enter") << int(Qt::Key_Return) << "\r" << "旧名称 plus";
        // The line-feed row sends Ctrl+J carrying the text "\n".
        QTest::newRow("line feed") << int(Qt::Key_J) << "\n" << "旧名称 plus";
        QTest::newRow("Esc") << int(Qt::Key_Escape) << "\x1b" << "旧名称";
    }
    void inputBoxKeys()
    {
        QFETCH(int, closingKey);
        QFETCH(QString, closingText);
        QFETCH(QString, expected);
        // With test mode off, ShowInputBox runs the real modal box and does not return until the
        // box closes. The zero-delay timer fires inside that modal loop and drives the box from
        // there.
        Prompt::setTestMode(false);
        TfrmMyInputBox* box = frmMyInputBox();
        bool checked = false;
        QTimer::singleShot(0, box, [&] {
            // Whatever fails below, the modal box must close or the test would wait for ever.
            struct Closer {
                TfrmMyInputBox* box;
                // The destructor runs on every way out of the lambda, including the early return
                // of a failed QVERIFY or QCOMPARE, so the box is always closed.
                ~Closer()
                {
                    if (box->isVisible())
                        box->reject();
                }
            } closer{box};
            QVERIFY(box->isVisible());
            QCOMPARE(box->windowTitle(), QStringLiteral("改名"));
            QCOMPARE(box->sttPrompt->text(), QStringLiteral("请输入名称："));
            QCOMPARE(box->focusWidget(), box->edtContent);
            // Moving to the end without selecting means the typed " plus" is appended to the
            // default text.
            box->edtContent->end(false);
            QTest::keyClicks(box->edtContent, QStringLiteral(" plus"));
            QKeyEvent press(QEvent::KeyPress, closingKey,
                            closingKey == Qt::Key_J ? Qt::ControlModifier : Qt::NoModifier, closingText);
            QApplication::sendEvent(box->edtContent, &press);
            // This is set only if every check above passed; it is verified once ShowInputBox
            // returns.
            checked = true;
        });
        const QString answer = ShowInputBox(QStringLiteral("改名"), QStringLiteral("请输入名称："), QStringLiteral("旧名称"));
        QVERIFY(checked);
        QCOMPARE(answer, expected);
    }

    void pleaseWaitBox()
    {
        TfrmPrompt* box = frmPrompt();
        // The box starts out with its default caption texts, an empty sub-caption and the
        // stay-on-top flag.
        QCOMPARE(box->windowTitle(), QStringLiteral("请稍后....."));
        QCOMPARE(box->lblCaption->text(), QStringLiteral("正在加载请求数据，请稍后  ......"));
        QVERIFY(box->lblSubCaption->text().isEmpty());
        QVERIFY(box->windowFlags() & Qt::WindowStaysOnTopHint);
        box->show(); // without waiting: the caller goes on with its task
        QVERIFY(box->isVisible());
        QVERIFY(!box->isModal());
        box->hide();
    }

    // A task that keeps the event loop from running still gets the box on the screen, and the
    // row it names painted a few times a second: the latest name each time, never once a row.
    void pleaseWaitBoxPaintsWhileBusy()
    {
        // The timer starts before ShowWhileBusy, so the box's own showing counts toward the
        // elapsed time checked below.
        TfrmPrompt* box = frmPrompt();
        box->lblCaption->setText(QStringLiteral("正在处理，请稍候......"));
        box->lblSubCaption->clear();
        QElapsedTimer busy;
        busy.start();
        box->ShowWhileBusy();
        // The window is exposed without this test ever returning to the event loop.
        QVERIFY(box->windowHandle() && box->windowHandle()->isExposed());

        // Rows named as fast as the loop goes, until a few paints came (or a long while passed).
        int row = 0;
        // Each row number is padded to eight digits with zeros; for example, 12 becomes 00000012
        // inside the text.
        const auto name = [](int n) { return QStringLiteral("第%1行").arg(n, 8, 10, QLatin1Char('0')); };
        PaintLog log(box->lblSubCaption, &row);
        // Rows are named as fast as the loop runs. The loop stops after four paints, or after 20
        // seconds, so a box that never paints cannot hang the test.
        while (log.paints.size() < 4 && busy.elapsed() < 20000)
            box->SetSubCaptionSoon(name(++row));
        const qint64 ms = busy.elapsed();
        box->hide();

        QCOMPARE(log.paints.size(), 4);
        for (const PaintLog::Paint& p : std::as_const(log.paints))
            QCOMPARE(p.text, name(p.row));
        // Each paint came an interval after the one before, the first after the box's own.
        QVERIFY2(ms >= 4 * TfrmPrompt::PaintIntervalMs, qPrintable(QStringLiteral("%1 rows, %2 ms").arg(row).arg(ms)));
        // More rows than paints shows that not every named row was painted.
        QVERIFY(row > 4);
    }

    // ---- related combos ----

    void relatedCombos()
    {
        QComboBox customer, corrMan, project, contract;
        // The customer combo starts with an outdated name for key 1. Filling replaces it with the
        // name stored in the database and selects that item.
        customer.addItem(QStringLiteral("旧的名字"), 1);
        customer.addItem(QStringLiteral("-- 选择 --"), NoneId);
        for (QComboBox* c : {&corrMan, &project, &contract})
            c->addItem(QStringLiteral("-- 新建 --"), NoneId);

        // With -1 as the selection, the contacts and contracts of customer 1 come in descending
        // key order in this data, and the first one (key 2) is selected. Project 2 has no
        // customer, so only project 1 is listed. Each combo's NoneId item stays last.
        FillRelatedCombos(1, &customer, &corrMan, &project, &contract, -1);
        QCOMPARE(TestWidgets::comboItems(customer), (QStringList{"张江电子", "-- 选择 --"}));
        QCOMPARE(customer.currentIndex(), 0);
        QCOMPARE(TestWidgets::comboItems(corrMan), (QStringList{"李四", "张三", "-- 新建 --"}));
        QCOMPARE(corrMan.currentData().toInt(), 2);
        QCOMPARE(TestWidgets::comboItems(project), (QStringList{"网络改造", "-- 新建 --"}));
        QCOMPARE(TestWidgets::comboItems(contract), (QStringList{"合同二", "合同一", "-- 新建 --"}));

        // Again: nothing doubles; another customer's records go on top of the earlier ones.
        FillRelatedCombos(1, &customer, &corrMan, &project, &contract, -1);
        QCOMPARE(corrMan.count(), 3);
        // Null combos are skipped. Customer 2's entries are placed above those already there, both
        // in the customer combo and in the contract combo.
        FillRelatedCombos(2, &customer, nullptr, nullptr, &contract, -1);
        QCOMPARE(TestWidgets::comboItems(customer), (QStringList{"张江", "张江电子", "-- 选择 --"}));
        QCOMPARE(TestWidgets::comboItems(contract), (QStringList{"别家合同", "合同二", "合同一", "-- 新建 --"}));

        // From a contact person: that person's customer, the person selected.
        FillRelatedCombosFromCorrMan(1, &customer, &corrMan, &project, &contract);
        // Contact 1 belongs to customer 1, so that customer is selected along with the contact.
        QCOMPARE(customer.currentData().toInt(), 1);
        QCOMPARE(corrMan.currentText(), QStringLiteral("张三"));
        FillRelatedCombosFromContract(1, &customer, &corrMan, &project, &contract);
        QCOMPARE(contract.currentText(), QStringLiteral("合同一"));

        // The filler is the caller's; a record without customer calls nothing.
        QList<QPair<int, int>> calls;
        // The filler has FillRelatedCombos' signature. The test records the customer and selected
        // keys each call passes to it.
        auto filler = [&](int c, QComboBox*, QComboBox*, QComboBox*, QComboBox*, int s) { calls.append({c, s}); };
        FillRelatedCombosFromProject(1, nullptr, nullptr, nullptr, nullptr, filler);
        FillRelatedCombosFromProject(2, nullptr, nullptr, nullptr, nullptr, filler);
        FillRelatedCombosFromProject(99, nullptr, nullptr, nullptr, nullptr, filler);
        // Project 1 gives a single call with customer 1 and project 1 selected. Project 2 has no
        // customer and project 99 does not exist, so neither calls the filler.
        QCOMPARE(calls, (QList<QPair<int, int>>{{1, 1}}));

        const int before = customer.count();
        // A customer key of -1 leaves the customer combo's item count unchanged.
        FillRelatedCombos(-1, &customer, &corrMan, &project, &contract, -1);
        QCOMPARE(customer.count(), before);
    }

    // ---- import captions and utilities ----

    void importCaptions_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("column");
        QTest::newRow("customer name") << "Customer" << "名称" << "Name";
        QTest::newRow("customer account") << "Customer" << "帐号" << "Account";
        QTest::newRow("customer postal code") << "Customer" << "邮政编码" << "PostalCode";
        QTest::newRow("contact main") << "CorrMan" << "是否主联系人" << "Main";
        QTest::newRow("contact home address") << "CorrMan" << "家庭地址" << "HomeAddress";
        // Captions are mapped per table, so the same caption that gives Name for Customer gives
        // nothing for CorrMan.
        QTest::newRow("contact name is 姓名") << "CorrMan" << "名称" << "";
        QTest::newRow("product name") << "Product" << "名称" << "ProductName";
        QTest::newRow("product stock") << "Product" << "库存" << "ProductNumber";
        QTest::newRow("contract paid") << "Contract" << "已付金额" << "Payed";
        QTest::newRow("contract sign date") << "Contract" << "签单日期" << "SignDate";
        // Only an exact caption maps: a trailing blank, or a caption the table does not know,
        // gives an empty column.
        QTest::newRow("exact only") << "Customer" << "名称 " << "";
        QTest::newRow("unknown") << "Contract" << "备注" << "";
    }
    void importCaptions()
    {
        QFETCH(QString, table);
        QFETCH(QString, caption);
        QFETCH(QString, column);
        // Any table other than Customer, CorrMan or Product is looked up in the contract captions.
        const QString actual = table == QLatin1String("Customer") ? ImportColumnOfCustomer(caption)
                             : table == QLatin1String("CorrMan")  ? ImportColumnOfCorrMan(caption)
                             : table == QLatin1String("Product")  ? ImportColumnOfProduct(caption)
                                                                  : ImportColumnOfContract(caption);
        QCOMPARE(actual, column);
    }

    void fileSizeAndQuotes()
    {
        const QString path = m_folder->filePath(QStringLiteral("Import/data.txt"));
        QFile f(path);
        // QFile does not create folders, so this open succeeding shows the test folder already has
        // an Import subfolder.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1234, 'x'));
        f.close();
        QCOMPARE(FileSizeOf(path), qint64(1234));
        // A missing file and a folder both report size 0.
        QCOMPARE(FileSizeOf(m_folder->filePath(QStringLiteral("missing.txt"))), qint64(0));
        QCOMPARE(FileSizeOf(m_folder->filePath(QStringLiteral("Import"))), qint64(0));

        // Only double-quote characters are counted: this text has three, and a null string has
        // none.
        QCOMPARE(CountQuotes(QStringLiteral("\"张三\",\"北京")), 3);
        QCOMPARE(CountQuotes(QString()), 0);
    }

private:
    // Declared before m_db, so on destruction the database goes first and its folder after;
    // cleanup resets them in the same order.
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TdmeDatabase> m_db;
};

// The macro supplies main for this test class. The moc include is needed because TestCommon, which
// uses Q_OBJECT, is declared in this source file.
KELVRAY_TEST_MAIN(TestCommon)
#include "tst_Common.moc"
