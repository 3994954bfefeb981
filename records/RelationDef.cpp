/*
 * Runs the dialog that defines relations between customers or between contact persons. A caller
 * sets the public fields RelationKind, Object1Id, Object2Ids, RelationId and RemarkText and then
 * shows the dialog; FormShow copies them into the object one combo, the object two list, the
 * relation combo and the remark on each programmatic show. The user can pick other records through
 * the matching look-for dialog and choose or create a relation keyword. UpdateOkButton keeps OK
 * disabled until every part is filled, and OK writes the relations with ReplaceRelations and emits
 * OnSaved. isContacts() decides, at each step, whether contacts or customers are meant.
 */
#include "RelationDef.h"

#include "Common.h"
#include "FormNames.h"
#include "KeywordComboEntry.h"
#include "KeywordCombos.h"
#include "ListView.h"
#include "ListViewCommon.h"
#include "Relations.h"
#include "SharedDialogs.h"
#include "ViewOnlyData.h"
#include "dmeDatabase.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// Shown when a record picked as object one is already in the object two list; LoopWithObject1
// covers the reverse case.
const QString LoopWithObject2 = QStringLiteral(
    "添加的对象在“对象二”中已经存在，从而将出现循环关系问题，因此不允许这样操作。请重试......");
const QString LoopWithObject1 = QStringLiteral(
    "添加的对象在“对象一”中已经存在，从而将出现循环关系问题，因此不允许这样操作。请重试......");
const QString SaveFailed = QStringLiteral("保存关系数据时发生错误，请重试......");

// The keyword tables are joined inside WHERE, as inner joins, so a record whose trade, type or
// rank row is missing gives no detail row.
const QString CustomerDetail = QStringLiteral(
    "SELECT Customer.Name, Trade.Name, CustomerType.Name, Customer.Status FROM Customer, Trade, CustomerType  "
    "WHERE (Customer.ID=:ID) AND (Customer.Trade=Trade.ID) AND (Customer.Type=CustomerType.ID)");
const QString CorrManDetail = QStringLiteral(
    "SELECT CorrMan.Name, CorrMan.Customer AS Customer, CorrMan.Personal, Rank.Name FROM CorrMan, Rank "
    "WHERE (CorrMan.ID=:ID) AND (Rank.ID=CorrMan.Rank)");
} // namespace

