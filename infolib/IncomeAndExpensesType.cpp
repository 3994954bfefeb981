#include "IncomeAndExpensesType.h"

#include "DBGrid.h"
#include "DataModuleResourceData.h"
#include "DbQuery.h"
#include "InfoLibForm.h"
#include "InfoLibSearch.h"
#include "Prompt.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using InfoLibSearch::showDatabaseError;

namespace {

// 分类类别 takes any kind typed, yet nearly always holds one of its three: a click anywhere on it
// drops their list down, not only one on its arrow (a click on the edit would only place the
// cursor, and the list would never be seen).
//
// The list opens when the click ends, on the button's release over the text. Opened on the press,
// it would take the release that follows as a click outside itself and close again at once (a
// click on the arrow is spared that by the combo's own handling, which a click on the text does
// not get).
class CategoryKindList : public QObject {
public:
    explicit CategoryKindList(QComboBox* combo) : QObject(combo), m_combo(combo)
    {
        combo->lineEdit()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
        if ((press || event->type() == QEvent::MouseButtonRelease)
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            if (!press && m_combo->lineEdit()->rect().contains(at) && !m_combo->view()->isVisible())
                m_combo->showPopup();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QComboBox* m_combo;
};

} // namespace

TfrmIncomeAndExpensesType::TfrmIncomeAndExpensesType(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmIncomeAndExpensesType"));
    setWindowTitle(QStringLiteral("收支分类"));

    TDataModuleResourceData* dm = DataModuleResourceData;
    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(&dm->ADOQuery_IncomeAndExpensesType);
    DBGrid1->setColumns({"IncomeAndExpensesType", "IncomeAndExpensesTypeProperty"});

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems({QStringLiteral("收入"), QStringLiteral("支出"), QStringLiteral("其他")});
    ComboBox1->setCurrentIndex(0);
    new CategoryKindList(ComboBox1);
    LabeledEdit2 = new QLineEdit(this);
    LabeledEdit2->setObjectName(QStringLiteral("LabeledEdit2"));

    const InfoLibForm::EditorButtons buttons =
        InfoLibForm::newEditorButtons(this, QStringLiteral("删除分类"), QStringLiteral("btnDelete"));
    btnSaveAndNew = buttons.saveAndNew;
    btnSaveAndClose = buttons.saveAndClose;
    btnClose = buttons.close;
    btnDelete = buttons.fourth;

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("分类类别"), ComboBox1);
    form->addRow(QStringLiteral("收支分类"), LabeledEdit2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(form);
    layout->addLayout(buttons.row);
    resize(420, 480);

    if (!dm->ADOQuery_IncomeAndExpensesType.isOpen() && !dm->ADOQuery_IncomeAndExpensesType.open())
        showDatabaseError(this, dm->ADOQuery_IncomeAndExpensesType.lastError());
    DBGridResetTitles(DBGrid1);

    connect(btnSaveAndClose, &QPushButton::clicked, this, [this] {
        if (SaveIncomeCategory())
            accept();
        else
            LabeledEdit2->setFocus();
    });
    connect(btnSaveAndNew, &QPushButton::clicked, this, [this] {
        if (SaveIncomeCategory())
            LabeledEdit2->clear();
        LabeledEdit2->setFocus();
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmIncomeAndExpensesType::DeleteCategory);
}

QString TfrmIncomeAndExpensesType::editText() const
{
    return LabeledEdit2->text();
}

bool TfrmIncomeAndExpensesType::SaveIncomeCategory()
{
    const QString name = LabeledEdit2->text().trimmed();
    if (name.isEmpty()) {
        Prompt::information(QStringLiteral("请填写分类名称！"), this);
        return false;
    }
    TDataModuleResourceData* dm = DataModuleResourceData;
    TLazyConnection* c = &dm->ADOConnection_Main;
    if (!c->Connect()) {
        showDatabaseError(this, c->lastError());
        return false;
    }
    DbQuery exists(c);
    exists.setSql(QStringLiteral("SELECT 1 FROM IncomeAndExpensesType WHERE IncomeAndExpensesType = :Name"));
    exists.bindPlainText(QStringLiteral("Name"), name);
    if (!exists.open()) {
        showDatabaseError(this, exists.lastError());
        return false;
    }
    if (exists.rowCount() > 0) {
        Prompt::information(QStringLiteral("此类型已经存在！"), this);
        return false;
    }
    DbQuery insert(c);
    insert.setSql(QStringLiteral("INSERT INTO IncomeAndExpensesType (IncomeAndExpensesType, "
                                 "IncomeAndExpensesTypeProperty) VALUES (:Name, :Kind)"));
    insert.bindPlainText(QStringLiteral("Name"), name);
    insert.bindPlainText(QStringLiteral("Kind"), ComboBox1->currentText());
    if (!insert.exec()) {
        showDatabaseError(this, insert.lastError());
        return false;
    }
    if (!dm->ADOQuery_IncomeAndExpensesType.requery())
        showDatabaseError(this, dm->ADOQuery_IncomeAndExpensesType.lastError());
    return true;
}

void TfrmIncomeAndExpensesType::DeleteCategory()
{
    TDataModuleResourceData* dm = DataModuleResourceData;
    TDataSetModel& types = dm->ADOQuery_IncomeAndExpensesType;
    const int record = DBGrid1->currentRecord();
    if (!types.isOpen() || record < 0)
        return;
    const QString name = types.text(record, QStringLiteral("IncomeAndExpensesType"));
    if (!Prompt::question(QStringLiteral("您确定要删除分类 ") + name + QStringLiteral(" 吗？"), this,
                          QStringLiteral("删除提醒")))
        return;
    TLazyConnection* c = &dm->ADOConnection_Main;
    const qint64 key = types.text(record, QStringLiteral("IncomeAndExpensesTypeID")).toLongLong();
    // The journal keeps no reference the database would guard, so a category in use is refused
    // here: deleting it would leave its entries without a category.
    DbQuery used(c);
    used.setSql(QStringLiteral("SELECT 1 FROM Financing WHERE IncomeAndExpensesTypeID = :Key LIMIT 1"));
    used.bindInteger(QStringLiteral("Key"), key);
    if (!used.open()) {
        showDatabaseError(this, used.lastError());
        return;
    }
    if (used.rowCount() > 0) {
        Prompt::information(QStringLiteral("此分类已经使用，不能删除！"), this);
        return;
    }
    DbQuery del(c);
    del.setSql(QStringLiteral("DELETE FROM IncomeAndExpensesType WHERE IncomeAndExpensesTypeID = :Key"));
    del.bindInteger(QStringLiteral("Key"), key);
    if (!del.exec()) {
        Prompt::information(QStringLiteral("此分类已经使用，不能删除！"), this);
        return;
    }
    if (!types.requery())
        showDatabaseError(this, types.lastError());
}
