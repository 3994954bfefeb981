#include "Main.h"

#include "About.h"
#include "AppInfo.h"
#include "AppPaths.h"
#include "Clock.h"
#include "Common.h"
#include "DataSourceList.h"
#include "DesktopOpener.h"
#include "FormNames.h"
#include "FormPrinter.h"
#include "ListViewCommon.h"
#include "NavBar.h"
#include "ProcessStarter.h"
#include "SettingsStore.h"
#include "SharedDialogs.h"
#include "Splash.h"
#include "StatusText.h"
#include "WindowInterfaces.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QPointer>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

TfrmMain* frmMain = nullptr;

namespace {

// Save and Refresh go to the active child by its form name; the others ignore them.
const QStringList SaveForms{QStringLiteral("frmCustomerProperty"), QStringLiteral("frmRelatedManProperty"),
                            QStringLiteral("frmProjectProperty"), QStringLiteral("frmContractProperty")};
const QStringList RefreshForms = SaveForms + QStringList{QStringLiteral("frmAction"), QStringLiteral("frmCustomer"),
                                                         QStringLiteral("frmRelatedMan"), QStringLiteral("frmProject"),
                                                         QStringLiteral("frmContract"), QStringLiteral("frmMyCalendar")};

// An icon drawn from one character on a coloured disc, so that no icon file can go missing.
QIcon glyphIcon(const QString& glyph, const QColor& colour)
{
    QIcon icon;
    for (int size : {16, 24, 32}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 4.0, size / 4.0);
        QFont f;
        f.setPixelSize(int(size * 0.62));
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(pm.rect(), Qt::AlignCenter, glyph);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

struct NavEntry {
    int page;
    const char* caption;
    const char* objectName;
    const char* form;
    int tab; // the view a list window starts on; -1 for windows without views
};

// The navigation bar as data: page, caption, the window it opens.
const NavEntry NavEntries[] = {
    {0, "日历", "itmCalendar", "TfrmMyCalendar", -1},
    {0, "活动", "itmAction", "TfrmAction", 0},
    {0, "客户", "itmCustomer", "TfrmCustomer", 0},
    {0, "联系人", "itmRelatedMan", "TfrmRelatedMan", 0},
    {0, "项目", "itmProject", "TfrmProject", 0},
    {0, "合同", "itmContract", "TfrmContract", 0},
    {0, "产品", "itmProduct", "TfrmInfoProduct", -1},
    {1, "密码薄", "itmInfoPerson", "TfrmInfoPerson", -1},
    {1, "个人理财", "itmCheck", "TfrmCheck", -1},
    {1, "常用网址", "itmInfoWebURL", "TfrmInfoWebURL", -1},
    {1, "常用软件", "itmInfoCommonTools", "TfrmInfoCommonTools", -1},
    {2, "邮编/区号", "itmInfoPostalCode", "TfrmInfoPostalCode", -1},
    {2, "航班时刻表", "itmInfoFly", "TfrmInfoFly", -1},
    {2, "火车时刻表", "itmInfoRail", "TfrmInfoRail", -1},
    {2, "手机号码地区", "itmInfoMobile", "TfrmInfoMobile", -1},
    {2, "公交信息", "itmInfoBus", "TfrmInfoBus", -1},
};

const QColor PageColours[] = {QColor(0x2e, 0x6d, 0xb4), QColor(0x3a, 0x8f, 0x5c), QColor(0xb0, 0x6a, 0x1f)};

} // namespace

QIcon TfrmMain::ProgramIcon()
{
    return QIcon(QStringLiteral(":/icons/VARQ.png"));
}

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent), m_printer(new QPrinter(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("frmMain"));
    // One sort direction and column serve every record list; they start afresh with the window.
    ResetListViewSortState();
    setWindowTitle(ApplicationTitle());
    setWindowIcon(ProgramIcon());
    setContextMenuPolicy(Qt::PreventContextMenu);
    resize(1024, 720);

    MDIClient = new QMdiArea;
    MDIClient->setObjectName(QStringLiteral("MDIClient"));
    fcOutlookBar1 = new NavBar;
    fcOutlookBar1->setObjectName(QStringLiteral("fcOutlookBar1"));
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(fcOutlookBar1);
    splitter->addWidget(MDIClient);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({120, 900});
    splitter->setCollapsible(1, false);
    setCentralWidget(splitter);

    buildMenus();
    buildToolBars();
    buildNavigation();
    buildStatusBar();

    // Creation: the first page is active, hints reach the status bar (event()), the clock runs.
    fcOutlookBar1->setActivePage(QStringLiteral("日常商务"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmMain::Timer1Timer);
    Timer1->start();
    Timer1Timer();

    WindowRegistry::setChildHost([this](const QString& formClass) { return OpenChildWindow(formClass); });
    SetStatusTextSink([this](const QString& text) { sbrPanel0->setText(text); });
    // A status text speaks of the window in front (a list's selection); once another window comes
    // to the front, or none is left, it no longer holds.
    auto front = std::make_shared<QPointer<QMdiSubWindow>>();
    connect(MDIClient, &QMdiArea::subWindowActivated, this, [this, front](QMdiSubWindow* sub) {
        if (sub == front->data())
            return;
        *front = sub;
        sbrPanel0->clear();
    });
    UpdateCommands();
}

TfrmMain::~TfrmMain()
{
    WindowRegistry::setChildHost({});
    SetStatusTextSink({});
    // Children go before the frame, each through its own destructor.
    for (const auto& sub : std::as_const(m_children))
        delete sub.data();
    delete m_printer;
    if (frmMain == this)
        frmMain = nullptr;
}

QString TfrmMain::HintLongPart(const QString& hint)
{
    const int bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

QAction* TfrmMain::command(const QString& caption, const QString& hint, const QString& objectName,
                           std::function<void()> run, const QStringList& forms)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(objectName);
    action->setStatusTip(hint);
    if (run)
        connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    needs(action, forms);
    return action;
}

void TfrmMain::needs(QObject* control, const QStringList& forms)
{
    if (!forms.isEmpty())
        m_needs.append({control, forms, {}});
}

void TfrmMain::UpdateCommands()
{
    for (const Need& need : std::as_const(m_needs)) {
        if (!need.control)
            continue;
        bool available = true;
        for (const QString& form : need.forms)
            available = available && WindowRegistry::isRegistered(form);
        for (const QString& name : need.commands)
            available = available && WindowRegistry::isCommandRegistered(name);
        if (auto* action = qobject_cast<QAction*>(need.control))
            action->setEnabled(available);
        else if (auto* widget = qobject_cast<QWidget*>(need.control))
            widget->setEnabled(available);
    }
}

void TfrmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    const QString dq = QStringLiteral("\"");

    // ---- 文件 ----
    QMenu* file = bar->addMenu(QStringLiteral(" 文件(&F) "));
    file->setObjectName(QStringLiteral("mnuFile"));
    QMenu* fileNew = file->addMenu(QStringLiteral("新建"));
    fileNew->setObjectName(QStringLiteral("mnuNew"));
    fileNew->menuAction()->setStatusTip(QStringLiteral("新建|建立新的活动、客户、联系人等"));
    fileNew->addAction(command(QStringLiteral("活动"),
                               QStringLiteral("活动|日常工作的行动，如") + dq + QStringLiteral("电话") + dq
                                   + QStringLiteral("、") + dq + QStringLiteral("会晤") + dq + QStringLiteral("等"),
                               QStringLiteral("mnuNewAction"), [this] { NewActionClick(); },
                               {FormName::ActionProperty}));
    fileNew->addSeparator();
    fileNew->addAction(command(QStringLiteral("客户"), QStringLiteral("与您有业务联系的单位或个人"),
                               QStringLiteral("mnuNewCustomer"),
                               [this] { newRecord(FormName::CustomerProperty); },
                               {FormName::CustomerProperty}));
    fileNew->addAction(command(QStringLiteral("联系人"),
                               QStringLiteral("联系人|各种人，包括") + dq + QStringLiteral("同学") + dq
                                   + QStringLiteral("、") + dq + QStringLiteral("客户联系人") + dq + QStringLiteral("等"),
                               QStringLiteral("mnuNewRelatedMan"),
                               [this] { newRecord(FormName::RelatedManProperty); },
                               {FormName::RelatedManProperty}));
    fileNew->addSeparator();
    fileNew->addAction(command(QStringLiteral("项目"), QStringLiteral("项目|与客户相关的项目"),
                               QStringLiteral("mnuNewProject"),
                               [this] { newRecord(FormName::ProjectProperty); },
                               {FormName::ProjectProperty}));
    fileNew->addAction(command(QStringLiteral("合同"), QStringLiteral("合同|与客户相关的合同"),
                               QStringLiteral("mnuNewContract"),
                               [this] { newRecord(FormName::ContractProperty); },
                               {FormName::ContractProperty}));
    file->addAction(command(QStringLiteral("保存(&S)"), QStringLiteral("保存|保存系统中没有保存的数据"),
                            QStringLiteral("mnuSave"), [this] { SaveClick(); }));
    file->addSeparator();

    const QString importForm = FormName::Import;
    auto importKind = [this, importForm](int kind) {
        showSharedDialog(importForm, [kind](QWidget* w) {
            if (auto* import = windowAs<ITransferDialog>(w))
                import->SetTransferKind(kind);
        });
    };
    QMenu* fileImport = file->addMenu(QStringLiteral("导入"));
    fileImport->setObjectName(QStringLiteral("mnuImport"));
    fileImport->menuAction()->setStatusTip(QStringLiteral("导入|将外部数据导入本系统，包括客户、联系人、合同"));
    fileImport->addAction(command(QStringLiteral("客户"), QStringLiteral("客户|导入客户"), QStringLiteral("mnuImportCustomer"),
                                  [importKind] { importKind(0); }, {importForm}));
    fileImport->addAction(command(QStringLiteral("联系人"), QStringLiteral("联系人|导入联系人"),
                                  QStringLiteral("mnuImportRelatedMan"), [importKind] { importKind(1); }, {importForm}));
    fileImport->addSeparator();
    fileImport->addAction(command(QStringLiteral("从 OutLook 导入"), {}, QStringLiteral("mnuImportOutLook"),
                                  [this] { runDialogOnce(FormName::LoadDataFromOutLook); },
                                  {FormName::LoadDataFromOutLook}));
    fileImport->addSeparator();
    fileImport->addAction(command(QStringLiteral("合同"), QStringLiteral("合同|导入合同"), QStringLiteral("mnuImportContract"),
                                  [importKind] { importKind(2); }, {importForm}));
    fileImport->addAction(command(QStringLiteral("产品"), {}, QStringLiteral("mnuImportProduct"),
                                  [importKind] { importKind(3); }, {importForm}));

    const QString exportForm = FormName::Export;
    auto exportKind = [this, exportForm](int kind) {
        showSharedDialog(exportForm, [kind](QWidget* w) {
            if (auto* exporter = windowAs<ITransferDialog>(w)) {
                exporter->SetTransferKind(kind);
                exporter->SetSourceIds({});
            }
        });
    };
    QMenu* fileExport = file->addMenu(QStringLiteral("导出"));
    fileExport->setObjectName(QStringLiteral("mnuExport"));
    fileExport->menuAction()->setStatusTip(QStringLiteral("导出|将系统的数据导出到文本文件，包括活动、客户、联系人、项目、合同"));
    fileExport->addAction(command(QStringLiteral("活动"), QStringLiteral("活动|导出活动"), QStringLiteral("mnuExportAction"),
                                  [exportKind] { exportKind(4); }, {exportForm}));
    fileExport->addSeparator();
    fileExport->addAction(command(QStringLiteral("客户"), QStringLiteral("客户|导出客户"), QStringLiteral("mnuExportCustomer"),
                                  [exportKind] { exportKind(0); }, {exportForm}));
    fileExport->addAction(command(QStringLiteral("联系人"), QStringLiteral("联系人|导出联系人"),
                                  QStringLiteral("mnuExportRelatedMan"), [exportKind] { exportKind(1); }, {exportForm}));
    fileExport->addSeparator();
    fileExport->addAction(command(QStringLiteral("项目"), QStringLiteral("项目|导出项目"), QStringLiteral("mnuExportProject"),
                                  [exportKind] { exportKind(2); }, {exportForm}));
    fileExport->addAction(command(QStringLiteral("合同"), QStringLiteral("合同|导出合同"), QStringLiteral("mnuExportContract"),
                                  [exportKind] { exportKind(3); }, {exportForm}));
    fileExport->addSeparator();
    fileExport->addAction(command(QStringLiteral("产品"), {}, QStringLiteral("mnuExportProduct"),
                                  [exportKind] { exportKind(5); }, {exportForm}));
    file->addSeparator();

    QAction* backup = command(QStringLiteral("数据备份(&B)"), QStringLiteral("数据备份|将系统数据备份到指定文件中"),
                              QStringLiteral("mnuBackup"), [this] { WindowRegistry::runCommand(CommandName::BackupData, this); });
    m_needs.append({backup, {}, {CommandName::BackupData}});
    QAction* restore = command(QStringLiteral("数据恢复(&T)"), QStringLiteral("数据恢复|将数据备份文件的中的数据恢复到系统中"),
                               QStringLiteral("mnuRestore"), [this] { WindowRegistry::runCommand(CommandName::RestoreData, this); });
    m_needs.append({restore, {}, {CommandName::RestoreData}});
    QAction* upgrade = command(QStringLiteral("从 1.x 升级数据(&U)..."), {}, QStringLiteral("mnuUpgrade"), [this] {
        // The main window stays hidden while the data are carried over; its messages must not end
        // the program as the last window closes meanwhile.
        const bool quitOnLastClosed = QApplication::quitOnLastWindowClosed();
        QApplication::setQuitOnLastWindowClosed(false);
        hide();
        const bool ran = WindowRegistry::runCommand(CommandName::UpgradeOldData, nullptr);
        QApplication::setQuitOnLastWindowClosed(quitOnLastClosed);
        if (!ran) {
            show();
            return;
        }
        // Once the upgrade ran, successful or not, its message told the user the program closes
        // and must be started again. A hidden window that closes ends nothing by itself, so the
        // program is told to end as well, even when a child window refuses to close.
        close();
        QCoreApplication::quit();
    });
    m_needs.append({upgrade, {}, {CommandName::UpgradeOldData}});
    file->addAction(backup);
    file->addAction(restore);
    file->addSeparator();
    file->addAction(upgrade);
    file->addSeparator();
    file->addAction(command(QStringLiteral("打印设置(&S)..."), QStringLiteral("打印设置|设置打印相关的参数"),
                            QStringLiteral("mnuPrintSetup"), [this] { PrintSetupClick(); }));
    QAction* print = command(QStringLiteral("打印(&P)..."), QStringLiteral("打印|打印当前窗口"), QStringLiteral("mnuPrint"),
                             [this] { PrintClick(); });
    print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    file->addAction(print);
    file->addSeparator();
    QAction* refresh = command(QStringLiteral("刷新(&R)"), QStringLiteral("刷新|刷新当前窗口"), QStringLiteral("mnuRefresh"),
                               [this] { RefreshClick(); });
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    file->addAction(refresh);
    file->addSeparator();
    QAction* exit = command(QStringLiteral("退出(&X)"), QStringLiteral("退出|退出系统"), QStringLiteral("mnuExit"),
                            [this] { close(); });
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_X));
    file->addAction(exit);

    // The edit menu holds nothing this version uses; it is kept out of sight.
    QMenu* edit = bar->addMenu(QStringLiteral("编辑(&E)"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    edit->menuAction()->setVisible(false);

    // ---- 查找 ----
    QMenu* find = bar->addMenu(QStringLiteral("查找(&F)"));
    find->setObjectName(QStringLiteral("mnuFind"));
    const struct {
        const char* caption;
        const char* hint;
        const char* name;
        const char* form;
        int tab;
        bool separatorBefore;
    } finds[] = {
        {"活动(&A)", "查找活动|查询符合查询条件的活动", "mnuFindAction", "TfrmAction", 6, false},
        {"客户(&C)", "查找客户|查询符合查询条件的客户", "mnuFindCustomer", "TfrmCustomer", 5, true},
        {"联系人(&C)", "查找联系人|查询符合查询条件的联系人", "mnuFindRelatedMan", "TfrmRelatedMan", 4, false},
        {"项目(&P)", "查找项目|查询符合查询条件的项目", "mnuFindProject", "TfrmProject", 5, true},
        {"合同(&O)", "查找合同|查询符合查询条件的合同", "mnuFindContract", "TfrmContract", 3, false},
    };
    for (const auto& f : finds) {
        if (f.separatorBefore)
            find->addSeparator();
        const QString form = QString::fromUtf8(f.form);
        const int tab = f.tab;
        find->addAction(command(QString::fromUtf8(f.caption), QString::fromUtf8(f.hint), QString::fromUtf8(f.name),
                                [this, form, tab] { showListView(form, tab); }, {form}));
    }

    // ---- 查看 ----
    QMenu* view = bar->addMenu(QStringLiteral("查看(&V)"));
    view->setObjectName(QStringLiteral("mnuView"));
    QAction* viewToolBar = command(QStringLiteral("工具栏(&T)"), QStringLiteral("工具栏|显示或隐藏工具栏"),
                                   QStringLiteral("mnuViewToolBar"), {});
    viewToolBar->setCheckable(true);
    viewToolBar->setChecked(true);
    connect(viewToolBar, &QAction::toggled, this, [this](bool on) { tbrMain->setVisible(on); });
    view->addAction(viewToolBar);
    QAction* viewStatusBar = command(QStringLiteral("状态栏(&S)"), QStringLiteral("状态栏|显示或隐藏状态栏"),
                                     QStringLiteral("mnuViewStatusBar"), {});
    viewStatusBar->setCheckable(true);
    viewStatusBar->setChecked(true);
    connect(viewStatusBar, &QAction::toggled, this, [this](bool on) { sbrMain->setVisible(on); });
    view->addAction(viewStatusBar);

    // The template menu is out of reach in this version: templates are organised in the template
    // picker, and the Tools menu starts the outside template manager.
    QMenu* templates = bar->addMenu(QStringLiteral("模板(&M)"));
    templates->setObjectName(QStringLiteral("mnuTemplate"));
    templates->addAction(command(QStringLiteral("新建模板(&N)"), {}, QStringLiteral("mnuNewTemplate"),
                                 [this] {
                                     showSharedDialog(FormName::ActionTemplateProperty, [](QWidget* w) {
                                         if (auto* notify = windowAs<ISavedNotify>(w))
                                             notify->SetOnSaved({});
                                         if (auto* editor = windowAs<IRecordWindow>(w))
                                             editor->LoadRecord(-1);
                                     });
                                 },
                                 {FormName::ActionTemplateProperty}));
    templates->addAction(command(QStringLiteral("管理模板(&G)"), {}, QStringLiteral("mnuManageTemplates"),
                                 [this] { showSharedDialog(FormName::ActionTemplateManager, {}); },
                                 {FormName::ActionTemplateManager}));
    templates->menuAction()->setVisible(false);

    // ---- 工具 ----
    QMenu* tools = bar->addMenu(QStringLiteral("工具(&T)"));
    tools->setObjectName(QStringLiteral("mnuTools"));
    tools->addAction(command(QStringLiteral("计算器(&T)..."), QStringLiteral("计算器|打开Windows的计算器工具"),
                             QStringLiteral("mnuCalculator"), [] {
                                 ProcessStarter::startCommand(SettingsStore::value(QStringLiteral("Programs/Calculator"),
                                                                                   QStringLiteral("gnome-calculator")));
                             }));
    tools->addAction(command(QStringLiteral("拨号上网(&E)..."), QStringLiteral("拨号上网|打开拨号程序"),
                             QStringLiteral("mnuRasCall"), [this] { runDialogOnce(FormName::RasCall); },
                             {FormName::RasCall}));
    tools->addSeparator();
    const QString compose = FormName::CommunicationTools;
    tools->addAction(command(QStringLiteral("发送邮件(&S)..."), QStringLiteral("发送邮件|打开系统默认得邮件编辑器"),
                             QStringLiteral("mnuSendEmail"), [this] { openCompose(0); }, {compose}));
    tools->addAction(command(QStringLiteral("发送传真(&F)..."), {}, QStringLiteral("mnuSendFax"), [this] { openCompose(2); },
                             {compose}));
    tools->addAction(command(QStringLiteral("发送手机短消息(&M)..."), {}, QStringLiteral("mnuSendMessage"),
                             [this] { openCompose(1); }, {compose}));
    tools->addSeparator();
    tools->addAction(command(QStringLiteral("打印信封(&P)..."), {}, QStringLiteral("mnuPrintLetter"),
                             [this] {
                                 runDialogOnce(FormName::PrintLetter,
                                               [](QWidget* w) {
                                                   if (auto* envelopes = windowAs<IIdReceiver>(w))
                                                       envelopes->SetContactIds({});
                                               });
                             },
                             {FormName::PrintLetter}));
    tools->addSeparator();
    tools->addAction(command(QStringLiteral("在服务器上注册(&R)..."), {}, QStringLiteral("mnuRegisterInServer"),
                             [this] { showKeptDialog(FormName::RegisterInServer); },
                             {FormName::RegisterInServer}));
    tools->addAction(command(QStringLiteral("打开客户端列表(&O)..."), {}, QStringLiteral("mnuClientList"),
                             [this] {
                                 showKeptDialog(FormName::RegisteredClientList);
                                 // The entry shown stays selected when it is still listed.
                                 const QString shown = cbxeClientList->currentText();
                                 FillDataSourceList();
                                 cbxeClientList->setCurrentIndex(cbxeClientList->findText(shown));
                             },
                             {FormName::RegisteredClientList}));
    tools->addSeparator();
    tools->addAction(command(QStringLiteral("模板管理(&P)..."), {}, QStringLiteral("mnuTemplateManager"), [] {
        // The outside template manager lies in the program folder unless the settings name another.
        const QString configured = SettingsStore::value(QStringLiteral("Programs/TemplateManager"));
        if (configured.isEmpty())
            ProcessStarter::startDetached(AppPaths::programFile(QStringLiteral("Plenwick")));
        else
            ProcessStarter::startCommand(configured);
    }));
    tools->addSeparator();
    tools->addAction(command(QStringLiteral("选项(&O)..."), QStringLiteral("选项|设置系统选项"), QStringLiteral("mnuOptions"),
                             [this] { runDialogOnce(FormName::SystemOption); },
                             {FormName::SystemOption}));

    // ---- 帮助 ----
    QMenu* help = bar->addMenu(QStringLiteral("帮助(&H)"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    QAction* contents = command(QStringLiteral("在线帮助(&C)..."), QStringLiteral("在线帮助|打开帮助"),
                                QStringLiteral("mnuHelpContents"),
                                [] { DesktopOpener::open(AppPaths::programFile(QStringLiteral("Help/VARQ.html"))); });
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    help->addAction(contents);
    help->addSeparator();
    help->addAction(command(QStringLiteral("技术支持(&S)..."), QStringLiteral("技术支持|访问技术支持网站"),
                            QStringLiteral("mnuSupport"), [] {
                                DesktopOpener::open(SettingsStore::value(QStringLiteral("Support/WebPage"),
                                                                         QStringLiteral("https://kelvray.example/support")));
                            }));
    help->addSeparator();
    help->addAction(command(QStringLiteral("关于(&A)..."), QStringLiteral("关于|显示程序信息、版本号和版权信息"),
                            QStringLiteral("mnuAbout"), [] {
                                if (frmAbout)
                                    frmAbout->exec();
                            }));

    // Windows may be registered after the frame was built: each menu checks again as it opens.
    for (QMenu* menu : bar->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, &TfrmMain::UpdateCommands);
}

void TfrmMain::buildToolBars()
{
    tbrClientList = addToolBar(QStringLiteral("选择数据"));
    tbrClientList->setObjectName(QStringLiteral("tbrClientList"));
    tbrClientList->setMovable(false);
    tbrClientList->setFloatable(false);
    auto* label = new QLabel(QStringLiteral(" 选择数据："));
    label->setObjectName(QStringLiteral("lblClientList"));
    tbrClientList->addWidget(label);
    cbxeClientList = new QComboBox;
    cbxeClientList->setObjectName(QStringLiteral("cbxeClientList"));
    cbxeClientList->setMaxVisibleItems(8);
    cbxeClientList->setMinimumWidth(200);
    cbxeClientList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    tbrClientList->addWidget(cbxeClientList);
    m_dataSource = MakeDataSourceSwitch(this);
    // Only the user's own pick switches; filling the list from code does not.
    connect(cbxeClientList, &QComboBox::activated, this, [this](int index) {
        if (m_dataSource)
            m_dataSource->Switch(index);
    });
    FillDataSourceList();

    tbrMain = addToolBar(QStringLiteral("工具栏"));
    tbrMain->setObjectName(QStringLiteral("tbrMain"));
    tbrMain->setMovable(false);
    tbrMain->setFloatable(false);
    tbrMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbrMain->setIconSize(QSize(24, 24));

    auto findAction = [this](const char* name) { return findChild<QAction*>(QString::fromLatin1(name)); };
    auto dropDown = [this](QAction* action, const QList<QAction*>& items, const QList<int>& separatorsAfter) {
        auto* menu = new QMenu(this);
        for (int i = 0; i < items.size(); ++i) {
            menu->addAction(items.at(i));
            if (separatorsAfter.contains(i))
                menu->addSeparator();
        }
        auto* button = new QToolButton;
        button->setDefaultAction(action);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setObjectName(action->objectName());
        tbrMain->addWidget(button);
    };
    const QColor blue(0x2e, 0x6d, 0xb4);

    QAction* back = command(QStringLiteral("返回"), {}, QStringLiteral("tbnBack"),
                            [this] { BackClick(); });
    back->setIcon(glyphIcon(QStringLiteral("返"), blue));
    tbrMain->addAction(back);
    tbrMain->addSeparator();

    QAction* newButton = command(QStringLiteral("新建"), QStringLiteral("新建|建立新的活动、客户、联系人等"), QStringLiteral("tbnNew"),
                                 [this] { NewActionClick(); }, {FormName::ActionProperty});
    newButton->setIcon(glyphIcon(QStringLiteral("新"), blue));
    dropDown(newButton,
             {findAction("mnuNewAction"), findAction("mnuNewCustomer"), findAction("mnuNewRelatedMan"),
              findAction("mnuNewProject"), findAction("mnuNewContract")},
             {0, 2});

    // The find drop-down carries the plain captions; each item runs the 查找 menu's command.
    QList<QAction*> findItems;
    const struct {
        const char* caption;
        const char* menuName;
    } findCaptions[] = {{"活动", "mnuFindAction"}, {"客户", "mnuFindCustomer"}, {"联系人", "mnuFindRelatedMan"},
                        {"项目", "mnuFindProject"}, {"合同", "mnuFindContract"}};
    for (const auto& f : findCaptions) {
        QAction* menuAction = findAction(f.menuName);
        QAction* item = command(QString::fromUtf8(f.caption), menuAction->statusTip(),
                                QStringLiteral("tbn") + QString::fromLatin1(f.menuName).mid(3), [menuAction] { menuAction->trigger(); });
        // Enabled exactly when the menu command is.
        connect(menuAction, &QAction::enabledChanged, item, &QAction::setEnabled);
        item->setEnabled(menuAction->isEnabled());
        findItems << item;
    }
    QAction* findButton = command(QStringLiteral("查找"), QStringLiteral("查找活动|查询符合查询条件的活动"), QStringLiteral("tbnFind"),
                                  [findAction] { findAction("mnuFindAction")->trigger(); }, {FormName::Action});
    findButton->setIcon(glyphIcon(QStringLiteral("查"), blue));
    dropDown(findButton, findItems, {0, 2});

    QAction* save = command(QStringLiteral("保存"), QStringLiteral("保存|保存系统中没有保存的数据"), QStringLiteral("tbnSave"),
                            [this] { SaveClick(); });
    save->setIcon(glyphIcon(QStringLiteral("存"), blue));
    tbrMain->addAction(save);
    tbrMain->addSeparator();

    const QColor green(0x3a, 0x8f, 0x5c);
    QAction* dial = command(QStringLiteral("拨号"), QStringLiteral("拨号上网|打开拨号程序"), QStringLiteral("tbnRasCall"),
                            [findAction] { findAction("mnuRasCall")->trigger(); }, {FormName::RasCall});
    dial->setIcon(glyphIcon(QStringLiteral("拨"), green));
    tbrMain->addAction(dial);
    QAction* calc = command(QStringLiteral("计算器"), QStringLiteral("计算器|打开Windows的计算器工具"),
                            QStringLiteral("tbnCalculator"), [findAction] { findAction("mnuCalculator")->trigger(); });
    calc->setIcon(glyphIcon(QStringLiteral("算"), green));
    tbrMain->addAction(calc);
    QAction* marketing = command(QStringLiteral("营销工具"), QStringLiteral("发送邮件|打开系统默认得邮件编辑器"),
                                 QStringLiteral("tbnMarketing"), [this] { openCompose(0); },
                                 {FormName::CommunicationTools});
    marketing->setIcon(glyphIcon(QStringLiteral("营"), green));
    dropDown(marketing, {findAction("mnuSendEmail"), findAction("mnuSendFax"), findAction("mnuSendMessage")}, {});
    tbrMain->addSeparator();

    const QColor brown(0xb0, 0x6a, 0x1f);
    QAction* printButton = command(QStringLiteral("打印"), QStringLiteral("打印|打印当前窗口"), QStringLiteral("tbnPrint"),
                                   [this] { PrintClick(); });
    printButton->setIcon(glyphIcon(QStringLiteral("印"), brown));
    tbrMain->addAction(printButton);
    tbrMain->addSeparator();
    QAction* helpButton = command(QStringLiteral("帮助"), QStringLiteral("在线帮助|打开帮助"), QStringLiteral("tbnHelp"),
                                  [findAction] { findAction("mnuHelpContents")->trigger(); });
    helpButton->setIcon(glyphIcon(QStringLiteral("助"), brown));
    tbrMain->addAction(helpButton);
}

void TfrmMain::buildNavigation()
{
    const QString pages[] = {QStringLiteral("日常商务"), QStringLiteral("个人资讯"), QStringLiteral("常用资讯")};
    for (const QString& page : pages)
        fcOutlookBar1->addPage(page);
    for (const NavEntry& e : NavEntries) {
        const QString caption = QString::fromUtf8(e.caption);
        QToolButton* item = fcOutlookBar1->addItem(e.page, caption, glyphIcon(caption.left(1), PageColours[e.page]),
                                                   QString::fromLatin1(e.objectName));
        const QString form = QString::fromLatin1(e.form);
        const int tab = e.tab;
        if (form == QLatin1String("TfrmInfoPerson")) {
            // The password book opens only behind its own password check.
            connect(item, &QToolButton::clicked, this, [this] { openPasswordBook(); });
            needs(item, {FormName::TestNoteBookPass, form});
        } else {
            connect(item, &QToolButton::clicked, this, [this, form, tab] {
                if (tab < 0)
                    OpenChildWindow(form);
                else
                    showListView(form, tab);
            });
            needs(item, {form});
        }
    }
}

void TfrmMain::buildStatusBar()
{
    sbrMain = statusBar();
    sbrMain->setObjectName(QStringLiteral("sbrMain"));
    sbrMain->setSizeGripEnabled(false);
    sbrPanel0 = new QLabel;
    sbrPanel0->setObjectName(QStringLiteral("sbrPanel0"));
    sbrPanel0->setFixedWidth(600);
    sbrPanel1 = new QLabel;
    sbrPanel1->setObjectName(QStringLiteral("sbrPanel1"));
    sbrPanel1->setFixedWidth(120);
    sbrPanel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sbrPanel2 = new QLabel;
    sbrPanel2->setObjectName(QStringLiteral("sbrPanel2"));
    sbrPanel2->setFixedWidth(50);
    for (QLabel* panel : {sbrPanel0, sbrPanel1, sbrPanel2}) {
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        sbrMain->addWidget(panel);
    }
}

void TfrmMain::Timer1Timer()
{
    const QDateTime now = Clock::now();
    sbrPanel1->setText(now.toString(QStringLiteral("yyyy年MM月dd日")));
    sbrPanel2->setText(now.toString(QStringLiteral("HH:mm")));
}

bool TfrmMain::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        sbrPanel0->setText(HintLongPart(static_cast<QStatusTipEvent*>(event)->tip()));
        return true;
    }
    return QMainWindow::event(event);
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window restored from minimised gets only a spontaneous show event; the show hook is for a
    // window that was hidden (start-up, the declined 1.x upgrade).
    if (!event->spontaneous())
        FormShow();
}

void TfrmMain::FormShow()
{
    UpdateCommands();
    if (WindowRegistry::isRegistered(FormName::MyCalendar))
        OpenChildWindow(FormName::MyCalendar);
    if (frmSplash)
        frmSplash->Advance(20);
    setWindowTitle(ApplicationTitle());
    FillDataSourceList();
    cbxeClientList->setCurrentIndex(0);
    if (frmSplash) {
        frmSplash->pbrLoading->setValue(frmSplash->pbrLoading->maximum());
        frmSplash->close();
        delete frmSplash;
    }
    // Started again at every show; the reminder program keeps to one instance on its own. A
    // missing program shows nothing.
    ProcessStarter::startDetached(AppPaths::programFile(QStringLiteral("Nudgel")));
}

void TfrmMain::FillDataSourceList()
{
    FillClientDataCombo(cbxeClientList);
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // One refusal (an editor whose save failed) keeps the program running.
    if (CloseAllChildren())
        event->accept();
    else
        event->ignore();
}

bool TfrmMain::CloseAllChildren()
{
    // The front one first, as the user sees them stacked.
    const auto subs = MDIClient->subWindowList(QMdiArea::StackingOrder);
    for (auto it = subs.crbegin(); it != subs.crend(); ++it)
        if (!(*it)->close())
            return false;
    return true;
}

QWidget* TfrmMain::OpenChildWindow(const QString& formClass, const std::function<void(QWidget*)>& prepare)
{
    QPointer<QMdiSubWindow> sub = m_children.value(formClass);
    if (sub && (sub->isHidden() || !sub->widget() || sub->widget()->isHidden()))
        sub = nullptr; // closed, waiting to be freed
    if (!sub) {
        QWidget* w = WindowRegistry::create(formClass, nullptr);
        if (!w)
            return nullptr;
        w->setAttribute(Qt::WA_DeleteOnClose);
        if (prepare)
            prepare(w);
        sub = MDIClient->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // A child that closes itself takes its frame along.
        connect(w, &QObject::destroyed, sub, &QMdiSubWindow::close, Qt::QueuedConnection);
        m_children.insert(formClass, sub);
        sub->showMaximized();
    } else {
        if (prepare)
            prepare(sub->widget());
        sub->show();
    }
    MDIClient->setActiveSubWindow(sub);
    // The keyboard focus moves into the child too: when the main window is activated again it
    // hands the focus back to the widget that had it, and that widget's sub-window would become
    // the active one again.
    QWidget* focus = sub->widget()->focusWidget();
    (focus ? focus : sub->widget())->setFocus(Qt::OtherFocusReason);
    return sub->widget();
}

QWidget* TfrmMain::ActiveChild() const
{
    QMdiSubWindow* sub = MDIClient->currentSubWindow();
    QWidget* w = sub && sub->isVisible() ? sub->widget() : nullptr;
    return w && w->isVisible() ? w : nullptr;
}

void TfrmMain::showListView(const QString& formClass, int tabIndex)
{
    QWidget* w = OpenChildWindow(formClass);
    if (!w)
        return;
    // The tab is set quietly; the view then runs once, through the window's own change handler.
    if (auto* bar = w->findChild<QTabBar*>(QStringLiteral("TabControl1"))) {
        const QSignalBlocker block(bar);
        bar->setCurrentIndex(tabIndex);
    } else if (auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("TabControl1"))) {
        const QSignalBlocker block(tabs);
        tabs->setCurrentIndex(tabIndex);
    }
    if (auto* views = windowAs<IViewTabs>(w))
        views->TabControl1Change();
    // The view may have asked its question in a modal dialog; when that closes, the MDI area can
    // hand the activation back to the child that was active before. The window just asked for
    // stays the one in front.
    if (QMdiSubWindow* sub = m_children.value(formClass); sub && sub->widget() == w)
        MDIClient->setActiveSubWindow(sub);
}

