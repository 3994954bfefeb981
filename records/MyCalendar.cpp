#include "MyCalendar.h"

#include "ActionCommands.h"
#include "ActionStateImages.h"
#include "Clock.h"
#include "Common.h"
#include "DbConversions.h"
#include "FormNames.h"
#include "ListViewCommon.h"
#include "LunarCalendar.h"
#include "RecordValues.h"
#include "SharedDialogs.h"
#include "ViewOnlyData.h"
#include "WindowInterfaces.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QTimer>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSplitter>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Read from the actions outwards, so the date range is served by the index on DoDate and each row
// finds its contact person, customer, importance and method by key; an action whose contact person
// or customer is gone still shows, with those columns empty.
const QString MonthDayStatement = QStringLiteral(
    "SELECT Action_1.ID AS ID, Action_1.DoTime, Action_1.Subject, CorrMan.Name AS CorrMan, Customer.Name AS Customer, "
    "ActionImportance.Name, Action_1.Content, ActionMethod.Name, Action_1.DoDate , Action_1.Finished AS Finished_10, "
    "Action_1.DoDate AS DoDate_10, Action_1.DoTime AS DoTime_10, Action_1.WarningSpace AS WarningSpace_10 FROM "
    "(((Action_1 LEFT JOIN ActionImportance ON Action_1.Importance=ActionImportance.ID) LEFT JOIN CorrMan ON "
    "CorrMan.ID = Action_1.CorrMan) LEFT JOIN Customer ON Customer.ID = Action_1.Customer) LEFT JOIN ActionMethod ON "
    "ActionMethod.ID = Action_1.Method WHERE (RedoMode=0)");
const TDataTypes MonthDayKinds{dtTime, dtString, dtString, dtString, dtString, dtString, dtString, dtDate};

// Columns of every action list of the window, and the column that holds the date.
const char* const ColumnCaptions[] = {"时间", "活动主题", "相关联系人", "相关客户", "重要性", "活动内容", "活动方式", "日期"};
constexpr int DateColumn = 7;
constexpr int MaxCellItems = 3;

const char* const WeekdayCaptions[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
const QString DragFormat = QStringLiteral("application/x-kelvray-action-ids");

constexpr int TopHeight = 30;
constexpr int StripHeight = 16;
constexpr int DayListHeight = 70;
// The time column of a cell: wide enough for the state mark and "00:00" in the list's font.
int cellTimeWidth(const QWidget* list)
{
    return list->fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + 24;
}

// The day cell colour of the shown month (the desktop's gradient caption colour), the colour of the
// neighbouring months' days (money green), and today's red.
const QColor PanelColour(185, 209, 234);
const QColor UnpanelColour(192, 220, 192);
const QColor TodayColour(Qt::red);

// Weekend columns take their colour value plus 0x8000, counted on the colour as the desktop stores
// it (blue in the high byte, red in the low one).
QColor plus8000(const QColor& c)
{
    const quint32 stored = quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
    const quint32 sum = (stored + 0x8000) & 0xFFFFFF;
    return QColor(int(sum & 0xFF), int(sum >> 8 & 0xFF), int(sum >> 16 & 0xFF));
}

void paint(QWidget* w, const QColor& background, const QColor& text = QColor())
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, background);
    if (text.isValid())
        p.setColor(QPalette::WindowText, text);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QString idList(const QList<int>& ids)
{
    QStringList keys;
    for (int id : ids)
        keys << QString::number(id);
    return keys.join(QStringLiteral(", "));
}

SqlCondition dayRange(const QDate& from, const QDate& to)
{
    SqlCondition f(QStringLiteral("SELECT ID FROM Action_1 WHERE "));
    f.append(DayRangeCondition(QStringLiteral("DoDate"), from, to));
    return f;
}

} // namespace

// ---- dates and texts ----

QDate TfrmMyCalendar::GridCellDate(int n, const QDate& date)
{
    const QDate first(date.year(), date.month(), 1);
    const int weekday = first.dayOfWeek() % 7 + 1; // 1 = Sunday ... 7 = Saturday
    return first.addDays(n - weekday);
}

QString TfrmMyCalendar::LunarDayText(int month, int day)
{
    static const char* const months[] = {"正", "二", "三", "四", "五", "六", "七", "八", "九", "十", "冬", "腊"};
    static const char* const days[] = {"初一", "初二", "初三", "初四", "初五", "初六", "初七", "初八", "初九", "一十",
                                       "十一", "十二", "十三", "十四", "十五", "十六", "十七", "十八", "十九", "廿",
                                       "廿一", "廿二", "廿三", "廿四", "廿五", "廿六", "廿七", "廿八", "廿九", "卅"};
    if (month < 1 || month > 12 || day < 1 || day > 30)
        return {};
    if (day == 1)
        return QString::fromUtf8(months[month - 1]) + QStringLiteral("月");
    return QString::fromUtf8(days[day - 1]);
}

