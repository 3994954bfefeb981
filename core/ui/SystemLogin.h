#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The login dialog: one password guards the business database that the business data module's
// connection points at. OK means the password was right; any other result means the user gave up.
// Created once at start-up and reused by the data-source switch.
class TfrmSystemLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSystemLogin(QWidget* parent = nullptr);
    ~TfrmSystemLogin() override;

    QLineEdit* LabeledEdit1;
    QPushButton* BitBtn1; // 登录(&L)
    QPushButton* BitBtn2; // 取消(&C)
    QPushButton* BitBtn3; // 修改口令(&M)

public slots:
    void BitBtn1Click();
    void BitBtn3Click();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TfrmSystemLogin* frmSystemLogin;
