#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class NavBar;
class QComboBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QPrinter;
class QTimer;
class QToolBar;
class IDataSourceSwitch;

// The main window: a multiple-document frame with the menus, the tool bars, the data-source
// list, the navigation bar and the status bar. It owns no data of its own: every command opens a
// window through the window registry, starts an outside program, or hands Save, Refresh and Print
// to the active child window.
//
// What a child window provides, through the interfaces of WindowInterfaces.h (all optional; a
// window without one makes the command do nothing):
// - its object name is its form name ("frmCustomer"): Save and Refresh choose by it;
// - IChildCommands for File > 保存 and 刷新;
// - IViewTabs: the main window sets the view's tab quietly (SetViewTab) and then calls
//   TabControl1Change (list windows);
// - IRecordWindow, loaded with -1 for a new record (record editors), IChannelWindow (the
//   composition window), and ISavedNotify (the action editor), pointed at the action list's
//   refresh while the editor is shown from here;
// - ITransferDialog (import and export) and IIdReceiver (envelopes) where the command sets them.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // VARQ's icon: the main window's, which its child windows take over, and the application's.
    static QIcon ProgramIcon();

    QMdiArea* MDIClient;
    NavBar* fcOutlookBar1;
    QToolBar* tbrMain;
    QToolBar* tbrClientList;
    QComboBox* cbxeClientList;
    QStatusBar* sbrMain;
    QLabel* sbrPanel0; // hints and status texts
    QLabel* sbrPanel1; // today's date
    QLabel* sbrPanel2; // the time of day
    QTimer* Timer1;

    // The current printer, as the printer set-up dialog leaves it.
    QPrinter* Printer() const { return m_printer; }

    // Shows the child window of a form class inside the work area: the one already open is brought
    // to the front, else a new one is made. prepare runs before it is shown. nullptr when the form
    // is not registered.
    QWidget* OpenChildWindow(const QString& formClass, const std::function<void(QWidget*)>& prepare = {});
    // The active child window, or nullptr.
    QWidget* ActiveChild() const;

    // Closes every child window, the front one first; false when one stays open (an editor whose
    // save failed), which keeps the ones behind it.
    bool CloseAllChildren();
    // The window was closed: the program ends (closeEvent).
    bool IsEnding() const { return m_ending; }
    // Ends the program at once, as when the session ends (SIGTERM, SIGHUP): nobody may be there to
    // answer the record editors' questions, so none is asked and unsaved changes are dropped, as a
    // kill would drop them; every other window is closed and the event loop ends.
    void EndNow();
    // The switch between the own business data and a LAN client's (the data-source list); nullptr
    // when none was installed (DataSourceList.h).
    IDataSourceSwitch* DataSource() const { return m_dataSource.get(); }

    // Enables exactly the commands whose windows are registered, except those that write while the
    // data in use may only be viewed (ViewOnlyData.h); called again after each switch of the data.
    void UpdateCommands();

    // The part of a hint the status bar shows: the text after the first "|", or the whole hint.
    static QString HintLongPart(const QString& hint);

    // Closes the child window in front (as 返回); Ctrl+Tab and Ctrl+Shift+Tab move between them.
    static inline const QKeySequence CloseChildKey{Qt::CTRL | Qt::Key_F4};

public slots:
    void FormShow();
    void Timer1Timer();
    void NewActionClick();
    void SaveClick();
    void RefreshClick();
    void PrintClick();
    void PrintSetupClick();
    void BackClick();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The menus' and the tool bar's commands as one table (MainCommands.cpp): text, hint, object
    // name, shortcut, icon, what each runs, and the forms and commands it needs registered.
    struct CommandRow;
    static const QList<CommandRow>& CommandTable();
    QAction* commandOf(const CommandRow& row);
    void needs(QObject* control, const QStringList& forms);
    void buildMenus();
    void buildToolBars();
    void buildNavigation();
    void buildStatusBar();

    void showListView(const QString& formClass, int tabIndex);
    void newRecord(const QString& formClass);
    void showSharedDialog(const QString& formClass, const std::function<void(QWidget*)>& prepare);
    void runDialogOnce(const QString& formClass, const std::function<void(QWidget*)>& prepare = {});
    void showKeptDialog(const QString& formClass);
    void openCompose(int channel);
    void openImport(int kind);
    void openExport(int kind);
    void upgradeOldData();
    void restoreData();
    // After a restore or an upgrade that did not replace the data: the session holds its shared use
    // lock again, waiting for it as at the start, or ends.
    void keepSessionLock();
    void showClientList();
    void openPasswordBook();
    void FillDataSourceList();

    struct Need {
        QPointer<QObject> control;
        QStringList forms;
        QStringList commands; // registered commands (WindowRegistry::registerCommand)
        bool writes = false;  // not while the data in use may only be viewed
    };
    QList<Need> m_needs;
    QHash<QString, QPointer<QMdiSubWindow>> m_children;
    QHash<QString, QPointer<QWidget>> m_kept;
    QPrinter* m_printer;
    std::unique_ptr<IDataSourceSwitch> m_dataSource;
    bool m_ending = false;
};

extern TfrmMain* frmMain;
