/*
 * Builds the product editor in code: a 常规 tab of line edits and a category combo, a 备注 tab with
 * the remark, and a row of buttons. LoadRecord sets EditMode and ProductKey and, for an existing
 * key, fills the fields from one joined query. showEvent clears the fields again for a new
 * product. SaveProductRecord validates in a fixed order, then inserts or updates inside a
 * transaction. It then switches the dialog to Update with the written key, so a later save of the
 * same dialog updates that row. The category editor refills the combo here and in an open product
 * list.
 */
#include "InfoProductProperty.h"

#include "AmountField.h"
#include "DataModuleResourceData.h"
#include "FormNames.h"
#include "ResourceDataControls.h"
#include "DbQuery.h"
#include "EditCategoryTable.h"
#include "Prompt.h"
#include "ViewOnlyData.h"
#include "WindowRegistry.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmInfoProductProperty::TfrmInfoProductProperty(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInfoProductProperty"));
    setWindowTitle(QStringLiteral("产品"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* general = new QWidget(PageControl1);
    auto* form = new QFormLayout(general);
    // addEdit creates a named line edit on the general page and appends it as a form row, so the
    // rows appear in call order.
    auto addEdit = [general, form](const char* name, const QString& label) {
        auto* edit = new QLineEdit(general);
        edit->setObjectName(QLatin1String(name));
        form->addRow(label, edit);
        return edit;
    };
    // The object names do not follow the row order: 名称 is LabeledEdit2 and 型号 is LabeledEdit1.
    LabeledEdit2 = addEdit("LabeledEdit2", QStringLiteral("名称"));
    LabeledEdit1 = addEdit("LabeledEdit1", QStringLiteral("型号"));
    ComboBox1 = new QComboBox(general);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    form->addRow(QStringLiteral("分类"), ComboBox1);
    LabeledEdit3 = addEdit("LabeledEdit3", QStringLiteral("单位"));
    LabeledEdit4 = addEdit("LabeledEdit4", QStringLiteral("编码"));
    LabeledEdit5 = addEdit("LabeledEdit5", QStringLiteral("单价"));
    LabeledEdit6 = addEdit("LabeledEdit6", QStringLiteral("库存"));
    // Price and stock take digits and a decimal point only; a price left empty stays empty, which
    // saving refuses.
    AmountField::attach(LabeledEdit5, QString());
    // The stock pattern also accepts an empty text, which saving refuses later.
    LabeledEdit6->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), LabeledEdit6));
    PageControl1->addTab(general, QStringLiteral("常规"));
    auto* remarkPage = new QWidget(PageControl1);
    Memo1 = new QPlainTextEdit(remarkPage);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    auto* remarkLayout = new QVBoxLayout(remarkPage);
    remarkLayout->addWidget(Memo1);
    PageControl1->addTab(remarkPage, QStringLiteral("备注"));

    // Auto-default is off for every button, so Enter, handled in keyPressEvent, moves between
    // fields instead of pressing a focused button.
    auto makeButton = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    btnSaveAndNew = makeButton("btnSaveAndNew", QStringLiteral("保存并新建"));
    btnSaveAndClose = makeButton("btnSaveAndClose", QStringLiteral("保存并关闭"));
    btnClose = makeButton("btnClose", QStringLiteral("关闭"));
    btnEditType = makeButton("btnEditType", QStringLiteral("编辑分类"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnEditType);
    buttons->addStretch(1);
    buttons->addWidget(btnSaveAndNew);
    buttons->addWidget(btnSaveAndClose);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    // The dialog closes only when the save succeeded. A refused save leaves it open with the typed
    // values.
    connect(btnSaveAndClose, &QPushButton::clicked, this, [this] {
        if (SaveProductRecord())
            accept();
    });
    connect(btnSaveAndNew, &QPushButton::clicked, this, [this] {
        if (!SaveProductRecord())
            return;
        clearFields(); // the category stays chosen for the next one
        // A successful save leaves the dialog in Update. Resetting to Insert with no key makes the
        // next save insert a new row.
        EditMode = QStringLiteral("Insert");
        ProductKey.clear();
        LabeledEdit2->setFocus();
    });
    // 关闭 rejects without saving. A product already written by 保存并新建 stays written.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnEditType, &QPushButton::clicked, this, &TfrmInfoProductProperty::editCategories);

    PageControl1->setCurrentIndex(0);
    // The categories load once here, and editCategories reloads them.
    fillCategories();
    resize(420, 340);
}

