#pragma once

class QDialog;
class QHBoxLayout;
class QPushButton;

// The button row of a small dialog, aligned to the right: "确定(&O)" (btnOK, the default button,
// accepts the dialog) and "取消(&C)" (btnCancel, rejects it). The caller places the row.
QHBoxLayout* NewOkCancelRow(QDialog* dialog, QPushButton** ok, QPushButton** cancel);
