/*
 * Reads and writes the registered-client list kept in an INI file in the program folder. Each call
 * loads or saves the whole file anew, and no state is kept between calls. LoadRegisteredClients
 * collects Caption/Path pairs from numbered sections and merges them into the caller's list
 * through SetRegisteredClient, which matches by caption. SaveRegisteredClients builds a fresh file
 * from the list.
 */
#include "RegisteredClients.h"

#include "AppPaths.h"
#include "IniFile.h"

#include <QMap>
#include <QRegularExpression>

namespace {
const QString ListSection = QStringLiteral("ClientList");
const QString CountKey = QStringLiteral("Count");
const QString CaptionKey = QStringLiteral("Caption");
const QString PathKey = QStringLiteral("Path");
} // namespace

QString RegisteredClientsFile()
{
    return AppPaths::programFile(QStringLiteral("RegisterClientInfo.ini"));
}

QString ReadClientRegisterIni(const QString& section, const QString& key, const QString& defaultValue)
{
    IniFile ini;
    ini.load(RegisteredClientsFile(), nullptr, IniFile::Writer::ThisSystem);
    return ini.hasKey(section, key) ? ini.value(section, key) : defaultValue;
}

void SetRegisteredClient(TRegisteredClients& clients, const QString& caption, const QString& path)
{
    for (TRegisteredClient& c : clients) {
        if (c.first == caption) {
            c.second = path;
            return;
        }
    }
    clients.append({caption, path});
}

int LoadRegisteredClients(TRegisteredClients& clients)
{
    IniFile ini;
    ini.load(RegisteredClientsFile(), nullptr, IniFile::Writer::ThisSystem);
    QStringList sections;
    bool whole = false;
    // The text is trimmed before parsing. A missing key gives "0", which parses, so nothing is
    // read and no sections are scanned. A value such as "abc" or an empty one sets whole to false
    // and switches to the scan below. A negative count parses but reads nothing.
    const int count = ini.value(ListSection, CountKey, QStringLiteral("0")).trimmed().toInt(&whole);
    if (whole) {
        for (int i = 0; i < count; ++i)
            sections << QStringLiteral("Client%1").arg(i);
    } else {
        // No count to go by: the numbered sections the file has, in their order.
        static const QRegularExpression numbered(QStringLiteral("^Client(\\d+)$"),
                                                 QRegularExpression::CaseInsensitiveOption);
        // Keyed by number, so the sections come out in numeric order: Client10 follows Client2
        // rather than sorting as text. Two sections with the same number, such as Client1 and
        // client01, keep only the one listed later.
        QMap<qulonglong, QString> byNumber;
        for (const QString& s : ini.sections()) {
            const auto m = numbered.match(s);
            if (m.hasMatch())
                byNumber.insert(m.captured(1).toULongLong(), s);
        }
        sections = byNumber.values();
    }
    int read = 0;
    for (const QString& section : std::as_const(sections)) {
        const QString caption = ini.value(section, CaptionKey);
        const QString path = ini.value(section, PathKey);
        // A skipped section is not counted in the returned total.
        if (caption.isEmpty() || path.isEmpty())
            continue;
        SetRegisteredClient(clients, caption, path);
        ++read;
    }
    return read;
}

bool SaveRegisteredClients(const TRegisteredClients& clients, QString* error)
{
    IniFile ini;
    // The IniFile starts empty and is never loaded, so anything in the old file that is not
    // written here is dropped.
    ini.setValue(ListSection, CountKey, QString::number(clients.size()));
    for (int i = 0; i < clients.size(); ++i) {
        const QString section = QStringLiteral("Client%1").arg(i);
        ini.setValue(section, CaptionKey, clients.at(i).first);
        ini.setValue(section, PathKey, clients.at(i).second);
    }
    return ini.save(RegisteredClientsFile(), error);
}