QString TfrmMyCalendar::LunarTextOf(const QDate& date)
{
    LunarDate lunar;
    return LunarDateOf(date, &lunar) ? LunarDayText(lunar.month, lunar.day) : QString();
}

QString TfrmMyCalendar::InfoTipOf(const TListView* list, int row)
{
    if (!list || row < 0 || row >= list->itemCount())
        return {};
    static const int order[] = {7, 0, 4, 6, 2, 3, 1, 5}; // 日期, 时间, 重要性, 活动方式, 相关联系人, 相关客户, 活动主题, 活动内容
    QStringList lines;
    for (int column : order)
        lines << QString::fromUtf8(ColumnCaptions[column]) + QStringLiteral("：") + list->itemText(row, column);
    const QString stars(60, QLatin1Char('*'));
    return stars + QStringLiteral("\r\n") + lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") + stars;
}

// ---- building ----

TfrmMyCalendar::TfrmMyCalendar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMyCalendar"));
    setWindowTitle(QStringLiteral("我的日历"));

    pnlAll = new QWidget(this);
    pnlAll->setObjectName(QStringLiteral("pnlAll"));
    pnlAll->setMinimumSize(7 * 60, TopHeight + HeaderHeight + 6 * 50);

    pnlTop = new QFrame(pnlAll);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFrameShape(QFrame::StyledPanel);
    auto makeButton = [this](const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(pnlTop);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        return b;
    };
    tbnPreYear = makeButton("tbnPreYear", QStringLiteral("<<"), QStringLiteral("前一年"));
    tbnPreMonth = makeButton("tbnPreMonth", QStringLiteral("<"), QStringLiteral("前一月"));
    tbnNextMonth = makeButton("tbnNextMonth", QStringLiteral(">"), QStringLiteral("后一月"));
    tbnNextYear = makeButton("tbnNextYear", QStringLiteral(">>"), QStringLiteral("后一年"));
    pnlCurrentMonth = new QLabel(pnlTop);
    pnlCurrentMonth->setObjectName(QStringLiteral("pnlCurrentMonth"));
    pnlCurrentMonth->setAlignment(Qt::AlignCenter);
    QFont monthFont = pnlCurrentMonth->font();
    monthFont.setBold(true);
    pnlCurrentMonth->setFont(monthFont);
    auto* top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(4, 0, 4, 0);
    top->addWidget(tbnPreYear);
    top->addWidget(tbnPreMonth);
    top->addWidget(pnlCurrentMonth, 1);
    top->addWidget(tbnNextMonth);
    top->addWidget(tbnNextYear);

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    StaticText1 = new QLabel(QStringLiteral(">> "), pnlBottom);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    QFont stripFont = StaticText1->font();
    stripFont.setBold(true);
    StaticText1->setFont(stripFont);
    StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StaticText1->setCursor(Qt::PointingHandCursor);
    StaticText1->setFixedHeight(StripHeight + 2);
    StaticText1->installEventFilter(this);
    lvwDay = makeActionList(pnlBottom, false);
    lvwDay->setObjectName(QStringLiteral("lvwDay"));
    auto* bottom = new QVBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    bottom->addWidget(StaticText1);
    bottom->addWidget(lvwDay, 1);
    pnlBottom->setMinimumHeight(StaticText1->height());

    splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(pnlAll);
    splitter->addWidget(pnlBottom);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    m_staging = new TListView(this);
    m_staging->hide();
    // The month's list is never shown: what keeps it from being read is said over the grid, of
    // the calendar.
    SetListUnreadText(m_staging, QStringLiteral("日历中的活动现在无法读取，日历暂时不显示活动；稍后将重新读取。"));
    lblMonthNotice = new QLabel(pnlAll);
    lblMonthNotice->setObjectName(QStringLiteral("lblMonthNotice"));
    lblMonthNotice->setWordWrap(true);
    lblMonthNotice->setAlignment(Qt::AlignCenter);
    lblMonthNotice->setFrameShape(QFrame::Box);
    lblMonthNotice->setMargin(8);
    lblMonthNotice->setBackgroundRole(QPalette::ToolTipBase);
    lblMonthNotice->setForegroundRole(QPalette::ToolTipText);
    lblMonthNotice->setAutoFillBackground(true);
    lblMonthNotice->hide();
    connect(m_staging, &TListView::noticeChanged, this, [this](const QString& text) {
        lblMonthNotice->setText(text);
        lblMonthNotice->setVisible(!text.isEmpty());
        LayoutDayGrid();
    });
    m_monthTimer = new QTimer(this);
    m_monthTimer->setSingleShot(true);
    connect(m_monthTimer, &QTimer::timeout, this, [this] {
        if (!isVisible())
            return;
        LoadMonthActions();
        UpdateCommands();
    });
    for (const char* caption : ColumnCaptions)
        m_staging->addColumn(QString::fromUtf8(caption));
    m_dayTimer = new QTimer(this);
    m_dayTimer->setSingleShot(true);
    connect(m_dayTimer, &QTimer::timeout, this, [this] {
        if (!isVisible() || !dayListOpen())
            return;
        LoadDayActions();
        UpdateCommands();
    });

    pmuAction = new QMenu(this);
    pmuAction->setObjectName(QStringLiteral("pmuAction"));
    auto makeAction = [this](const char* name, const QString& text) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    acnNew = makeAction("acnNew", QStringLiteral("新建"));
    acnDelete = makeAction("acnDelete", QStringLiteral("删除"));
    acnFinish = makeAction("acnFinish", QStringLiteral("完成"));
    acnFinish->setCheckable(true);
    acnPrint = makeAction("acnPrint", QStringLiteral("打印"));
    acnEdit = makeAction("acnEdit", QStringLiteral("编辑"));
    acnExport = makeAction("acnExport", QStringLiteral("导出"));
    // Shown beside 导出 and never enabled: the calendar imports nothing.
    acnImport = makeAction("acnImport", QStringLiteral("导入"));
    acnImport->setEnabled(false);
    pmuAction->addAction(acnNew);
    pmuAction->addAction(acnDelete);
    pmuAction->addSeparator();
    pmuAction->addAction(acnFinish);
    pmuAction->addSeparator();
    pmuAction->addAction(acnPrint);
    pmuAction->addSeparator();
    pmuAction->addAction(acnEdit);
    pmuAction->addSeparator();
    pmuAction->addAction(acnExport);
    pmuAction->addAction(acnImport);

    BuildDayGrid();

    connect(tbnPreYear, &QToolButton::clicked, this, [this] { navigate(-12); });
    connect(tbnPreMonth, &QToolButton::clicked, this, [this] { navigate(-1); });
    connect(tbnNextMonth, &QToolButton::clicked, this, [this] { navigate(1); });
    connect(tbnNextYear, &QToolButton::clicked, this, [this] { navigate(12); });
    connect(acnNew, &QAction::triggered, this, &TfrmMyCalendar::acnNewExecute);
    connect(acnEdit, &QAction::triggered, this, &TfrmMyCalendar::acnEditExecute);
    connect(acnDelete, &QAction::triggered, this, &TfrmMyCalendar::acnDeleteExecute);
    connect(acnFinish, &QAction::triggered, this, &TfrmMyCalendar::acnFinishExecute);
    // Once the menu is closed, after the command chosen has taken the check mark it showed, the
    // mark follows the row again.
    connect(pmuAction, &QMenu::aboutToHide, this, [this] { QTimer::singleShot(0, this, &TfrmMyCalendar::UpdateCommands); });
    connect(acnPrint, &QAction::triggered, this, &TfrmMyCalendar::acnPrintExecute);
    connect(acnExport, &QAction::triggered, this, &TfrmMyCalendar::acnExportExecute);
    connect(splitter, &QSplitter::splitterMoved, this, [this] {
        // A day list the user pulls open or shut by hand counts as opened or closed.
        m_bottomHeight = splitter->sizes().value(1);
        const bool open = m_bottomHeight > StaticText1->height();
        lvwDay->setVisible(open);
        StaticText1->setText(open ? QStringLiteral("<< ") : QStringLiteral(">> "));
    });

    resize(900, 680);
    SelectedDate = Clock::today();
    ShowMonth(SelectedDate);
    UpdateCommands();
}

