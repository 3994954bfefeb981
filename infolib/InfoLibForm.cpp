/*
 * Shared helpers for the info-library windows and editors: plain buttons, the editor's four-button
 * row, the two-page search and maintenance tab control, Enter as Tab in dialogs, a view-only look
 * and selecting a combo item by its text.
 */
#include "InfoLibForm.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace InfoLibForm {

QPushButton* newButton(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    // Without this, a button in a dialog would become auto-default and Enter in a field would
    // press it; with it, enterMovesFocus can make Enter move the focus instead.
    button->setAutoDefault(false);
    return button;
}

EditorButtons newEditorButtons(QWidget* dialog, const QString& fourthText, const QString& fourthName)
{
    // The order here follows the order of EditorButtons' fields; the row goes into no layout here,
    // so the caller must add it.
    EditorButtons b{newButton(QStringLiteral("保存并新建"), QStringLiteral("btnSaveAndNew"), dialog),
                    newButton(QStringLiteral("保存并关闭"), QStringLiteral("btnSaveAndClose"), dialog),
                    newButton(QStringLiteral("关闭"), QStringLiteral("btnClose"), dialog),
                    newButton(fourthText, fourthName, dialog), new QHBoxLayout};
    for (QPushButton* button : {b.saveAndNew, b.saveAndClose, b.close, b.fourth})
        b.row->addWidget(button);
    return b;
}

ListPages newListPages(QWidget* window)
{
    ListPages p;
    p.control = new QTabWidget(window);
    p.control->setObjectName(QStringLiteral("PageControl1"));
    // The pages have no parent until addTab gives them to the tab widget.
    p.search = new QWidget;
    p.search->setObjectName(QStringLiteral("TabSheet1"));
    p.keep = new QWidget;
    p.keep->setObjectName(QStringLiteral("TabSheet2"));
    p.control->addTab(p.search, QStringLiteral("查询"));
    p.control->addTab(p.keep, QStringLiteral("维护"));
    // The buttons are parented to the maintenance page but not laid out; callers place them.
    p.btnNew = newButton(QStringLiteral("  新 建 "), QStringLiteral("btnNew"), p.keep);
    p.btnDelete = newButton(QStringLiteral(" 删 除 "), QStringLiteral("btnDelete"), p.keep);
    p.btnEdit = newButton(QStringLiteral(" 编 辑 "), QStringLiteral("btnEdit"), p.keep);
    return p;
}

namespace {
class EnterMovesFocus : public QObject {
public:
    explicit EnterMovesFocus(QDialog* dialog) : QObject(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Every event other than Return or Enter pressed in a line edit, combo or spin box passes
        // through untouched.
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !(qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)))
            return false;
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->view() && combo->view()->isVisible())
            return false; // Enter picks from the open list
        // The dialog moves the focus on from the field: a date field given the Tab itself would
        // move between its own parts.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // Sends a synthetic Tab to the dialog that owns the filter; returning true swallows the
        // Enter, so no default button fires.
        QCoreApplication::sendEvent(parent(), &tab);
        return true;
    }
};
} // namespace

void enterMovesFocus(QDialog* dialog)
{
    // One filter, owned by the dialog, serves all fields; only fields that already exist get it,
    // so call this after the dialog is built.
    auto* filter = new EnterMovesFocus(dialog);
    const auto edits = dialog->findChildren<QLineEdit*>();
    for (QLineEdit* edit : edits)
        edit->installEventFilter(filter);
    const auto combos = dialog->findChildren<QComboBox*>();
    for (QComboBox* combo : combos)
        combo->installEventFilter(filter);
    const auto dates = dialog->findChildren<QAbstractSpinBox*>();
    for (QAbstractSpinBox* date : dates)
        date->installEventFilter(filter);
}

void enterViewMode(std::initializer_list<QWidget*> commands, std::initializer_list<QWidget*> readOnly,
                   std::initializer_list<QWidget*> disabled)
{
    for (QWidget* command : commands)
        command->setEnabled(false);
    // Paints both the field and its background in the palette's Light colour, so view-only fields
    // look different from editable ones.
    auto showAsViewOnly = [](QWidget* control) {
        QPalette p = control->palette();
        const QColor light = p.color(QPalette::Light);
        p.setColor(QPalette::Base, light);
        p.setColor(QPalette::Window, light);
        control->setPalette(p);
    };
    // Only QLineEdit and QPlainTextEdit become read-only; other widgets in this list are only
    // recoloured.
    for (QWidget* field : readOnly) {
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->setReadOnly(true);
        else if (auto* text = qobject_cast<QPlainTextEdit*>(field))
            text->setReadOnly(true);
        showAsViewOnly(field);
    }
    for (QWidget* field : disabled) {
        field->setEnabled(false);
        showAsViewOnly(field);
    }
}

bool selectText(QComboBox* combo, const QString& text)
{
    // Empty text never matches; MatchFixedString compares case-insensitively, and on no match the
    // current index stays as it was and the result is false.
    const int index = text.isEmpty() ? -1 : combo->findText(text, Qt::MatchFixedString);
    if (index >= 0)
        combo->setCurrentIndex(index);
    return index >= 0;
}

} // namespace InfoLibForm
