// Imports a customer file of 100,000 lines with five keyword columns (类型, 行业, 区域, 省份,
// 城市) through the import wizard, as a user runs it, and sets the time beside that of the sqlite3
// command-line tool's ".import" of the same file into a plain table.
//
//   build/bench/bench_import [lines]      (runs offscreen unless QT_QPA_PLATFORM is set)

#include "BenchDatabase.h"
#include "ImportData.h"
#include "ImportRun.h"
#include "Prompt.h"
#include "TextFiles.h"
#include "dmeDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>

namespace {

// Eight tab-separated captions, then one line per customer whose keyword values cycle: 12 types,
// 40 trades, 30 areas, 8 provinces and 7 cities per province. For i = 13: 客户13有限公司, 类型1, 行业13,
// 区域13, 四川 (13 % 8 = 5), 四川市6, 0571-80000013, 中山路13号.
QString customerFile(int lines)
{
    static const QStringList provinces{QStringLiteral("北京"), QStringLiteral("上海"), QStringLiteral("浙江"),
                                       QStringLiteral("江苏"), QStringLiteral("广东"), QStringLiteral("四川"),
                                       QStringLiteral("湖北"), QStringLiteral("山东")};
    QString text = QStringLiteral("名称\t类型\t行业\t区域\t省份\t城市\t电话\t地址\n");
    // About 60 characters a line, so the text grows without repeated reallocation.
    text.reserve(lines * 60);
    for (int i = 0; i < lines; ++i) {
        const QString province = provinces.at(i % provinces.size());
        // %5 occurs twice and both take the province.
        text += QStringLiteral("客户%1有限公司\t类型%2\t行业%3\t区域%4\t%5\t%5市%6\t0571-%7\t中山路%8号\n")
                    .arg(i)
                    .arg(i % 12)
                    .arg(i % 40)
                    .arg(i % 30)
                    .arg(province)
                    .arg(i % 7)
                    .arg(80000000 + i)
                    .arg(i % 999);
    }
    return text;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A first argument that is not a number gives 0 lines.
    const int lines = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;

    QTemporaryDir folder;
    const QString database = BenchDatabase::copyShippedDatabase(folder.path());
    // The customer file is written into the Import folder, so it must exist first.
    if (database.isEmpty() || !QDir(folder.path()).mkpath(QStringLiteral("Import")))
        return 1;
    qputenv("VARQ_HOME", folder.path().toUtf8());
    // Settings the wizard writes go to the temporary folder rather than the user's configuration.
    qputenv("XDG_CONFIG_HOME", (folder.path() + QStringLiteral("/config")).toUtf8());
    // Test mode is set before the wizard runs; the file name is queued and the final message read
    // back through Prompt.
    Prompt::setTestMode(true);
    const QString file = folder.path() + QStringLiteral("/Import/customers.txt");
    if (!TextFiles::writeText(file, customerFile(lines), TextFiles::Encoding::Gb18030, true))
        return 1;

    dmeDatabase = new TdmeDatabase;
    // The copy is opened by its path directly.
    dmeDatabase->OpenDatabaseFile(database);
    if (!dmeDatabase->openError().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(dmeDatabase->openError()));
        return 1;
    }

    // The wizard as the user drives it: the file, every column mapped to its caption, the run.
    TfrmImport wizard;
    wizard.SetTransferKind(ikCustomer);
    wizard.show();
    // Queued before Preview is clicked, since that click asks for the file.
    Prompt::queueFileName(file);
    wizard.bbnPreview->click();
    // The captions of the file's header match the destination names, so findText finds each
    // column's field.
    for (int row = 0; row < wizard.lvwSourceFields->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = wizard.lvwSourceFields->topLevelItem(row);
        wizard.lvwSourceFields->setCurrentItem(item);
        // findText answers -1 when no destination carries the caption.
        const int index = wizard.cbxDestFields->findText(item->text(0));
        wizard.cbxDestFields->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt emits only on user choice, so it is
        // emitted by hand for the wizard to record the mapping.
        emit wizard.cbxDestFields->activated(index);
    }
    // Two Next clicks reach the page with the Start button.
    wizard.btnNext->click();
    wizard.btnNext->click();
    int progressSteps = 0;
    // Counts every change of the progress bar's value during the run.
    QObject::connect(wizard.pgbImport, &QProgressBar::valueChanged, [&progressSteps] { ++progressSteps; });
    QElapsedTimer timer;
    timer.start();
    // The click runs the whole import before returning, so the timer is read right after it.
    wizard.bbnStart->click();
    const double seconds = timer.elapsed() / 1000.0;
    const QString message = Prompt::lastText();
    // The count includes any customers already in the shipped database; "?" when the query fails.
    const QString imported = [] {
        DbQuery q(&dmeDatabase->ADOConnection1);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM Customer"));
        return q.open() && !q.eof() ? q.text(0) : QStringLiteral("?");
    }();

    // The sqlite3 tool's import of the same file into a plain table, no checks, no keywords.
    const QString plain = folder.path() + QStringLiteral("/plain.db");
    QProcess cli;
    // The tool's output is thrown away; only its time and errors matter.
    cli.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer cliTimer;
    cliTimer.start();
    // Arguments run in order: the new database file, the table, then tab mode and the import,
    // --skip 1 dropping the header line.
    cli.start(QStringLiteral(SQLITE3_CLI),
              {plain, QStringLiteral("CREATE TABLE T(Name, Type, Trade, Area, Province, City, Telephone, Address);"),
               QStringLiteral(".mode tabs"), QStringLiteral(".import --skip 1 ") + file + QStringLiteral(" T")});
    // Ten minutes at most; a timeout and a failing exit are both reported.
    if (!cli.waitForFinished(600000) || cli.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", cli.readAllStandardError().constData());
        return 1;
    }
    const double cliSeconds = cliTimer.elapsed() / 1000.0;

    std::printf("import of %d customer lines, five keyword columns:\n", lines);
    std::printf("  wizard run:            %.3f s  (%.0f lines/s)  customers now %s, progress drawn %d times\n", seconds,
                lines / seconds, qPrintable(imported), progressSteps);
    std::printf("  sqlite3 .import:       %.3f s  (%.0f lines/s)\n", cliSeconds, lines / cliSeconds);
    // Wizard time over tool time: 6 s against 1.5 s prints 4.0x.
    std::printf("  ratio:                 %.1fx\n", seconds / cliSeconds);
    std::printf("  message:               %s\n", qPrintable(message));
    return 0;
}
