/*
 * A dialog over one category table's list of names: an edit for a new name, a grid of the names
 * already there, and buttons to save, save and start another, close, or delete the grid's current
 * name. SetCategoryTable must run before the dialog is shown, since every other method uses the
 * connection, table, name field and data set it stores. Saving goes through the data module's
 * AddUniqueNameRow; deleting runs a DELETE on the column keyColumn finds. After either succeeds,
 * reopenDataSet reloads the shared data set so the grid shows the change, while failures are
 * reported through Prompt and the dialog stays open.
 */
#include "InfoTypeProperty.h"

#include "AppInfo.h"
#include "DBGrid.h"
#include "DataModuleResourceData.h"
#include "DataSetModel.h"
#include "LazyConnection.h"
#include "Prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// What the schema's triggers answer when a category that is still used would be deleted.
const QString InUseText = QStringLiteral("此分类已经使用，不能删除！");
} // namespace

TfrmInfoTypeProperty::TfrmInfoTypeProperty(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInfoTypeProperty"));
    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    LabeledEdit1 = new QLineEdit(this);
    LabeledEdit1->setObjectName(QStringLiteral("LabeledEdit1"));
    lblName->setBuddy(LabeledEdit1);
    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // None of the buttons is auto-default, so Enter in the name edit presses no button.
    auto makeButton = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    btnSaveAndNew = makeButton("btnSaveAndNew", QStringLiteral("保存并新建"));
    btnSaveAndClose = makeButton("btnSaveAndClose", QStringLiteral("保存并关闭"));
    btnClose = makeButton("btnClose", QStringLiteral("关闭"));
    btnDelete = makeButton("btnDelete", QStringLiteral("删除分类"));

    auto* edit = new QHBoxLayout;
    edit->addWidget(lblName);
    edit->addWidget(LabeledEdit1, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btnSaveAndNew, btnSaveAndClose, btnClose})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnDelete);
    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addLayout(edit);
    left->addWidget(DBGrid1, 1);
    body->addLayout(left, 1);
    body->addLayout(buttons);
    setLayout(body);

    connect(btnSaveAndNew, &QPushButton::clicked, this, &TfrmInfoTypeProperty::saveAndNew);
    connect(btnSaveAndClose, &QPushButton::clicked, this, &TfrmInfoTypeProperty::saveAndClose);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmInfoTypeProperty::deleteCategory);
    resize(420, 360);
}

// The data set is shared with the grid; deleteCategory reads its rows and reopenDataSet reloads
// it.
void TfrmInfoTypeProperty::SetCategoryTable(const Table& table)
{
    Connection = table.connection;
    ConnectionString = table.connectionString;
    TableName = table.tableName;
    NameFieldName = table.nameFieldName;
    m_dataSet = table.dataSet;
    DBGrid1->setDataSet(m_dataSet);
    lblName->setText(table.labelCaption);
}

QString TfrmInfoTypeProperty::EditText() const
{
    return LabeledEdit1->text();
}

void TfrmInfoTypeProperty::showEvent(QShowEvent* event)
{
    // One column: the name field, whatever the table calls it.
    DBGrid1->setColumns({NameFieldName});
    DBGrid1->setColumnTitle(0, QStringLiteral("分类"));
    DBGrid1->setColumnWidth(0, 200);
    LabeledEdit1->setFocus();
    QDialog::showEvent(event);
}

// Picks the key column for a delete. With columns Name and RegionID in table Region, it returns
// RegionID; with an ID column it returns ID; with neither, the first column. It also falls back to
// ID when there is no connection, the connection fails, or no columns are read.
QString TfrmInfoTypeProperty::keyColumn() const
{
    DbConnection* db = Connection.data();
    const QStringList columns = db && Connection->Connect() ? db->columns(TableName) : QStringList();
    if (columns.contains(QStringLiteral("ID"), Qt::CaseInsensitive) || columns.isEmpty())
        return QStringLiteral("ID");
    const QString named = TableName + QStringLiteral("ID");
    return columns.contains(named, Qt::CaseInsensitive) ? named : columns.first();
}

// Returns false without a data module or when the row is not added; a message appears only when
// the data module kept an error text.
bool TfrmInfoTypeProperty::addName()
{
    TDataModuleResourceData* dm = DataModuleResourceData;
    if (!dm || !dm->AddUniqueNameRow(Connection.data(), ConnectionString, TableName, NameFieldName, LabeledEdit1->text())) {
        // A name that is there already was reported by AddUniqueNameRow; a refusal is told here.
        if (dm && !dm->lastError().isEmpty())
            Prompt::information(QStringLiteral("保存分类时发生错误，分类没有被保存。\r\n\r\n") + dm->lastError(), this);
        LabeledEdit1->setFocus();
        return false;
    }
    reopenDataSet();
    return true;
}

void TfrmInfoTypeProperty::saveAndClose()
{
    if (LabeledEdit1->text().isEmpty()) {
        Prompt::information(QStringLiteral("请填写分类名称！"), this);
        return;
    }
    // The dialog closes only after the name was added.
    if (addName())
        accept();
}

void TfrmInfoTypeProperty::saveAndNew()
{
    // Here a name of only spaces is refused as well.
    if (LabeledEdit1->text().trimmed().isEmpty()) {
        Prompt::information(QStringLiteral("请填写分类名称！"), this);
        return;
    }
    if (!addName())
        return;
    // After a successful add, the edit is emptied so the next name can be typed at once.
    LabeledEdit1->clear();
    LabeledEdit1->setFocus();
}

void TfrmInfoTypeProperty::deleteCategory()
{
    // Without an open data set holding at least one row, there is nothing to delete.
    if (!m_dataSet || !m_dataSet->isOpen() || m_dataSet->recordCount() == 0)
        return;
    // The grid's current line, or the first record as the data set's cursor stands on it.
    const int record = qMax(0, DBGrid1->currentRecord());
    const QString name = m_dataSet->text(record, NameFieldName);
    if (!Prompt::question(QStringLiteral("您确定要删除分类 ") + name + QStringLiteral(" 吗？"), this,
                          QStringLiteral("删除提醒")))
        return;
    const QString key = keyColumn();
    bool isKey = false;
    // The key must read as an integer; for example, a key text such as "A1" leaves isKey false, no
    // statement runs, and the general failure message is shown.
    const qint64 id = m_dataSet->text(record, key).toLongLong(&isKey);
    TDataModuleResourceData* dm = DataModuleResourceData;
    // Only the key value is bound, as :Key; the table and column names are written into the text.
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = :Key").arg(TableName, key);
    if (!isKey || !dm || !dm->UpdateData(Connection.data(), ConnectionString, sql, {{QStringLiteral("Key"), id}})) {
        const QString reason = dm ? dm->lastError() : QString();
        // When the triggers' in-use message is part of the error, only that message is shown.
        if (reason.contains(InUseText))
            Prompt::information(InUseText, this);
        else
            Prompt::information(QStringLiteral("删除分类时发生错误，分类没有被删除。") +
                                    (reason.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + reason),
                                this);
        return;
    }
    reopenDataSet();
}

void TfrmInfoTypeProperty::reopenDataSet()
{
    // Without a data set there is nothing to reload.
    if (!m_dataSet)
        return;
    m_dataSet->close();
    m_dataSet->open();
    // Opening again gives the columns their field labels back.
    DBGrid1->setColumnTitle(0, QStringLiteral("分类"));
}