void TfrmMain::newRecord(const QString& formClass)
{
    OpenChildWindow(formClass, [](QWidget* w) {
        if (auto* editor = windowAs<IRecordWindow>(w))
            editor->LoadRecord(-1);
    });
}

void TfrmMain::NewActionClick()
{
    QWidget* editor = SharedDialogs::Get(FormName::ActionProperty);
    if (!editor)
        return;
    if (auto* record = windowAs<IRecordWindow>(editor))
        record->LoadRecord(-1);
    // While the editor is shown from here, each save refreshes the action list when one is open.
    auto* notify = windowAs<ISavedNotify>(editor);
    QMdiSubWindow* listSub = m_children.value(FormName::Action);
    QWidget* list = listSub && listSub->isVisible() ? listSub->widget() : nullptr;
    if (notify)
        notify->SetOnSaved(refreshOf(list));
    if (auto* dialog = qobject_cast<QDialog*>(editor))
        dialog->exec();
    else
        editor->show();
    if (notify)
        notify->SetOnSaved({});
}

void TfrmMain::showSharedDialog(const QString& formClass, const std::function<void(QWidget*)>& prepare)
{
    QWidget* w = SharedDialogs::Get(formClass);
    if (!w)
        return;
    if (prepare)
        prepare(w);
    if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->exec();
    else
        w->show();
}

