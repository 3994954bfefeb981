/*
 * Edits one action template in a modal dialog: a subject, a plain-text body with field
 * placeholders and a remark, the body kept in a file of the template folder and the rest in an
 * ActionTemplate row. LoadTemplate resets every field and, for a key of zero or more, reads the
 * row and the file; it is called before each exec because the dialog is reused. SaveTextTemplate
 * writes the file first and the row second, removes a file it has just made when the row fails,
 * and runs OnSaved after success. The HTML choice is shown but disabled, and FormatChanged hides
 * the body while HTML is checked.
 */
#include "ActionTemplateProperty.h"

#include "Prompt.h"
#include "RecordValues.h"
#include "TemplateStore.h"
#include "TextFiles.h"
#include "ViewOnlyData.h"
#include "dmeDatabase.h"

#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

TfrmActionTemplateProperty::TfrmActionTemplateProperty(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmActionTemplateProperty"));
    setWindowTitle(QStringLiteral("模板 属性"));
    resize(600, 480);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto* general = new QWidget;
    edtSubject = new QLineEdit(general);
    edtSubject->setObjectName(QStringLiteral("edtSubject"));
    auto* subjectLabel = new QLabel(QStringLiteral("主题(&U)： "), general);
    subjectLabel->setBuddy(edtSubject);
    RadioGroup1 = new QGroupBox(QStringLiteral("模板类型"), general);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    rbnPlainText = new QRadioButton(QStringLiteral("纯文本"), RadioGroup1);
    rbnPlainText->setObjectName(QStringLiteral("rbnPlainText"));
    rbnHtml = new QRadioButton(QStringLiteral("HTML"), RadioGroup1);
    rbnHtml->setObjectName(QStringLiteral("rbnHtml"));
    rbnPlainText->setChecked(true);
    auto* formats = new QHBoxLayout(RadioGroup1);
    formats->addWidget(rbnPlainText);
    formats->addWidget(rbnHtml);
    RadioGroup1->setEnabled(false); // HTML templates are switched off in this version
    connect(rbnHtml, &QRadioButton::clicked, this, &TfrmActionTemplateProperty::FormatChanged);
    connect(rbnPlainText, &QRadioButton::clicked, this, &TfrmActionTemplateProperty::FormatChanged);

    // Each field button inserts its own caption as a placeholder through InsertField; the caption
    // is captured by value.
    auto makeField = [&](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, general);
        b->setObjectName(QString::fromLatin1(name));
        b->setFocusPolicy(Qt::NoFocus); // the caret stays where the field goes
        connect(b, &QPushButton::clicked, this, [this, caption] { InsertField(caption); });
        return b;
    };
    btnInsertMobile = makeField(QStringLiteral("联系人手机"), "btnInsertMobile");
    btnInsertContactName = makeField(QStringLiteral("联系人姓名"), "btnInsertContactName");
    btnInsertCustomerName = makeField(QStringLiteral("客户名称"), "btnInsertCustomerName");
    RichEdit2 = new QPlainTextEdit(general);
    RichEdit2->setObjectName(QStringLiteral("RichEdit2"));

    auto* subjectRow = new QHBoxLayout;
    subjectRow->addWidget(subjectLabel);
    subjectRow->addWidget(edtSubject, 1);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(RadioGroup1);
    fieldRow->addStretch(1);
    fieldRow->addWidget(btnInsertMobile);
    fieldRow->addWidget(btnInsertContactName);
    fieldRow->addWidget(btnInsertCustomerName);
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addLayout(subjectRow);
    generalLayout->addLayout(fieldRow);
    generalLayout->addWidget(RichEdit2, 1);
    PageControl1->addTab(general, QStringLiteral("常规"));

    auto* remarkPage = new QWidget;
    mmoRemark = new QPlainTextEdit(remarkPage);
    mmoRemark->setObjectName(QStringLiteral("mmoRemark"));
    auto* remarkLayout = new QVBoxLayout(remarkPage);
    remarkLayout->addWidget(new QLabel(QStringLiteral("备注文本"), remarkPage));
    remarkLayout->addWidget(mmoRemark, 1);
    PageControl1->addTab(remarkPage, QStringLiteral("备注"));

    bbnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    bbnOk->setObjectName(QStringLiteral("bbnOk"));
    bbnOk->setDefault(true);
    bbnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    bbnCancel->setObjectName(QStringLiteral("bbnCancel"));
    // The dialog closes only after a successful save; otherwise it stays open with what was typed.
    connect(bbnOk, &QPushButton::clicked, this, [this] {
        if (SaveTextTemplate())
            accept();
    });
    connect(bbnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bbnOk);
    buttons->addWidget(bbnCancel);
    auto* whole = new QVBoxLayout(this);
    whole->addWidget(PageControl1, 1);
    whole->addLayout(buttons);
}