TListView* TfrmMyCalendar::makeActionList(QWidget* parent, bool cell)
{
    static const int widths[] = {60, 150, 80, 100, 100, 150, 80, 100};
    auto* list = new TListView(parent);
    for (int c = 0; c < 8; ++c)
        list->addColumn(QString::fromUtf8(ColumnCaptions[c]), cell ? 0 : widths[c]);
    list->setStateImages(ActionStateImages());
    list->setIconSize(QSize(5, 16));
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->setMouseTracking(true);
    if (cell) {
        // A cell shows only the time and the subject, without headers.
        list->header()->hide();
        list->header()->resizeSection(0, cellTimeWidth(list));
        for (int c = 2; c < 8; ++c)
            list->setColumnHidden(c, true);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setFrameShape(QFrame::NoFrame);
        list->setSortOnHeaderClick(false);
        list->viewport()->setAcceptDrops(true);
        list->installEventFilter(this);
    }
    list->viewport()->installEventFilter(this);
    connect(list, &TListView::itemSelectionChanged, this, [this, list] { listSelectionChanged(list); });
    connect(list, &TListView::itemDoubleClicked, this, [this, list] {
        ActiveList = list;
        acnEditExecute();
    });
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& pos) {
        ActiveList = list;
        UpdateCommands();
        pmuAction->popup(list->viewport()->mapToGlobal(pos));
    });
    return list;
}

