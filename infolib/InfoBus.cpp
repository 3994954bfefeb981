/*
 * Builds the bus-information window and runs its two searches on the Bus connection. Search first
 * gets the chosen city's table prefix from cityPrefix, which reads City.JM, checks it with
 * IsTablePrefix and creates the city's indexes once per window. A non-blank line text then fills
 * lvwAll through LinesStatement. Otherwise findStop turns the start and end texts into stop IDs,
 * DirectStatement and OneChangeStatement run on them, and DirectText and OneChangeText write the
 * results into mmoRemark. The static statement builders insert the prefix into table names as it
 * stands, so they rely on it having passed IsTablePrefix; values are handed to SqlCondition
 * through addText or addInteger.
 */
#include "InfoBus.h"

#include "DataModuleResourceData.h"
#include "DbQuery.h"
#include "InfoLibForm.h"
#include "InfoLibSearch.h"
#include "Prompt.h"
#include "ResourceDataControls.h"
#include "SqlCondition.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

using InfoLibSearch::showDatabaseError;

namespace {
// Shown both when the combo is empty and when its text names no row of City.
const QString ChooseCity = QStringLiteral("请选择城市");

// The quoted name of one of a city's tables; the prefix has been checked by IsTablePrefix.
QString table(const QString& prefix, const char* suffix)
{
    // Wraps the whole table name in double quotes, e.g. prefix "BJ" with "_Line" gives "BJ_Line"
    // quoted.
    return QLatin1Char('"') + prefix + QLatin1String(suffix) + QLatin1Char('"');
}
} // namespace

TfrmInfoBus::TfrmInfoBus(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmInfoBus"));
    setWindowTitle(QStringLiteral("公交信息"));
    setWindowState(Qt::WindowMaximized);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(120);
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    LabeledEdit1 = edit("LabeledEdit1");
    LabeledEdit2 = edit("LabeledEdit2");
    LabeledEdit3 = edit("LabeledEdit3");
    btnFind = InfoLibForm::newButton(QStringLiteral("查找"), QStringLiteral("btnFind"), this);

    lvwAll = new QTreeWidget(this);
    lvwAll->setObjectName(QStringLiteral("lvwAll"));
    lvwAll->setRootIsDecorated(false);
    lvwAll->setAllColumnsShowFocus(true);
    lvwAll->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwAll->setHeaderLabels({QStringLiteral("线路"), QStringLiteral("头班车"), QStringLiteral("末班车"), QStringLiteral("经停站"),
                             QStringLiteral("车型")});
    // One width per header label, in the same order; the stops column gets most of the room.
    const int widths[] = {80, 80, 80, 500, 100};
    for (int c = 0; c < 5; ++c)
        lvwAll->setColumnWidth(c, widths[c]);

    mmoRemark = new QPlainTextEdit(this);
    mmoRemark->setObjectName(QStringLiteral("mmoRemark"));
    mmoRemark->setReadOnly(true);
    mmoRemark->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* summary = new QGroupBox(QStringLiteral("摘要"), this);
    auto* summaryLayout = new QVBoxLayout(summary);
    summaryLayout->addWidget(mmoRemark);

    auto* band = new QHBoxLayout;
    // Each label is set as the buddy of its control and placed just before it, so the band reads
    // city, line, start, end, then the Find button.
    const std::pair<const char*, QWidget*> fields[] = {
        {"城市：", ComboBox1}, {"线路：", LabeledEdit1}, {"起点：", LabeledEdit2}, {"终点：", LabeledEdit3}};
    for (const auto& [caption, control] : fields) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(control);
        band->addWidget(label);
        band->addWidget(control);
    }
    band->addWidget(btnFind);
    band->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(band);
    // Stretch 3 to 2: the list takes three fifths of the spare height and the summary two fifths.
    layout->addWidget(lvwAll, 3);
    layout->addWidget(summary, 2);

    TDataModuleResourceData* dm = DataModuleResourceData;
    // Fills the combo from City.Name; a failure is shown, but the window still opens, and with an
    // empty combo cityPrefix later asks for a city.
    if (!ComboBoxLoadData(*dm, ComboBox1, &dm->ADOConnection_Bus, {}, QStringLiteral("City"), QStringLiteral("Name"), false,
                          {}, false, {}))
        showDatabaseError(this, dm->lastError());
    // Preselects the first city so a search works without picking one.
    if (ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);

    connect(btnFind, &QPushButton::clicked, this, &TfrmInfoBus::Search);
    connect(lvwAll, &QTreeWidget::itemClicked, this, &TfrmInfoBus::ShowPassBy);
}

