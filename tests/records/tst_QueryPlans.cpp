/*
 * Checks the SQL that the record windows, pickers, editors, export wizard and reference-directory
 * look-ups build, by running SQLite's EXPLAIN QUERY PLAN on it against databases filled with
 * thousands of generated rows. planOf reads the plan rows, refusal walks them in order and names
 * the first shape that would read a table for each row or start from the wrong table, and
 * checkPlan turns any refusal into a test failure that prints the statement and its plan.
 * initTestCase must fill the databases and create the windows before any data function asks them
 * for statements. The remaining tests check the checker itself, the ranks of joined columns, and
 * that indexes missing from an opened database file are recreated.
 */
#include "Action.h"
#include "ActionLookForList.h"
#include "ActionTemplateLookForList.h"
#include "ActionTemplateManager.h"
#include "CommunicationTools.h"
#include "Contract.h"
#include "ContractNewPaying.h"
#include "ContractProperty.h"
#include "ContractSearch.h"
#include "Customer.h"
#include "CustomerLookForList.h"
#include "ExportCatalogue.h"
#include "InfoBus.h"
#include "InfoMobile.h"
#include "InfoRail.h"
#include "InfoRailProperty.h"
#include "KeywordTables.h"
#include "ListViewCommon.h"
#include "MyCalendar.h"
#include "Project.h"
#include "ProjectProperty.h"
#include "RecordsTestKit.h"
#include "PrintLetter.h"
#include "RecordsWindows.h"
#include "RelatedMan.h"
#include "RelatedManLookForList.h"
#include "SharedDialogs.h"
#include "TemplateCommon.h"
#include "TestMain.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using RecordsTestKit::exec;
using RecordsTestKit::openFreshDatabase;

// The statements the list, calendar, picker and summary windows run, as those windows build them,
// checked with EXPLAIN QUERY PLAN on a database of some thousands of records: the table the list
// is about may be read whole, every other table must be reached through a key or an index. A
// statement that reads a joined table for each row (what RIGHT JOIN chains and date(col) lead
// to) costs customers x actions on a user's database of years.
class TestQueryPlans : public QObject {
    Q_OBJECT

    struct PlanRow {
        // One row of EXPLAIN QUERY PLAN output: the step's id, the id of the step it is nested in
        // (0 for the outermost level), and the step's text.
        int id;
        int parent;
        QString detail;
    };

    // Explains the statement on the given connection, or on the program's main connection when
    // none is given. On failure, error is set and the list is empty, so callers must check error
    // before they trust an empty plan.
    static QList<PlanRow> planOf(const SqlCondition& statement, QString* error, DbConnection* connection = nullptr)
    {
        DbQuery q(connection ? connection : &dmeDatabase->ADOConnection1);
        // The prefix is added to the statement's text and its bound values are applied to the same
        // query, so the plan is the one for the statement exactly as the window runs it.
        q.setSql(QStringLiteral("EXPLAIN QUERY PLAN ") + statement.text());
        statement.bindTo(q);
        QList<PlanRow> rows;
        if (!q.open()) {
            *error = q.lastError();
            return rows;
        }
        for (; !q.eof(); q.next())
            rows.append({int(q.integer(0)), int(q.integer(1)), q.text(3)});
        return rows;
    }

    // A loop is a step that reads rows from a table or index. SCAN CONSTANT ROW reads no table and
    // so is never counted as one.
    static bool isLoop(const QString& detail)
    {
        return (detail.startsWith(QLatin1String("SCAN ")) || detail.startsWith(QLatin1String("SEARCH ")))
               && detail != QLatin1String("SCAN CONSTANT ROW");
    }

    // The table (or alias) a loop reads: "SEARCH Customer USING ..." -> "Customer".
    static QString loopTable(const QString& detail) { return detail.section(QLatin1Char(' '), 1, 1); }

