#pragma once

#include <QObject>
#include <QString>

class QComboBox;
class QDialog;
class QPushButton;
class QWidget;

// Small pieces the editors and lists of the information library share.
namespace InfoLibForm {

QPushButton* newButton(const QString& text, const QString& objectName, QWidget* parent);

// Enter in a one-line field or a combo of the dialog moves to the next control instead of
// pressing the default button, as the editors are typed through from top to bottom.
void enterMovesFocus(QDialog* dialog);

// Shows a control that only displays a record in the system's colour for light 3D surfaces.
void showAsViewOnly(QWidget* control);

// Selects the combo's item with this text (letter case ignored); false when there is none.
bool selectText(QComboBox* combo, const QString& text);

} // namespace InfoLibForm
