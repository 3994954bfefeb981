/*
 * Shows and edits one attachment: its subject, keyword type, file path and size, remark, and the
 * customer, contact, project or contract it belongs to. LoadAttachment fills the form for a key,
 * or defaults for a new one (key below 0), and resets Modified; text edits, a new file and a type
 * choice set it again. OK runs ValidateAndSaveAttachment. That method checks the owner given by
 * Related and RelatedId, lets prepareFile copy an outside file into the attachment folder, and
 * saves the fields as name=value pairs through the database module, keeping the returned key.
 */
#include "AttachmentProperty.h"

#include "Attachments.h"
#include "Clock.h"
#include "Common.h"
#include "DbConversions.h"
#include "KeywordComboEntry.h"
#include "KeywordCombos.h"
#include "ListViewCommon.h"
#include "Prompt.h"
#include "RecordValues.h"
#include "ViewOnlyData.h"
#include "dmeDatabase.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Appended to every size that is shown; the save strips it again so only the bare number is
// stored.
const QString Bytes = QStringLiteral(" 字节");
const QString FileFilter = QStringLiteral(
    "Microsoft Word 文档(*.doc);;Microsoft Excel 文档(*.xls);;压缩文档(*.zip, *.rar, *.gz) (*.zip *.rar *.gz);;"
    "文本文件(*.txt);;所有文件(*.*)");

// Maps an empty text to the null marker of the name=value lists, so an empty subject, path or
// remark is saved as null.
QString orNull(const QString& text)
{
    return text.isEmpty() ? RecordValues::NullValue : text;
}

// The default stamps for a new attachment, in the database's canonical date-time text.
QString nowText()
{
    return DbConversions::canonicalDateTime(Clock::now());
}

// A framed read-only panel whose text can still be selected with the mouse.
QLabel* field(const QString& name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::StyledPanel);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}
} // namespace

TfrmAttachmentProperty::TfrmAttachmentProperty(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAttachmentProperty"));
    pclAll = new QTabWidget(this);
    pclAll->setObjectName(QStringLiteral("pclAll"));

    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("tshGeneral"));
    edtSubject = new QLineEdit(general);
    edtSubject->setObjectName(QStringLiteral("edtSubject"));
    sttSize = field(QStringLiteral("sttSize"), general);
    cbxType = new QComboBox(general);
    cbxType->setObjectName(QStringLiteral("cbxType"));
    sttCreatedTime = field(QStringLiteral("sttCreatedTime"), general);
    sttUpdatedTime = field(QStringLiteral("sttUpdatedTime"), general);
    sttRelated = field(QStringLiteral("sttRelated"), general);
    sttRelatedID = field(QStringLiteral("sttRelatedID"), general);
    auto* form = new QFormLayout(general);
    auto addRow = [form, general](const QString& caption, QWidget* w) {
        auto* l = new QLabel(caption, general);
        l->setBuddy(w);
        form->addRow(l, w);
    };
    addRow(QStringLiteral("主题(&U)： "), edtSubject);
    addRow(QStringLiteral("大小(&S)："), sttSize);
    addRow(QStringLiteral("类型(&T)："), cbxType);
    addRow(QStringLiteral("创建时间(&R)："), sttCreatedTime);
    addRow(QStringLiteral("修改时间(&U)："), sttUpdatedTime);
    addRow(QStringLiteral("关联类型(&T)："), sttRelated);
    addRow(QStringLiteral("关联对象(&B)："), sttRelatedID);

    auto* remarks = new QWidget;
    remarks->setObjectName(QStringLiteral("tshRemark"));
    sttPath = field(QStringLiteral("sttPath"), remarks);
    sttPath->setWordWrap(true);
    bbnChange = new QPushButton(QStringLiteral("更改(&C)"), remarks);
    bbnChange->setObjectName(QStringLiteral("bbnChange"));
    bbnChange->setAutoDefault(false);
    mmoRemark = new QPlainTextEdit(remarks);
    mmoRemark->setObjectName(QStringLiteral("mmoRemark"));
    auto* grid = new QGridLayout(remarks);
    grid->addWidget(new QLabel(QStringLiteral("附  件"), remarks), 0, 0);
    grid->addWidget(sttPath, 0, 1);
    grid->addWidget(bbnChange, 0, 2);
    auto* remarkLabel = new QLabel(QStringLiteral("备  注"), remarks);
    remarkLabel->setBuddy(mmoRemark);
    grid->addWidget(remarkLabel, 1, 0, Qt::AlignTop);
    grid->addWidget(mmoRemark, 1, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    pclAll->addTab(general, QStringLiteral("常规"));
    pclAll->addTab(remarks, QStringLiteral("附注"));

    bbnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    bbnOk->setObjectName(QStringLiteral("bbnOk"));
    bbnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    bbnCancel->setObjectName(QStringLiteral("bbnCancel"));
    // Neither button is an auto-default, so Enter in the subject does not close the dialog.
    for (QPushButton* b : {bbnOk, bbnCancel})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbnOk);
    buttons->addWidget(bbnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pclAll);
    layout->addLayout(buttons);
    resize(440, 340);

    connect(bbnChange, &QPushButton::clicked, this, &TfrmAttachmentProperty::bbnChangeClick);
    // activated fires only on user choices, so setting the index in LoadAttachment neither marks
    // the form as changed nor reaches the keyword helper.
    connect(cbxType, &QComboBox::activated, this, &TfrmAttachmentProperty::cbxTypeSelect);
    // Every change of the subject and the remark, typed or set through the accessibility
    // interface; the load clears Modified after filling them.
    connect(edtSubject, &QLineEdit::textChanged, this, [this] { Modified = true; });
    connect(mmoRemark, &QPlainTextEdit::textChanged, this, [this] { Modified = true; });
    connect(bbnOk, &QPushButton::clicked, this, [this] {
        if (ValidateAndSaveAttachment())
            accept();
    });
    connect(bbnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmAttachmentProperty::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The subject gets focus only when the program shows the dialog, not when the window system
    // shows it again.
    if (!event->spontaneous())
        edtSubject->setFocus();
}

