#pragma once

#include <QString>

class QWidget;

// Opens files, folders and web or mail addresses with the desktop's own program. The opener
// command is "xdg-open" unless the settings store names another (Programs/Opener); the target is
// handed over as one argument, never as a shell line.
namespace DesktopOpener {

bool open(const QString& target);

// Web addresses the user keeps or imports (a favourites file may hold anything): http, https, ftp
// and mailto addresses go to the opener at once. Any other scheme (file:, smb:, javascript:...)
// can open the machine's own files or programs, so the user is asked first, the address named.
// An address without a scheme that starts with a letter or digit names a host and is opened as
// http; one that starts otherwise ("/home/...", "~/...", "./...") is a local path and is asked
// about like another scheme.
enum class WebOpen { Opened, Declined, Failed };
WebOpen openWebAddress(const QString& address, QWidget* parent = nullptr);

} // namespace DesktopOpener
