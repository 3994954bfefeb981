/*
 * Edits one category table: a grid shows the rows of the dataset that SetCategoryTable hands over,
 * and an edit box adds a new name. SetCategoryTable must run first, because it stores the
 * connection, table and name field that SaveCategory and DeleteCategory use. Saving goes through
 * the resource data module's AddUniqueNameRow and then requeries the grid's dataset. Deleting
 * first checks the Uses table for rows that still refer to the category. Failures are told through
 * Prompt.
 */
#include "InfoTypeProperty.h"

#include "DBGrid.h"
#include "DataModuleResourceData.h"
#include "DbQuery.h"
#include "Prompt.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>


namespace {
// An empty error text shows no box at all, so a caller can pass lastError() whether or not it
// holds anything.
void showDatabaseError(QWidget* parent, const QString& error)
{
    if (!error.isEmpty())
        Prompt::information(error, parent);
}

// The button gets an object name, like every other widget the constructor makes.
QPushButton* newButton(const QString& text, const char* objectName, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(objectName));
    return button;
}

// The rows that refer to each kind of category. The database keeps no references of its own, so
// a category in use is refused here rather than leaving its rows without one.
struct Use {
    const char* table;
    const char* categoryTable;
    const char* column;
};
// An entry is checked only when the edited table is its categoryTable. The City table is referred
// to from MobileTelephone's MobileTelephoneCity column, not from a column of its own name.
const Use Uses[] = {
    {"WebURL", "WebURLType", "WebURLType"},
    {"IndividualInfo", "IndividualInfoType", "IndividualInfoType"},
    {"CommonTools", "CommonToolsType", "CommonToolsType"},
    {"Product", "ProductType", "ProductType"},
    {"MobileTelephone", "MobileTelephoneType", "MobileTelephoneType"},
    {"MobileTelephone", "City", "MobileTelephoneCity"},
};
} // namespace

TfrmInfoTypeProperty::TfrmInfoTypeProperty(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInfoTypeProperty"));
    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    LabeledEdit1 = new QLineEdit(this);
    LabeledEdit1->setObjectName(QStringLiteral("LabeledEdit1"));
    lblName = new QLabel(this);
    lblName->setBuddy(LabeledEdit1);
    btnSaveAndNew = newButton(QStringLiteral("保存并新建"), "btnSaveAndNew", this);
    btnSaveAndClose = newButton(QStringLiteral("保存并关闭"), "btnSaveAndClose", this);
    btnClose = newButton(QStringLiteral("关闭"), "btnClose", this);
    btnDelete = newButton(QStringLiteral("删除分类"), "btnDelete", this);
    auto* buttonRow = new QHBoxLayout;
    for (QPushButton* b : {btnSaveAndNew, btnSaveAndClose, btnClose, btnDelete})
        buttonRow->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(lblName);
    layout->addWidget(LabeledEdit1);
    layout->addLayout(buttonRow);
    resize(380, 460);

    // The dialog closes only after a save that worked. On a refused or failed save it stays open
    // with the focus back in the edit box.
    connect(btnSaveAndClose, &QPushButton::clicked, this, [this] {
        if (SaveCategory(false))
            accept();
        else
            LabeledEdit1->setFocus();
    });
    // The name is cleared only once it is saved, so a refused name stays to be corrected. The
    // focus returns to the box either way.
    connect(btnSaveAndNew, &QPushButton::clicked, this, [this] {
        if (SaveCategory(true))
            LabeledEdit1->clear();
        LabeledEdit1->setFocus();
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmInfoTypeProperty::DeleteCategory);
}

QString TfrmInfoTypeProperty::EditText() const
{
    return LabeledEdit1->text();
}

// Stores what SaveCategory and DeleteCategory work on. Until this runs, Connection is null and
// DeleteCategory returns at once.
void TfrmInfoTypeProperty::SetCategoryTable(const Table& table)
{
    Connection = table.connection;
    ConnectionString = table.connectionString;
    TableName = table.tableName;
    NameFieldName = table.nameFieldName;
    lblName->setText(table.labelCaption);
    DBGrid1->setDataSet(table.dataSet);
    // One column: the names.
    DBGrid1->setColumns({table.nameFieldName});
    DBGrid1->setColumnTitle(0, QStringLiteral("分类"));
    DBGrid1->setColumnWidth(0, 200);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
}

TDataSetModel* TfrmInfoTypeProperty::dataSet() const
{
    return DBGrid1->dataSet();
}

// Save and New passes true, which also refuses a name of blanks only. Save and Close refuses only
// a wholly empty text. The untrimmed text is what gets stored. Once the row is added, the answer
// is true even when the grid's requery fails; that failure is only shown.
bool TfrmInfoTypeProperty::SaveCategory(bool trimmedTest)
{
    const QString name = LabeledEdit1->text();
    if ((trimmedTest ? name.trimmed() : name).isEmpty()) {
        Prompt::information(QStringLiteral("请填写分类名称！"), this);
        return false;
    }
    // When AddUniqueNameRow refuses the name, the module's lastError() holds the reason shown.
    TDataModuleResourceData* dm = DataModuleResourceData;
    if (!dm->AddUniqueNameRow(Connection, ConnectionString, TableName, NameFieldName, name)) {
        showDatabaseError(this, dm->lastError());
        return false;
    }
    if (TDataSetModel* ds = dataSet(); ds && !ds->requery())
        showDatabaseError(this, ds->lastError());
    return true;
}

void TfrmInfoTypeProperty::DeleteCategory()
{
    // Field 0 of the dataset is taken as the key and field 1 as the name. A closed dataset, no
    // current record, no connection or fewer than two fields does nothing.
    TDataSetModel* ds = dataSet();
    const int record = DBGrid1->currentRecord();
    if (!ds || !ds->isOpen() || record < 0 || !Connection || ds->fieldCount() < 2)
        return;
    const QString keyField = ds->field(0).name;
    const QString name = ds->text(record, ds->field(1).name);
    if (!Prompt::question(QStringLiteral("您确定要删除分类 ") + name + QStringLiteral(" 吗？"), this,
                          QStringLiteral("删除提醒")))
        return;
    // The connection is opened before the use checks and the delete, because both run queries on
    // it.
    if (!Connection->Connect()) {
        showDatabaseError(this, Connection->lastError());
        return;
    }
    // The key is read back from the grid's text; a text that is not a number gives 0.
    const qint64 key = ds->text(record, keyField).toLongLong();
    for (const Use& use : Uses) {
        if (TableName.compare(QLatin1String(use.categoryTable), Qt::CaseInsensitive) != 0
            || !Connection->hasTable(QLatin1String(use.table)))
            continue;
        DbQuery used(Connection);
        used.setSql(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :Key LIMIT 1")
                        .arg(QLatin1String(use.table), QLatin1String(use.column)));
        used.bindInteger(QStringLiteral("Key"), key);
        // A check that cannot be opened counts as a use, so the category is kept whenever its use
        // cannot be ruled out.
        if (!used.open() || used.rowCount() > 0) {
            Prompt::information(QStringLiteral("此分类已经使用，不能删除！"), this);
            return;
        }
    }
    DbQuery del(Connection);
    del.setSql(QStringLiteral("DELETE FROM %1 WHERE %2 = :Key").arg(TableName, keyField));
    del.bindInteger(QStringLiteral("Key"), key);
    if (!del.exec()) {
        Prompt::information(QStringLiteral("此分类已经使用，不能删除！"), this);
        return;
    }
    // The dataset is read again so that the deleted row leaves the grid.
    if (!ds->requery())
        showDatabaseError(this, ds->lastError());
}