    // Why the plan is refused; empty when it is sound. driver: the table the list is about, which
    // the outermost loop reads; indexedDriver: that loop must use an index (a date range, a key).
    static QString refusal(const QList<PlanRow>& plan, const QString& driver, bool indexedDriver)
    {
        // Lets insideCorrelated walk from any step up through its parents by id.
        QHash<int, PlanRow> byId;
        for (const PlanRow& r : plan)
            byId.insert(r.id, r);
        // True when some ancestor is a correlated subquery, which SQLite runs again for each outer
        // row, so a scan below it repeats even when it comes first at its own level.
        auto insideCorrelated = [&](const PlanRow& r) {
            for (int p = r.parent; byId.contains(p); p = byId.value(p).parent)
                if (byId.value(p).detail.startsWith(QLatin1String("CORRELATED")))
                    return true;
            return false;
        };
        // Loops of one level nest in plan order. A lookup by primary key yields one row at most, so
        // what follows it still runs once; any other loop may yield many rows.
        QSet<int> levelsWithManyRows;
        // Set once the outermost level has been seen reading the driver table; without it the plan
        // is refused at the end.
        bool driverSeen = false;
        for (const PlanRow& r : plan) {
            // An AUTOMATIC index is one SQLite builds on the fly because no stored index serves
            // the join, and a RIGHT-JOIN step is what a RIGHT JOIN chain produces; both are
            // refused before any other check.
            if (r.detail.contains(QLatin1String("AUTOMATIC")) || r.detail.contains(QLatin1String("RIGHT-JOIN")))
                return QStringLiteral("no index serves: ") + r.detail;
            if (!isLoop(r.detail))
                continue;
            const bool scan = r.detail.startsWith(QLatin1String("SCAN "));
            // A loop runs once only while no earlier loop under the same parent can yield many
            // rows. For example, with "SCAN Action_1" then "SEARCH Customer ... (rowid=?)" under
            // parent 0, the scan runs once and the search runs per action row.
            const bool runsOnce = !levelsWithManyRows.contains(r.parent);
            // Only a primary-key lookup leaves its level at one row; any other loop marks the
            // parent so that every later loop under it counts as running per row.
            if (!r.detail.contains(QLatin1String("(rowid=?)")))
                levelsWithManyRows.insert(r.parent);
            // A whole-table read is allowed only when it runs once and is not under a correlated
            // subquery. For example, "SCAN Customer" after "SCAN Action_1" at the same level would
            // read all customers for each action.
            if (scan && (!runsOnce || insideCorrelated(r)))
                return QStringLiteral("a table read whole for each row: ") + r.detail;
            // The first outermost loop that runs once and is not a key lookup is the one the list
            // is read from. A leading rowid lookup is skipped, so a plan that fetches one record
            // by key before scanning still has the scan as its driver.
            if (r.parent == 0 && runsOnce && !driverSeen && !r.detail.contains(QLatin1String("(rowid=?)"))) {
                if (loopTable(r.detail) != driver)
                    return QStringLiteral("the list is not read from %1: %2").arg(driver, r.detail);
                if (indexedDriver && scan)
                    return QStringLiteral("%1 read whole, no index serves the condition: %2").arg(driver, r.detail);
                driverSeen = true;
            }
            // An outermost loop over the driver also counts when it comes after the first, for
            // instance after a key lookup of another table, so such plans do not end with "no loop
            // over".
            if (r.parent == 0 && loopTable(r.detail) == driver)
                driverSeen = true;
        }
        // An empty result means the plan is sound; a plan with no outermost loop over the driver
        // is refused.
        return driverSeen ? QString() : QStringLiteral("no loop over ") + driver;
    }

    // Fails the current test when the statement cannot be explained, or when refusal finds a
    // fault. The message carries the statement and every plan row as "id parent detail", so the
    // failing shape can be read from the test output.
    static void checkPlan(const SqlCondition& statement, const QString& driver, bool indexedDriver,
                          DbConnection* connection = nullptr)
    {
        QString error;
        const QList<PlanRow> plan = planOf(statement, &error, connection);
        QVERIFY2(error.isEmpty(), qPrintable(error + QStringLiteral("\n") + statement.text()));
        QStringList details;
        for (const PlanRow& r : plan)
            details << QStringLiteral("%1 %2 %3").arg(r.id).arg(r.parent).arg(r.detail);
        const QString why = refusal(plan, driver, indexedDriver);
        QVERIFY2(why.isEmpty(), qPrintable(why + QStringLiteral("\n") + statement.text() + QStringLiteral("\n") + details.join('\n')));
    }

    // The statement of a page of a list read on demand, with the keys 7, 8 and 9.
    static SqlCondition pageOf(const SqlCondition& statement)
    {
        // The page statement takes its keys through the :ListPageKeys placeholder. The placeholder
        // is replaced in the text by a literal holding the keys 7, 8 and 9, so the plan has real
        // keys to look up.
        SqlCondition page = ListRowsStatement(statement);
        page.setText(page.text().replace(QStringLiteral(":ListPageKeys"), QStringLiteral("'[7,8,9]'")));
        return page;
    }

    // Adds one data row to plans_data; the values follow its column order of driver,
    // indexedDriver, statement.
    static void row(const char* name, const QString& driver, bool indexedDriver, const SqlCondition& statement)
    {
        QTest::newRow(name) << driver << indexedDriver << statement;
    }