void TfrmMyCalendar::BuildDayGrid()
{
    for (int c = 0; c < Columns; ++c) {
        auto* header = new QLabel(QString::fromUtf8(WeekdayCaptions[c]), pnlAll);
        header->setObjectName(QStringLiteral("pnlWeekday%1").arg(c));
        header->setAlignment(Qt::AlignCenter);
        header->setFrameShape(QFrame::Panel);
        header->setFrameShadow(QFrame::Raised);
        const QColor face = palette().color(QPalette::Button);
        paint(header, c == 0 || c == 6 ? plus8000(face) : face);
        m_headers[c] = header;
    }
    QFont captionFont = font();
    captionFont.setPixelSize(12);
    for (int n = 1; n <= Columns * DayRows; ++n) {
        DayCell cell;
        cell.panel = new QFrame(pnlAll);
        cell.panel->setObjectName(QStringLiteral("pnlDay%1").arg(n));
        cell.panel->setFrameShape(QFrame::Box);
        cell.panel->setLineWidth(1);
        cell.caption = new QLabel(cell.panel);
        cell.caption->setObjectName(QStringLiteral("pnlCaption%1").arg(n));
        cell.caption->setFont(captionFont);
        cell.caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        cell.caption->setIndent(3);
        cell.caption->installEventFilter(this);
        cell.list = makeActionList(cell.panel, true);
        cell.list->setObjectName(QStringLiteral("lvwContent%1").arg(n));
        cell.more = new QLabel(QStringLiteral(">>"), cell.panel);
        cell.more->setObjectName(QStringLiteral("sttMore%1").arg(n));
        cell.more->setToolTip(QStringLiteral("更多..."));
        cell.more->setCursor(Qt::PointingHandCursor);
        cell.more->setAlignment(Qt::AlignCenter);
        cell.more->setFixedSize(22, 14);
        cell.more->hide();
        cell.more->installEventFilter(this);
        m_cells.append(cell);
    }
    pnlAll->installEventFilter(this);
    LayoutDayGrid();
}

void TfrmMyCalendar::LayoutDayGrid()
{
    const int width = pnlAll->width() / Columns;
    const int height = (pnlAll->height() - TopHeight - HeaderHeight) / DayRows;
    pnlTop->setGeometry(0, 0, pnlAll->width(), TopHeight);
    for (int c = 0; c < Columns; ++c)
        m_headers[c]->setGeometry(c * width, TopHeight, width, HeaderHeight);
    for (int i = 0; i < m_cells.size(); ++i) {
        const DayCell& cell = m_cells.at(i);
        const int c = i % Columns;
        const int r = i / Columns + 1;
        cell.panel->setGeometry(c * width, TopHeight + HeaderHeight + (r - 1) * height, width, height);
        cell.caption->setGeometry(1, 1, width - 2, StripHeight);
        cell.list->setGeometry(1, 1 + StripHeight, width - 2, std::max(0, height - 2 - StripHeight));
        cell.list->header()->resizeSection(1, std::max(0, cell.list->width() - cellTimeWidth(cell.list) - 2));
        cell.more->move(width - cell.more->width() - 2, height - cell.more->height() - 2);
        cell.more->raise();
    }
    if (lblMonthNotice->isVisibleTo(pnlAll)) {
        const int noticeWidth = std::min(pnlAll->width() - 20, std::max(pnlAll->width() * 3 / 5, 300));
        const int noticeHeight = lblMonthNotice->heightForWidth(noticeWidth);
        lblMonthNotice->setGeometry((pnlAll->width() - noticeWidth) / 2, TopHeight + HeaderHeight + 20, noticeWidth,
                                    noticeHeight);
        lblMonthNotice->raise();
    }
}

// ---- showing a month ----

