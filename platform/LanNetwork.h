#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What LAN sharing needs of the machine: the network neighbourhood (workgroups and their
// computers), a hidden share of a folder, and where the shares of other computers are mounted here.
// The browser and the share service are interfaces so that tests stand their own in place of
// Samba's tools; by default they run Samba's `smbtree` and `net usershare`, directly and never
// through a shell (the commands are settings: Programs/SmbTree, Programs/Net).

struct LanWorkgroup {
    QString name;
    QStringList computers; // host names without the leading "\\"
};

class LanNetworkBrowser {
public:
    virtual ~LanNetworkBrowser() = default;
    // The workgroups with their computers, in the order found. A network that cannot be browsed
    // gives an empty list; false with a message in the system's words only when the tool that
    // lists it is missing.
    virtual bool listWorkgroups(QList<LanWorkgroup>* workgroups, QString* error) = 0;
};

class LanShareService {
public:
    virtual ~LanShareService() = default;
    // Shares the folder under the name: read and change rights for the network users the server
    // authenticates, no guest access. False with a message in the system's words.
    virtual bool addShare(const QString& shareName, const QString& folder, QString* error) = 0;
};

namespace LanNetwork {

// The services in use: the stand-in set last, else Samba's. The caller keeps ownership of a
// stand-in; null returns to Samba's.
LanNetworkBrowser* browser();
void setBrowser(LanNetworkBrowser* browser);
LanShareService* shareService();
void setShareService(LanShareService* service);

// Reads the output of `smbtree -N -S`: a workgroup per line at the left margin, its computers
// indented below as "\\HOST  comment".
QList<LanWorkgroup> ParseSmbTree(const QString& output);

// The TCP port of the registration (setting Lan/Port, 1024 when unset; 0 lets the server take any
// free port).
quint16 RegistrationPort();

// Where this machine mounts the shares of other computers (setting Lan/MountRoot; by default the
// desktop's own mounts under /run/user/<uid>/gvfs).
QString MountRoot();

// Splits "\\host\share" into its parts. Only a plain host name or address and a share name
// without path separators pass, so a path that comes from the network can never point outside
// the mount root.
bool ParseSharePath(const QString& path, QString* host, QString* share);

// The folder under the mount root that holds the share "\\host\share": the desktop's mount
// ("smb-share:server=host,share=share") or "host/share", letter case ignored. Empty when the path
// is not a share path or the share is not mounted here.
QString MountedShareFolder(const QString& sharePath);

} // namespace LanNetwork