void TfrmInfoProductProperty::fillCategories()
{
    // Fills the combo from ProductType's Name column ordered by ID. SaveProductRecord binds the
    // current item's data as the product's category.
    if (DataModuleResourceData)
        ComboBoxLoadData(*DataModuleResourceData, ComboBox1, &DataModuleResourceData->ADOConnection_Main, {},
                                                 QStringLiteral("ProductType"), QStringLiteral("Name"), false,
                                                 QStringLiteral("ID"), false, QStringLiteral(" ORDER BY ID"));
}

void TfrmInfoProductProperty::selectCategory(const QString& name)
{
    // findText gives -1 for a name not in the list, for example the empty name of a product
    // without a category from the LEFT JOIN. That clears the selection, so saving then asks for a
    // category.
    ComboBox1->setCurrentIndex(ComboBox1->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TfrmInfoProductProperty::clearFields()
{
    for (QLineEdit* e : {LabeledEdit2, LabeledEdit1, LabeledEdit3, LabeledEdit4, LabeledEdit5, LabeledEdit6})
        e->clear();
    Memo1->clear();
}

bool TfrmInfoProductProperty::LoadRecord(int key)
{
    // A negative key prepares a new product without touching the database and always succeeds.
    if (key < 0) {
        EditMode = QStringLiteral("Insert");
        ProductKey.clear();
        return true;
    }
    EditMode = QStringLiteral("Update");
    ProductKey = QString::number(key);
    // EditMode and ProductKey are set before the read, so a failed read still leaves Update with
    // that key. The opener then does not show the dialog.
    if (!DataModuleResourceData || !DataModuleResourceData->ADOConnection_Main.Connect())
        return false;
    DbQuery q(&DataModuleResourceData->ADOConnection_Main);
    q.setSql(QStringLiteral("SELECT ProductName, ProductModel, ProductType.Name AS TypeName, ProductUnit, ProductCode, "
                            "ProductPrice, ProductNumber, ProductRemark FROM Product LEFT JOIN ProductType ON "
                            "ProductType.ID = Product.ProductType WHERE Product.ProductID = :ID"));
    q.bindInteger(QStringLiteral("ID"), key);
    // A missing row (eof) fails just like a query error.
    if (!q.open() || q.eof())
        return false;
    LabeledEdit2->setText(q.text(0));
    LabeledEdit1->setText(q.text(1));
    selectCategory(q.text(2));
    LabeledEdit3->setText(q.text(3));
    LabeledEdit4->setText(q.text(4));
    LabeledEdit5->setText(q.text(5));
    LabeledEdit6->setText(q.text(6));
    Memo1->setPlainText(q.text(7).trimmed());
    return true;
}

void TfrmInfoProductProperty::showEvent(QShowEvent* event)
{
    // A new product starts with cleared fields on every show. An existing one keeps what
    // LoadRecord filled.
    if (EditMode == QStringLiteral("Insert"))
        clearFields();
    PageControl1->setCurrentIndex(0);
    LabeledEdit2->setFocus();
    // Data that may only be viewed: the product is shown, and only 关闭 closes the dialog.
    ViewOnlyData::ShowOnly(this, {btnClose, PageControl1->tabBar()});
    QDialog::showEvent(event);
}

void TfrmInfoProductProperty::keyPressEvent(QKeyEvent* event)
{
    // Enter moves on to the next field (a new line in the remark); Esc closes.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() != Memo1) {
        focusNextChild();
        return;
    }
    // Every other key goes to QDialog, including Esc and Enter inside the remark.
    QDialog::keyPressEvent(event);
}

// Shows the message, switches to the tab holding the field (1 only for the remark) and focuses it.
// It returns false so callers can return it directly as the save result.
bool TfrmInfoProductProperty::refuse(const QString& message, QWidget* field)
{
    Prompt::information(message, this);
    PageControl1->setCurrentIndex(field == Memo1 ? 1 : 0);
    field->setFocus();
    return false;
}

bool TfrmInfoProductProperty::SaveProductRecord()
{
    TDataModuleResourceData* dm = DataModuleResourceData;
    if (!dm)
        return false;
    TLazyConnection& db = dm->ADOConnection_Main;
    // The name is checked and stored trimmed, while the other texts are stored as typed.
    const QString name = LabeledEdit2->text().trimmed();
    if (name.isEmpty())
        return refuse(QStringLiteral("请填写名称！"), LabeledEdit2);
    if (!db.Connect())
        return refuse(QStringLiteral("保存产品时发生错误，产品没有被保存。\r\n\r\n") + db.lastError(), LabeledEdit2);
    // The name column compares without letter case: "abc" and "ABC" are one name.
    DbQuery same(&db);
    // For a new product the key -1 excludes no row, so any product with that name refuses. For an
    // update, the edited row itself is excluded.
    same.setSql(QStringLiteral("SELECT ProductID FROM Product WHERE ProductName = :Name AND ProductID <> :ID"));
    same.bindPlainText(QStringLiteral("Name"), name);
    same.bindInteger(QStringLiteral("ID"), EditMode == QStringLiteral("Update") ? ProductKey.toLongLong() : -1);
    if (!same.open())
        return refuse(QStringLiteral("保存产品时发生错误，产品没有被保存。\r\n\r\n") + same.lastError(), LabeledEdit2);
    if (!same.eof())
        return refuse(QStringLiteral("已经有同名产品存在！"), LabeledEdit2);
    if (LabeledEdit1->text().isEmpty())
        return refuse(QStringLiteral("请填写型号！"), LabeledEdit1);
    // An index below zero means no category is chosen, for example after an unknown category was
    // loaded.
    if (ComboBox1->currentIndex() < 0)
        return refuse(QStringLiteral("请选择分类！"), ComboBox1);
    if (LabeledEdit5->text().isEmpty())
        return refuse(QStringLiteral("请填写单价！"), LabeledEdit5);
    // By the money rule: a price is not negative, and one the money column cannot hold exactly
    // would be stored rounded.
    const auto price = AmountField::read(LabeledEdit5->text(), nullptr, AmountField::Sign::NotNegative);
    // Any reading other than a plain amount is refused with a message built for that reading.
    if (price != AmountField::Reading::Amount)
        return refuse(AmountField::refusalText(price, QStringLiteral("单价"), AmountField::Sign::NotNegative), LabeledEdit5);
    // Stock is checked only for being non-empty, and its validator keeps it to digits and dots.
    if (LabeledEdit6->text().isEmpty())
        return refuse(QStringLiteral("请填写库存数量！"), LabeledEdit6);
    // An empty remark is written as a single space. LoadRecord trims it back to an empty memo.
    const QString remark = Memo1->toPlainText().isEmpty() ? QStringLiteral(" ") : Memo1->toPlainText();

    // The transaction starts before the key is taken, so the new key and the row commit together.
    // An insert refuses when no transaction is active, while an update goes on without one.
    DbTransaction transaction(&db);
    DbQuery write(&db);
    const bool insert = EditMode != QStringLiteral("Update");
    // For an update the key comes from ProductKey. For an insert, NextIdOf overwrites it.
    int key = ProductKey.toInt();
    if (insert) {
        // The message prefers the data module's error text and falls back to the connection's.
        if (!transaction.isActive() || !dm->NextIdOf(&db, QStringLiteral("Product"), QStringLiteral("ProductID"), &key))
            return refuse(QStringLiteral("保存产品时发生错误，产品没有被保存。\r\n\r\n")
                              + (dm->lastError().isEmpty() ? db.lastError() : dm->lastError()),
                          LabeledEdit2);
        write.setSql(QStringLiteral("INSERT INTO Product (ProductID, ProductType, ProductRemark, ProductName, ProductModel, "
                                    "ProductCode, ProductUnit, ProductPrice, ProductNumber) VALUES (:ProductID, "
                                    ":ProductType, :ProductRemark, :ProductName, :ProductModel, :ProductCode, "
                                    ":ProductUnit, :ProductPrice, :ProductNumber)"));
    } else {
        write.setSql(QStringLiteral("UPDATE Product SET ProductName = :ProductName, ProductModel = :ProductModel, "
                                    "ProductRemark = :ProductRemark, ProductType = :ProductType, ProductCode = "
                                    ":ProductCode, ProductUnit = :ProductUnit, ProductPrice = :ProductPrice, "
                                    "ProductNumber = :ProductNumber WHERE ProductID = :ProductID"));
    }
    write.bindInteger(QStringLiteral("ProductID"), key);
    write.bindText(QStringLiteral("ProductType"), ComboBox1->currentData().toString());
    write.bindPlainText(QStringLiteral("ProductRemark"), remark);
    write.bindPlainText(QStringLiteral("ProductName"), name);
    write.bindPlainText(QStringLiteral("ProductModel"), LabeledEdit1->text());
    // A new product keeps an empty code or unit as an empty text; an edited one writes NULL.
    const QList<QPair<QString, QLineEdit*>> optional{{QStringLiteral("ProductCode"), LabeledEdit4},
                                                     {QStringLiteral("ProductUnit"), LabeledEdit3},
                                                     {QStringLiteral("ProductPrice"), LabeledEdit5},
                                                     {QStringLiteral("ProductNumber"), LabeledEdit6}};
    // Price and stock follow the same rule, but saving has already refused them when empty, so
    // only code and unit can be written as NULL.
    for (const auto& [column, edit] : optional) {
        if (!insert && edit->text().isEmpty())
            write.bindNull(column);
        else
            write.bindText(column, edit->text());
    }
    // A failed exec or commit refuses with the query's error, or the connection's when the query
    // has none. No commit is made in that case.
    if (!write.exec() || (transaction.isActive() && !transaction.commit()))
        return refuse(QStringLiteral("保存产品时发生错误，产品没有被保存。\r\n\r\n")
                          + (write.lastError().isEmpty() ? db.lastError() : write.lastError()),
                      LabeledEdit2);
    // The dialog now edits the written row, so 保存并关闭 after further changes updates it instead of
    // inserting again.
    EditMode = QStringLiteral("Update");
    ProductKey = QString::number(key);
    return true;
}

void TfrmInfoProductProperty::editCategories()
{
    TDataModuleResourceData* dm = DataModuleResourceData;
    if (!dm)
        return;
    // The current name is kept because reloading the combo loses its selection. A category
    // returned by the editor, if the reloaded list has it, is chosen instead.
    const QString current = ComboBox1->currentText();
    const QString added = EditCategoryTable(&dm->ADOConnection_Main, {}, QStringLiteral("产品分类"),
                                            QStringLiteral("ProductType"), QStringLiteral("Name"), &dm->ADOQuery_ProductType,
                                            this);
    fillCategories();
    selectCategory(current);
    if (ComboBox1->findText(added, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        selectCategory(added);
    // An open product list is told to refill its category view. No open list, or a window without
    // that interface, is skipped.
    if (auto* list = dynamic_cast<IProductCategories*>(WindowRegistry::findOpen(FormName::InfoProduct)))
        list->RefillCategories();
}
