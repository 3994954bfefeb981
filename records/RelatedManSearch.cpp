/*
 * Builds the contact person search dialog on RecordSearchDialog over the CorrMan table. The
 * constructor puts name, customer, department and rank on the 常规 page and the other criteria on
 * 高级. Each time the dialog shows, the department and rank combos are refilled and most text fields
 * are emptied. criteria then turns every field into one SQL condition, in a fixed order, for the
 * base class to use.
 */
#include "RelatedManSearch.h"

#include "Common.h"
#include "dmeDatabase.h"
#include "KeywordCombos.h"

#include <QComboBox>
#include <QLineEdit>

TfrmRelatedManSearch::TfrmRelatedManSearch(QWidget* parent)
    : RecordSearchDialog(QStringLiteral("查找联系人"), QStringLiteral("CorrMan"), QStringLiteral("frmRelatedManSearch"), parent)
{
    QWidget* general = addPage(QStringLiteral("常规"));
    QWidget* advanced = addPage(QStringLiteral("高级"));
    edtName = addTextField(general, QStringLiteral("edtName"), QStringLiteral("姓    名(&N)： "));
    edtCustomer = addTextField(general, QStringLiteral("edtCustomer"), QStringLiteral("客    户(&U)： "));
    cbxDepartment = addComboField(general, QStringLiteral("cbxDepartment"), QStringLiteral("部    门(&D)："));
    cbxRank = addComboField(general, QStringLiteral("cbxRank"), QStringLiteral("职    务(&K)："));
    edtAbbreviation = addTextField(advanced, QStringLiteral("edtAbbreviation"), QStringLiteral("助 记 码(&X)： "));
    edtRemark = addTextField(advanced, QStringLiteral("edtRemark"), QStringLiteral("备    注(&N)： "));
    edtAppreciation = addTextField(advanced, QStringLiteral("edtAppreciation"), QStringLiteral("爱    好(&T)： "));
    edtDuty = addTextField(advanced, QStringLiteral("edtDuty"), QStringLiteral("负责业务(&C)： "));
    edtTelephone = addTextField(advanced, QStringLiteral("edtTelephone"), QStringLiteral("工作电话(&S)： "));
    edtMobileTelephone = addTextField(advanced, QStringLiteral("edtMobileTelephone"), QStringLiteral("手    机(&M)： "));
    edtEmail = addTextField(advanced, QStringLiteral("edtEmail"), QStringLiteral("电子邮件(&E)： "));
    edtHomeTelephone = addTextField(advanced, QStringLiteral("edtHomeTelephone"), QStringLiteral("家庭电话(&H)： "));
    edtHomeAddress = addTextField(advanced, QStringLiteral("edtHomeAddress"), QStringLiteral("家庭地址(&A)： "));
    setFirstField(edtName);
}

void TfrmRelatedManSearch::showEvent(QShowEvent* event)
{
    // These are filled on every showing rather than once in the constructor, so the choices follow
    // the keyword tables as they stand.
    fillCriterionCombo(cbxDepartment, TKeywordTable::Department);
    fillCriterionCombo(cbxRank, TKeywordTable::Rank);
    // Only these fields are blanked; name, abbreviation and remark keep what was typed last time.
    for (QLineEdit* e : {edtCustomer, edtAppreciation, edtDuty, edtTelephone, edtMobileTelephone, edtEmail,
                         edtHomeTelephone, edtHomeAddress})
        e->clear();
    RecordSearchDialog::showEvent(event);
}

// Each widget yields exactly one condition, thirteen in all, and the caller's wildcard is passed
// to every LIKE test.
QList<SqlCondition> TfrmRelatedManSearch::criteria(const QString& wildcard) const
{
    auto like = [&wildcard](const QLineEdit* e, const char* column) {
        // The text is trimmed first, so blanks typed before or after it take no part in the match.
        return LikeCondition(e->text().trimmed(), wildcard, QString::fromLatin1(column));
    };
    // The customer text goes through NameLikeSubqueryCondition with the Customer table's Name
    // column and CorrMan.Customer, so it is matched on customer names rather than on the stored
    // key.
    return {
        like(edtName, "CorrMan.Name"),
        like(edtAbbreviation, "CorrMan.Abbreviation"),
        like(edtRemark, "CorrMan.Remark"),
        NameLikeSubqueryCondition(edtCustomer->text().trimmed(), wildcard, QStringLiteral("CorrMan.Customer"),
                                  QStringLiteral("Customer"), QStringLiteral("Name")),
        ComboEqualsCondition(cbxDepartment, QStringLiteral("CorrMan.Department")),
        ComboEqualsCondition(cbxRank, QStringLiteral("CorrMan.Rank")),
        like(edtAppreciation, "CorrMan.Appreciation"),
        like(edtDuty, "CorrMan.Duty"),
        like(edtTelephone, "CorrMan.Telephone"),
        like(edtMobileTelephone, "CorrMan.MobileTelephone"),
        like(edtEmail, "CorrMan.Email"),
        like(edtHomeTelephone, "CorrMan.HomeTelephone"),
        like(edtHomeAddress, "CorrMan.HomeAddress"),
    };
}
