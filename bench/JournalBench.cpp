// A cash journal of 100,000 entries, all of this year: inserting an entry before all of them (every
// later balance moved, in one transaction) and opening the year view in the journal window.
//
//   build/bench/bench_journal [entries]      (runs offscreen unless QT_QPA_PLATFORM is set)

#include "BenchDatabase.h"
#include "CashJournal.h"
#include "Check.h"
#include "Clock.h"
#include "DataModuleResourceData.h"
#include "DbQuery.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A first argument that is not a number gives 0 entries.
    const int entries = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100000;
    QTemporaryDir folder;
    const QString file = BenchDatabase::copyShippedDatabase(folder.path());
    if (file.isEmpty())
        return 1;
    qputenv("VARQ_HOME", folder.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toUtf8());

    const QDateTime now = Clock::now();
    // Entries start one second after midnight, leaving the midnight second free for the inserted
    // entry.
    const QDateTime yearStart(QDate(now.date().year(), 1, 1), QTime(0, 0, 1));
    // Entry i lies at yearStart + span * i / entries; with span 8,640,000 s and 100,000 entries,
    // entry 50,000 lies at 4,320,000 s. span is qint64, so the product cannot overflow int.
    const qint64 span = yearStart.secsTo(now.addSecs(-60));
    QElapsedTimer t;
    t.start();
    const bool filled = BenchDatabase::fillInOneTransaction(file, [&](sqlite3* db) {
        // Type IDs bound below are 1 for income and 2 for expenses.
        if (!BenchDatabase::exec(db, "INSERT INTO IncomeAndExpensesType (IncomeAndExpensesType, "
                                     "IncomeAndExpensesTypeProperty) VALUES ('工资', '收入'), ('餐饮', '支出')"))
            return false;
        // Captured by reference: insertRows calls the binder for rows 0 upward, so balance runs
        // across all entries.
        CashJournal::Money balance = 0;
        return BenchDatabase::insertRows(
            db,
            "INSERT INTO Financing (IncomeAndExpensesDate, IncomeAndExpensesTypeID, IncomeMoney, ExpensesMoney, "
            "Balance, Remark) VALUES (?, ?, ?, ?, ?, ' ')",
            entries, [&](sqlite3_stmt* s, int i) {
                // Every fifth entry is income: after entries 0 to 4 the balance is 1000.5 - 4 ×
                // 12.25 = 951.5.
                const bool income = i % 5 == 0;
                const CashJournal::Money amount = income ? 10005000 : 122500; // 1000.5, 12.25
                balance += income ? amount : -amount;
                // The balance is stored as moneyText, the amounts as doubles.
                const QByteArray balanceText = CashJournal::moneyText(balance).toUtf8();
                const QByteArray date = yearStart.addSecs(span * i / entries)
                                            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                            .toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the text, since date and balanceText end with
                // this call.
                sqlite3_bind_text(s, 1, date.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(s, 2, income ? 1 : 2);
                sqlite3_bind_double(s, 3, income ? MoneyAmount::toDouble(amount) : 0);
                sqlite3_bind_double(s, 4, income ? 0 : MoneyAmount::toDouble(amount));
                sqlite3_bind_text(s, 5, balanceText.constData(), -1, SQLITE_TRANSIENT);
            });
    });
    if (!filled)
        return 1;
    std::printf("filled %d entries in %lld ms\n", entries, t.elapsed());

    TDataModuleResourceData module;
    module.DataModuleCreate();
    DataModuleResourceData = &module;
    if (!module.ADOConnection_Main.Connect()) {
        std::fprintf(stderr, "%s\n", qPrintable(module.ADOConnection_Main.lastError()));
        return 1;
    }

    // At 00:00:00, one second before every filled entry, so insertEntry must move all their
    // balances; its income is 100.
    CashJournal::Entry first;
    first.date = yearStart.addSecs(-1);
    first.typeId = 1;
    first.income = 100 * CashJournal::MoneyScale;
    first.remark = QStringLiteral(" ");
    QString error;
    t.restart();
    if (!CashJournal::insertEntry(&module.ADOConnection_Main, &first, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("insert before every entry (all balances moved): %lld ms (target < 1000)\n", t.elapsed());

    TfrmCheck journal;
    // Index 3 selects the year view.
    journal.ComboBox1->setCurrentIndex(3);
    t.restart();
    journal.RunJournalView();
    std::printf("year view of %d rows with its sums: %lld ms (target < 500)\n",
                module.ADOQuery_Financing.recordCount(), t.elapsed());
    t.restart();
    // Rereads the rows only, without the window's sums.
    module.ADOQuery_Financing.requery();
    std::printf("  of which reading the rows again: %lld ms\n", t.elapsed());
    // The view's own statement through a bare DbQuery, its date range widened to cover every
    // entry.
    DbQuery q(&module.ADOConnection_Main);
    q.setSql(module.ADOQuery_Financing.sql());
    q.bindPlainText(QStringLiteral("DateFrom"), QStringLiteral("2000-01-01 00:00:00"));
    q.bindPlainText(QStringLiteral("DateTo"), QStringLiteral("2100-01-01 00:00:00"));
    t.restart();
    q.open();
    std::printf("  the same rows read by the data layer alone: %lld ms, %d rows\n", t.elapsed(), q.rowCount());
    return 0;
}