    // Adds 3,000 customers, 9,000 contact persons, 30,000 actions spread over 1,826 days, and 200
    // templates. Contacts name customers up to 3,100 and actions name contacts up to 9,300, so
    // some of the keys they hold point at no row. For example, contact 3099 holds customer 1 +
    // 3099 % 3100 = 3100, which does not exist.
    void fillDatabase()
    {
        // Five years of actions, three contact persons a customer, some of them gone, so each
        // statement meets every kind of row it lists.
        exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
            "INSERT INTO Customer(ID, Name, Type, Trade, Area, Status, CreatedTime, UpdatedTime) "
            "SELECT i, '客户' || i, 1 + i % 5, 1, 1 + i % 8, '有效', datetime('2022-01-01', '+' || (i % 1800) || ' days'), "
            "datetime('2022-01-01', '+' || (i % 1800) || ' days') FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9000) "
            "INSERT INTO CorrMan(ID, Name, Customer, Rank, Department, Personal, Main, CreatedTime, UpdatedTime) "
            "SELECT i, '联系人' || i, 1 + i % 3100, 1, 1, i % 10 = 0, i % 3 = 0, '2023-05-01 00:00:00', '2023-05-01 00:00:00' FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
            "INSERT INTO Action_1(ID, Subject, Content, DoDate, DoTime, WarningSpace, Importance, Method, Customer, CorrMan, "
            "Finished, RedoMode) SELECT i, '活动' || i, '内容', datetime('2022-01-01', '+' || (i % 1826) || ' days'), "
            "'1899-12-30 09:00:00', 10, 1 + i % 3, 1 + i % 6, 1 + i % 3100, 1 + i % 9300, i % 2, 0 FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
            "INSERT INTO ActionTemplate(ID, Name, ClassID, Path) SELECT i, '模板' || i, 1, 'Template/' || i FROM n;"));
    }

    // Full-size reference directories: 5,000 stations and 3,000 trains of 30 stops, 100,000 mobile
    // segments, and a city of 500 bus lines of 30 stops over 5,000 stops.
    void fillReferenceDatabases()
    {
        // Each reference connection is paired with the script that fills its directory. Stations,
        // trains and cities start at ids above 1, so look-ups of low ids such as station 1 meet
        // missing rows.
        const std::pair<DbConnection*, const char*> fills[] = {
            {&m_train,
             "WITH RECURSIVE n(i) AS (SELECT 7 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
             "INSERT INTO Station SELECT i, '站' || i FROM n;"
             "WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
             "INSERT INTO TrainNumber SELECT i, 'K' || i, 1 + i % 5000, 1 + (i * 7) % 5000, '08:00', '20:00', 30, 1 + i % 3, 1500 FROM n;"
             "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 89999) "
             "INSERT INTO PassByStation SELECT 4 + i / 30, i % 30, 1 + (i * 13) % 5000, 1, (i % 30) * 50, '', '' FROM n;"},
            {&m_mobile,
             "WITH RECURSIVE n(i) AS (SELECT 6 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
             "INSERT INTO City SELECT i, '城市' || i FROM n;"
             "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999) "
             "INSERT INTO MobileTelephone (MobileTelephoneCode, MobileTelephoneCity, MobileTelephoneType) "
             "SELECT 1300000 + i * 7, 1 + i % 400, 1 + i % 4 FROM n;"},
            {&m_bus,
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
             "INSERT INTO bj_Stations SELECT 100 + i, '站' || i FROM n;"
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
             "INSERT INTO bj_Line (ID, Name) SELECT 100 + i, i || '路' FROM n;"
             "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 14999) "
             "INSERT INTO bj_LineSource SELECT 101 + i / 30, 101 + ((i / 30) * 37 + (i % 30) * 101) % 5000 FROM n;"},
        };
        // The file names are in the same order as fills; the loop below pairs them by index and
        // runs over all three.
        const char* files[] = {"TrainTime.mdb", "MobileTelephone.mdb", "Bus.mdb"};
        // Each directory file is opened from the test program folder and then filled. A failure
        // stops the fill at that connection, and the test case reports it.
        for (int i = 0; i < 3; ++i) {
            DbConnection* c = fills[i].first;
            QVERIFY2(c->open(m_folder->databasePath(QLatin1String(files[i]))), qPrintable(c->lastError()));
            QVERIFY2(c->executeScript(QString::fromUtf8(fills[i].second)), qPrintable(c->lastError()));
        }
    }

