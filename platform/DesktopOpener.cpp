#include "DesktopOpener.h"

#include "ProcessStarter.h"
#include "Prompt.h"
#include "SettingsStore.h"

#include <QRegularExpression>

namespace DesktopOpener {

bool open(const QString& target)
{
    if (target.trimmed().isEmpty())
        return false;
    const QString opener = SettingsStore::value(QStringLiteral("Programs/Opener"), QStringLiteral("xdg-open"));
    // "--" would be taken as a file by xdg-open; a target that starts with "-" is made a path instead.
    QString arg = target;
    if (arg.startsWith(QLatin1Char('-')))
        arg.prepend(QStringLiteral("./"));
    return ProcessStarter::startDetached(opener, {arg});
}

WebOpen openWebAddress(const QString& address, QWidget* parent)
{
    QString target = address.trimmed();
    if (target.isEmpty())
        return WebOpen::Failed;
    // A scheme is letters, digits, "+", "-" and "." before the first ":"; "host:8080" names a
    // port, not a scheme.
    static const QRegularExpression schemeForm(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d+(?:[/?#]|$))"));
    static const QStringList plainSchemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                          QStringLiteral("mailto")};
    const QRegularExpressionMatch m = schemeForm.match(target);
    bool plain = false;
    if (m.hasMatch()) {
        plain = plainSchemes.contains(m.captured(1).toLower());
    } else if (target.at(0).isLetterOrNumber()) { // "www.example.com/a": a host, not a path
        target.prepend(QStringLiteral("http://"));
        plain = true;
    }
    if (!plain
        && !Prompt::question(QStringLiteral("“%1”不是网页或邮件地址，打开它可能会打开本机的文件或运行程序。\n"
                                            "您确定要打开吗？")
                                 .arg(target),
                             parent, QStringLiteral("提示")))
        return WebOpen::Declined;
    return open(target) ? WebOpen::Opened : WebOpen::Failed;
}

} // namespace DesktopOpener
