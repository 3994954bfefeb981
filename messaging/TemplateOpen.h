#pragma once

#include "TemplateCommon.h"

#include <QDialog>

class NavBar;
class QAction;
class QComboBox;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QStandardItem;
class QStandardItemModel;
class QToolButton;
class QTreeView;

// The template picker: chooses a message template to load into the composition window, or one to
// save its text into (an existing one after a question, or a new one whose file starts as a copy of
// "NullTemplate"). Templates are grouped in three kinds (e-mail, short message, fax), each holding
// classes; the picker also makes, renames and deletes classes and templates. The opener creates it
// for each use, sets the mode and the allowed kinds, and reads the chosen template after OK.
class TfrmTemplateOpen : public QDialog, public ITemplatePicker {
    Q_OBJECT
public:
    explicit TfrmTemplateOpen(QWidget* parent = nullptr);

    // ITemplatePicker
    void SetSaveMode(bool saveMode) override;
    void SetAllowedTypes(int kinds) override;
    TActionTemplate chosenTemplate() const override { return ChosenTemplate; }

    // A folder of the drop-down: a kind (ClassId -1) or a class of that kind.
    struct Folder {
        int Type = EmailTemplate;
        int ClassId = -1;
        bool isKind() const { return ClassId < 0; }
        bool operator==(const Folder&) const = default;
    };
    // Row kinds of the list.
    enum RowKind { ClassRow = 0, TemplateRow = 1 };

    void ShowFolder(const Folder& folder);
    Folder CurrentFolder() const { return m_history.isEmpty() ? Folder{} : m_history.last(); }
    int HistoryCount() const { return int(m_history.size()); }
    int RowCount() const;
    QString RowName(int row) const;
    RowKind RowKindOf(int row) const;
    void SelectRow(int row); // -1 clears the selection
    int SelectedRow() const;
    // Renames the row as an in-place edit would.
    void RenameRow(int row, const QString& name);
    // 1 large icons, 2 small icons, 3 list, 4 details.
    int ViewStyle() const { return m_viewStyle; }
    void SetViewStyle(int style);

    const QList<TTemplateClass>& Classes() const { return m_classes; }
    const QList<TActionTemplate>& Templates() const { return m_templates; }

    bool SaveMode = false;
    int AllowedKinds = 0;
    TActionTemplate ChosenTemplate;

    NavBar* fcOutlookBar1;
    QComboBox* cbxSearchRange;
    QToolButton* tbnBack;
    QToolButton* tbnUp;
    QToolButton* tbnNew;
    QToolButton* tbnDelete;
    QToolButton* tbnView;
    QAction* mniLargeIcon;
    QAction* mniSmallIcon;
    QAction* mniList;
    QAction* mniReport;
    QStackedWidget* ListView1;   // one model in two views: icons and list, or details
    QListView* lvwIcons;
    QTreeView* lvwDetails;
    QLineEdit* edtTemplateName;
    QComboBox* cbxTemplateTypes;
    QPushButton* btnOpen;
    QPushButton* btnCancel;

    void tbnBackClick();
    void tbnUpClick();
    void tbnNewClick();
    void tbnDeleteClick();
    void btnOpenClick();
    void RowDoubleClicked(int row);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void buildSearchRange();
    int comboIndexOf(const Folder& folder) const;
    void SelectionChanged();
    void NameEdited();
    void UpdateOpenButton();
    void ItemRenamed(QStandardItem* item);
    void HighlightKind(int type);
    int classIndex(int classId) const;
    int templateIndex(int templateId) const;
    int rowKey(int row) const;
    bool allowed(int type) const { return AllowedKinds & (1 << type); }
    bool ConfirmReplace(const TActionTemplate& t);
    bool SaveNewTemplate(const QString& name, int classId);
    void addClassRow(const TTemplateClass& c);
    void addTemplateRow(const TActionTemplate& t);
    void reportError(const QString& what, const QString& error);

    QStandardItemModel* m_model;
    QList<TTemplateClass> m_classes;
    QList<TActionTemplate> m_templates;
    QList<Folder> m_history;
    int m_viewStyle = 3;
    bool m_filling = false;
};