private slots:
    // Windows are created only after the records exist, and the contract window only after its
    // contract rows are inserted. If opening the database fails, nothing else is filled or
    // created.
    void initTestCase()
    {
        RegisterRecordsWindows();
        // The database is opened in a fresh test folder, which m_folder then owns, with a fixed
        // current moment; the date views and the calendar statements are built against that
        // moment.
        openFreshDatabase(m_folder, QDateTime(QDate(2026, 3, 4), QTime(10, 0)));
        if (QTest::currentTestFailed())
            return;
        fillDatabase();
        fillReferenceDatabases();
        // These windows live for the whole test case; plans_data switches their views to get each
        // statement.
        m_actions = new TfrmAction;
        m_customers = new TfrmCustomer;
        m_contacts = new TfrmRelatedMan;
        // Contracts of the customers and their product lines.
        exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
            "INSERT INTO Contract(ID, Subject, Code, Type, Customer, Project, PayMethod, TotalMoney, Payed, SignDate) "
            "SELECT i, '合同' || i, 'HT-' || i, 1 + i % 4, 1 + i % 3100, NULL, 1, 1000, i % 1200, "
            "datetime('2022-01-01', '+' || (i % 1800) || ' days') FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 18000) "
            "INSERT INTO ContractProduct(Contract, Product, ProductName, Price, Quantity, TotalMoney) "
            "SELECT 1 + i % 6000, 1 + i % 50, '产品', 10, 1, 10 FROM n;"));
        // 6,000 contracts for customers up to 3,100, and three product lines per contract on
        // average (18,000 rows over 6,000 contracts).
        m_contracts = new TfrmContract;
    }

    // Frees the windows first, then the shared dialogs they may use, then the global database, and
    // finally resets the clock that initTestCase fixed.
    void cleanupTestCase()
    {
        delete m_actions;
        delete m_customers;
        delete m_contacts;
        delete m_contracts;
        SharedDialogs::FreeAll();
        delete dmeDatabase;
        Clock::reset();
    }

    void plans_data()
    {
        // The column types and order must match what row() and plans() stream and fetch.
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("indexedDriver");
        QTest::addColumn<SqlCondition>("statement");
        const QDate today = Clock::today();

        // The action list, every view and every choice of its selection combo.
        auto actionView = [this](int kind, int choice) {
            // Each call changes the action window's state, so every statement reflects the view
            // and choice passed in, not those of earlier rows. A choice below zero leaves the
            // selection combo as the view set it.
            m_actions->SelectView(kind);
            if (choice >= 0)
                m_actions->findChild<QComboBox*>(QStringLiteral("cbxSelection"))->setCurrentIndex(choice);
            SqlCondition statement;
            // A missing statement aborts the whole test run rather than adding a row with an empty
            // statement.
            if (!m_actions->ViewStatement(&statement))
                qFatal("the action list has no statement for view %d", kind);
            return statement;
        };
        row("action list 今天活动", "Action_1", true, actionView(TfrmAction::ViewToday, -1));
        row("action list 过期活动", "Action_1", false, actionView(TfrmAction::ViewOverdue, -1));
        row("action list 所有活动", "Action_1", false, actionView(TfrmAction::ViewAll, -1));
        row("action list period today", "Action_1", true, actionView(TfrmAction::ViewPeriod, TfrmAction::PeriodToday));
        row("action list period tomorrow", "Action_1", true, actionView(TfrmAction::ViewPeriod, TfrmAction::PeriodTomorrow));
        row("action list period 本周活动", "Action_1", true, actionView(TfrmAction::ViewPeriod, TfrmAction::PeriodThisWeek));
        row("action list period this month", "Action_1", true, actionView(TfrmAction::ViewPeriod, TfrmAction::PeriodThisMonth));
        row("action list period all", "Action_1", false, actionView(TfrmAction::ViewPeriod, TfrmAction::PeriodAll));
        row("action list by method", "Action_1", false, actionView(TfrmAction::ViewMethod, 0));
        row("action list personal", "Action_1", false, actionView(TfrmAction::ViewPersonal, 0));
        row("action list business", "Action_1", false, actionView(TfrmAction::ViewPersonal, 1));
        // The :ID placeholder is replaced in the text by the key 7, so the plan is taken for one
        // concrete record.
        row("action summary method", "Action_1", true, TfrmAction::SummaryStatements().value(0).replace(QStringLiteral(":ID"), QStringLiteral("7")));
        row("action summary contact", "CorrMan", true, TfrmAction::SummaryStatements().value(1).replace(QStringLiteral(":ID"), QStringLiteral("7")));

        row("calendar month", "Action_1", true, TfrmMyCalendar::MonthStatement(today));
        row("calendar day", "Action_1", true, TfrmMyCalendar::DayStatement(today));

        // The list windows of customers and contact persons, each view but the search.
        for (int kind : {-1, 0, 1, 2, -2}) {
            // View kinds are passed as plain numbers; the loop covers every kind listed, which
            // leaves out the search view.
            m_customers->SelectView(kind);
            row(qPrintable(QStringLiteral("customer list view %1").arg(kind)), "Customer", false, m_customers->ViewStatement());
        }
        for (int kind : {-1, -3, 0, -2}) {
            m_contacts->SelectView(kind);
            row(qPrintable(QStringLiteral("contact list view %1").arg(kind)), "CorrMan", false, m_contacts->ViewStatement());
        }
        // The statement a list uses to read back one record by key, here key 12; it must reach
        // that row through an index.
        row("customer list saved row", "Customer", true, m_customers->RecordStatement(12));
        row("contact list saved row", "CorrMan", true, m_contacts->RecordStatement(12));

        // Each picker's statement is built for a typed fragment of a name, so the plan includes
        // the name filter.
        row("action picker", "Action_1", false, TfrmActionLookForList::ListStatement(QStringLiteral("活动1")));
        row("customer picker", "Customer", false, TfrmCustomerLookForList::ListStatement(QStringLiteral("客户1")));
        row("contact picker", "CorrMan", false, TfrmRelatedManLookForList::ListStatement(QStringLiteral("客户1")));
        row("template picker", "ActionTemplate", false, TfrmActionTemplateLookForList::ListStatement(QStringLiteral("模板")));
        row("template picker classes", "ActionTClass", false, TemplateClassListStatement());
        row("template picker templates", "ActionTemplate", false, ActionTemplateListStatement());
        row("template manager", "ActionTemplate", false, TfrmActionTemplateManager::ListStatement());

        // The cities of province 11 must be found through an index, not by reading every city.
        row("options region page cities", "City", true, KeywordTables::CitiesOfProvinceSql(11));
        // The project editor's pages: each link table from the project's rows, each detail row by its key.
        const QStringList pageNames{"customers", "customer", "contacts", "contact", "rivals", "rival", "products", "product",
                                    "contracts", "contract"};
        // pageNames and pageDrivers are matched to PageStatements(7) by index; a statement past
        // their end gets an empty name and an empty driver.
        const QStringList pageDrivers{"ProjectCustomer", "ProjectCustomer", "ProjectCorrMan", "ProjectCorrMan", "ProjectRival",
                                      "ProjectRival", "ProjectProduct", "ProjectProduct", "Contract", "Contract"};
        const QList<SqlCondition> pageStatements = TfrmProjectProperty::PageStatements(7);
        for (int i = 0; i < pageStatements.size(); ++i) {
            SqlCondition statement = pageStatements.at(i);
            // Only page statements that still hold :ID get the key 7 written into their text; the
            // others already carry the project key.
            if (statement.text().contains(QLatin1String(":ID")))
                statement = SqlCondition(QString(statement.text()).replace(QStringLiteral(":ID"), QStringLiteral("7")));
            row(qPrintable(QStringLiteral("project editor ") + pageNames.value(i)), pageDrivers.value(i), true, statement);
        }
        SqlCondition projectActions(QStringLiteral("SELECT ID FROM Action_1 WHERE (Project=7) AND (Finished = 0) AND (RedoMode=0)"));
        row("project editor actions", "Action_1", true, projectActions);

        row("composition contact recipient", "CorrMan", true, TfrmCommunicationTools::RecipientStatements().value(0).replace(QStringLiteral(":ID"), QStringLiteral("7")));
        row("composition customer recipient", "Customer", true,
            TfrmCommunicationTools::RecipientStatements().value(1).replace(QStringLiteral(":ID"), QStringLiteral("7")));
        row("envelope recipient", "CorrMan", true, TfrmPrintLetter::RecipientStatement().replace(QStringLiteral(":ID"), QStringLiteral("7")));

        // The contract list, each view, the search view and a saved row; its summary and payments.
        for (int kind : {TfrmContract::UnpaidView, TfrmContract::ByCustomerView, TfrmContract::AllView}) {
            // Only the by-customer view must reach its contracts through an index; the unpaid and
            // all views may read Contract whole.
            m_contracts->SelectView(kind);
            row(qPrintable(QStringLiteral("contract list view %1").arg(kind)), "Contract", kind == TfrmContract::ByCustomerView,
                m_contracts->ViewStatement());
        }
        // The search view's statement comes from the shared search dialog. Its customer and
        // project fields are filled and its advanced search is run before the contract list is
        // switched to the search view.
        auto* contractSearch = qobject_cast<TfrmContractSearch*>(SharedDialogs::Get(QStringLiteral("TfrmContractSearch")));
        contractSearch->edtCustomer->setText(QStringLiteral("客户1"));
        contractSearch->edtProject->setText(QStringLiteral("项目"));
        contractSearch->btnSearchAdavanced->click();
        m_contracts->SelectView(RecordListWindow::SearchViewKind);
        row("contract list search", "Contract", false, m_contracts->ViewStatement());
        row("contract list saved row", "Contract", true, m_contracts->RecordStatement(12));
        row("contract summary", "Contract", true, TfrmContract::SummaryStatement().replace(QStringLiteral(":ID"), QStringLiteral("7")));
        // What the list windows' commands read of the one selected record.
        row("customer selected state", "Customer", true, TfrmCustomer::StateStatement().replace(QStringLiteral(":ID"), QStringLiteral("7")));
        row("contact selected state", "CorrMan", true, TfrmRelatedMan::StateStatement().replace(QStringLiteral(":ID"), QStringLiteral("7")));
        row("project selected state", "Project", true, TfrmProject::StateStatement().replace(QStringLiteral(":ID"), QStringLiteral("7")));
        // The statement that records a payment of 10.5 on contract 7 must find that contract by
        // key.
        row("contract payment", "Contract", true, ContractPaymentStatement(7, 10.5));
        // 完成: the action's state read, then written only while it is still that state.
        row("action finished state", "Action_1", true, TdmeDatabase::ActionFinishedStatement(7));
        // Finishing and re-opening action 7 are both checked, since each writes only when the
        // action is still in the expected state.
        row("action finish", "Action_1", true, TdmeDatabase::SetActionFinishedStatement(7, false, true, QStringLiteral("已签约")));
        row("action re-open", "Action_1", true, TdmeDatabase::SetActionFinishedStatement(7, true, false, QStringLiteral(" ")));
        // The contract editor's pages: its actions and its product lines from the contract's rows.
        row("contract editor actions", "Action_1", true,
            SqlCondition(QStringLiteral("SELECT ID FROM Action_1 WHERE (Contract=7) AND (Finished = 0) AND (RedoMode=0)")));
        // The first statement lists the contract's product lines; the second reads one line, whose
        // :ID becomes 3 below.
        const QList<SqlCondition> productPage = TfrmContractProperty::ProductPageStatements(7);
        row("contract editor products", "ContractProduct", true, productPage.value(0));
        row("contract editor product", "ContractProduct", true,
            SqlCondition(productPage.value(1).text().replace(QStringLiteral(":ID"), QStringLiteral("3"))));
        row("contract product exists", "ContractProduct", true,
            SqlCondition(QStringLiteral("SELECT * FROM ContractProduct WHERE (Contract=7) AND (Product=3)")));
        // The action list reads its keys first, then a page of rows by their keys as they are shown.
        const SqlCondition allActions = actionView(TfrmAction::ViewAll, -1);
        // The key statement may read the actions whole, but a page of rows by their keys must use
        // the key.
        row("action list 所有活动 keys", "Action_1", false, ListKeyStatement(allActions));
        row("action list 所有活动 page", "Action_1", true, pageOf(allActions));
        // The same key statement with a LIMIT of one more than TListView::FirstKeys rows appended.
        row("action list 所有活动 first keys", "Action_1", false,
            ListKeyStatement(allActions).append(QStringLiteral(" LIMIT ") + QString::number(TListView::FirstKeys + 1)));
        // A sort of a list read on demand is the database's: its keys in the order of a column.
        const TDataTypes actionKinds{dtString, dtDate, dtString, dtString, dtString, dtString};
        // One sorted key statement per action column; actionKinds gives each column's data type in
        // column order.
        for (int column = 0; column < actionKinds.size(); ++column) {
            SqlCondition sorted;
            // A statement that cannot be built fails the data function with the database's last
            // error and adds no row for that column.
            QVERIFY2(ListSortedKeyStatement(allActions, actionKinds, true, column, -1, &sorted), qPrintable(dmeDatabase->lastError()));
            row(qPrintable(QStringLiteral("action list 所有活动 sorted by column %1").arg(column)), "Action_1", false, sorted);
        }
        // A column showing a joined record's name reads the actions with the key each holds (its
        // table's ranks: joinedColumnRanksReadTheTableOnce).
        for (const ListJoinedColumn& joined : TfrmAction::JoinedColumns()) {
            // Only the references statement is checked here; the ranks statement is checked by
            // joinedColumnRanksReadTheTableOnce.
            SqlCondition ranks, references;
            QVERIFY(ListJoinedSortStatements(allActions, actionKinds, true, joined, &ranks, &references));
            row(qPrintable(QStringLiteral("action list 所有活动 references of column %1").arg(joined.column)), "Action_1", false,
                references);
        }
        SqlCondition todaySorted;
        // The today view sorted by column 3 must still read its actions through the index that
        // serves its date range.
        QVERIFY(ListSortedKeyStatement(actionView(TfrmAction::ViewToday, -1), actionKinds, true, 3, 1, &todaySorted));
        row("action list 今天活动 sorted by 客户", "Action_1", true, todaySorted);
        // View -2 of both the contact and customer windows is the one whose keys, pages and sorts
        // are checked below.
        m_contacts->SelectView(-2);
        const SqlCondition allContacts = m_contacts->ViewStatement();
        row("contact list 所有联系人 keys", "CorrMan", false, ListKeyStatement(allContacts));
        row("contact list 所有联系人 page", "CorrMan", true, pageOf(allContacts));
        m_customers->SelectView(-2);
        row("customer list 所有客户 page", "Customer", true, pageOf(m_customers->ViewStatement()));
        // One type per contact column, in column order; the loop below adds one sorted statement
        // for each.
        const TDataTypes contactKinds{dtString, dtString, dtBoolean, dtString, dtString, dtBoolean, dtString, dtDateTime, dtDateTime};
        for (int column = 0; column < contactKinds.size(); ++column) {
            SqlCondition sorted;
            QVERIFY(ListSortedKeyStatement(allContacts, contactKinds, false, column, 1, &sorted));
            row(qPrintable(QStringLiteral("contact list 所有联系人 sorted by column %1").arg(column)), "CorrMan", false, sorted);
        }
        row("action list 今天活动 keys", "Action_1", true, ListKeyStatement(actionView(TfrmAction::ViewToday, -1)));
        row("action list 本周活动 page", "Action_1", true,
            pageOf(actionView(TfrmAction::ViewPeriod, TfrmAction::PeriodThisWeek)));
        // The export wizard: its source list and a run with every field, per kind, over a list of keys.
        for (int kind = 0; kind < ExportCatalogue::KindCount; ++kind) {
            // Every field index of the kind is collected, so the run covers the widest statement
            // the wizard can build.
            const ExportCatalogue::Kind* k = ExportCatalogue::kindOf(kind);
            QList<int> every;
            for (int i = 0; i < k->fields.size(); ++i)
                every << i;
            // The key list repeats 7, so duplicate keys are part of the plans being checked.
            const QString keys = QStringLiteral("'[7,12,4000,7]'");
            // Both the source list and the every-field run must reach the kind's table through its
            // keys.
            row(qPrintable(QStringLiteral("export source list kind %1").arg(kind)), k->table, true,
                ExportCatalogue::RecordsStatement(kind, ExportCatalogue::SourceListColumns(kind)).replace(QStringLiteral(":IDs"), keys));
            row(qPrintable(QStringLiteral("export every field kind %1").arg(kind)), k->table, true,
                ExportCatalogue::RecordsStatement(kind, ExportCatalogue::FieldColumns(kind, every)).replace(QStringLiteral(":IDs"), keys));
        }
    }

    // The ranks of a joined column's table: the table read once, whole, and nothing read per row.
    void joinedColumnRanksReadTheTableOnce()
    {
        // The ranks statement must come from the same all-actions statement and column types that
        // plans_data uses for the references.
        m_actions->SelectView(TfrmAction::ViewAll);
        SqlCondition allActions;
        QVERIFY(m_actions->ViewStatement(&allActions));
        for (const ListJoinedColumn& joined : TfrmAction::JoinedColumns()) {
            SqlCondition ranks, references;
            QVERIFY(ListJoinedSortStatements(allActions, {dtString, dtDate, dtString, dtString, dtString, dtString}, true, joined,
                                             &ranks, &references));
            QString error;
            const QList<PlanRow> plan = planOf(ranks, &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QStringList tables;
            // Loops inside subqueries and constant rows are left out, so only the loops over real
            // tables are compared.
            for (const PlanRow& r : plan)
                if (isLoop(r.detail) && !r.detail.contains(QLatin1String("subquery")) && !r.detail.contains(QLatin1String("CONSTANT ROW")))
                    tables << r.detail;
            // Exactly one loop may remain, and it must be a whole read of the joined column's own
            // table; a SEARCH, a second loop or another table fails.
            QCOMPARE(tables, QStringList{QStringLiteral("SCAN ") + joined.table});
        }
    }

    void plans()
    {
        QFETCH(QString, driver);
        QFETCH(bool, indexedDriver);
        QFETCH(SqlCondition, statement);
        // Every row is checked against the main connection.
        checkPlan(statement, driver, indexedDriver);
    }

    // The information library's look-ups on the reference directories.
    void referencePlans_data()
    {
        // The number picks the connection in referencePlans: 0 m_train, 1 m_mobile, 2 m_bus.
        QTest::addColumn<int>("database"); // 0 trains, 1 mobile segments, 2 buses
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("indexedDriver");
        QTest::addColumn<SqlCondition>("statement");
        // Hides the member row(), since these rows carry a database column before the driver.
        auto row = [](const char* name, int database, const char* driver, bool indexed, const SqlCondition& statement) {
            QTest::newRow(name) << database << QString::fromLatin1(driver) << indexed << statement;
        };
        row("trains passing two stations", 0, "TrainNumber", true, TfrmInfoRail::PassByStatement("站12", "站3"));
        row("trains passing one station", 0, "TrainNumber", true, TfrmInfoRail::PassByStatement("站12", {}));
        row("trains by first and last station", 0, "TrainNumber", true, TfrmInfoRail::EndsStatement("12", "40"));
        row("trains by first station", 0, "TrainNumber", true, TfrmInfoRail::EndsStatement("12", {}));
        row("trains by last station", 0, "TrainNumber", true, TfrmInfoRail::EndsStatement({}, "40"));
        row("train by number", 0, "TrainNumber", true, TfrmInfoRail::TrainStatement("40"));
        // Drivers such as "p" and "a" are the aliases the statements give their tables, since
        // loopTable returns the name as the plan shows it.
        row("stops of a train", 0, "p", true, TfrmInfoRailProperty::StopsStatement(40));
        row("fare band", 0, "Price", true, TfrmInfoRailProperty::FareBandStatement(350));
        row("segments by city and digits", 1, "MobileTelephone", false, TfrmInfoMobile::SearchStatement("城市1", "139"));
        row("segments by digits", 1, "MobileTelephone", false, TfrmInfoMobile::SearchStatement({}, "1390"));
        row("bus lines by name", 2, "bj_Line", false, TfrmInfoBus::LinesStatement("bj", "1"));
        row("bus stop by name", 2, "bj_Stations", true, TfrmInfoBus::StopStatement("bj", "站12"));
        row("bus direct", 2, "a", true, TfrmInfoBus::DirectStatement("bj", 1101, 3333));
        row("bus one change", 2, "a", true, TfrmInfoBus::OneChangeStatement("bj", 1101, 3333));
    }

    void referencePlans()
    {
        QFETCH(int, database);
        QFETCH(QString, driver);
        QFETCH(bool, indexedDriver);
        QFETCH(SqlCondition, statement);
        // The order here must match the numbers used in referencePlans_data.
        DbConnection* connections[] = {&m_train, &m_mobile, &m_bus};
        checkPlan(statement, driver, indexedDriver, connections[database]);
    }

    // The checker itself: the plans of statements written the slow ways are refused.
    void slowShapesAreRefused_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("indexedDriver");
        QTest::addColumn<QString>("statement");
        // A RIGHT JOIN makes SQLite add a RIGHT-JOIN step, which refusal rejects outright.
        QTest::newRow("right join chain") << "Action_1" << false
                                          << "SELECT Action_1.ID FROM Customer RIGHT JOIN Action_1 ON Customer.ID = Action_1.Customer";
        // Wrapping DoDate in date() keeps its index from serving, so Action_1 is scanned although
        // this row requires an index.
        QTest::newRow("date() hides the index") << "Action_1" << true
                                                << "SELECT ID FROM Action_1 WHERE date(DoDate) = '2026-03-04'";
        // Subject has no index, so SQLite either builds an automatic index or scans Action_1 for
        // each customer; refusal rejects both.
        QTest::newRow("join on a column without index")
            << "Customer" << false << "SELECT Customer.ID FROM Customer LEFT JOIN Action_1 ON Action_1.Subject = Customer.Name";
        // A LEFT JOIN keeps Customer as the outer loop, so the outermost table is not the Action_1
        // driver.
        QTest::newRow("read from the wrong end") << "Action_1" << false
                                                 << "SELECT Action_1.ID FROM Customer LEFT JOIN Action_1 ON Action_1.Customer = Customer.ID";
    }

    void slowShapesAreRefused()
    {
        QFETCH(QString, driver);
        QFETCH(bool, indexedDriver);
        QFETCH(QString, statement);
        QString error;
        const QList<PlanRow> plan = planOf(statement, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Each row passes only when refusal gives some reason; which reason is not checked.
        QVERIFY(!refusal(plan, driver, indexedDriver).isEmpty());
    }

    // A database made before an index existed gets it when the program opens it; a file another
    // program holds locked for writing still opens after one wait of the lock's time-out.
    void missingIndexesAreCreatedOnOpening()
    {
        // Index names are taken as the sixth word of each statement, which assumes the "CREATE
        // INDEX IF NOT EXISTS name" form with single spaces.
        const QStringList statements = TdmeDatabase::IndexStatements();
        QStringList names;
        for (const QString& s : statements)
            names << s.section(QLatin1Char(' '), 5, 5);
        // Indexes SQLite creates itself for UNIQUE and PRIMARY KEY constraints have no sql, so
        // only indexes made by CREATE INDEX are listed.
        auto indexes = [] {
            return RecordsTestKit::column("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
        };
        QStringList sorted = names;
        sorted.sort();
        // The shipped schema holds exactly the indexes the program creates, defined alike.
        QCOMPARE(indexes(), sorted);
        // The stored definitions are compared without the IF NOT EXISTS clause and with all
        // whitespace runs turned into one space.
        auto normalized = [](QString sql) {
            return sql.remove(QStringLiteral("IF NOT EXISTS ")).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
        };
        for (const QString& s : statements) {
            const QString name = s.section(QLatin1Char(' '), 5, 5);
            QCOMPARE(normalized(RecordsTestKit::scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(name))),
                     normalized(s));
        }

        const QString file = dmeDatabase->ADOConnection1.filePath();
        // Every index is dropped so that the file looks like one made before the indexes existed.
        for (const QString& name : names)
            exec(QStringLiteral("DROP INDEX %1").arg(name));
        QCOMPARE(indexes(), QStringList());

        {
            // The second connection opens a transaction and updates a customer, so it holds the
            // file locked for writing until the rollback below.
            DbConnection other;
            QVERIFY(other.open(file));
            QVERIFY(other.begin());
            QVERIFY(other.executeScript(QStringLiteral("UPDATE Customer SET Remark = 'x' WHERE ID = 1")));
            QElapsedTimer waited;
            waited.start();
            // Opening must succeed while the file is locked and take less than 9 seconds. The data
            // stays readable, with all 3,000 customers, but no index is created while the lock is
            // held.
            QVERIFY(dmeDatabase->OpenDatabaseFile(file));
            QVERIFY2(waited.elapsed() < 9000, qPrintable(QString::number(waited.elapsed())));
            QCOMPARE(RecordsTestKit::scalar("SELECT COUNT(*) FROM Customer"), QStringLiteral("3000"));
            QCOMPARE(indexes(), QStringList());
            // Rolling back releases the lock and drops the Remark change, so the next opening can
            // write.
            QVERIFY(other.rollback());
        }
        // Opening again with the file free recreates every dropped index, with the same names as
        // before.
        QVERIFY(dmeDatabase->OpenDatabaseFile(file));
        QCOMPARE(indexes(), sorted);
    }

private:
    // Owns the folder that holds the test database and the three reference directory files.
    QScopedPointer<TestProgramFolder> m_folder;
    // The list windows are created in initTestCase and deleted in cleanupTestCase.
    TfrmAction* m_actions = nullptr;
    TfrmCustomer* m_customers = nullptr;
    TfrmRelatedMan* m_contacts = nullptr;
    TfrmContract* m_contracts = nullptr;
    // The reference directories each have their own connection, opened and filled by
    // fillReferenceDatabases.
    DbConnection m_train;
    DbConnection m_mobile;
    DbConnection m_bus;
};

KELVRAY_TEST_MAIN(TestQueryPlans)
#include "tst_QueryPlans.moc"