// Returns false when the row or the file cannot be read, and the caller then does not show the
// dialog. Every field is reset first so a reused dialog shows nothing of the last template.
bool TfrmActionTemplateProperty::LoadTemplate(int key)
{
    TemplateId = key;
    FileName.clear();
    TemplateFormat = 0;
    rbnPlainText->setChecked(true);
    edtSubject->clear();
    mmoRemark->clear();
    RichEdit2->clear();
    setWindowTitle(QStringLiteral("新建   模板"));
    PageControl1->setCurrentIndex(0);
    // Templates kept in data that may only be viewed are shown: only 取消 closes the editor.
    ViewOnlyData::ShowOnly(this, {bbnCancel, PageControl1->tabBar()});
    // A negative key is a new template, and the cleared fields are all it needs.
    if (key < 0)
        return true;

    setWindowTitle(QStringLiteral("模板  属性"));
    QStringList values;
    if (!dmeDatabase
        || !dmeDatabase->LoadRecordValues(values, QStringLiteral(" SELECT * FROM ActionTemplate WHERE ID=:ID "), key)) {
        Prompt::information(QStringLiteral("不能读取模板：") + (dmeDatabase ? dmeDatabase->lastError() : QString()), this);
        return false;
    }
    // Values are trimmed; Path holds the file name that filePath later resolves to a full path.
    FileName = RecordValues::value(values, QStringLiteral("Path")).trimmed();
    edtSubject->setText(RecordValues::value(values, QStringLiteral("Name")).trimmed());
    mmoRemark->setPlainText(RecordValues::value(values, QStringLiteral("Remark")).trimmed());
    if (FileName.isEmpty())
        return true; // no file yet: saving makes one
    // A stored name that leads out of the template folder is neither read nor later written.
    QString error;
    const QString path = TemplateStore::filePath(FileName, &error);
    if (path.isEmpty()) {
        Prompt::information(error, this);
        return false;
    }
    QString text;
    // A file that does not exist is not an error: the body simply stays empty.
    if (QFile::exists(path) && !TextFiles::readText(path, &text, nullptr, &error)) {
        Prompt::information(QStringLiteral("不能读取模板文件“%1”：%2").arg(FileName, error), this);
        return false;
    }
    // CRLF line ends become LF for the editor; when a new file is made, SaveTextTemplate converts
    // back with toCrLf.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    RichEdit2->setPlainText(text);
    return true;
}

bool TfrmActionTemplateProperty::SaveTextTemplate()
{
    const QString subject = edtSubject->text().trimmed();
    if (subject.isEmpty()) {
        Prompt::information(QStringLiteral("模板的标题不允许为空，请重试......"), this);
        return false;
    }
    // The file is written before the row: a template whose text could not be kept saves no row,
    // and the editor stays open with the text for another try.
    const QByteArray content = TextFiles::encode(TextFiles::toCrLf(RichEdit2->toPlainText()), TextFiles::Encoding::Gb18030);
    QString error;
    bool madeFile = false;
    QString fileName = FileName;
    // A new file, named from timeName with .txt, is made for a new template or for a row with no
    // file name; otherwise the stored file is rewritten, and a refused name or failed write clears
    // fileName so the check below reports error.
    if (TemplateId < 0 || fileName.isEmpty()) {
        fileName = TemplateStore::createFile(TemplateStore::timeName(), QStringLiteral(".txt"), content, &error);
        madeFile = !fileName.isEmpty();
    } else {
        const QString path = TemplateStore::filePath(fileName, &error);
        if (!path.isEmpty()
            && !TextFiles::writeText(path, RichEdit2->toPlainText(), TextFiles::Encoding::Gb18030, true, &error))
            fileName.clear();
        else if (path.isEmpty())
            fileName.clear();
    }
    if (fileName.isEmpty()) {
        Prompt::information(QStringLiteral("不能保存模板文件，请重试......\r\n") + error, this);
        return false;
    }

    // Type is always written as 0, whichever format button is checked.
    QStringList values{QStringLiteral("Name=") + subject, QStringLiteral("Path=") + fileName,
                       QStringLiteral("Type=0"), QStringLiteral("Remark=") + mmoRemark->toPlainText()};
    // TemplateId takes key's value after the call, so a later save from the same dialog goes to
    // the same row.
    int key = TemplateId;
    if (!dmeDatabase || !dmeDatabase->SaveActionTemplate(key, values)) {
        // Only a file made by this save is removed, so an existing template's file stays when the
        // row fails.
        if (madeFile)
            QFile::remove(TemplateStore::filePath(fileName));
        Prompt::information(QStringLiteral("不能保存模板：") + (dmeDatabase ? dmeDatabase->lastError() : QString()), this);
        return false;
    }
    TemplateId = key;
    FileName = fileName;
    // Runs after both writes; the manager uses it to refresh its list.
    if (OnSaved)
        OnSaved();
    return true;
}

void TfrmActionTemplateProperty::InsertField(const QString& name)
{
    // Inserted at the caret; a selection stays as it is and the field goes in front of it.
    QTextCursor cursor = RichEdit2->textCursor();
    // The field is written as <%caption%>: the customer name button, for example, inserts
    // <%客户名称%>.
    const int at = cursor.position();
    cursor.clearSelection();
    cursor.setPosition(at);
    cursor.insertText(QStringLiteral("<%") + name + QStringLiteral("%>"));
    // Focus returns to the body because the field buttons take none.
    RichEdit2->setFocus();
}

void TfrmActionTemplateProperty::FormatChanged()
{
    // Checking HTML shows a message and hides the body; checking plain text shows it again.
    if (rbnHtml->isChecked()) {
        Prompt::information(QStringLiteral("对不起！当前版本只支持纯文本模板"), this);
        RichEdit2->hide();
    } else {
        RichEdit2->show();
    }
}