bool TfrmInfoBus::IsTablePrefix(const QString& prefix)
{
    // Anchored with "+", so an empty prefix fails, and so does any prefix with a space, quote or
    // dot: "BJ_2" passes, "B J" does not.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_]+$"));
    return allowed.match(prefix).hasMatch();
}

QStringList TfrmInfoBus::IndexStatements(const QString& prefix)
{
    // For prefix P, the first statement reads CREATE INDEX IF NOT EXISTS "P_Stations_Name" ON
    // "P_Stations" (Name); IF NOT EXISTS makes running it again harmless.
    auto index = [&](const char* suffix, const char* on, const char* columns) {
        return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
            .arg(table(prefix, suffix), table(prefix, on), QLatin1String(columns));
    };
    // (Station, Line) finds the lines through a stop, and (Line, Station) finds the stops of a
    // line; these are the two lookups the route joins make.
    return {index("_Stations_Name", "_Stations", "Name"), index("_LineSource_Station", "_LineSource", "Station, Line"),
            index("_LineSource_Line", "_LineSource", "Line, Station")};
}

SqlCondition TfrmInfoBus::LinesStatement(const QString& prefix, const QString& lineText)
{
    SqlCondition s;
    // Selects six columns, ID first, for a list that has five headers.
    s.setText(QStringLiteral("SELECT ID, Name, StartTime, EndTime, PassBy, BusType FROM %1 WHERE Name LIKE %2")
                  .arg(table(prefix, "_Line"), s.addText(SqlCondition::likePattern(lineText))));
    return s;
}

SqlCondition TfrmInfoBus::StopStatement(const QString& prefix, const QString& stopName)
{
    // Of stops that share a name the first one counts.
    SqlCondition s;
    // An unknown name gives no row, which findStop reports as -1.
    s.setText(QStringLiteral("SELECT ID FROM %1 WHERE Name = %2 ORDER BY ID LIMIT 1")
                  .arg(table(prefix, "_Stations"), s.addText(stopName)));
    return s;
}

SqlCondition TfrmInfoBus::DirectStatement(const QString& prefix, qint64 startStop, qint64 endStop)
{
    SqlCondition s;
    // The values are added before setText because their returned placeholders go into the text:
    // start first, end second.
    const QString start = s.addInteger(startStop);
    const QString end = s.addInteger(endStop);
    // a and b are two rows of the same line, one at each stop, so each such line gives one row
    // whichever stop it reaches first; LEFT JOIN keeps a line that has no _Line row, with no name.
    s.setText(QStringLiteral("SELECT l.Name FROM %1 a JOIN %1 b ON b.Line = a.Line LEFT JOIN %2 l ON l.ID = a.Line "
                             "WHERE a.Station = %3 AND b.Station = %4 ORDER BY a.Line")
                  .arg(table(prefix, "_LineSource"), table(prefix, "_Line"), start, end));
    return s;
}