void TfrmMyCalendar::ShowMonth(const QDate& date)
{
    if (!date.isValid())
        return;
    CurrentDate = date;
    // The chosen day follows the month shown.
    if (!SelectedDate.isValid() || SelectedDate < GridCellDate(1, date) || SelectedDate > GridCellDate(42, date))
        setSelectedDate(date);
    const QDate today = Clock::today();
    pnlCurrentMonth->setText(QString::number(date.year()) + QStringLiteral(" 年 ") + QString::number(date.month())
                             + QStringLiteral(" 月(今天：") + QString::number(today.year()) + QStringLiteral("年")
                             + QString::number(today.month()) + QStringLiteral("月") + QString::number(today.day())
                             + QStringLiteral("日)"));
    PaintDayCells();
    LoadMonthActions();
    // The day list closes, and no longer waits for a read of the day it showed.
    m_dayTimer->stop();
    lvwDay->clear();
    lvwDay->setNotice(QString());
    setBottomHeight(StaticText1->height());
    UpdateCommands();
}

void TfrmMyCalendar::PaintDayCells()
{
    const QDate today = Clock::today();
    for (int i = 0; i < m_cells.size(); ++i) {
        const DayCell& cell = m_cells.at(i);
        const QDate d = GridCellDate(i + 1, CurrentDate);
        const int column = i % Columns;
        QColor colour = UnpanelColour;
        if (d.month() == CurrentDate.month() && d.year() == CurrentDate.year())
            colour = column == 0 || column == 6 ? plus8000(PanelColour) : PanelColour;
        QFont f = cell.caption->font();
        const bool isToday = d == today;
        f.setBold(isToday);
        f.setUnderline(isToday);
        cell.caption->setFont(f);
        cell.caption->setText(QString::number(d.day()) + QStringLiteral("     ") + LunarTextOf(d));
        if (isToday)
            colour = TodayColour;
        paint(cell.panel, colour);
        paint(cell.caption, colour, isToday ? QColor(Qt::white) : palette().color(QPalette::WindowText));
        paint(cell.more, colour);
    }
}

// The actions of a month that its cells draw: per day the last MaxCellItems in the order the
// date index gives (DoDate, then key), which are the ones the walk below keeps, and one more before
// them, which tells the walk that the day has more. A busy month has thousands of actions; only
// these few are read with their names.
SqlCondition TfrmMyCalendar::MonthStatement(const QDate& date)
{
    const QDate first(date.year(), date.month(), 1);
    SqlCondition filter(QStringLiteral("SELECT ID FROM Action_1 WHERE "));
    filter.append(QStringLiteral("Action_1.ID IN (SELECT ID FROM (SELECT ID, ROW_NUMBER() OVER (PARTITION BY "
                                 "substr(DoDate, 1, 10) ORDER BY DoDate DESC, ID DESC) AS DayRow FROM Action_1 WHERE "
                                 "(RedoMode=0) AND "));
    filter.append(DayRangeCondition(QStringLiteral("DoDate"), first, first.addMonths(1).addDays(-1)));
    filter.append(QStringLiteral(") WHERE DayRow <= %1)").arg(MaxCellItems + 1));
    SqlCondition statement = GraftListFilter(filter, MonthDayStatement);
    statement.append(QStringLiteral(" ORDER BY Action_1.DoDate, Action_1.ID"));
    return statement;
}

SqlCondition TfrmMyCalendar::DayStatement(const QDate& date)
{
    return GraftListFilter(dayRange(date, date), MonthDayStatement);
}

void TfrmMyCalendar::LoadMonthActions()
{
    m_monthTimer->stop();
    for (const DayCell& cell : std::as_const(m_cells)) {
        cell.more->hide();
        cell.list->clear();
    }
    m_staging->clear();
    // The month waits for another program's lock as briefly as a list's rows: meanwhile its cells
    // stay empty, and it is read again a moment later while the window is shown (showing the
    // window reads it anyway).
    if (!FillListViewBriefly(MonthStatement(CurrentDate), m_staging, MonthDayKinds, true)) {
        m_staging->clear();
        m_monthTimer->start(TListView::UnreadRetryMs);
    }
    // From the last row to the first, each onto the top of its cell: a cell keeps three rows in the
    // statement's order, and shows ">>" when its day has more.
    const QDate start = GridCellDate(1, CurrentDate);
    for (int row = m_staging->itemCount() - 1; row >= 0; --row) {
        const QDate d = QDate::fromString(m_staging->itemText(row, DateColumn), QStringLiteral("yyyy-MM-dd"));
        const qint64 index = d.isValid() ? start.daysTo(d) : -1;
        if (index < 0 || index >= m_cells.size())
            continue;
        const DayCell& cell = m_cells.at(int(index));
        if (cell.list->itemCount() >= MaxCellItems)
            cell.more->show();
        else
            MoveListItemTo(m_staging, cell.list, row);
    }
    m_staging->clear();
    if (!m_monthJustLoaded) {
        m_monthJustLoaded = true;
        QTimer::singleShot(0, this, [this] { m_monthJustLoaded = false; });
    }
}

