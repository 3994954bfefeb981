// The main window's commands as data: the menus, the tool bar and the navigation bar are built from
// the tables below, in their order.

#include "Main.h"

#include "About.h"
#include "AppPaths.h"
#include "DataSourceList.h"
#include "DesktopOpener.h"
#include "FormNames.h"
#include "NavBar.h"
#include "ProcessStarter.h"
#include "SettingsStore.h"
#include "SessionLock.h"
#include "SharedDialogs.h"
#include "WindowInterfaces.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

// One row of the command table.
struct TfrmMain::CommandRow {
    // Each builder takes only its own kinds from the table. buildMenus makes Menu, Command, Check,
    // Separator and Key rows; buildToolBars makes Tool, ToolDropDown, ToolMirror and ToolSeparator
    // rows. The constructor builds the menus first, so a tool bar row can name any menu command by
    // object name. A ToolMirror row has to come before the drop-down that lists it.
    enum class Kind {
        Menu,          // a menu in `place`, or on the menu bar when place is null
        Command,       // a command in the menu `place`
        Check,         // a checkable command in the menu `place`, checked at first; toggle runs
        Separator,     // in the menu `place`
        Tool,          // a button on the tool bar
        ToolDropDown,  // a button on the tool bar with a menu of `items`
        ToolMirror,    // a command of a tool bar menu that runs the command `runs` under a caption of its own
        ToolSeparator, // on the tool bar
        // Added to the window itself rather than to a menu, so its shortcut works anywhere in the
        // frame even though no menu shows it.
        Key,           // a key of the window that no menu shows
    };
    // Picks the builder that uses the row and how that builder places it.
    Kind kind;
    // The object name of a menu made by an earlier Menu row. buildMenus fills a hash as it walks
    // the rows, so a menu's row has to come before any row placed in it.
    const char* place = nullptr;
    // Written as UTF-8 and converted by utf8(); the menus' "&" marks the access key.
    const char* caption = "";
    // Usually "short|long". The status bar shows only the part after the first "|" (HintLongPart),
    // so "保存|保存系统中…" shows "保存系统中…". A hint without a bar shows whole.
    const char* hint = "";
    // Read as Latin-1. `runs`, `items` and findChild look actions up by this name, so it has to be
    // unique among the window's actions.
    const char* objectName = "";
    // It changes the business data or replaces their file: disabled while the data in use may
    // only be viewed (a LAN client's).
    bool writes = false;
    // An empty sequence sets no shortcut at all.
    QKeySequence shortcut = {};
    // What it does: run, or the command named `runs` (the tool bar's buttons that stand for a menu's).
    void (*run)(TfrmMain&) = nullptr;
    // Looked up by object name each time the action is triggered, not when it is built.
    const char* runs = nullptr;
    // Used only by Check rows; it receives the new checked state.
    void (*toggle)(TfrmMain&, bool) = nullptr;
    // When it is enabled: while every one of these forms and commands is registered.
    QStringList forms = {};
    // Names checked with WindowRegistry::isCommandRegistered, in the same all-must-hold way as
    // `forms`.
    QStringList commands = {};
    // Only the menu's own entry is made invisible; its commands are still built as actions of the
    // window.
    bool hidden = false; // a menu kept out of sight
    // Tool bar buttons: the character of the icon and its colour (PageColours); the drop-down's items
    // by object name, with a separator after the ones listed.
    const char* glyph = nullptr;
    // An index into PageColours, so 0 to 2.
    int colour = 0;
    // Object names of actions that exist by the time the tool bar row is built: menu commands, or
    // mirror rows placed earlier.
    QList<const char*> items = {};
    // Indexes into `items`. {0, 2} on tbnNew puts separators after mnuNewAction and after
    // mnuNewRelatedMan, matching the separators of the 新建 menu.
    QList<int> separatorsAfter = {};
};