SqlCondition TfrmInfoBus::OneChangeStatement(const QString& prefix, qint64 startStop, qint64 endStop)
{
    // A first line through the start (a), a stop of it (c1) that a second line (c2) also serves,
    // and that second line through the end (b): one row for each such combination, found through
    // the indexes on (Station, Line) and (Line, Station) however large the city.
    SqlCondition s;
    const QString start = s.addInteger(startStop);
    const QString end = s.addInteger(endStop);
    s.setText(QStringLiteral("SELECT l1.Name, st.Name, l2.Name FROM %1 a "
                             "JOIN %1 c1 ON c1.Line = a.Line "
                             "JOIN %1 c2 ON c2.Station = c1.Station "
                             "JOIN %1 b ON b.Line = c2.Line "
                             "LEFT JOIN %2 st ON st.ID = c1.Station "
                             "LEFT JOIN %3 l1 ON l1.ID = a.Line "
                             "LEFT JOIN %3 l2 ON l2.ID = c2.Line "
                             "WHERE a.Station = %4 AND b.Station = %5 AND c1.Station <> %4 AND c2.Station <> %5 "
                             "AND c2.Line <> a.Line "
                             "ORDER BY a.Line, c2.Line, c1.Station")
                  .arg(table(prefix, "_LineSource"), table(prefix, "_Stations"), table(prefix, "_Line"), start, end));
    return s;
}

QString TfrmInfoBus::DirectText(const QStringList& lines, const QString& start, const QString& end)
{
    // Numbered from 1, e.g. lines {"1路"} from A to B give "直达方案：\n1号方案: 乘坐 1路 由 A 上车，到 B 下车\n"; no
    // lines give "直达方案：\n无\n".
    QString text = QStringLiteral("直达方案：\n");
    for (int i = 0; i < lines.size(); ++i)
        text += QStringLiteral("%1号方案: 乘坐 %2 由 %3 上车，到 %4 下车\n").arg(QString::number(i + 1), lines.at(i), start, end);
    if (lines.isEmpty())
        text += QStringLiteral("无\n");
    return text;
}

QString TfrmInfoBus::OneChangeText(const QList<Change>& ways, const QString& start, const QString& end)
{
    QString text = QStringLiteral("换乘一次方案：\n");
    for (int i = 0; i < ways.size(); ++i) {
        const Change& w = ways.at(i);
        // The change stop appears twice, as the stop to get off the first line and the stop to
        // board the second.
        text += QString::number(i + 1) + QStringLiteral("号方案: 乘坐 ") + w.firstLine + QStringLiteral(" 由 ") + start
              + QStringLiteral(" 上车，到 ") + w.changeStop + QStringLiteral(" 下车，换乘 ") + w.secondLine + QStringLiteral(" 由 ")
              + w.changeStop + QStringLiteral(" 上车，到 ") + end + QStringLiteral(" 下车\n");
    }
    if (ways.isEmpty())
        text += QStringLiteral("无\n");
    return text;
}

QString TfrmInfoBus::cityPrefix()
{
    if (ComboBox1->currentText().isEmpty()) {
        Prompt::information(ChooseCity, this);
        return {};
    }
    TDataSetModel& city = DataModuleResourceData->ADOQuery_Bus;
    // Looks the city up by the combo's text; only the first record's JM is used.
    city.setSql(QStringLiteral("SELECT JM FROM City WHERE Name = :Name"));
    city.bindPlainText(QStringLiteral("Name"), ComboBox1->currentText());
    if (!city.open()) {
        showDatabaseError(this, city.lastError());
        return {};
    }
    // A typed name that matches no city gets the same prompt as an empty one.
    if (city.recordCount() == 0) {
        Prompt::information(ChooseCity, this);
        return {};
    }
    GetComboSelectedValue(ComboBox1, QStringLiteral("您选择的城市不存在，请重新确认！"));
    const QString prefix = city.text(0, QStringLiteral("JM"));
    if (!IsTablePrefix(prefix)) {
        Prompt::information(QStringLiteral("城市“%1”的数据表名“%2”不正确，无法查询！").arg(ComboBox1->currentText(), prefix), this);
        return {};
    }
    // Compared case-insensitively, so "bj" and "BJ" are indexed once; the list belongs to this
    // window, so a new window runs the statements again.
    if (!m_indexedCities.contains(prefix, Qt::CaseInsensitive)) {
        // Only speeds the look-ups up: a database that cannot be written is searched without them.
        TLazyConnection* bus = &DataModuleResourceData->ADOConnection_Bus;
        DbQuery index(bus);
        for (const QString& statement : IndexStatements(prefix)) {
            index.setSql(statement);
            index.exec();
        }
        // Recorded even if a statement failed, so this window does not try that city again.
        m_indexedCities << prefix;
    }
    return prefix;
}

