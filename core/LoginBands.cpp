/*
 * Builds the two label bands that frame the login dialogs. Both share one horizontal gradient
 * style, and each is a QLabel parented to the caller's widget with a fixed height, so the parent
 * deletes it and the caller's layout places it.
 */
#include "LoginBands.h"

#include "AppInfo.h"

#include <QLabel>

namespace {
const char* const BandStyle =
    "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f4e8c, stop:1 #8fb8e6);"
    "color: white;";
}

QWidget* MakeLoginTopBand(QWidget* parent)
{
    auto* band = new QLabel(AppInfo::ProductName, parent);
    band->setObjectName(QStringLiteral("pnlTop"));
    band->setStyleSheet(QLatin1String(BandStyle) + QStringLiteral("font-size: 26px; font-weight: bold; font-style: italic;"
                                                               "padding-left: 16px;"));
    band->setFixedHeight(64);
    return band;
}

QWidget* MakeLoginBottomBand(QWidget* parent)
{
    auto* band = new QLabel(parent);
    band->setObjectName(QStringLiteral("pnlBottom"));
    band->setStyleSheet(QLatin1String(BandStyle));
    band->setFixedHeight(12);
    return band;
}