void TfrmAttachmentProperty::showOwner()
{
    // A Related value of 1 to 4 picks the kind caption; any other value leaves the kind blank.
    static const char* const kinds[] = {"客户", "联系人", "项目", "合同"};
    sttRelated->setText(Related >= 1 && Related <= 4 ? QString::fromUtf8(kinds[Related - 1]) : QString());
    QString owner;
    // Without an open database the owner name stays empty.
    if (dmeDatabase) {
        switch (Related) {
        case AttachedToCustomer: owner = dmeDatabase->GetCustomerName(RelatedId); break;
        case AttachedToCorrMan: owner = dmeDatabase->GetCorrManName(RelatedId); break;
        case AttachedToProject: owner = dmeDatabase->GetProjectSubject(RelatedId); break;
        case AttachedToContract: owner = dmeDatabase->GetContractSubject(RelatedId); break;
        default: break;
        }
    }
    sttRelatedID->setText(owner);
}

bool TfrmAttachmentProperty::LoadAttachment(int key)
{
    AttachmentId = key;
    // The type combo is refilled on each load, with the entry for creating a new type last and
    // carrying NoneId.
    cbxType->clear();
    if (dmeDatabase)
        LoadKeywordCombo(cbxType, TKeywordTable::AttachmentType);
    cbxType->addItem(NewKeywordEntry, NoneId);

    edtSubject->clear();
    // These are the defaults for a new attachment; a row that is read overwrites them below. Index
    // 0 is the first keyword, or the new-type entry when no keywords were loaded.
    cbxType->setCurrentIndex(0);
    sttSize->setText(QStringLiteral("0") + Bytes);
    sttCreatedTime->setText(nowText());
    sttUpdatedTime->setText(nowText());
    sttPath->clear();
    mmoRemark->clear();
    setWindowTitle(QStringLiteral("新建   附件"));

    bool ok = true;
    if (key >= 0) {
        setWindowTitle(QStringLiteral("附件  属性"));
        QStringList values;
        // A missing database counts as a failed read. A read that succeeds but yields no values
        // leaves the new-attachment defaults in place.
        ok = dmeDatabase && dmeDatabase->LoadRecordValues(values, QStringLiteral("SELECT * FROM Attachment WHERE ID=:ID"), key);
        auto value = [&values](const char* name) { return RecordValues::value(values, QLatin1String(name)).trimmed(); };
        if (ok && !values.isEmpty()) {
            // A field that does not parse as a whole number leaves Related or RelatedId unchanged;
            // a Type that does not parse selects no row (index -1).
            qint64 n = 0;
            if (DbConversions::parseWholeNumber(value("Related"), &n))
                Related = int(n);
            if (DbConversions::parseWholeNumber(value("RelatedID"), &n))
                RelatedId = int(n);
            cbxType->setCurrentIndex(
                DbConversions::parseWholeNumber(value("Type"), &n) ? IndexOfObjectId(int(n), cbxType) : -1);
            edtSubject->setText(value("Subject"));
            sttSize->setText(value("Size_1") + Bytes);
            // Both stamps as date and time of day, a midnight too, as the lists show a moment (the
            // data layer reads a midnight as its date alone).
            sttCreatedTime->setText(FormatCellValue(value("CreatedTime"), dtDateTime));
            sttUpdatedTime->setText(FormatCellValue(value("UpdatedTime"), dtDateTime));
            sttPath->setText(value("Path"));
            mmoRemark->setPlainText(value("Remark"));
        }
    }
    showOwner();
    pclAll->setCurrentIndex(0);
    // Modified is reset only after all fields are filled, because the textChanged handlers set it
    // while the form is being filled.
    Modified = false;
    // Data that may only be viewed: no file is chosen or copied, nothing saved; 取消 closes. The
    // subject, which has the focus when the dialog opens, is off as the record editors' fields
    // are, so it does not look as if it could be typed in.
    ViewOnlyData::ShowOnly(this, {bbnCancel, pclAll->tabBar()});
    if (ViewOnlyData::Active())
        edtSubject->setEnabled(false);
    return ok;
}

