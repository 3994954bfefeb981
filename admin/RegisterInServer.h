#pragma once

#include <QDialog>

class LanRegistrationClient;
class QLabel;
class QLineEdit;
class QPushButton;
class TfrmNethoodListView;

// The client side of LAN sharing: shares this machine's "Database" folder under a hidden share and
// registers it, with the user's name, with the server picked from the network neighbourhood.
class TfrmRegisterInServer : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRegisterInServer(QWidget* parent = nullptr);

    QLabel* lblNote;
    QLineEdit* edtComputer; // filled only by the browser
    QPushButton* btnPreview;
    QLineEdit* edtUserName;
    QPushButton* btnRegister;
    QPushButton* btnClose;
    LanRegistrationClient* ClientSocket1;

    // Created on first use and kept.
    TfrmNethoodListView* NethoodListView();

public slots:
    void btnPreviewClick();
    void btnRegisterClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setButtonsEnabled(bool enabled);
    TfrmNethoodListView* m_nethood = nullptr;
};
