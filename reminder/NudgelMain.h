#pragma once

#include <QIcon>
#include <QTimer>
#include <QWidget>

#include "DatabaseUseLock.h"
#include "DbConnection.h"
#include "DbQuery.h"
#include "MailSender.h"
#include "ReminderSound.h"

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace Nudgel {

// The reminder program's main window. It is never shown: it owns the tray icon and its menu, the
// one-second check of the business database, the reminder windows and the outside mail sender.
// (It lives in its own namespace because the main program's window has the same class name.)
class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The database file the check watches: "Database/VARQ.mdb" of the program folder, always the
    // local one, whatever data source the main program shows.
    static QString databaseFile();
    // The program's own icon (a bell), from the program's resources.
    static QIcon ProgramIcon();

    QTimer Timer_Nudgel;
    DbConnection ADOConnection_Nudgel;
    DbQuery ADOQuery_Nudgel;
    QMenu* PopupMenu1 = nullptr;
    QAction* mniExit = nullptr;
    QSystemTrayIcon* TrayIcon = nullptr; // none where the desktop has no tray
    MailSender mailSender;
    ReminderSound::Player sound;
    // Held shared while the program runs (and with it the mail sender it started): a restore or
    // an upgrade of the database waits until it has ended.
    DatabaseUseLock databaseUse{databaseFile()};

public slots:
    // One check: remind of every watched action that is due now.
    void Timer_NudgelTimer();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class CheckEnd { Again, Stop };
    CheckEnd check();
    CheckEnd failed(const QString& error, bool busy);
    void remind(const QString& text);
};

} // namespace Nudgel