void TfrmAttachmentProperty::bbnChangeClick()
{
    // Cancelling the file dialog changes nothing and leaves Modified as it was.
    const QString file = Prompt::openFileName(QStringLiteral("打开"), QString(), FileFilter, this);
    if (file.isEmpty())
        return;
    sttPath->setText(file);
    // The size is read from the chosen file at once; prepareFile reads it again from the copy if
    // one is made.
    sttSize->setText(QString::number(FileSizeOf(file)) + Bytes);
    Modified = true;
}

void TfrmAttachmentProperty::cbxTypeSelect(int index)
{
    // Every activation marks the form as changed, even choosing the same type again. The row is
    // then passed to ChooseOrCreateKeyword with the caption for a new attachment type and its
    // keyword table name.
    Modified = true;
    ChooseOrCreateKeyword(cbxType, index, QStringLiteral("新建附件分类"), QStringLiteral("AttachmentType"));
}

// Checks the subject and the file and brings the file into the attachment folder. The file is
// copied only once the subject is known to be good, so a refused save leaves no stray copy.
bool TfrmAttachmentProperty::prepareFile()
{
    // An empty subject only clears ok, so the missing-file check below can still report; one click
    // may show both messages.
    bool ok = true;
    if (edtSubject->text().trimmed().isEmpty()) {
        ShowInfoMessage(QStringLiteral("附件的标题不允许为空，请重试......"));
        ok = false;
    }
    const QString path = sttPath->text().trimmed();
    if (path.isEmpty()) {
        ShowInfoMessage(QStringLiteral("现在还没有设置附件所对应的文件，请重试......"));
        return false;
    }
    // A file that is already in the attachment folder is used where it is, without a copy.
    if (!ok || IsInAttachmentFolder(path))
        return ok;
    QString copy;
    // The current moment is passed along with the source, and the new path comes back in copy.
    if (!CopyIntoAttachmentFolder(path, Clock::now(), &copy)) {
        ShowInfoMessage(QStringLiteral("不能保存附件文件，请重试......"));
        return false;
    }
    // The path and size now refer to the copy, which is what the save stores.
    sttPath->setText(copy);
    sttSize->setText(QString::number(FileSizeOf(copy)) + Bytes);
    return true;
}

bool TfrmAttachmentProperty::ValidateAndSaveAttachment()
{
    // An existing attachment with nothing changed closes at once, without writing to the database.
    if (AttachmentId > 0 && !Modified)
        return true;
    // The owner must be one of the four kinds and have a key of 0 or more; otherwise nothing is
    // saved and the dialog stays open.
    if (Related < AttachedToCustomer || Related > AttachedToContract || RelatedId < 0) {
        ShowInfoMessage(QStringLiteral("附件没有关联的对象，不能保存。"));
        return false;
    }
    if (!prepareFile())
        return false;
    QString size = sttSize->text();
    // Strips the unit suffix from the shown size, so the text 1024 followed by the suffix is
    // stored as 1024.
    if (size.endsWith(Bytes))
        size.chop(Bytes.size());
    QStringList values{
        QStringLiteral("Subject=") + orNull(edtSubject->text().trimmed()),
        QStringLiteral("Type=") + (cbxType->currentIndex() < 0 ? RecordValues::NullValue : QString::number(cbxType->currentData().toInt())),
        QStringLiteral("Size_1=") + size,
        QStringLiteral("Related=") + QString::number(Related),
        QStringLiteral("RelatedID=") + QString::number(RelatedId),
        QStringLiteral("Path=") + orNull(sttPath->text().trimmed()),
        QStringLiteral("Remark=") + orNull(mmoRemark->toPlainText()),
    };
    // The save gets a local key so it can hand back the assigned key; AttachmentId takes that key
    // only when the save succeeds.
    int key = AttachmentId;
    const bool saved = dmeDatabase && dmeDatabase->SaveAttachment(key, values);
    // A closed database gets its own reason text, because there is no database module to ask for
    // lastError.
    const QString reason = saved ? QString() : dmeDatabase ? dmeDatabase->lastError() : QStringLiteral("数据库没有打开。");
    if (saved) {
        AttachmentId = key;
        Modified = false;
    }
    emit OnSaved();
    if (!saved)
        ShowSaveFailure(QStringLiteral("保存附件数据时发生错误，请重试......"), reason);
    return saved;
}
