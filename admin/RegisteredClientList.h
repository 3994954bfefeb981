#pragma once

#include <QDialog>

class LanRegistrationServer;
class QLabel;
class QPushButton;
class QStatusBar;
class TListView;

namespace LanRegistration {
struct Message;
}

// The server side of LAN sharing: while shown, it takes the registrations of other copies of the
// program (each confirmed by the user), lists the registered clients and lets the user remove
// them. The list is written to "RegisterClientInfo.ini" when the window closes.
class TfrmRegisteredClientList : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRegisteredClientList(QWidget* parent = nullptr);
    ~TfrmRegisteredClientList() override;

    TListView* lvwClientList; // caption, path
    QPushButton* BitBtn2;     // 删除选择的客户端(&D)
    QPushButton* BitBtn3;     // 关闭(&C)
    QStatusBar* sbrRegister;
    QLabel* sbrRegisterPanel;
    LanRegistrationServer* ServerSocket1;

public slots:
    void BitBtn2Click();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void registrationReceived(int peer, const QString& hostName, const LanRegistration::Message& message);
    void saveList();

    bool m_waitingForPrompts = false; // the server is to report again once no prompt is open
};
