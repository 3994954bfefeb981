#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include "DataSetModel.h"
#include "LazyConnection.h"

// The reference data module: one connection per reference database, a second connection to the
// business database (ADOConnection_Main), the data sets the information library's grids show, and
// the generic routines that read the rows windows fill combos and lists with, run statements and add
// named rows. (The filling of the controls themselves is in ResourceDataControls.h of the user
// interface.)
//
// Connections open on first use. The routines that read rows or run statements answer false
// when the database refuses; the reason is in lastError() for the caller to show. When a routine
// is called without the arguments it needs it shows its own message and answers false with an
// empty lastError(). Values typed by the user travel as named parameters (":Name" in the statement
// or tail, the value in `parameters`): a text is converted by the kind of the column it is named
// after, an integer or a number is bound as it is.
class TDataModuleResourceData : public QObject {
    Q_OBJECT
public:
    explicit TDataModuleResourceData(QObject* parent = nullptr);
    ~TDataModuleResourceData() override;

    // Sets every connection's database file in the program's Database folder; opens nothing.
    void DataModuleCreate();
    // Points ADOConnection_Main at another business database (a LAN data source); the data sets on
    // it close. The reference connections stay on the local files.
    void SetMainDatabaseFile(const QString& filePath, DbAccess access = DbAccess::ReadWrite);

    TLazyConnection ADOConnection_Train;           // "TrainTime.mdb"
    TLazyConnection ADOConnection_Aero;            // "AeroTime.mdb"
    TLazyConnection ADOConnection_PostalCode;      // "PostalCode.mdb"
    TLazyConnection ADOConnection_MobileTelephone; // "MobileTelephone.mdb"
    TLazyConnection ADOConnection_Bus;             // "Bus.mdb"
    TLazyConnection ADOConnection_Main;            // the business database "Varq.mdb"

    // On ADOConnection_Main.
    TDataSetModel ADOQuery_Financing;
    TDataSetModel ADOQuery_IncomeAndExpensesType;
    TDataSetModel ADOQuery_FinancingTemp;
    TDataSetModel ADOQuery_WebURL;
    TDataSetModel ADOQuery_WebURLType;
    TDataSetModel ADOQuery_IndividualInfo;
    TDataSetModel ADOQuery_IndividualInfoType;
    TDataSetModel ADOQuery_CommonTools;
    TDataSetModel ADOQuery_CommonToolsType;
    TDataSetModel ADOQuery_ProductType;
    TDataSetModel ADOQuery_Temp;
    // On ADOConnection_MobileTelephone.
    TDataSetModel ADOQuery_MobileTelephone;
    TDataSetModel ADOQuery_MobileTelephoneType;
    TDataSetModel ADOQuery_MobileTelephoneCity;
    // On ADOConnection_PostalCode.
    TDataSetModel ADOQuery_PostalCode;
    // On ADOConnection_Aero.
    TDataSetModel ADOQuery_AeroTime;
    TDataSetModel ADOQuery_Airways;
    TDataSetModel ADOQuery_AeroBeginStation;
    TDataSetModel ADOQuery_EndAeroStation;
    // On ADOConnection_Train.
    TDataSetModel ADOQuery_TrainNumber;
    TDataSetModel ADOQuery_TrainArea;
    TDataSetModel ADOQuery_PassbyStation;
    TDataSetModel ADOQuery_TrainProvince;
    TDataSetModel ADOQuery_TrainBeginStation;
    TDataSetModel ADOQuery_TrainLine;
    TDataSetModel ADOQuery_TrainType;
    TDataSetModel ADOQuery_TrainEndStation;
    // On ADOConnection_Bus.
    TDataSetModel ADOQuery_Bus;

    // The rows of "select Distinct(name), value from table" + tail, or with '' in place of a field not
    // given: field 0 and field 1 of each row as texts, untrimmed, appended to rows. On connection,
    // else a temporary one on connectionString (a database file).
    bool LoadNameValueRows(TLazyConnection* connection, const QString& connectionString, const QString& table,
                           const QString& nameField, const QString& valueField, const QString& tail,
                           QList<QPair<QString, QString>>& rows, const QVariantMap& parameters = {});
    // One row of a list: fields k, k+1... of the statement's row as texts (the caption first), and
    // as key text fields 0 to k-1 each followed by "#@#@". Values are not trimmed.
    struct TListRow {
        QString key;
        QStringList texts;
    };
    bool LoadListRows(TLazyConnection* connection, const QString& connectionString, const QString& statement, int k,
                      QList<TListRow>& rows, const QVariantMap& parameters = {});
    // Runs a statement that returns no rows.
    bool UpdateData(TLazyConnection* connection, const QString& connectionString, const QString& statement,
                    const QVariantMap& parameters = {});
    bool ExecuteSqlOn(TLazyConnection* connection, const QString& statement, const QVariantMap& parameters = {});

    // Adds a row with this name unless the table has one already (then shows that it exists). A
    // table with an `ID` column gets the next key of NextIdOf, others the key the database assigns.
    bool AddUniqueNameRow(TLazyConnection* connection, const QString& connectionString, const QString& table,
                          const QString& nameColumn, const QString& name);

    // The key for a new row: one more than the largest key the table has ever held (1 for a table
    // that never held one). False when it cannot be read: the caller must not insert then. Run it
    // inside the transaction that inserts the row.
    [[nodiscard]] bool NextIdOf(TLazyConnection* connection, const QString& table, const QString& keyColumn, int* id);

    static QString CopyText(const QString& text) { return text; }

    QString lastError() const { return m_lastError; }

private:
    void setUpDataSets();

    QString m_lastError;
};

extern TDataModuleResourceData* DataModuleResourceData;