namespace {

// Indexed both by a navigation page (0 to 2) and by a row's `colour`; either index has to stay
// within these three entries.
const QColor PageColours[] = {QColor(0x2e, 0x6d, 0xb4), QColor(0x3a, 0x8f, 0x5c), QColor(0xb0, 0x6a, 0x1f)};

// An icon drawn from one character on a coloured disc, so that no icon file can go missing.
QIcon glyphIcon(const QString& glyph, const QColor& colour)
{
    // A 16, 24 and 32 pixel rendering each go into the icon, so Qt can pick the sharpest one for
    // the tool bar's 24 pixel size and the navigation bar.
    QIcon icon;
    for (int size : {16, 24, 32}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        // The half-pixel inset keeps the antialiased edge inside the pixmap. The corner radius is
        // a quarter of the size, so a 24 pixel icon gets 6 pixel corners.
        p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 4.0, size / 4.0);
        QFont f;
        // The glyph takes about 62% of the height, truncated: 16 gives 9 px, 24 gives 14 px, 32
        // gives 19 px.
        f.setPixelSize(int(size * 0.62));
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(pm.rect(), Qt::AlignCenter, glyph);
        // The painter is ended before the pixmap is handed over, so the drawing is complete when
        // it is copied into the icon.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// One item of the navigation bar. `page` indexes both the pages made in buildNavigation and
// PageColours.
struct NavEntry {
    int page;
    const char* caption;
    const char* objectName;
    const char* form;
    // Passed to showListView when 0 or more; a negative value opens the window with
    // OpenChildWindow alone.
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

// Captions and hints in the tables are UTF-8 literals, while object names are read as Latin-1
// where they are used.
QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// The table is a function-local static, so it is built on the first call and shared by buildMenus
// and buildToolBars. Each of them walks every row, and the row order is the order of the menus,
// their items and the tool bar.
const QList<TfrmMain::CommandRow>& TfrmMain::CommandTable()
{
    using K = CommandRow::Kind;
    // Designated initializers have to follow the member order of CommandRow; fields that are left
    // out keep their defaults.
    static const QList<CommandRow> rows{
        // ---- 文件 ----
        {.kind = K::Menu, .caption = " 文件(&F) ", .objectName = "mnuFile"},
        {.kind = K::Menu, .place = "mnuFile", .caption = "新建", .hint = "新建|建立新的活动、客户、联系人等", .objectName = "mnuNew"},
        {.kind = K::Command, .place = "mnuNew", .caption = "活动", .hint = "活动|日常工作的行动，如\"电话\"、\"会晤\"等",
         .objectName = "mnuNewAction", .writes = true, .run = [](TfrmMain& m) { m.NewActionClick(); }, .forms = {FormName::ActionProperty}},
        {.kind = K::Separator, .place = "mnuNew"},
        {.kind = K::Command, .place = "mnuNew", .caption = "客户", .hint = "与您有业务联系的单位或个人",
         .objectName = "mnuNewCustomer", .writes = true, .run = [](TfrmMain& m) { m.newRecord(FormName::CustomerProperty); },
         .forms = {FormName::CustomerProperty}},
        {.kind = K::Command, .place = "mnuNew", .caption = "联系人", .hint = "联系人|各种人，包括\"同学\"、\"客户联系人\"等",
         .objectName = "mnuNewRelatedMan", .writes = true, .run = [](TfrmMain& m) { m.newRecord(FormName::RelatedManProperty); },
         .forms = {FormName::RelatedManProperty}},
        {.kind = K::Separator, .place = "mnuNew"},
        {.kind = K::Command, .place = "mnuNew", .caption = "项目", .hint = "项目|与客户相关的项目", .objectName = "mnuNewProject", .writes = true,
         .run = [](TfrmMain& m) { m.newRecord(FormName::ProjectProperty); }, .forms = {FormName::ProjectProperty}},
        {.kind = K::Command, .place = "mnuNew", .caption = "合同", .hint = "合同|与客户相关的合同", .objectName = "mnuNewContract", .writes = true,
         .run = [](TfrmMain& m) { m.newRecord(FormName::ContractProperty); }, .forms = {FormName::ContractProperty}},
        {.kind = K::Command, .place = "mnuFile", .caption = "保存(&S)", .hint = "保存|保存系统中没有保存的数据",
         .objectName = "mnuSave", .writes = true, .run = [](TfrmMain& m) { m.SaveClick(); }},
        {.kind = K::Separator, .place = "mnuFile"},
        {.kind = K::Menu, .place = "mnuFile", .caption = "导入", .hint = "导入|将外部数据导入本系统，包括客户、联系人、合同",
         .objectName = "mnuImport"},
        {.kind = K::Command, .place = "mnuImport", .caption = "客户", .hint = "客户|导入客户", .objectName = "mnuImportCustomer", .writes = true,
         .run = [](TfrmMain& m) { m.openImport(0); }, .forms = {FormName::Import}},
        {.kind = K::Command, .place = "mnuImport", .caption = "联系人", .hint = "联系人|导入联系人",
         .objectName = "mnuImportRelatedMan", .writes = true, .run = [](TfrmMain& m) { m.openImport(1); }, .forms = {FormName::Import}},
        {.kind = K::Separator, .place = "mnuImport"},
        {.kind = K::Command, .place = "mnuImport", .caption = "从 OutLook 导入", .objectName = "mnuImportOutLook", .writes = true,
         .run = [](TfrmMain& m) { m.runDialogOnce(FormName::LoadDataFromOutLook); }, .forms = {FormName::LoadDataFromOutLook}},
        {.kind = K::Separator, .place = "mnuImport"},
        {.kind = K::Command, .place = "mnuImport", .caption = "合同", .hint = "合同|导入合同", .objectName = "mnuImportContract", .writes = true,
         .run = [](TfrmMain& m) { m.openImport(2); }, .forms = {FormName::Import}},
        {.kind = K::Command, .place = "mnuImport", .caption = "产品", .objectName = "mnuImportProduct", .writes = true,
         .run = [](TfrmMain& m) { m.openImport(3); }, .forms = {FormName::Import}},
        {.kind = K::Menu, .place = "mnuFile", .caption = "导出",
         .hint = "导出|将系统的数据导出到文本文件，包括活动、客户、联系人、项目、合同", .objectName = "mnuExport"},
        {.kind = K::Command, .place = "mnuExport", .caption = "活动", .hint = "活动|导出活动", .objectName = "mnuExportAction",
         .run = [](TfrmMain& m) { m.openExport(4); }, .forms = {FormName::Export}},
        {.kind = K::Separator, .place = "mnuExport"},
        {.kind = K::Command, .place = "mnuExport", .caption = "客户", .hint = "客户|导出客户", .objectName = "mnuExportCustomer",
         .run = [](TfrmMain& m) { m.openExport(0); }, .forms = {FormName::Export}},
        {.kind = K::Command, .place = "mnuExport", .caption = "联系人", .hint = "联系人|导出联系人",
         .objectName = "mnuExportRelatedMan", .run = [](TfrmMain& m) { m.openExport(1); }, .forms = {FormName::Export}},
        {.kind = K::Separator, .place = "mnuExport"},
        {.kind = K::Command, .place = "mnuExport", .caption = "项目", .hint = "项目|导出项目", .objectName = "mnuExportProject",
         .run = [](TfrmMain& m) { m.openExport(2); }, .forms = {FormName::Export}},
        {.kind = K::Command, .place = "mnuExport", .caption = "合同", .hint = "合同|导出合同", .objectName = "mnuExportContract",
         .run = [](TfrmMain& m) { m.openExport(3); }, .forms = {FormName::Export}},
        {.kind = K::Separator, .place = "mnuExport"},
        {.kind = K::Command, .place = "mnuExport", .caption = "产品", .objectName = "mnuExportProduct",
         .run = [](TfrmMain& m) { m.openExport(5); }, .forms = {FormName::Export}},
        {.kind = K::Separator, .place = "mnuFile"},
        {.kind = K::Command, .place = "mnuFile", .caption = "数据备份(&B)", .hint = "数据备份|将系统数据备份到指定文件中",
         .objectName = "mnuBackup", .run = [](TfrmMain& m) { WindowRegistry::runCommand(CommandName::BackupData, &m); },
         .commands = {CommandName::BackupData}},
        {.kind = K::Command, .place = "mnuFile", .caption = "数据恢复(&T)", .hint = "数据恢复|将数据备份文件的中的数据恢复到系统中",
         .objectName = "mnuRestore", .writes = true, .run = [](TfrmMain& m) { m.restoreData(); },
         .commands = {CommandName::RestoreData}},
        {.kind = K::Separator, .place = "mnuFile"},
        {.kind = K::Command, .place = "mnuFile", .caption = "从 1.x 升级数据(&U)...", .objectName = "mnuUpgrade", .writes = true,
         .run = [](TfrmMain& m) { m.upgradeOldData(); }, .commands = {CommandName::UpgradeOldData}},
        {.kind = K::Separator, .place = "mnuFile"},
        {.kind = K::Command, .place = "mnuFile", .caption = "打印设置(&S)...", .hint = "打印设置|设置打印相关的参数",
         .objectName = "mnuPrintSetup", .run = [](TfrmMain& m) { m.PrintSetupClick(); }},
        {.kind = K::Command, .place = "mnuFile", .caption = "打印(&P)...", .hint = "打印|打印当前窗口", .objectName = "mnuPrint",
         .shortcut = QKeySequence(Qt::CTRL | Qt::Key_P), .run = [](TfrmMain& m) { m.PrintClick(); }},
        {.kind = K::Separator, .place = "mnuFile"},
        {.kind = K::Command, .place = "mnuFile", .caption = "刷新(&R)", .hint = "刷新|刷新当前窗口", .objectName = "mnuRefresh",
         .shortcut = QKeySequence(Qt::Key_F5), .run = [](TfrmMain& m) { m.RefreshClick(); }},
        {.kind = K::Separator, .place = "mnuFile"},
        {.kind = K::Command, .place = "mnuFile", .caption = "退出(&X)", .hint = "退出|退出系统", .objectName = "mnuExit",
         .shortcut = QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_X), .run = [](TfrmMain& m) { m.close(); }},

        // The edit menu holds nothing this version uses; it is kept out of sight.
        {.kind = K::Menu, .caption = "编辑(&E)", .objectName = "mnuEdit", .hidden = true},

        // ---- 查找 ----
        {.kind = K::Menu, .caption = "查找(&F)", .objectName = "mnuFind"},
        {.kind = K::Command, .place = "mnuFind", .caption = "活动(&A)", .hint = "查找活动|查询符合查询条件的活动",
         .objectName = "mnuFindAction", .run = [](TfrmMain& m) { m.showListView(FormName::Action, 6); },
         .forms = {FormName::Action}},
        {.kind = K::Separator, .place = "mnuFind"},
        {.kind = K::Command, .place = "mnuFind", .caption = "客户(&C)", .hint = "查找客户|查询符合查询条件的客户",
         .objectName = "mnuFindCustomer", .run = [](TfrmMain& m) { m.showListView(FormName::Customer, 5); },
         .forms = {FormName::Customer}},
        {.kind = K::Command, .place = "mnuFind", .caption = "联系人(&C)", .hint = "查找联系人|查询符合查询条件的联系人",
         .objectName = "mnuFindRelatedMan", .run = [](TfrmMain& m) { m.showListView(FormName::RelatedMan, 4); },
         .forms = {FormName::RelatedMan}},
        {.kind = K::Separator, .place = "mnuFind"},
        {.kind = K::Command, .place = "mnuFind", .caption = "项目(&P)", .hint = "查找项目|查询符合查询条件的项目",
         .objectName = "mnuFindProject", .run = [](TfrmMain& m) { m.showListView(FormName::Project, 5); },
         .forms = {FormName::Project}},
        {.kind = K::Command, .place = "mnuFind", .caption = "合同(&O)", .hint = "查找合同|查询符合查询条件的合同",
         .objectName = "mnuFindContract", .run = [](TfrmMain& m) { m.showListView(FormName::Contract, 3); },
         .forms = {FormName::Contract}},

        // ---- 查看 ----
        {.kind = K::Menu, .caption = "查看(&V)", .objectName = "mnuView"},
        {.kind = K::Check, .place = "mnuView", .caption = "工具栏(&T)", .hint = "工具栏|显示或隐藏工具栏",
         .objectName = "mnuViewToolBar", .toggle = [](TfrmMain& m, bool on) { m.tbrMain->setVisible(on); }},
        {.kind = K::Check, .place = "mnuView", .caption = "状态栏(&S)", .hint = "状态栏|显示或隐藏状态栏",
         .objectName = "mnuViewStatusBar", .toggle = [](TfrmMain& m, bool on) { m.sbrMain->setVisible(on); }},

        // The template menu is out of reach in this version: templates are organised in the
        // template picker, and the Tools menu starts the outside template manager.
        {.kind = K::Menu, .caption = "模板(&M)", .objectName = "mnuTemplate", .hidden = true},
        {.kind = K::Command, .place = "mnuTemplate", .caption = "新建模板(&N)", .objectName = "mnuNewTemplate",
         .writes = true, .run =
             [](TfrmMain& m) {
                 // A shared dialog can still carry a save callback from another opener, so it is
                 // cleared before the editor is loaded as a new record with -1.
                 m.showSharedDialog(FormName::ActionTemplateProperty, [](QWidget* w) {
                     if (auto* notify = windowAs<ISavedNotify>(w))
                         notify->SetOnSaved({});
                     // Loading -1 starts a blank template, as newRecord does for record editors.
                     if (auto* editor = windowAs<IRecordWindow>(w))
                         editor->LoadRecord(-1);
                 });
             },
         .forms = {FormName::ActionTemplateProperty}},
        {.kind = K::Command, .place = "mnuTemplate", .caption = "管理模板(&G)", .objectName = "mnuManageTemplates",
         .run = [](TfrmMain& m) { m.showSharedDialog(FormName::ActionTemplateManager, {}); },
         .forms = {FormName::ActionTemplateManager}},

        // ---- 工具 ----
        {.kind = K::Menu, .caption = "工具(&T)", .objectName = "mnuTools"},
        {.kind = K::Command, .place = "mnuTools", .caption = "计算器(&T)...", .hint = "计算器|打开Windows的计算器工具",
         .objectName = "mnuCalculator",
         .run =
             [](TfrmMain&) {
                 // The calculator comes from the settings, falling back to gnome-calculator when
                 // the key is absent.
                 ProcessStarter::startCommand(
                     SettingsStore::value(QStringLiteral("Programs/Calculator"), QStringLiteral("gnome-calculator")));
             }},
        {.kind = K::Command, .place = "mnuTools", .caption = "拨号上网(&E)...", .hint = "拨号上网|打开拨号程序",
         .objectName = "mnuRasCall", .run = [](TfrmMain& m) { m.runDialogOnce(FormName::RasCall); },
         .forms = {FormName::RasCall}},
        {.kind = K::Separator, .place = "mnuTools"},
        {.kind = K::Command, .place = "mnuTools", .caption = "发送邮件(&S)...", .hint = "发送邮件|打开系统默认得邮件编辑器",
         .objectName = "mnuSendEmail", .run = [](TfrmMain& m) { m.openCompose(0); }, .forms = {FormName::CommunicationTools}},
        {.kind = K::Command, .place = "mnuTools", .caption = "发送传真(&F)...", .objectName = "mnuSendFax",
         .run = [](TfrmMain& m) { m.openCompose(2); }, .forms = {FormName::CommunicationTools}},
        {.kind = K::Command, .place = "mnuTools", .caption = "发送手机短消息(&M)...", .objectName = "mnuSendMessage",
         .run = [](TfrmMain& m) { m.openCompose(1); }, .forms = {FormName::CommunicationTools}},
        {.kind = K::Separator, .place = "mnuTools"},
        {.kind = K::Command, .place = "mnuTools", .caption = "打印信封(&P)...", .objectName = "mnuPrintLetter",
         .run =
             [](TfrmMain& m) {
                 // Started from the menu, the envelope window gets an empty list of contact ids,
                 // so no contact is preselected.
                 m.runDialogOnce(FormName::PrintLetter, [](QWidget* w) {
                     if (auto* envelopes = windowAs<IIdReceiver>(w))
                         envelopes->SetContactIds({});
                 });
             },
         .forms = {FormName::PrintLetter}},
        {.kind = K::Separator, .place = "mnuTools"},
        {.kind = K::Command, .place = "mnuTools", .caption = "在服务器上注册(&R)...", .objectName = "mnuRegisterInServer",
         .run = [](TfrmMain& m) { m.showKeptDialog(FormName::RegisterInServer); }, .forms = {FormName::RegisterInServer}},
        {.kind = K::Command, .place = "mnuTools", .caption = "打开客户端列表(&O)...", .objectName = "mnuClientList",
         .run = [](TfrmMain& m) { m.showClientList(); }, .forms = {FormName::RegisteredClientList}},
        {.kind = K::Separator, .place = "mnuTools"},
        {.kind = K::Command, .place = "mnuTools", .caption = "模板管理(&P)...", .objectName = "mnuTemplateManager",
         .run =
             [](TfrmMain&) {
                 // The outside template manager lies in the program folder unless the settings name another.
                 const QString configured = SettingsStore::value(QStringLiteral("Programs/TemplateManager"));
                 // An empty setting means the manager in the program folder is started; otherwise
                 // the configured command line runs.
                 if (configured.isEmpty())
                     ProcessStarter::startDetached(AppPaths::programFile(QStringLiteral("Plenwick")));
                 else
                     ProcessStarter::startCommand(configured);
             }},
        {.kind = K::Separator, .place = "mnuTools"},
        {.kind = K::Command, .place = "mnuTools", .caption = "选项(&O)...", .hint = "选项|设置系统选项", .objectName = "mnuOptions",
         .run = [](TfrmMain& m) { m.runDialogOnce(FormName::SystemOption); }, .forms = {FormName::SystemOption}},

        // ---- 帮助 ----
        {.kind = K::Menu, .caption = "帮助(&H)", .objectName = "mnuHelp"},
        {.kind = K::Command, .place = "mnuHelp", .caption = "在线帮助(&C)...", .hint = "在线帮助|打开帮助",
         .objectName = "mnuHelpContents", .shortcut = QKeySequence(Qt::Key_F1),
         .run = [](TfrmMain&) { DesktopOpener::open(AppPaths::programFile(QStringLiteral("Help/VARQ.html"))); }},
        {.kind = K::Separator, .place = "mnuHelp"},
        {.kind = K::Command, .place = "mnuHelp", .caption = "技术支持(&S)...", .hint = "技术支持|访问技术支持网站",
         .objectName = "mnuSupport",
         .run =
             [](TfrmMain&) {
                 // The support page comes from the settings, with a built-in default when the key
                 // is absent.
                 DesktopOpener::open(SettingsStore::value(QStringLiteral("Support/WebPage"),
                                                          QStringLiteral("https://kelvray.example/support")));
             }},
        {.kind = K::Separator, .place = "mnuHelp"},
        {.kind = K::Command, .place = "mnuHelp", .caption = "关于(&A)...", .hint = "关于|显示程序信息、版本号和版权信息",
         .objectName = "mnuAbout",
         .run =
             [](TfrmMain&) {
                 // frmAbout may not exist; then the command does nothing.
                 if (frmAbout)
                     frmAbout->exec();
             }},

        // ---- the work area's keys ----
        {.kind = K::Key, .objectName = "acnCloseChild", .shortcut = TfrmMain::CloseChildKey, .run = [](TfrmMain& m) { m.BackClick(); }},
        {.kind = K::Key, .objectName = "acnNextChild", .shortcut = QKeySequence(Qt::CTRL | Qt::Key_Tab),
         .run = [](TfrmMain& m) { m.MDIClient->activateNextSubWindow(); }},
        {.kind = K::Key, .objectName = "acnPreviousChild", .shortcut = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
         .run = [](TfrmMain& m) { m.MDIClient->activatePreviousSubWindow(); }},

        // ---- the tool bar ----
        {.kind = K::Tool, .caption = "返回", .objectName = "tbnBack", .run = [](TfrmMain& m) { m.BackClick(); }, .glyph = "返"},
        {.kind = K::ToolSeparator},
        {.kind = K::ToolDropDown, .caption = "新建", .hint = "新建|建立新的活动、客户、联系人等", .objectName = "tbnNew", .writes = true,
         .run = [](TfrmMain& m) { m.NewActionClick(); }, .forms = {FormName::ActionProperty}, .glyph = "新",
         .items = {"mnuNewAction", "mnuNewCustomer", "mnuNewRelatedMan", "mnuNewProject", "mnuNewContract"},
         .separatorsAfter = {0, 2}},
        // The find drop-down carries the plain captions; each item runs the 查找 menu's command.
        {.kind = K::ToolMirror, .caption = "活动", .objectName = "tbnFindAction", .runs = "mnuFindAction"},
        {.kind = K::ToolMirror, .caption = "客户", .objectName = "tbnFindCustomer", .runs = "mnuFindCustomer"},
        {.kind = K::ToolMirror, .caption = "联系人", .objectName = "tbnFindRelatedMan", .runs = "mnuFindRelatedMan"},
        {.kind = K::ToolMirror, .caption = "项目", .objectName = "tbnFindProject", .runs = "mnuFindProject"},
        {.kind = K::ToolMirror, .caption = "合同", .objectName = "tbnFindContract", .runs = "mnuFindContract"},
        {.kind = K::ToolDropDown, .caption = "查找", .hint = "查找活动|查询符合查询条件的活动", .objectName = "tbnFind",
         .runs = "mnuFindAction", .forms = {FormName::Action}, .glyph = "查",
         .items = {"tbnFindAction", "tbnFindCustomer", "tbnFindRelatedMan", "tbnFindProject", "tbnFindContract"},
         .separatorsAfter = {0, 2}},
        {.kind = K::Tool, .caption = "保存", .hint = "保存|保存系统中没有保存的数据", .objectName = "tbnSave", .writes = true,
         .run = [](TfrmMain& m) { m.SaveClick(); }, .glyph = "存"},
        {.kind = K::ToolSeparator},
        {.kind = K::Tool, .caption = "拨号", .hint = "拨号上网|打开拨号程序", .objectName = "tbnRasCall", .runs = "mnuRasCall",
         .forms = {FormName::RasCall}, .glyph = "拨", .colour = 1},
        {.kind = K::Tool, .caption = "计算器", .hint = "计算器|打开Windows的计算器工具", .objectName = "tbnCalculator",
         .runs = "mnuCalculator", .glyph = "算", .colour = 1},
        {.kind = K::ToolDropDown, .caption = "营销工具", .hint = "发送邮件|打开系统默认得邮件编辑器", .objectName = "tbnMarketing",
         .run = [](TfrmMain& m) { m.openCompose(0); }, .forms = {FormName::CommunicationTools}, .glyph = "营", .colour = 1,
         .items = {"mnuSendEmail", "mnuSendFax", "mnuSendMessage"}},
        {.kind = K::ToolSeparator},
        {.kind = K::Tool, .caption = "打印", .hint = "打印|打印当前窗口", .objectName = "tbnPrint",
         .run = [](TfrmMain& m) { m.PrintClick(); }, .glyph = "印", .colour = 2},
        {.kind = K::ToolSeparator},
        {.kind = K::Tool, .caption = "帮助", .hint = "在线帮助|打开帮助", .objectName = "tbnHelp", .runs = "mnuHelpContents",
         .glyph = "助", .colour = 2},
    };
    // A reference to the static list, valid for the life of the program.
    return rows;
}

// Each call creates a new action owned by the main window and wires what it runs. It also records
// the action in m_needs when it depends on forms, commands or writing. Actions not recorded there
// are never touched by UpdateCommands and stay enabled.
QAction* TfrmMain::commandOf(const CommandRow& row)
{
    auto* action = new QAction(utf8(row.caption), this);
    action->setObjectName(QString::fromLatin1(row.objectName));
    action->setStatusTip(utf8(row.hint));
    // Rows without a shortcut leave the action with none, rather than setting an empty one.
    if (!row.shortcut.isEmpty())
        action->setShortcut(row.shortcut);
    // The function pointer is captured by value, so the action does not refer back to the row.
    if (row.run) {
        connect(action, &QAction::triggered, this, [this, run = row.run] { run(*this); });
    } else if (row.runs) {
        // The name is copied into a QString here because the lambda outlives this call.
        const QString runs = QString::fromLatin1(row.runs);
        connect(action, &QAction::triggered, this, [this, runs] {
            // The target is searched at trigger time; if no action has that name, the click does
            // nothing.
            if (QAction* other = findChild<QAction*>(runs))
                other->trigger();
        });
    }
    // Only restricted actions go into the list, together with the `writes` flag that disables them
    // while the data may only be viewed.
    if (!row.forms.isEmpty() || !row.commands.isEmpty() || row.writes)
        m_needs.append({action, row.forms, row.commands, row.writes});
    return action;
}

// Walks the table once, creating menus on the bar or inside other menus, and placing commands,
// checks, separators and window keys. Tool bar rows are skipped here.
void TfrmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // Menus made so far, keyed by object name, so that later rows can find their `place`.
    QHash<QString, QMenu*> menus;
    for (const CommandRow& row : CommandTable()) {
        // Top-level rows have no place and get a null menu here.
        QMenu* place = row.place ? menus.value(QString::fromLatin1(row.place)) : nullptr;
        switch (row.kind) {
        case CommandRow::Kind::Menu: {
            QMenu* menu = place ? place->addMenu(utf8(row.caption)) : bar->addMenu(utf8(row.caption));
            menu->setObjectName(QString::fromLatin1(row.objectName));
            // A non-empty hint is one whose first character is not the terminating zero.
            if (*row.hint)
                menu->menuAction()->setStatusTip(utf8(row.hint));
            // Hiding the menu's own action removes the menu from the bar while keeping its actions
            // in the window.
            if (row.hidden)
                menu->menuAction()->setVisible(false);
            // Inserted after the object name is set, so nested rows find the menu under that name.
            menus.insert(menu->objectName(), menu);
            break;
        }
        case CommandRow::Kind::Command:
            place->addAction(commandOf(row));
            break;
        // Both views start visible, so the check starts set. toggled is connected only after
        // setChecked(true), so this first check does not call toggle.
        case CommandRow::Kind::Check: {
            QAction* action = commandOf(row);
            action->setCheckable(true);
            action->setChecked(true);
            connect(action, &QAction::toggled, this, [this, toggle = row.toggle](bool on) { toggle(*this, on); });
            place->addAction(action);
            break;
        }
        case CommandRow::Kind::Separator:
            place->addSeparator();
            break;
        // A window action: its shortcut is live while the frame is active, without any menu entry.
        case CommandRow::Kind::Key:
            addAction(commandOf(row));
            break;
        // The tool bar rows are built later by buildToolBars.
        default: // the tool bar's rows
            break;
        }
    }
    // Windows may be registered after the frame was built: each menu checks again as it opens.
    for (QMenu* menu : bar->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, &TfrmMain::UpdateCommands);
}

// Builds the data-source bar first and the main tool bar after it, so the two appear in that order
// in the top area.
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
    // The switch has to exist before the combo box is connected and filled, because the activated
    // handler uses it.
    m_dataSource = MakeDataSourceSwitch(this);
    // Only the user's own pick switches; filling the list from code does not.
    connect(cbxeClientList, &QComboBox::activated, this, [this](int index) {
        if (m_dataSource)
            m_dataSource->Switch(index);
    });
    // Fills the combo box now; FormShow fills it again and selects the first entry when the window
    // is shown.
    FillDataSourceList();

