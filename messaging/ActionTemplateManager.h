#pragma once

#include <QWidget>

class QAction;
class TListView;
class TfrmActionTemplateProperty;

// The template manager: a flat list of every template with new, edit, delete and open. It knows no
// template classes; the templates it makes belong to none. Created once and kept, not modal.
class TfrmActionTemplateManager : public QWidget {
    Q_OBJECT
public:
    explicit TfrmActionTemplateManager(QWidget* parent = nullptr);
    ~TfrmActionTemplateManager() override;

    // The statement of the list.
    static QString ListStatement();
    void RefreshTemplateList();
    void UpdateCommands();

    void acnNewExecute();
    void acnEditExecute();
    void acnDeleteExecute();
    void OpenTemplateFile();

    // The editor, made on first use and kept.
    TfrmActionTemplateProperty* Editor();

    QAction* acnNew;
    QAction* acnDelete;
    QAction* acnEdit;
    TListView* lvwActionTemplate;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void runEditor(int key);

    TfrmActionTemplateProperty* m_editor = nullptr;
};
