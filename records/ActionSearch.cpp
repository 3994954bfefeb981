/*
 * Collects the action list's search criteria on two tabs and turns them into a statement with
 * bound values that selects action keys. showEvent resets the keyword combos, the dates and the
 * related-name fields before each showing. The subject and content texts, the match options and
 * the date check keep their last values. On the search button, btnSearchAdavancedClick first takes
 * any half-typed date part. It then builds a condition for each criterion through the SqlCondition
 * helpers, joins them with AND or OR, stores the statement in SearchSql and accepts. Callers read
 * SearchSql after an accepted exec.
 */
#include "ActionSearch.h"

#include "Clock.h"
#include "Common.h"
#include "DateTimeTyping.h"
#include "dmeDatabase.h"
#include "KeywordCombos.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The last item of both keyword combos, with NoneId as its data instead of a keyword key;
// showEvent selects it as the starting choice.
const QString NoRestriction = QStringLiteral("-- 不限制 --");

// Creates a line edit on the given page, with its object name converted from the plain C string.
QLineEdit* lineEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}
} // namespace

TfrmActionSearch::TfrmActionSearch(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmActionSearch"));
    setWindowTitle(QStringLiteral("查找活动"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto* general = new QWidget;
    edtSubject = lineEdit("edtSubject", general);
    edtContent = lineEdit("edtContent", general);
    cbxActionMethod = new QComboBox(general);
    cbxActionMethod->setObjectName(QStringLiteral("cbxActionMethod"));
    cbxImportance = new QComboBox(general);
    cbxImportance->setObjectName(QStringLiteral("cbxImportance"));
    cbxDoDate = new QCheckBox(QStringLiteral("执行日期(&D)，从"), general);
    cbxDoDate->setObjectName(QStringLiteral("cbxDoDate"));
    // Each date picker shows the date only and starts disabled; toggling cbxDoDate enables both.
    // Typed date parts are collected by TakeTypedDateTimes in btnSearchAdavancedClick before the
    // dates are read.
    auto makePicker = [general](const char* name) {
        auto* picker = new QDateTimeEdit(general);
        picker->setObjectName(QLatin1String(name));
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        picker->setCalendarPopup(true);
        picker->setEnabled(false);
        EnableSectionTyping(picker);
        return picker;
    };
    dtpBeginDate = makePicker("dtpBeginDate");
    dtpEndDate = makePicker("dtpEndDate");
    cbxFull = new QCheckBox(QStringLiteral("全字匹配"), general);
    cbxFull->setObjectName(QStringLiteral("cbxFull"));
    auto* relation = new QGroupBox(QStringLiteral("多个条件"), general);
    relation->setObjectName(QStringLiteral("gbxRelation"));
    rbnAll = new QRadioButton(QStringLiteral("同时满足"), relation);
    rbnAll->setObjectName(QStringLiteral("rbnAll"));
    rbnAny = new QRadioButton(QStringLiteral("满足其中之一"), relation);
    rbnAny->setObjectName(QStringLiteral("rbnAny"));
    // The button ids matter: btnSearchAdavancedClick treats checkedId 1 as OR and anything else,
    // including 0 for rbnAll, as AND.
    rgpRelation = new QButtonGroup(this);
    rgpRelation->setObjectName(QStringLiteral("rgpRelation"));
    rgpRelation->addButton(rbnAll, 0);
    rgpRelation->addButton(rbnAny, 1);
    rbnAll->setChecked(true);
    auto* relationLayout = new QHBoxLayout(relation);
    relationLayout->addWidget(rbnAll);
    relationLayout->addWidget(rbnAny);

    auto* generalForm = new QFormLayout;
    generalForm->addRow(QStringLiteral("主    题(&N)："), edtSubject);
    generalForm->addRow(QStringLiteral("内    容(&C)："), edtContent);
    generalForm->addRow(QStringLiteral("活动方式(&M)："), cbxActionMethod);
    generalForm->addRow(QStringLiteral("优 先 级(&I)："), cbxImportance);
    auto* dates = new QHBoxLayout;
    dates->addWidget(dtpBeginDate);
    dates->addWidget(new QLabel(QStringLiteral("到"), general));
    dates->addWidget(dtpEndDate);
    // The check box sits in the label column, so the whole date row reads as one criterion that
    // can be switched on and off.
    generalForm->addRow(cbxDoDate, dates);
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addLayout(generalForm);
    auto* options = new QHBoxLayout;
    options->addWidget(cbxFull);
    options->addWidget(relation, 1);
    generalLayout->addLayout(options);
    generalLayout->addStretch();

    auto* advanced = new QWidget;
    edtCustomer = lineEdit("edtCustomer", advanced);
    edtCorrMan = lineEdit("edtCorrMan", advanced);
    edtProject = lineEdit("edtProject", advanced);
    edtContract = lineEdit("edtContract", advanced);
    auto* advancedForm = new QFormLayout(advanced);
    advancedForm->addRow(QStringLiteral("客    户(&U)："), edtCustomer);
    advancedForm->addRow(QStringLiteral("联 系 人(&R)："), edtCorrMan);
    advancedForm->addRow(QStringLiteral("项    目(&P)："), edtProject);
    advancedForm->addRow(QStringLiteral("合    同(&T)："), edtContract);

    PageControl1->addTab(general, QStringLiteral("常规"));
    PageControl1->addTab(advanced, QStringLiteral("高级"));

    btnSearchAdavanced = new QPushButton(QStringLiteral("查找(&F)"), this);
    btnSearchAdavanced->setObjectName(QStringLiteral("btnSearchAdavanced"));
    // Default button: pressing Enter in a line edit runs the search.
    btnSearchAdavanced->setDefault(true);
    Button6 = new QPushButton(QStringLiteral("关闭(&C)"), this);
    Button6->setObjectName(QStringLiteral("Button6"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSearchAdavanced);
    buttons->addWidget(Button6);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);

    // Both pickers follow the check box; btnSearchAdavancedClick reads their values only while it
    // is ticked.
    connect(cbxDoDate, &QCheckBox::toggled, this, [this](bool on) {
        dtpBeginDate->setEnabled(on);
        dtpEndDate->setEnabled(on);
    });
    connect(btnSearchAdavanced, &QPushButton::clicked, this, &TfrmActionSearch::btnSearchAdavancedClick);
    connect(Button6, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, 320);
}

void TfrmActionSearch::showEvent(QShowEvent* event)
{
    PageControl1->setCurrentIndex(0);
    // Each combo is refilled from its keyword table on every show; without an open database it
    // holds only the no-restriction item. That item is appended last and selected through count()
    // - 1. For example, with three methods loaded it sits at index 3.
    for (QComboBox* combo : {cbxActionMethod, cbxImportance}) {
        combo->clear();
        if (dmeDatabase) {
            if (combo == cbxActionMethod)
                LoadKeywordCombo(combo, TKeywordTable::ActionMethod);
            else
                LoadKeywordCombo(combo, TKeywordTable::ActionImportance);
        }
        combo->addItem(NoRestriction, NoneId);
        combo->setCurrentIndex(combo->count() - 1);
    }
    // Both ends of the range start at Clock's current moment on each show.
    const QDateTime now = Clock::now();
    dtpBeginDate->setDateTime(now);
    dtpEndDate->setDateTime(now);
    for (QLineEdit* edit : {edtCustomer, edtCorrMan, edtProject, edtContract})
        edit->clear();
    // The subject is kept from the previous search; selecting all of it lets new typing replace
    // it.
    QDialog::showEvent(event);
    edtSubject->selectAll();
    edtSubject->setFocus();
}

void TfrmActionSearch::btnSearchAdavancedClick()
{
    // A refused typed date part stops here, keeps the dialog open and leaves SearchSql as it was.
    if (!TakeTypedDateTimes(this))
        return;
    // The one joiner links every part, including the date range and the related-name subqueries.
    // For example, rbnAny with a subject and a method filled in combines the two with OR.
    const QString joiner = rgpRelation->checkedId() == 1 ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
    // Unless full-word matching is on, the LIKE conditions get the percent wildcard; with cbxFull
    // checked a null string is passed instead.
    const QString wildcard = cbxFull->isChecked() ? QString() : QStringLiteral("%");
    QList<SqlCondition> parts{
        LikeCondition(edtSubject->text().trimmed(), wildcard, QStringLiteral("Action_1.Subject")),
        LikeCondition(edtContent->text().trimmed(), wildcard, QStringLiteral("Action_1.Content")),
        ComboEqualsCondition(cbxActionMethod, QStringLiteral("Action_1.Method")),
        ComboEqualsCondition(cbxImportance, QStringLiteral("Action_1.Importance")),
    };
    // The range is added only when the date box is ticked; its bounds come straight from the
    // pickers, in the order the user set them.
    if (cbxDoDate->isChecked())
        parts << DateRangeCondition(QStringLiteral("d"), QStringLiteral("Action_1.DoDate"), dtpBeginDate->dateTime(),
                                    dtpEndDate->dateTime());
    // Customers and contacts are matched on their Name column, projects and contracts on Subject,
    // each tied to the action's own key column for that record.
    parts << NameLikeSubqueryCondition(edtCustomer->text().trimmed(), wildcard, QStringLiteral("Action_1.Customer"),
                                       QStringLiteral("Customer"), QStringLiteral("Name"))
          << NameLikeSubqueryCondition(edtCorrMan->text().trimmed(), wildcard, QStringLiteral("Action_1.CorrMan"),
                                       QStringLiteral("CorrMan"), QStringLiteral("Name"))
          << NameLikeSubqueryCondition(edtProject->text().trimmed(), wildcard, QStringLiteral("Action_1.Project"),
                                       QStringLiteral("Project"), QStringLiteral("Subject"))
          << NameLikeSubqueryCondition(edtContract->text().trimmed(), wildcard, QStringLiteral("Action_1.Contract"),
                                       QStringLiteral("Contract"), QStringLiteral("Subject"));
    const SqlCondition conditions = SqlCondition::joined(parts, joiner);
    // SearchSql is rebuilt from scratch on each search, so nothing from an earlier search carries
    // over.
    SearchSql = SqlCondition(QStringLiteral("SELECT ID FROM Action_1"));
    // With no conditions the statement has no WHERE clause and selects every action key.
    if (!conditions.isEmpty())
        SearchSql.append(QStringLiteral(" WHERE ")).append(conditions);
    accept();
}