TfrmRelationDef::TfrmRelationDef(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRelationDef"));
    setWindowTitle(QStringLiteral("关系定义"));

    cbxObject1 = new QComboBox(this);
    cbxObject1->setObjectName(QStringLiteral("cbxObject1"));
    BitBtn1 = new QPushButton(QStringLiteral("查找"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    lvwObject2 = new TListView(this);
    lvwObject2->setObjectName(QStringLiteral("lvwObject2"));
    btnAdd2 = new QPushButton(QStringLiteral("添加(&B)"), this);
    btnAdd2->setObjectName(QStringLiteral("btnAdd2"));
    btnDelete2 = new QPushButton(QStringLiteral("删除(&E)"), this);
    btnDelete2->setObjectName(QStringLiteral("btnDelete2"));
    cbxRelation = new QComboBox(this);
    cbxRelation->setObjectName(QStringLiteral("cbxRelation"));
    mmoRemark = new QPlainTextEdit(this);
    mmoRemark->setObjectName(QStringLiteral("mmoRemark"));
    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setEnabled(false);
    Button6 = new QPushButton(QStringLiteral("取消(&C)"), this);
    Button6->setObjectName(QStringLiteral("Button6"));
    // No button becomes the default when focused, so Enter does not press whichever button holds
    // focus.
    for (QPushButton* b : {BitBtn1, btnAdd2, btnDelete2, btnOk, Button6})
        b->setAutoDefault(false);

    auto* grid = new QGridLayout;
    auto* label1 = new QLabel(QStringLiteral("对象一"), this);
    label1->setBuddy(cbxObject1);
    grid->addWidget(label1, 0, 0);
    auto* object1Row = new QHBoxLayout;
    object1Row->addWidget(cbxObject1, 1);
    object1Row->addWidget(BitBtn1);
    grid->addLayout(object1Row, 0, 1);
    auto* label2 = new QLabel(QStringLiteral("对象二"), this);
    label2->setBuddy(lvwObject2);
    grid->addWidget(label2, 1, 0, Qt::AlignTop);
    auto* object2Buttons = new QVBoxLayout;
    object2Buttons->addWidget(btnAdd2);
    object2Buttons->addWidget(btnDelete2);
    object2Buttons->addStretch();
    auto* object2Row = new QHBoxLayout;
    object2Row->addWidget(lvwObject2, 1);
    object2Row->addLayout(object2Buttons);
    grid->addLayout(object2Row, 1, 1);
    auto* label3 = new QLabel(QStringLiteral("关    系"), this);
    label3->setBuddy(cbxRelation);
    grid->addWidget(label3, 2, 0);
    grid->addWidget(cbxRelation, 2, 1);
    auto* label4 = new QLabel(QStringLiteral("描  述"), this);
    label4->setBuddy(mmoRemark);
    grid->addWidget(label4, 3, 0, Qt::AlignTop);
    grid->addWidget(mmoRemark, 3, 1);
    grid->setRowStretch(1, 2);
    grid->setRowStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(Button6);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(580, 420);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmRelationDef::BitBtn1Click);
    connect(btnAdd2, &QPushButton::clicked, this, &TfrmRelationDef::btnAdd2Click);
    connect(btnDelete2, &QPushButton::clicked, this, &TfrmRelationDef::btnDelete2Click);
    // The relation choice reacts only to activated, which only user choices emit, so FormShow's
    // own setCurrentIndex never opens the new-keyword prompt; the OK state follows every index
    // change.
    connect(cbxRelation, &QComboBox::activated, this, &TfrmRelationDef::cbxRelationSelect);
    connect(cbxObject1, &QComboBox::currentIndexChanged, this, &TfrmRelationDef::UpdateOkButton);
    connect(cbxRelation, &QComboBox::currentIndexChanged, this, &TfrmRelationDef::UpdateOkButton);
    connect(lvwObject2, &TListView::itemSelectionChanged, this, &TfrmRelationDef::UpdateOkButton);
    // The dialog closes only after a successful save; a failure leaves it open with the entries
    // intact.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (SaveRelations())
            accept();
    });
    connect(Button6, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmRelationDef::showEvent(QShowEvent* event)
{
    // Only shows that the program asks for reload the fields; a spontaneous show from the window
    // system keeps what the user entered.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TfrmRelationDef::FormShow()
{
    UpdateOkButton();

    cbxObject1->clear();
    // An Object1Id of 0 or less leaves the combo empty, which keeps OK disabled.
    if (Object1Id > 0 && dmeDatabase) {
        const QString name = isContacts() ? dmeDatabase->GetCorrManName(Object1Id) : dmeDatabase->GetCustomerName(Object1Id);
        cbxObject1->addItem(name, Object1Id);
        cbxObject1->setCurrentIndex(0);
    }

    // Columns are rebuilt on every show because the same shared dialog may serve contacts one time
    // and customers the next.
    lvwObject2->clearColumns();
    if (isContacts()) {
        lvwObject2->addColumn(QStringLiteral("姓名"), 70);
        lvwObject2->addColumn(QStringLiteral("客户"), 250);
        lvwObject2->addColumn(QStringLiteral("是否个人"), 60, Qt::AlignHCenter);
        lvwObject2->addColumn(QStringLiteral("职务"), 60);
        LoadListViewByIds(lvwObject2, Object2Ids, CorrManDetail, {dtString, dtString, dtBoolean, dtString}, false);
    } else {
        lvwObject2->addColumn(QStringLiteral("名称"), 200);
        lvwObject2->addColumn(QStringLiteral("行业"), 80);
        lvwObject2->addColumn(QStringLiteral("类型"), 70, Qt::AlignHCenter);
        lvwObject2->addColumn(QStringLiteral("状态"), 50, Qt::AlignHCenter);
        LoadListViewByIds(lvwObject2, Object2Ids, CustomerDetail, {dtString, dtString, dtString, dtString}, false);
    }

    cbxRelation->clear();
    if (dmeDatabase) {
        if (isContacts())
            LoadKeywordCombo(cbxRelation, TKeywordTable::CorrManRelationDef);
        else
            LoadKeywordCombo(cbxRelation, TKeywordTable::CustomerRelationDef);
    }
    // The last entry stands for a new keyword and carries NoneId. UpdateOkButton and SaveRelations
    // refuse it as a relation, and choosing it runs cbxRelationSelect's prompt.
    cbxRelation->addItem(NewKeywordEntry, NoneId);
    // A RelationId below 1 selects the first entry. With three keywords loaded, index 0 is the
    // first keyword; with none loaded it is the new-keyword entry, so OK stays disabled.
    cbxRelation->setCurrentIndex(RelationId < 1 ? 0 : IndexOfObjectId(RelationId, cbxRelation));

    mmoRemark->setPlainText(RemarkText);
    UpdateOkButton();
    // Data that may only be viewed: the relation is shown, and only 取消 closes the dialog.
    ViewOnlyData::ShowOnly(this, {Button6});
}

void TfrmRelationDef::UpdateOkButton()
{
    const int relation = cbxRelation->currentIndex();
    // OK needs editable data, a named object one, a real relation and at least one object two.
    // With three keywords plus the new entry, count is 4, and index 3 disables OK.
    btnOk->setEnabled(!ViewOnlyData::Active() && !cbxObject1->currentText().isEmpty() && relation >= 0 && relation != cbxRelation->count() - 1
                      && lvwObject2->itemCount() > 0);
}

// The key is written only when the picker accepts and returns a key of 0 or more; a missing
// picker, a cancel or a negative key all return false.
bool TfrmRelationDef::pickRecord(int* key)
{
    QWidget* window = SharedDialogs::Get(isContacts() ? FormName::RelatedManLookForList
                                                       : FormName::CustomerLookForList);
    auto* picker = qobject_cast<QDialog*>(window);
    auto* chosen = windowAs<IRecordPicker>(window);
    if (!picker || !chosen || picker->exec() != QDialog::Accepted)
        return false;
    const int picked = chosen->selectedId();
    if (picked < 0)
        return false;
    *key = picked;
    return true;
}

void TfrmRelationDef::BitBtn1Click()
{
    int key = -1;
    if (!pickRecord(&key))
        return;
    // A record already listed as object two cannot also be object one.
    if (IndexOfItemId(key, lvwObject2) >= 0) {
        ShowInfoMessage(LoopWithObject2);
        return;
    }
    const QString name = isContacts() ? dmeDatabase->GetCorrManName(key) : dmeDatabase->GetCustomerName(key);
    // The pick is appended rather than replacing, so earlier picks stay in the combo until the
    // next FormShow clears it; the new one becomes current.
    cbxObject1->addItem(name, key);
    cbxObject1->setCurrentIndex(cbxObject1->count() - 1);
    UpdateOkButton();
}

void TfrmRelationDef::btnAdd2Click()
{
    int key = -1;
    if (!pickRecord(&key))
        return;
    // Object two holds a single record: Object2Ids is set to just the picked key, and the list is
    // loaded from it.
    Object2Ids = QStringList{QString::number(key)};
    // Picking the current object one as object two is refused.
    if (cbxObject1->currentIndex() >= 0 && cbxObject1->currentData().toInt() == key) {
        ShowInfoMessage(LoopWithObject1);
        return;
    }
    LoadListViewByIds(lvwObject2, Object2Ids, isContacts() ? CorrManDetail : CustomerDetail,
                      isContacts() ? TDataTypes{dtString, dtString, dtBoolean, dtString}
                                   : TDataTypes{dtString, dtString, dtString, dtString},
                      false);
    UpdateOkButton();
}

void TfrmRelationDef::btnDelete2Click()
{
    lvwObject2->removeItems(lvwObject2->selectedRows());
    UpdateOkButton();
}

void TfrmRelationDef::cbxRelationSelect(int index)
{
    const int newAt = cbxRelation->count() - 1;
    // Only choosing the trailing new-keyword entry does anything here.
    if (index != newAt)
        return;
    const QString name = ShowInputBox(QStringLiteral("新建"),
                                      QStringLiteral("请输入新的“") + (isContacts() ? QStringLiteral("联系人关系") : QStringLiteral("客户关系"))
                                          + QStringLiteral("”值，然后单击“确定”..."),
                                      QString())
                             .trimmed();
    // An empty or all-blank answer falls back to the first entry.
    if (name.isEmpty()) {
        cbxRelation->setCurrentIndex(0);
        return;
    }
    // A name that matches an existing entry exactly selects that entry and creates nothing.
    for (int i = 0; i < newAt; ++i) {
        if (cbxRelation->itemText(i) == name) {
            cbxRelation->setCurrentIndex(i);
            return;
        }
    }
    const int key = dmeDatabase ? dmeDatabase->FindOrCreateKeyword(
                                      isContacts() ? QStringLiteral("CorrManRelationDef") : QStringLiteral("CustomerRelationDef"), name)
                                : -1;
    // With no database or a failed lookup there is no key, and the selection falls back to the
    // first entry.
    if (key < 0) {
        cbxRelation->setCurrentIndex(0);
        return;
    }
    // The new keyword is inserted at the new entry's position, which pushes that entry down so it
    // stays last, and is then selected.
    cbxRelation->insertItem(newAt, name, key);
    cbxRelation->setCurrentIndex(newAt);
}

bool TfrmRelationDef::SaveRelations()
{
    const int relation = cbxRelation->currentIndex();
    // Repeats the OK conditions, apart from the view-only check, so a save cannot run on
    // incomplete input.
    if (cbxObject1->currentIndex() < 0 || lvwObject2->itemCount() == 0 || relation < 0 || relation == cbxRelation->count() - 1)
        return false;
    const int object1 = cbxObject1->currentData().toInt();
    QList<int> objects2;
    for (int row = 0; row < lvwObject2->itemCount(); ++row)
        objects2 << lvwObject2->itemId(row);
    QString error;
    // On failure the message includes the error text from ReplaceRelations, and OnSaved is not
    // emitted.
    if (!ReplaceRelations(RelationKind, object1, objects2, cbxRelation->currentData().toInt(), mmoRemark->toPlainText(), &error)) {
        ShowSaveFailure(SaveFailed, error);
        return false;
    }
    emit OnSaved();
    return true;
}
