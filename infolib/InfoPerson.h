#pragma once

#include "InfoListProperty.h"
#include "InfoListWindow.h"

class QLineEdit;

// The password book: the information list of personal records, opened only through its password
// prompt. The entries' contents are sealed in the database and shown opened while the window is
// up; the search on 内容 runs on the opened contents.
class TfrmInfoPerson : public TInfoListWindow {
    Q_OBJECT
public:
    explicit TfrmInfoPerson(QWidget* parent = nullptr);
    ~TfrmInfoPerson() override;

protected:
    TfrmInfoListProperty* createEditor() override;
    void recordDoubleClicked(int record) override;
    bool secondFieldInSql() const override { return false; }
    void filterSecondField(const QString& text) override { m_contentFilter = text; }

private:
    QString m_contentFilter;
};

// One record of the password book; its content is sealed when saved.
class TfrmInfoPersonProperty : public TfrmInfoListProperty {
    Q_OBJECT
public:
    explicit TfrmInfoPersonProperty(QWidget* parent = nullptr);

protected:
    QString storedValue(const QString& typed) const override;
};

// The password book's prompt, asked at every opening of the book.
class TfrmTestNoteBookPass : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTestNoteBookPass(QWidget* parent = nullptr);

    QLineEdit* edtPassword;
    QPushButton* btnOK;
    QPushButton* btnChange;
    QPushButton* btnCancel;

public slots:
    void CheckPassword();
};

// Changes the password book's password.
class TfrmChangeNoteBookPass : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChangeNoteBookPass(QWidget* parent = nullptr);

    QLineEdit* edtOldPassword;
    QLineEdit* edtNewPassword;
    QLineEdit* edtConfirmPassword;
    QPushButton* btnOK;
    QPushButton* btnCancel;

public slots:
    void ChangePassword();
};
