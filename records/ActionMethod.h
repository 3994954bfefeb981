#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Entering a new action method; the action editor opens it from its method combo's "-- 新建 --".
class TfrmActionMethod : public QDialog {
    Q_OBJECT
public:
    explicit TfrmActionMethod(QWidget* parent = nullptr);

    // Prepares the dialog for a new method (the only use: key -1).
    void LoadMethod(int key);
    QString MethodName() const;

    int MethodId = -1; // holds the new key after OK

private:
    void bbnOkClick();

    QLabel* lblPrompt;
    QLineEdit* edtMethodName;
    QPlainTextEdit* mmoRemark;
    QCheckBox* cbxCanUseTemplate;
    QCheckBox* cbxCanAutoexecute;
    QPushButton* bbnOk;
    QPushButton* bbnCancel;
};