    tbrMain = addToolBar(QStringLiteral("工具栏"));
    tbrMain->setObjectName(QStringLiteral("tbrMain"));
    tbrMain->setMovable(false);
    tbrMain->setFloatable(false);
    // Buttons show their caption beside the glyph icon, at the 24 pixel size that glyphIcon also
    // renders.
    tbrMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbrMain->setIconSize(QSize(24, 24));

    // findChild searches the window's children recursively, so it finds the actions made by
    // buildMenus and the mirrors made earlier in this loop.
    auto findAction = [this](const char* name) { return findChild<QAction*>(QString::fromLatin1(name)); };
    for (const CommandRow& row : CommandTable()) {
        switch (row.kind) {
        case CommandRow::Kind::Tool: {
            // A plain button: the action goes straight onto the tool bar, with its hint, shortcut
            // and enabling from commandOf.
            QAction* action = commandOf(row);
            action->setIcon(glyphIcon(utf8(row.glyph), PageColours[row.colour]));
            tbrMain->addAction(action);
            break;
        }
        case CommandRow::Kind::ToolDropDown: {
            QAction* action = commandOf(row);
            action->setIcon(glyphIcon(utf8(row.glyph), PageColours[row.colour]));
            // The drop-down menu only lists existing actions; it adds no new commands, so their
            // enabling stays with their rows.
            auto* menu = new QMenu(this);
            for (int i = 0; i < row.items.size(); ++i) {
                // Each item is the same action the menu bar or a mirror row already shows, so
                // triggering it behaves exactly like the menu command.
                menu->addAction(findAction(row.items.at(i)));
                if (row.separatorsAfter.contains(i))
                    menu->addSeparator();
            }
            // With MenuButtonPopup, pressing the button runs the default action and the arrow
            // opens the item menu. setDefaultAction keeps the button's text, icon, hint and
            // enabled state in step with the action.
            auto* button = new QToolButton;
            button->setDefaultAction(action);
            button->setMenu(menu);
            button->setPopupMode(QToolButton::MenuButtonPopup);
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            // The button gets the action's object name, so it can be found by the same name as its
            // command.
            button->setObjectName(action->objectName());
            tbrMain->addWidget(button);
            break;
        }
        // The mirror action is never put on the tool bar itself; a later drop-down row picks it up
        // by object name as one of its items.
        case CommandRow::Kind::ToolMirror: {
            QAction* menuAction = findAction(row.runs);
            // The copy drops the hint because the mirror shows the menu command's full hint
            // instead. It also keeps its own caption and its `runs` target.
            CommandRow mirror = row;
            mirror.hint = "";
            QAction* item = commandOf(mirror);
            item->setStatusTip(menuAction->statusTip());
            // Enabled exactly when the menu command is.
            connect(menuAction, &QAction::enabledChanged, item, &QAction::setEnabled);
            // enabledChanged fires only on a change, so the current state is copied once when the
            // mirror is built.
            item->setEnabled(menuAction->isEnabled());
            break;
        }
        case CommandRow::Kind::ToolSeparator:
            tbrMain->addSeparator();
            break;
        default: // the menus' rows
            break;
        }
    }
}