void TfrmMyCalendar::LoadDayActions()
{
    m_dayTimer->stop();
    lvwDay->clear();
    // As briefly as the month: meanwhile the day list stays empty, says why, and is read again a
    // moment later while it is open.
    if (!FillListViewBriefly(DayStatement(SelectedDate), lvwDay, MonthDayKinds, true)) {
        lvwDay->clear();
        m_dayTimer->start(TListView::UnreadRetryMs);
    }
    ResortListView(lvwDay);
}

void TfrmMyCalendar::RefreshData()
{
    ShowMonth(CurrentDate);
}

void TfrmMyCalendar::navigate(int months)
{
    const bool selectedShown = SelectedDate.year() == CurrentDate.year() && SelectedDate.month() == CurrentDate.month();
    const QDate target = (selectedShown ? SelectedDate : CurrentDate).addMonths(months);
    setSelectedDate(target);
    ShowMonth(target);
}

// ---- cells and the day list ----

QFrame* TfrmMyCalendar::DayPanelOfDate(const QDate& date) const
{
    const qint64 index = GridCellDate(1, CurrentDate).daysTo(date);
    return date.isValid() && index >= 0 && index < m_cells.size() ? m_cells.at(int(index)).panel : nullptr;
}

TListView* TfrmMyCalendar::DayListOfDate(const QDate& date) const
{
    const qint64 index = GridCellDate(1, CurrentDate).daysTo(date);
    return date.isValid() && index >= 0 && index < m_cells.size() ? m_cells.at(int(index)).list : nullptr;
}

QDate TfrmMyCalendar::DateOfDayPanel(const QFrame* panel) const
{
    for (int i = 0; i < m_cells.size(); ++i)
        if (m_cells.at(i).panel == panel)
            return GridCellDate(i + 1, CurrentDate);
    return {};
}

int TfrmMyCalendar::cellIndexOf(const QObject* object) const
{
    for (int i = 0; i < m_cells.size(); ++i) {
        const DayCell& cell = m_cells.at(i);
        if (object == cell.panel || object == cell.caption || object == cell.list || object == cell.more
            || object == cell.list->viewport())
            return i;
    }
    return -1;
}

void TfrmMyCalendar::setSelectedDate(const QDate& date)
{
    SelectedDate = date;
    if (m_captionShowsDate)
        setWindowTitle(QStringLiteral("我的日历[") + date.toString(QStringLiteral("yyyy年MM月dd日")) + QLatin1Char(']'));
}

void TfrmMyCalendar::chooseCell(int index)
{
    if (index < 0 || index >= m_cells.size())
        return;
    // The cell's own date, also in the cells of the neighbouring months.
    m_captionShowsDate = true;
    setSelectedDate(GridCellDate(index + 1, CurrentDate));
    if (dayListOpen())
        LoadDayActions();
    ActiveList = m_cells.at(index).list;
    UpdateCommands();
}

bool TfrmMyCalendar::dayListOpen() const
{
    return m_bottomHeight > StaticText1->height();
}

void TfrmMyCalendar::toggleDayList()
{
    const int strip = StaticText1->height();
    setBottomHeight(m_bottomHeight < strip + DayListHeight ? strip + DayListHeight : strip);
}

void TfrmMyCalendar::setBottomHeight(int height)
{
    // Closed, the bottom panel is its strip alone and the day list is hidden.
    const bool open = height > StaticText1->height();
    m_bottomHeight = height;
    lvwDay->setVisible(open);
    StaticText1->setText(open ? QStringLiteral("<< ") : QStringLiteral(">> "));
    const int total = std::max(splitter->height(), height + 1);
    splitter->setSizes({total - height, height});
}

// ---- selection and commands ----

void TfrmMyCalendar::listSelectionChanged(TListView* list)
{
    ActiveList = list;
    UpdateCommands();
    ShowWindowStatusText(this, QStringLiteral("选择了 ") + QString::number(list->selectedCount())
                                   + QStringLiteral(" 个活动对象（共 ") + QString::number(list->itemCount())
                                   + QStringLiteral(" 个活动对象）"));
}

void TfrmMyCalendar::UpdateCommands()
{
    const int n = ActiveList ? ActiveList->selectedCount() : 0;
    // Data that may only be viewed: an action is still opened to be looked at, nothing more.
    const bool writable = !ViewOnlyData::Active();
    acnNew->setEnabled(writable && WindowRegistry::isRegistered(FormName::ActionProperty));
    acnDelete->setEnabled(writable && n >= 1);
    acnPrint->setEnabled(n >= 1 && WindowRegistry::isRegistered(FormName::Print));
    acnExport->setEnabled(n >= 1 && WindowRegistry::isRegistered(FormName::Export));
    acnEdit->setEnabled(n == 1 && WindowRegistry::isRegistered(FormName::ActionProperty));
    acnFinish->setEnabled(writable && n == 1);
    // The check mark shows the action's state as its row does. While the pop-up menu is open it
    // stays as the menu shows it, since choosing 完成 there means what the menu showed.
    if (!pmuAction->isVisible())
        acnFinish->setChecked(n == 1 && ActionRowFinished(ActiveList, ActiveList->selectedRow()));
}

