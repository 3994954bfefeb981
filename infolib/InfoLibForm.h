#pragma once

#include <QObject>
#include <QString>

#include <initializer_list>

class QComboBox;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QTabWidget;
class QWidget;

// Small pieces the editors and lists of the information library share.
namespace InfoLibForm {

QPushButton* newButton(const QString& text, const QString& objectName, QWidget* parent);

// The button row of the editors: "保存并新建", "保存并关闭", "关闭" and a fourth of the editor's own.
struct EditorButtons {
    QPushButton* saveAndNew;
    QPushButton* saveAndClose;
    QPushButton* close;
    QPushButton* fourth;
    QHBoxLayout* row;
};
EditorButtons newEditorButtons(QWidget* dialog, const QString& fourthText, const QString& fourthName);

// The two pages of the list windows, "查询" (shown first only when asked) and "维护", with the
// maintenance commands new, delete and edit made on the second page (the caller places them).
struct ListPages {
    QTabWidget* control;
    QWidget* search;
    QWidget* keep;
    QPushButton* btnNew;
    QPushButton* btnDelete;
    QPushButton* btnEdit;
};
ListPages newListPages(QWidget* window);

// Enter in a one-line field, a combo or a date field of the dialog moves to the next control instead of
// pressing the default button, as the editors are typed through from top to bottom.
void enterMovesFocus(QDialog* dialog);

// View mode of an editor: the commands that would save are disabled, the read-only fields (line
// or text edits) and the disabled ones are all shown in the system's colour for light 3D surfaces.
void enterViewMode(std::initializer_list<QWidget*> commands, std::initializer_list<QWidget*> readOnly,
                   std::initializer_list<QWidget*> disabled);

// Selects the combo's item with this text (letter case ignored); false when there is none.
bool selectText(QComboBox* combo, const QString& text);

} // namespace InfoLibForm