// Creates the three pages in order, so page indexes 0 to 2 in NavEntries refer to them. The
// constructor then activates 日常商务 by its caption.
void TfrmMain::buildNavigation()
{
    const QString pages[] = {QStringLiteral("日常商务"), QStringLiteral("个人资讯"), QStringLiteral("常用资讯")};
    for (const QString& page : pages)
        fcOutlookBar1->addPage(page);
    for (const NavEntry& e : NavEntries) {
        const QString caption = QString::fromUtf8(e.caption);
        // The icon is the caption's first character on the page's colour: "日历" on page 0 gets "日"
        // on PageColours[0].
        QToolButton* item = fcOutlookBar1->addItem(e.page, caption, glyphIcon(caption.left(1), PageColours[e.page]),
                                                   QString::fromLatin1(e.objectName));
        const QString form = QString::fromLatin1(e.form);
        const int tab = e.tab;
        // Only the password book's entry is routed differently; the others open their form
        // directly.
        if (form == QLatin1String("TfrmInfoPerson")) {
            // The password book opens only behind its own password check.
            connect(item, &QToolButton::clicked, this, [this] { openPasswordBook(); });
            // Both the check dialog and the book's window must be registered for the item to be
            // enabled.
            needs(item, {FormName::TestNoteBookPass, form});
        } else {
            // `form` and `tab` are captured by value for each entry, so every button keeps its own
            // target.
            connect(item, &QToolButton::clicked, this, [this, form, tab] {
                if (tab < 0)
                    OpenChildWindow(form);
                else
                    showListView(form, tab);
            });
            // Navigation items never write, so only registration decides whether they are enabled.
            needs(item, {form});
        }
    }
}

