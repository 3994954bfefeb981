#pragma once

class QWidget;

// The picture bands that frame the login dialog and the change-password dialog: a top band that
// carries the product name and a thin bottom band.
QWidget* MakeLoginTopBand(QWidget* parent);
QWidget* MakeLoginBottomBand(QWidget* parent);