void TfrmInfoBus::Search()
{
    const QString prefix = cityPrefix();
    if (prefix.isEmpty())
        return;
    // Blank or whitespace-only line text means a route search; otherwise the start and end fields
    // are ignored.
    if (!LabeledEdit1->text().trimmed().isEmpty()) {
        TDataModuleResourceData* dm = DataModuleResourceData;
        const SqlCondition lines = LinesStatement(prefix, LabeledEdit1->text());
        if (!ListViewLoadData(*dm, lvwAll, &dm->ADOConnection_Bus, {}, lines.text(), 1, InfoLibSearch::parametersOf(lines)))
            showDatabaseError(this, dm->lastError());
        // Cleared so that an earlier route summary does not stay under the new list.
        mmoRemark->clear();
        return;
    }
    searchRoutes(prefix);
}

bool TfrmInfoBus::findStop(const QString& prefix, const QString& name, qint64* stop)
{
    DbQuery q(&DataModuleResourceData->ADOConnection_Bus);
    StopStatement(prefix, name).prepare(q);
    if (!q.open()) {
        showDatabaseError(this, q.lastError());
        return false;
    }
    *stop = q.eof() ? -1 : q.integer(0);
    return true;
}

void TfrmInfoBus::searchRoutes(const QString& prefix)
{
    TLazyConnection* bus = &DataModuleResourceData->ADOConnection_Bus;
    // Connecting first means a dead connection is reported once, before any stop lookup.
    if (!bus->Connect()) {
        showDatabaseError(this, bus->lastError());
        return;
    }
    const QString startText = LabeledEdit2->text();
    const QString endText = LabeledEdit3->text();
    qint64 start = -1;
    qint64 end = -1;
    // The start is resolved and checked before the end, so when both are unknown only the start is
    // reported.
    if (!findStop(prefix, startText, &start))
        return;
    if (start < 0) {
        Prompt::information(QStringLiteral("您填写的起点站不存在！"), this);
        return;
    }
    if (!findStop(prefix, endText, &end))
        return;
    if (end < 0) {
        Prompt::information(QStringLiteral("您填写的终点站不存在！"), this);
        return;
    }
    // One query serves both statements; the direct rows are read in full before the second prepare
    // replaces them.
    DbQuery q(bus);
    DirectStatement(prefix, start, end).prepare(q);
    if (!q.open()) {
        showDatabaseError(this, q.lastError());
        return;
    }
    QStringList direct;
    for (; !q.eof(); q.next())
        direct << q.text(0);
    OneChangeStatement(prefix, start, end).prepare(q);
    if (!q.open()) {
        showDatabaseError(this, q.lastError());
        return;
    }
    QList<Change> changes;
    for (; !q.eof(); q.next())
        changes.append({q.text(0), q.text(1), q.text(2)});
    // Direct block, blank line, change block, blank line; the stop names are the texts the user
    // typed, and lvwAll keeps whatever it showed before.
    mmoRemark->setPlainText(DirectText(direct, startText, endText) + QLatin1Char('\n')
                            + OneChangeText(changes, startText, endText) + QLatin1Char('\n'));
}

void TfrmInfoBus::ShowPassBy(QTreeWidgetItem* item)
{
    // A null item or an empty stops column leaves the summary as it was.
    if (!item || item->text(3).isEmpty())
        return;
    mmoRemark->setPlainText(QStringLiteral("经停站：\n") + item->text(3));
}
