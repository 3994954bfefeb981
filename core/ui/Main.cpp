#include "Main.h"

#include "AppInfo.h"
#include "AppPaths.h"
#include "Clock.h"
#include "Common.h"
#include "DataSourceList.h"
#include "DateTimeTyping.h"
#include "FormNames.h"
#include "FormPrinter.h"
#include "ListViewCommon.h"
#include "NavBar.h"
#include "OpenWindows.h"
#include "ProcessStarter.h"
#include "SessionLock.h"
#include "SharedDialogs.h"
#include "Splash.h"
#include "StatusText.h"
#include "ViewOnlyData.h"
#include "WindowInterfaces.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QPointer>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>

TfrmMain* frmMain = nullptr;

namespace {

// Save and Refresh go to the active child by its form name; the others ignore them.
const QStringList SaveForms{QStringLiteral("frmCustomerProperty"), QStringLiteral("frmRelatedManProperty"),
                            QStringLiteral("frmProjectProperty"), QStringLiteral("frmContractProperty")};
const QStringList RefreshForms = SaveForms + QStringList{QStringLiteral("frmAction"), QStringLiteral("frmCustomer"),
                                                         QStringLiteral("frmRelatedMan"), QStringLiteral("frmProject"),
                                                         QStringLiteral("frmContract"), QStringLiteral("frmMyCalendar")};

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
    // A window's own text speaks for the window in front only: a child behind it is not what the
    // user looks at. A window outside the work area, or a work area with no child in front yet,
    // has nobody to speak over.
    SetStatusTextFront([this](const QObject* window) {
        const QMdiSubWindow* front = MDIClient->currentSubWindow();
        for (auto* w = qobject_cast<const QWidget*>(window); w; w = w->parentWidget())
            if (auto* sub = qobject_cast<const QMdiSubWindow*>(w))
                return !front || sub == front;
        return true;
    });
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
    SetStatusTextFront({});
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
        available = available && !(need.writes && ViewOnlyData::Active());
        if (auto* action = qobject_cast<QAction*>(need.control))
            action->setEnabled(available);
        else if (auto* widget = qobject_cast<QWidget*>(need.control))
            widget->setEnabled(available);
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
    if (!CloseAllChildren()) {
        event->ignore();
        return;
    }
    event->accept();
    EndNow();
}

void TfrmMain::EndNow()
{
    m_ending = true;
    // What the session kept for its lock (a restore or an upgrade had the database alone) can
    // never be written now: the user is told what, before the program goes.
    SessionLock::DropKeptWrites();
    hide();
    // Closing the main window ends the program, whatever other top-level window is open (a sending
    // window, the template manager, a dialog): each is closed, or hidden where it will not close,
    // and the event loop ends (a question that is open returns). A sending window stops its worker
    // and waits for it as the loop ends.
    CloseOpenWindows(this);
    QCoreApplication::quit();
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
        // Ctrl+F4 is the main window's, whatever keys the desktop gives a sub-window's own Close:
        // claimed by both, neither would run.
        for (QAction* action : sub->actions()) {
            QList<QKeySequence> keys = action->shortcuts();
            if (keys.removeAll(CloseChildKey) > 0)
                action->setShortcuts(keys);
        }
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
    if (auto* views = windowAs<IViewTabs>(w)) {
        views->SetViewTab(tabIndex);
        views->TabControl1Change();
    }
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
    // The image shows the dates as the window holds them, a part still being typed taken first.
    if (child && TakeTypedDateTimes(child) && !PrintWidgetImage(child, m_printer))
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
