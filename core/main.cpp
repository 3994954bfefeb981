#include "CoreWindows.h"
#include "InfoLibWindows.h"
#include "MessagingWindows.h"
#include "ProgramStartup.h"
#include "RecordsWindows.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Money, dates and numbers are shown the way a Chinese desktop shows them, whatever LANG says.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    RegisterCoreWindows();
    RegisterRecordsWindows();
    RegisterMessagingWindows();
    RegisterInfoLibWindows();

    ProgramStartup startup;
    if (!startup.Run())
        return 0;
    return app.exec();
}