// The kinds follow the 导入 menu: 0 customers, 1 contacts, 2 contracts and 3 products. Export
// numbers them differently.
void TfrmMain::openImport(int kind)
{
    // The import dialog is shared, so the kind is set again before every showing.
    showSharedDialog(FormName::Import, [kind](QWidget* w) {
        if (auto* import = windowAs<ITransferDialog>(w))
            import->SetTransferKind(kind);
    });
}

void TfrmMain::openExport(int kind)
{
    // Export kinds follow the 导出 menu: 0 customers, 1 contacts, 2 projects, 3 contracts, 4 actions
    // and 5 products.
    showSharedDialog(FormName::Export, [kind](QWidget* w) {
        if (auto* exporter = windowAs<ITransferDialog>(w)) {
            exporter->SetTransferKind(kind);
            // From the menu, an empty id list is passed, so the export has no selected records to
            // start from.
            exporter->SetSourceIds({});
        }
    });
}

void TfrmMain::upgradeOldData()
{
    // The main window stays hidden while the data are carried over; its messages must not end the
    // program as the last window closes meanwhile.
    const bool quitOnLastClosed = QApplication::quitOnLastWindowClosed();
    // Turned off before hide(), so closing the upgrade's own dialogs cannot leave the application
    // with no visible window and end the event loop.
    QApplication::setQuitOnLastWindowClosed(false);
    hide();
    // There is no parent here because the main window is hidden while the command runs.
    const bool ran = WindowRegistry::runCommand(CommandName::UpgradeOldData, nullptr);
    // The previous setting is restored whatever the outcome, before the result is looked at.
    QApplication::setQuitOnLastWindowClosed(quitOnLastClosed);
    if (!ran) {
        // Told to end while it asked its question (SIGTERM, SIGHUP): the program goes on ending.
        if (IsEnding())
            return;
        // show() sends a non-spontaneous show event, so FormShow runs again: commands are
        // re-enabled, the calendar opens and the data-source list is refilled.
        show();
        // The upgrade traded the shared lock away, so the session takes it back or ends.
        keepSessionLock();
        return;
    }
    // Once the upgrade ran, successful or not, its message told the user the program closes and
    // must be started again. The data the open windows were showing are gone and their connections
    // closed: an editor's save could only fail, so none is offered.
    EndNow();
}

// The restore command receives the main window as its parent; only a true result ends the program.
void TfrmMain::restoreData()
{
    // Only restored data end the program, as the upgrade's do; a refusal or a failure leaves the
    // session as it was.
    if (WindowRegistry::runCommand(CommandName::RestoreData, this))
        EndNow();
    else
        keepSessionLock();
}

// Without the shared lock regained, the program ends at once through EndNow, without asking the
// record editors anything.
void TfrmMain::keepSessionLock()
{
    // A refused trade of the shared lock for the exclusive one can lose it to another program
    // that takes the database meanwhile; the session never runs on without it.
    if (!SessionLock::Regain(this))
        EndNow();
}

// The client list may be modal. Once showKeptDialog returns, the data-source list is refilled,
// because registered clients may have been added or removed meanwhile.
void TfrmMain::showClientList()
{
    showKeptDialog(FormName::RegisteredClientList);
    // The entry shown stays selected when it is still listed.
    const QString shown = cbxeClientList->currentText();
    FillDataSourceList();
    // When the entry shown is no longer listed, findText returns -1 and the combo box is left with
    // no current entry. Neither this nor the refill switches the data, since only activated does
    // that.
    cbxeClientList->setCurrentIndex(cbxeClientList->findText(shown));
}
