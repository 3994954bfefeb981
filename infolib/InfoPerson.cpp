/*
 * Sets up the password book: the generic information list and its editor configured for the
 * IndividualInfo table, plus the password prompt and the dialog that changes the password. The
 * prompt checks the password through NoteBook on the main connection and, on success, stores the
 * session key. The list opens each row's content with that key as rows are read, and the editor
 * seals typed content with the same key. The 内容 search is applied to the opened text in the row
 * hook rather than in SQL.
 */
#include "InfoPerson.h"

#include "DataModuleResourceData.h"
#include "InfoLibForm.h"
#include "InfoLibSearch.h"
#include "NoteBook.h"
#include "Prompt.h"
#include "SqlCondition.h"
#include "ViewOnlyData.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using InfoLibSearch::showDatabaseError;

namespace {

// The column names of IndividualInfo, shared by the list spec and the editor spec so both use the
// same columns.
InfoTable personTable()
{
    return {QStringLiteral("IndividualInfo"),       QStringLiteral("IndividualInfoID"),
            QStringLiteral("IndividualInfoName"),   QStringLiteral("IndividualInfo"),
            QStringLiteral("IndividualInfoRemark"), QStringLiteral("IndividualInfoType"),
            QStringLiteral("IndividualInfoType"),   QStringLiteral("IndividualInfoType")};
}

InfoListSpec personSpec()
{
    InfoListSpec s;
    s.data = personTable();
    s.objectName = QStringLiteral("frmInfoPerson");
    s.caption = QStringLiteral("密码簿");
    s.gridName = QStringLiteral("DBGrid_IndividualInfo");
    s.gridColumns = QStringList{"up_Type", "IndividualInfoName", "IndividualInfo", "IndividualInfoRemark"};
    s.typeCaption = QStringLiteral("信息类别：");
    s.searchCaption1 = QStringLiteral("名称：");
    s.searchField1 = QStringLiteral("IndividualInfoName");
    s.searchCaption2 = QStringLiteral("内容：");
    // This field holds sealed content, so it is not put into SQL (secondFieldInSql returns false);
    // its text is kept in m_contentFilter and applied by the row hook.
    s.searchField2 = QStringLiteral("IndividualInfo");
    s.orderBy = QStringLiteral("IndividualInfoType");
    s.badTypeMessage = QStringLiteral("您填写的信息分类不存在，请重新确认！");
    s.notFoundMessage = QStringLiteral("没有查到符合条件的信息！");
    s.deletePrefix = QStringLiteral("您确定要删除密码记录: ");
    s.deleteSuffix = QStringLiteral(" 吗？");
    return s;
}

InfoListPropertySpec personPropertySpec()
{
    InfoListPropertySpec s;
    s.data = personTable();
    s.objectName = QStringLiteral("frmInfoPersonProperty");
    s.caption = QStringLiteral("个人");
    s.nameCaption = QStringLiteral("名称(&U)：");
    s.valueCaption = QStringLiteral("内容(&Z)：");
    s.typeCaption = QStringLiteral("分类(&S)：");
    s.remarkCaption = QStringLiteral("说明(&K)：");
    s.nameMissing = QStringLiteral("请填写名称！");
    s.valueMissing = QStringLiteral("请填写内容！");
    s.typeMissing = QStringLiteral("请选择分类！");
    s.typeEditorCaption = QStringLiteral("个人分类");
    return s;
}

// Masked single-line edit used by both password dialogs.
QLineEdit* newPasswordEdit(const QString& objectName, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

TfrmInfoPerson::TfrmInfoPerson(QWidget* parent)
    : TInfoListWindow(personSpec(), &DataModuleResourceData->ADOQuery_IndividualInfo,
                      &DataModuleResourceData->ADOQuery_IndividualInfoType, parent)
{
    // The rows are opened as they are read, under the key of the book's password.
    m_dataSet->close();
    // Closing first drops any rows read without the hook, so the next open reads every row through
    // it. For each row the hook replaces the sealed IndividualInfo value with the opened text and
    // returns whether the row is kept.
    m_dataSet->setRowHook([this](const QStringList& columns, QVector<QVariant>& row) {
        const int c = int(columns.indexOf(QStringLiteral("IndividualInfo")));
        // A statement without the content column passes its rows through unchanged.
        if (c < 0)
            return true;
        // The key is the session key set by the password prompt; opening happens per row on every
        // read.
        const QString content = NoteBook::openContent(row.at(c).toString(), NoteBook::sessionKey());
        // With an empty filter every row is kept. Otherwise a filter such as "bank" keeps only
        // rows whose opened content contains bank, the same contains rule likePattern gives the
        // SQL searches.
        row[c] = content;
        // The sealed contents are searched here, by the same rule as the database's LIKE.
        return m_contentFilter.isEmpty()
            || SqlCondition::likeMatches(SqlCondition::likePattern(m_contentFilter), content);
    });
}

TfrmInfoPerson::~TfrmInfoPerson()
{
    // No opened content stays behind in the shared data set.
    m_dataSet->close();
    // Clearing the hook also drops the lambda that captures this, so the shared data set no longer
    // calls into this window once it is destroyed.
    m_dataSet->setRowHook({});
}

TfrmInfoListProperty* TfrmInfoPerson::createEditor()
{
    // The list gets its editor through this override, so new and edited records go through the
    // sealing editor below.
    return new TfrmInfoPersonProperty(this);
}

void TfrmInfoPerson::recordDoubleClicked(int record)
{
    openEditorOn(record, true);
}

TfrmInfoPersonProperty::TfrmInfoPersonProperty(QWidget* parent)
    : TfrmInfoListProperty(personPropertySpec(), &DataModuleResourceData->ADOQuery_IndividualInfo,
                           &DataModuleResourceData->ADOQuery_IndividualInfoType, parent)
{
}

QString TfrmInfoPersonProperty::storedValue(const QString& typed) const
{
    // Given the typed content, returns it sealed with the session key, so the stored value is the
    // sealed form.
    return NoteBook::sealContent(typed, NoteBook::sessionKey());
}

TfrmTestNoteBookPass::TfrmTestNoteBookPass(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTestNoteBookPass"));
    setWindowTitle(QStringLiteral("密码簿口令"));
    edtPassword = newPasswordEdit(QStringLiteral("edtPassword"), this);
    btnOK = InfoLibForm::newButton(QStringLiteral("确定(&O)"), QStringLiteral("btnOK"), this);
    // Enter in the password edit triggers OK.
    btnOK->setDefault(true);
    btnChange = InfoLibForm::newButton(QStringLiteral("修改口令(&M)"), QStringLiteral("btnChange"), this);
    // The password of a book kept in data that may only be viewed cannot be changed here.
    btnChange->setEnabled(!ViewOnlyData::Active());
    btnCancel = InfoLibForm::newButton(QStringLiteral("取消(&C)"), QStringLiteral("btnCancel"), this);
    auto* label = new QLabel(QStringLiteral("密码簿口令(&P)："), this);
    label->setBuddy(edtPassword);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnChange);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(edtPassword);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    connect(btnOK, &QPushButton::clicked, this, &TfrmTestNoteBookPass::CheckPassword);
    // The change dialog runs modally over the prompt; afterwards the prompt stays open, and the
    // password must still be entered here.
    connect(btnChange, &QPushButton::clicked, this, [this] {
        TfrmChangeNoteBookPass change(this);
        change.exec();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmTestNoteBookPass::CheckPassword()
{
    // The book is kept on the main connection; a failed connect puts that connection's error into
    // the message chosen below.
    TLazyConnection* c = &DataModuleResourceData->ADOConnection_Main;
    QByteArray key;
    QString error;
    if (!c->Connect())
        error = c->lastError();
    else if (NoteBook::open(c, edtPassword->text(), &key, &error)) {
        // The key is kept for the session, so the list's row hook and the editor's sealing can use
        // it after this dialog closes.
        NoteBook::setSessionKey(key);
        accept();
        return;
    }
    // A false result with no error text is taken as a wrong password; any error text is shown as a
    // database error.
    if (error.isEmpty())
        Prompt::information(QStringLiteral("密码不正确！"), this);
    else
        showDatabaseError(this, error);
}

TfrmChangeNoteBookPass::TfrmChangeNoteBookPass(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChangeNoteBookPass"));
    setWindowTitle(QStringLiteral("更改密码簿口令"));
    edtOldPassword = newPasswordEdit(QStringLiteral("edtOldPassword"), this);
    edtNewPassword = newPasswordEdit(QStringLiteral("edtNewPassword"), this);
    edtConfirmPassword = newPasswordEdit(QStringLiteral("edtConfirmPassword"), this);
    btnOK = InfoLibForm::newButton(QStringLiteral("确定(&O)"), QStringLiteral("btnOK"), this);
    btnOK->setDefault(true);
    btnCancel = InfoLibForm::newButton(QStringLiteral("取消(&C)"), QStringLiteral("btnCancel"), this);
    auto* form = new QFormLayout;
    const std::pair<const char*, QLineEdit*> fields[] = {
        {"旧口令(&O)：", edtOldPassword}, {"新口令(&N)：", edtNewPassword}, {"口令验证(&T)：", edtConfirmPassword}};
    for (const auto& [caption, edit] : fields) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(edit);
        form->addRow(label, edit);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfrmChangeNoteBookPass::ChangePassword);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmChangeNoteBookPass::ChangePassword()
{
    // The two new entries are compared before any database work, so a mismatch never connects.
    if (edtNewPassword->text() != edtConfirmPassword->text()) {
        Prompt::information(QStringLiteral("新口令与验证口令不符！"), this);
        return;
    }
    TLazyConnection* c = &DataModuleResourceData->ADOConnection_Main;
    if (!c->Connect()) {
        showDatabaseError(this, c->lastError());
        return;
    }
    QString error;
    // Each result ends the slot; only Changed closes the dialog, and the other two leave it open
    // for another try.
    switch (NoteBook::changePassword(c, edtOldPassword->text(), edtNewPassword->text(), &error)) {
    case NoteBook::ChangeResult::Changed:
        accept();
        return;
    case NoteBook::ChangeResult::WrongOldPassword:
        Prompt::information(QStringLiteral("旧密码不正确！"), this);
        return;
    case NoteBook::ChangeResult::Failed:
        showDatabaseError(this, error);
        return;
    }
}
