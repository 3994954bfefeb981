#pragma once

#include <QString>

// Opens files, folders and web or mail addresses with the desktop's own program. The opener
// command is "xdg-open" unless the settings store names another (Programs/Opener); the target is
// handed over as one argument, never as a shell line.
namespace DesktopOpener {

bool open(const QString& target);

} // namespace DesktopOpener
