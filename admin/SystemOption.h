#pragma once

#include <QDialog>

#include "SmtpProbe.h"
#include "WindowInterfaces.h"

class DbConnection;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TEnvelopeOptionPages;

// The options dialog "系统选项": the accounts used to send mail and short messages, and the fax
// settings, each kept in its one-row settings table. Every opening reads the rows afresh; OK
// checks every number first and then writes all rows in one transaction, Cancel writes nothing.
//
// Pages are added in their order after the fax page; a page that keeps a settings row adds its
// load to the constructor and its checks and its write to validateSettings()/writeSettings(),
// so that its row joins the one transaction.
class TfrmSystemOption : public QDialog, public IPagedDialog {
    Q_OBJECT

public:
    explicit TfrmSystemOption(QWidget* parent = nullptr);

    // The page shown first (0 mail, 1 short messages, 2 fax, 3 envelopes, 4 sender texts); openers
    // set it before showing.
    int ActivePageIndex() const;
    void SetActivePageIndex(int index) override;

    // How long each step of the mail-server test waits for the server.
    void setConnectionTimeout(int milliseconds) { m_connectionTimeoutMs = milliseconds; }

private slots:
    void BitBtn2Click();                  // 确定(&O)
    void BitBtn3Click();                  // 链接测试
    void cbxEmailUserDefaultPortClick();
    void edtEmailPortChange(const QString& text);

private:
    QWidget* CreateEmailPage();
    QWidget* CreateShortMessagePage();
    QWidget* CreateFaxPage();
    void LoadEmailSettings(DbConnection* connection);
    void LoadShortMessageSettings(DbConnection* connection);
    void LoadFaxSettings(DbConnection* connection);

    bool validateSettings();
    bool writeSettings(DbConnection* connection, QString* error);
    bool writeEmailRow(DbConnection* connection, QString* error);
    bool writeShortMessageRow(DbConnection* connection, QString* error);
    bool writeFaxRow(DbConnection* connection, QString* error);
    bool rejectField(QLineEdit* edit, const QString& message);

    QTabWidget* PageControl1 = nullptr;
    TEnvelopeOptionPages* m_envelopePages = nullptr; // 信封打印, 信封落款

    QLineEdit* edtEmailName = nullptr;
    QLineEdit* edtEmailAddress = nullptr;
    QLineEdit* edtEmailLogin = nullptr;
    QLineEdit* edtEmailPassword = nullptr;
    QLineEdit* edtEmailServer = nullptr;
    QLineEdit* edtEmailPort = nullptr;
    QCheckBox* cbxEmailUserDefaultPort = nullptr;
    QPushButton* BitBtn3 = nullptr;

    QComboBox* cbxShortMessageServer = nullptr;
    QLineEdit* edtShortMessageLogin = nullptr;
    QLineEdit* edtShortMessagePassword = nullptr;
    QLineEdit* edtShortMessageName = nullptr;

    QLineEdit* edtFaxName = nullptr;
    QLineEdit* edtStationID = nullptr;
    QLineEdit* edtDialPrefix = nullptr;
    QLineEdit* edtDialAttempts = nullptr;
    QLineEdit* edtRetryWait = nullptr;
    QLineEdit* edtModemInit = nullptr;
    QGroupBox* cbxFaxClass = nullptr;
    QGroupBox* cbxFaxV = nullptr;
    QButtonGroup* m_faxClassButtons = nullptr;
    QButtonGroup* m_faxVelocityButtons = nullptr;

    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // A stored provider code outside the list, written back as it was when the user chose none.
    QString m_storedIsp;
    // The test keeps the last whole-number port typed.
    quint16 m_smtpPort = 25;
    int m_connectionTimeoutMs = SmtpProbe::DefaultTimeoutMs;
};
