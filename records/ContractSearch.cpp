/*
 * Builds the contract search dialog with one page holding subject, type, customer, project and
 * remark fields. Each time it is shown, the type list is reloaded and the customer and project
 * text is cleared. criteria turns the entries into one condition per field on the Contract table.
 */
#include "ContractSearch.h"

#include "Common.h"

#include <QComboBox>
#include <QLineEdit>

// The base dialog receives the caption, the searched table "Contract" and the object name, in that
// order.
TfrmContractSearch::TfrmContractSearch(QWidget* parent)
    : RecordSearchDialog(QStringLiteral("查找合同"), QStringLiteral("Contract"), QStringLiteral("frmContractSearch"), parent)
{
    QWidget* general = addPage(QStringLiteral("常规"));
    edtSubject = addTextField(general, QStringLiteral("edtSubject"), QStringLiteral("合同主题(&N)： "));
    cbxType = addComboField(general, QStringLiteral("cbxType"), QStringLiteral("合同类型(&D)："));
    edtCustomer = addTextField(general, QStringLiteral("edtCustomer"), QStringLiteral("客    户(&O)： "));
    edtProject = addTextField(general, QStringLiteral("edtProject"), QStringLiteral("项    目(&P)： "));
    edtRemark = addTextField(general, QStringLiteral("edtRemark"), QStringLiteral("备    注(&P)： "));
    setFirstField(edtSubject);
}

void TfrmContractSearch::showEvent(QShowEvent* event)
{
    // The type combo is refilled from the keyword table on every show, so types added since the
    // last opening appear. This happens before the base showEvent runs.
    fillCriterionCombo(cbxType, TKeywordTable::ContractType);
    // Only customer and project are cleared here; subject and remark keep what was typed last
    // time.
    edtCustomer->clear();
    edtProject->clear();
    RecordSearchDialog::showEvent(event);
}

QList<SqlCondition> TfrmContractSearch::criteria(const QString& wildcard) const
{
    // Contract stores customer and project only as keys in Contract.Customer and Contract.Project.
    // Those two fields are therefore matched through a subquery on Customer.Name and
    // Project.Subject rather than on Contract columns.
    return {
        LikeCondition(edtSubject->text().trimmed(), wildcard, QStringLiteral("Contract.Subject")),
        LikeCondition(edtRemark->text().trimmed(), wildcard, QStringLiteral("Contract.Remark")),
        ComboEqualsCondition(cbxType, QStringLiteral("Contract.Type")),
        NameLikeSubqueryCondition(edtCustomer->text().trimmed(), wildcard, QStringLiteral("Contract.Customer"),
                                  QStringLiteral("Customer"), QStringLiteral("Name")),
        NameLikeSubqueryCondition(edtProject->text().trimmed(), wildcard, QStringLiteral("Contract.Project"),
                                  QStringLiteral("Project"), QStringLiteral("Subject")),
    };
}
