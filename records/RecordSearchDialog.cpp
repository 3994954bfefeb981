/*
 * Builds the frame shared by the record search dialogs: a tab widget for criterion pages, the
 * match and AND/OR options, and the Find and Close buttons. It also turns a derived dialog's
 * conditions into SearchFilter. Derived constructors call addPage and then the add*Field helpers,
 * which depend on the QFormLayout that addPage installs on each page. On Find, search asks
 * criteria for its conditions using the current wildcard, joins them with the chosen joiner,
 * stores the statement and accepts. Close rejects and leaves SearchFilter as it was.
 */
#include "RecordSearchDialog.h"

#include "dmeDatabase.h"
#include "KeywordCombos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

RecordSearchDialog::RecordSearchDialog(const QString& caption, const QString& table, const QString& formName,
                                       QWidget* parent)
    : QDialog(parent), m_table(table)
{
    setObjectName(formName);
    setWindowTitle(caption);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    cbxFull = new QCheckBox(QStringLiteral("全字匹配"), this);
    cbxFull->setObjectName(QStringLiteral("cbxFull"));
    rgpRelation = new QGroupBox(QStringLiteral("多个条件"), this);
    rgpRelation->setObjectName(QStringLiteral("rgpRelation"));
    rbnRelationAll = new QRadioButton(QStringLiteral("同时满足"), rgpRelation);
    rbnRelationAll->setObjectName(QStringLiteral("rbnRelationAll"));
    rbnRelationAny = new QRadioButton(QStringLiteral("满足其中之一"), rgpRelation);
    rbnRelationAny->setObjectName(QStringLiteral("rbnRelationAny"));
    // AND is the starting relation, so a new dialog requires every filled criterion to match.
    rbnRelationAll->setChecked(true);
    auto* relationLayout = new QHBoxLayout(rgpRelation);
    relationLayout->addWidget(rbnRelationAll);
    relationLayout->addWidget(rbnRelationAny);
    relationLayout->addStretch(1);

    btnSearchAdavanced = new QPushButton(QStringLiteral("查找(&F)"), this);
    btnSearchAdavanced->setObjectName(QStringLiteral("btnSearchAdavanced"));
    // As the default button, Enter in any field runs the search.
    btnSearchAdavanced->setDefault(true);
    Button6 = new QPushButton(QStringLiteral("关闭(&C)"), this);
    Button6->setObjectName(QStringLiteral("Button6"));

    auto* options = new QHBoxLayout;
    options->addWidget(rgpRelation, 1);
    options->addWidget(cbxFull);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSearchAdavanced);
    buttons->addWidget(Button6);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(options);
    layout->addLayout(buttons);

    connect(btnSearchAdavanced, &QPushButton::clicked, this, &RecordSearchDialog::search);
    // Close goes through reject, so SearchFilter keeps whatever the last accepted search stored.
    connect(Button6, &QPushButton::clicked, this, &QDialog::reject);
    // Before the first search, the filter selects every ID of the table, the same statement a
    // search with no criteria produces.
    SearchFilter = SqlCondition(QStringLiteral("SELECT ID FROM ") + table);
    resize(460, 380);
}

QWidget* RecordSearchDialog::addPage(const QString& caption)
{
    auto* page = new QWidget(PageControl1);
    auto* form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    PageControl1->addTab(page, caption);
    return page;
}

QLineEdit* RecordSearchDialog::addTextField(QWidget* page, const QString& objectName, const QString& label)
{
    auto* edit = new QLineEdit(page);
    edit->setObjectName(objectName);
    auto* caption = new QLabel(label, page);
    caption->setBuddy(edit);
    // The cast relies on the page coming from addPage; a page with another layout, or none, cannot
    // take this row.
    static_cast<QFormLayout*>(page->layout())->addRow(caption, edit);
    return edit;
}

QComboBox* RecordSearchDialog::addComboField(QWidget* page, const QString& objectName, const QString& label)
{
    auto* combo = new QComboBox(page);
    combo->setObjectName(objectName);
    auto* caption = new QLabel(label, page);
    caption->setBuddy(combo);
    static_cast<QFormLayout*>(page->layout())->addRow(caption, combo);
    return combo;
}

void RecordSearchDialog::fillCriterionCombo(QComboBox* combo, TKeywordTable table)
{
    combo->clear();
    LoadKeywordCombo(combo, table);
    // The no-limit entry is added after the keyword rows so that it is the one appendNoLimit
    // selects.
    appendNoLimit(combo);
}

void RecordSearchDialog::appendNoLimit(QComboBox* combo)
{
    combo->addItem(QStringLiteral("-- 不限制 --"), NoneId);
    // count() - 1 is the item added on the line above.
    combo->setCurrentIndex(combo->count() - 1);
}

QString RecordSearchDialog::Wildcard() const
{
    return cbxFull->isChecked() ? QString() : QStringLiteral("%");
}

QString RecordSearchDialog::Joiner() const
{
    return rbnRelationAny->isChecked() ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
}

void RecordSearchDialog::showEvent(QShowEvent* event)
{
    // Every opening returns to the first page, whichever page was left open before.
    PageControl1->setCurrentIndex(0);
    // Null when the derived dialog never called setFirstField; focus is then left to Qt.
    if (m_firstField) {
        m_firstField->selectAll();
        m_firstField->setFocus();
    }
    QDialog::showEvent(event);
}

void RecordSearchDialog::search()
{
    // If every criterion is left blank, joined is empty and the statement stays "SELECT ID FROM
    // <table>" with no WHERE.
    const SqlCondition joined = SqlCondition::joined(criteria(Wildcard()), Joiner());
    // The statement is rebuilt from m_table on each search instead of extending SearchFilter, so
    // WHERE parts from earlier searches never pile up.
    SqlCondition filter(QStringLiteral("SELECT ID FROM ") + m_table);
    if (!joined.isEmpty())
        filter.append(QStringLiteral(" WHERE ")).append(joined);
    // Stored before accept(), so a caller reading SearchFilter once exec() returns sees the new
    // filter.
    SearchFilter = filter;
    accept();
}