void TfrmMain::runDialogOnce(const QString& formClass, const std::function<void(QWidget*)>& prepare)
{
    QWidget* w = WindowRegistry::create(formClass, this);
    if (!w)
        return;
    if (prepare)
        prepare(w);
    if (auto* dialog = qobject_cast<QDialog*>(w)) {
        dialog->exec();
        delete dialog;
    } else {
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setWindowFlag(Qt::Window);
        w->show();
    }
}

void TfrmMain::showKeptDialog(const QString& formClass)
{
    QPointer<QWidget>& kept = m_kept[formClass];
    if (!kept)
        kept = WindowRegistry::create(formClass, this);
    if (!kept)
        return;
    if (auto* dialog = qobject_cast<QDialog*>(kept.data()))
        dialog->exec();
    else
        kept->show();
}

void TfrmMain::openCompose(int channel)
{
    runDialogOnce(FormName::CommunicationTools, [channel](QWidget* w) {
        if (auto* compose = windowAs<IChannelWindow>(w))
            compose->SetChannel(channel);
    });
}

void TfrmMain::openPasswordBook()
{
    QWidget* check = WindowRegistry::create(FormName::TestNoteBookPass, this);
    auto* dialog = qobject_cast<QDialog*>(check);
    if (dialog && dialog->exec() == QDialog::Accepted)
        OpenChildWindow(FormName::InfoPerson);
    delete check;
}

void TfrmMain::SaveClick()
{
    QWidget* child = ActiveChild();
    auto* commands = windowAs<IChildCommands>(child);
    if (commands && SaveForms.contains(child->objectName()))
        commands->SaveData();
}

void TfrmMain::RefreshClick()
{
    QWidget* child = ActiveChild();
    auto* commands = windowAs<IChildCommands>(child);
    if (commands && RefreshForms.contains(child->objectName()))
        commands->RefreshData();
}

void TfrmMain::PrintClick()
{
    QWidget* child = ActiveChild();
    if (child && !PrintWidgetImage(child, m_printer))
        ShowInfoMessage(PrinterCannotStartText());
}

void TfrmMain::PrintSetupClick()
{
    QPrintDialog dialog(m_printer, this);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog1"));
    dialog.exec();
}

void TfrmMain::BackClick()
{
    if (QMdiSubWindow* sub = MDIClient->currentSubWindow())
        sub->close();
}