void TfrmMyCalendar::runEditor(int key, bool newAction)
{
    ActionCommands::RunEditor(this, key, [this, newAction](QDialog* editor) {
        if (newAction)
            if (auto* dated = windowAs<IDatedEditor>(editor))
                dated->SetDoDate(SelectedDate);
    });
}

void TfrmMyCalendar::acnNewExecute()
{
    runEditor(-1, true);
}

void TfrmMyCalendar::acnEditExecute()
{
    if (ActiveList && ActiveList->selectedCount() == 1 && WindowRegistry::isRegistered(FormName::ActionProperty))
        runEditor(ActiveList->itemId(ActiveList->selectedRow()), false);
}

void TfrmMyCalendar::acnDeleteExecute()
{
    TListView* list = ActiveList;
    const QList<int> ids = list ? list->selectedIds() : QList<int>();
    if (!ActionCommands::AskAndDelete(ids, this))
        return;
    // The cells are drawn again from the database rather than pruned by the selection: while the
    // question was up the window may have been activated and drawn anew (its selection gone), and
    // a cell that had more than three shows the next one.
    LoadMonthActions();
    if (dayListOpen())
        LoadDayActions();
    UpdateCommands();
}

int TfrmMyCalendar::stateImageOf(int id) const
{
    QStringList values;
    if (!dmeDatabase || !dmeDatabase->LoadRecordValues(values, QStringLiteral("SELECT DoDate, DoTime, Finished, WarningSpace FROM Action_1 WHERE ID=:ID"), id)
        || values.isEmpty())
        return -1;
    QDateTime date, time;
    DbConversions::parseDateTime(RecordValues::value(values, QStringLiteral("DoDate")).trimmed(), &date);
    DbConversions::parseDateTime(RecordValues::value(values, QStringLiteral("DoTime")).trimmed(), &time);
    qint64 warning = 0;
    DbConversions::parseWholeNumber(RecordValues::value(values, QStringLiteral("WarningSpace")).trimmed(), &warning);
    const bool finished = RecordValues::value(values, QStringLiteral("Finished")).toLower().contains(QLatin1String("true"));
    return ActionStateImage(finished, int(warning), date, time);
}

void TfrmMyCalendar::acnFinishExecute(bool checked)
{
    TListView* list = ActiveList;
    if (!list || list->selectedCount() != 1 || !dmeDatabase) {
        UpdateCommands();
        return;
    }
    const int row = list->selectedRow();
    const int id = list->itemId(row);
    switch (ActionCommands::ToggleFinished(list, row, ActionCommands::IntentOfToggled(checked),
                                           ActionCommands::CancelledResult::WritesNothing)) {
    case ActionCommands::FinishOutcome::Changed:
        // Only the item's picture follows; the cells are not drawn again. The month may have been
        // read again while the result was asked (its rows in another order, or the action gone):
        // the item is found by its key.
        if (const int now = IndexOfItemId(id, list); now >= 0)
            list->setItemStateIndex(now, stateImageOf(id));
        break;
    case ActionCommands::FinishOutcome::ChangedMeanwhile:
        // What the cells show of it is out of date: drawn again from the database.
        LoadMonthActions();
        if (dayListOpen())
            LoadDayActions();
        break;
    case ActionCommands::FinishOutcome::Left:
    case ActionCommands::FinishOutcome::Refused:
        break;
    }
    UpdateCommands();
}

void TfrmMyCalendar::acnPrintExecute()
{
    if (ActiveList && ActiveList->selectedCount() == 1)
        ActionCommands::Print(ActiveList->itemId(ActiveList->selectedRow()));
}

void TfrmMyCalendar::acnExportExecute()
{
    ActionCommands::Export(ActiveList ? ActiveList->selectedIds() : QList<int>());
}

// ---- drag and drop ----

