#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box: product, version and where to find support. Created once at start-up and shown
// modally by the main window's Help menu and by the envelope printing windows.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    ~TfrmAbout() override;

    QLabel* lblProduct;
    QLabel* lblVersion;
    QLabel* lblTelephone;
    QLabel* lblMail;
    QPushButton* btnSysInfo;
    QPushButton* btnClose;

public slots:
    void btnSysInfoClick();
    void lblMailClick();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TfrmAbout* frmAbout;
