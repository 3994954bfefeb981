#pragma once

#include "WindowInterfaces.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The template editor: one template's name, plain text and remark, with buttons that insert merge
// fields. A template made here belongs to no class. The text lives in a file of the template
// folder; a new template gets a new time-named ".txt" file, an edited one keeps its file.
class TfrmActionTemplateProperty : public QDialog, public IRecordWindow, public ISavedNotify {
    Q_OBJECT
public:
    explicit TfrmActionTemplateProperty(QWidget* parent = nullptr);

    // Prepares the editor for the key; -1 a new template. False when the stored template cannot be
    // shown (its file name is refused or the row cannot be read); the message was shown.
    bool LoadTemplate(int key);
    bool LoadRecord(int key) override { return LoadTemplate(key); }
    // Validates and saves; false keeps the editor open.
    bool SaveTextTemplate();
    void SetOnSaved(std::function<void()> onSaved) override { OnSaved = std::move(onSaved); }

    int TemplateId = -1;
    QString FileName;
    int TemplateFormat = 0; // plain text only
    std::function<void()> OnSaved;

    QTabWidget* PageControl1;
    QLineEdit* edtSubject;
    QGroupBox* RadioGroup1;
    QRadioButton* rbnPlainText;
    QRadioButton* rbnHtml;
    QPushButton* btnInsertMobile;
    QPushButton* btnInsertContactName;
    QPushButton* btnInsertCustomerName;
    QPlainTextEdit* RichEdit2;
    QPlainTextEdit* mmoRemark;
    QPushButton* bbnOk;
    QPushButton* bbnCancel;

private:
    void InsertField(const QString& name);
    void FormatChanged();
};