void TfrmMyCalendar::startDrag(TListView* source)
{
    DraggedIds = source->selectedIds();
    DragCount = int(DraggedIds.size());
    m_dragSource = source;
    if (DragCount == 0)
        return;
    auto* mime = new QMimeData;
    mime->setData(DragFormat, idList(DraggedIds).toLatin1());
    auto* drag = new QDrag(source);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

bool TfrmMyCalendar::canDropOn(const TListView* target) const
{
    // Moving an action to another day writes it.
    if (ViewOnlyData::Active() || DragCount <= 0 || !target || target == m_dragSource || cellIndexOf(target) < 0)
        return false;
    return !(m_dragSource == lvwDay && target == DayListOfDate(SelectedDate));
}

void TfrmMyCalendar::dropOn(TListView* target)
{
    const int index = cellIndexOf(target);
    if (index < 0 || DraggedIds.isEmpty() || !dmeDatabase)
        return;
    const QDate day = GridCellDate(index + 1, CurrentDate);
    // Only DoDate changes: the time of day, the reminder and its state stay.
    dmeDatabase->MoveActionsToDate(QStringLiteral("ID IN (") + idList(DraggedIds) + QLatin1Char(')'), QDateTime(day, QTime(0, 0)));
    DraggedIds.clear();
    DragCount = 0;
    // The cells are drawn again from the database, so every moved action is in its new cell only
    // and a cell that had more than three shows the next one.
    LoadMonthActions();
    if (dayListOpen())
        LoadDayActions();
    UpdateCommands();
}

// ---- events ----

bool TfrmMyCalendar::event(QEvent* event)
{
    // Each activation inside the main window shows the month again from the database.
    if (event->type() == QEvent::ParentChange) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            connect(sub, &QMdiSubWindow::aboutToActivate, this, &TfrmMyCalendar::FormActivate, Qt::UniqueConnection);
    }
    return QWidget::event(event);
}

void TfrmMyCalendar::FormActivate()
{
    ActiveList = nullptr;
    // A new window is built, shown, activated and maximised in one go (at start-up among others):
    // the month it read a moment ago in that same go is what the database holds, and a month of a
    // million actions is not read four times over.
    if (m_monthJustLoaded)
        return;
    ShowMonth(CurrentDate);
}

void TfrmMyCalendar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormActivate();
}

bool TfrmMyCalendar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pnlAll && event->type() == QEvent::Resize) {
        LayoutDayGrid();
        return false;
    }
    if (watched == StaticText1 && event->type() == QEvent::MouseButtonRelease) {
        toggleDayList();
        return true;
    }
    const int cellIndex = cellIndexOf(watched);
    if (cellIndex >= 0) {
        const DayCell& cell = m_cells.at(cellIndex);
        if (watched == cell.more && event->type() == QEvent::MouseButtonRelease) {
            toggleDayList();
            chooseCell(cellIndex);
            return true;
        }
        if (watched == cell.caption && event->type() == QEvent::MouseButtonPress) {
            // A click on the day strip enters the cell as a click into its list does.
            cell.list->setFocus(Qt::MouseFocusReason);
            chooseCell(cellIndex);
            return true;
        }
        // Entering a cell chooses its day: by the mouse (below, also when the list has the focus
        // already) or by the keyboard.
        if (watched == cell.list && event->type() == QEvent::FocusIn
            && (static_cast<QFocusEvent*>(event)->reason() == Qt::TabFocusReason
                || static_cast<QFocusEvent*>(event)->reason() == Qt::BacktabFocusReason)) {
            chooseCell(cellIndex);
            return false;
        }
    }
    // The viewports of the action lists: drag start, drops on cells, info tips.
    auto* list = watched->parent() ? qobject_cast<TListView*>(watched->parent()) : nullptr;
    if (!list || watched != list->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            m_pressPos = e->position().toPoint();
            m_pressList = list;
            m_dragStarted = false;
        }
        const int pressedCell = cellIndexOf(list);
        if (pressedCell >= 0)
            chooseCell(pressedCell);
        return false;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!(e->buttons() & Qt::LeftButton) || m_pressList != list)
            return false;
        // Until the mouse has moved far enough to drag, the list does not see the movement: it
        // would take it for a rubber band and leave only the row under the mouse selected, and a
        // person's first movement is slow.
        if (!m_dragStarted && list->selectedCount() > 0
            && (e->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragStarted = true;
            startDrag(list);
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pressList = nullptr;
        m_dragStarted = false;
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        if (e->mimeData()->hasFormat(DragFormat) && canDropOn(list))
            e->acceptProposedAction();
        else
            e->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (e->mimeData()->hasFormat(DragFormat) && canDropOn(list)) {
            e->acceptProposedAction();
            dropOn(list);
        } else {
            e->ignore();
        }
        return true;
    }
    case QEvent::ToolTip: {
        auto* e = static_cast<QHelpEvent*>(event);
        const int row = list->indexAt(e->pos()).row();
        if (row >= 0)
            QToolTip::showText(e->globalPos(), InfoTipOf(list, row).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                               list->viewport());
        else
            QToolTip::hideText();
        return true;
    }
    default:
        return false;
    }
}
