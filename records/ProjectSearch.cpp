/*
 * Builds the project search dialog on top of RecordSearchDialog and turns its fields into SQL
 * conditions. The subject, type, state and probability sit on a general page; the customer,
 * contact person and remark sit on an advanced page. Each time the dialog is shown, the three
 * combos are refilled from their keyword tables and the customer and contact texts are emptied
 * before the base class's own show handling runs. criteria() returns one condition for each of the
 * seven fields.
 */
#include "ProjectSearch.h"

#include "Common.h"
#include "dmeDatabase.h"

#include <QComboBox>
#include <QLineEdit>

TfrmProjectSearch::TfrmProjectSearch(QWidget* parent)
    : RecordSearchDialog(QStringLiteral("查找项目"), QStringLiteral("Project"), QStringLiteral("frmProjectSearch"), parent)
{
    QWidget* general = addPage(QStringLiteral("常规"));
    QWidget* advanced = addPage(QStringLiteral("高级"));
    edtSubject = addTextField(general, QStringLiteral("edtSubject"), QStringLiteral("主    题(&N)： "));
    cbxType = addComboField(general, QStringLiteral("cbxType"), QStringLiteral("类    型(&T)："));
    cbxProcess = addComboField(general, QStringLiteral("cbxProcess"), QStringLiteral("状    态(&M)："));
    cbxProbability = addComboField(general, QStringLiteral("cbxProbability"), QStringLiteral("可 能 性(&D)："));
    edtCustomer = addTextField(advanced, QStringLiteral("edtCustomer"), QStringLiteral("客    户(&T)： "));
    edtCorrMan = addTextField(advanced, QStringLiteral("edtCorrMan"), QStringLiteral("联 系 人(&R)： "));
    edtRemark = addTextField(advanced, QStringLiteral("edtRemark"), QStringLiteral("描    述(&N)： "));
    setFirstField(edtSubject);
}

void TfrmProjectSearch::showEvent(QShowEvent* event)
{
    // The refill happens on every showing, so keywords added since the dialog was last shown are
    // offered too.
    fillCriterionCombo(cbxType, TKeywordTable::ProjectType);
    fillCriterionCombo(cbxProcess, TKeywordTable::ProjectProcess);
    fillCriterionCombo(cbxProbability, TKeywordTable::Probability);
    edtCustomer->clear();
    edtCorrMan->clear();
    RecordSearchDialog::showEvent(event);
}

// Subject, remark, customer and contact texts are trimmed before matching, and each takes the
// caller's wildcard unchanged. A customer or contact person is matched by name: the text is
// compared with the Name column of the Customer or CorrMan table through a subquery that is tied
// to the project's Customer or CorrMan column.
QList<SqlCondition> TfrmProjectSearch::criteria(const QString& wildcard) const
{
    return {
        LikeCondition(edtSubject->text().trimmed(), wildcard, QStringLiteral("Project.Subject")),
        LikeCondition(edtRemark->text().trimmed(), wildcard, QStringLiteral("Project.Remark")),
        ComboEqualsCondition(cbxType, QStringLiteral("Project.Type")),
        ComboEqualsCondition(cbxProcess, QStringLiteral("Project.Process")),
        ComboEqualsCondition(cbxProbability, QStringLiteral("Project.Probability")),
        NameLikeSubqueryCondition(edtCustomer->text().trimmed(), wildcard, QStringLiteral("Project.Customer"),
                                  QStringLiteral("Customer"), QStringLiteral("Name")),
        NameLikeSubqueryCondition(edtCorrMan->text().trimmed(), wildcard, QStringLiteral("Project.CorrMan"),
                                  QStringLiteral("CorrMan"), QStringLiteral("Name")),
    };
}
