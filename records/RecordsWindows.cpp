#include "RecordsWindows.h"

#include "Action.h"
#include "ActionLookForList.h"
#include "ActionMethod.h"
#include "ActionProperty.h"
#include "ActionResult.h"
#include "ActionSearch.h"
#include "ActionSetTimeRange.h"
#include "ActionTemplateLookForList.h"
#include "AttachmentProperty.h"
#include "Contract.h"
#include "ContractLookForList.h"
#include "ContractNewPaying.h"
#include "ContractProperty.h"
#include "ContractSearch.h"
#include "Customer.h"
#include "CustomerLookForList.h"
#include "CustomerProperty.h"
#include "CustomerSearch.h"
#include "InfoProduct.h"
#include "InfoProductProperty.h"
#include "InfoProductSearch.h"
#include "Print.h"
#include "ProductLookForList.h"
#include "Project.h"
#include "ProjectLookForList.h"
#include "ProjectProperty.h"
#include "ProjectSearch.h"
#include "RelatedMan.h"
#include "RelatedManLookForList.h"
#include "RelatedManProperty.h"
#include "RelatedManSearch.h"
#include "RelationDef.h"
#include "PrintLetter.h"
#include "SetLatterFace.h"
#include "MyCalendar.h"
#include "WindowRegistry.h"

void RegisterRecordsWindows()
{
    using K = WindowRegistry::Kind;
    WindowRegistry::registerForm(QStringLiteral("TfrmPrintLetter"), K::Dialog, [](QWidget* p) { return new TfrmPrintLetter(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmSetLatterFace"), K::Dialog, [](QWidget* p) { return new TfrmSetLatterFace(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmActionProperty"), K::Dialog, [](QWidget* p) { return new TfrmActionProperty(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmActionMethod"), K::Dialog, [](QWidget* p) { return new TfrmActionMethod(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmActionTemplateLookForList"), K::Dialog,
                                 [](QWidget* p) { return new TfrmActionTemplateLookForList(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmActionLookForList"), K::Dialog,
                                 [](QWidget* p) { return new TfrmActionLookForList(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmCustomer"), K::Child, [](QWidget* p) { return new TfrmCustomer(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmCustomerProperty"), K::Child,
                                 [](QWidget* p) { return new TfrmCustomerProperty(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmCustomerLookForList"), K::Dialog,
                                 [](QWidget* p) { return new TfrmCustomerLookForList(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmRelatedManLookForList"), K::Dialog,
                                 [](QWidget* p) { return new TfrmRelatedManLookForList(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmCustomerSearch"), K::Dialog,
                                 [](QWidget* p) { return new TfrmCustomerSearch(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmRelatedManSearch"), K::Dialog,
                                 [](QWidget* p) { return new TfrmRelatedManSearch(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmRelationDef"), K::Dialog, [](QWidget* p) { return new TfrmRelationDef(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmAttachmentProperty"), K::Dialog,
                                 [](QWidget* p) { return new TfrmAttachmentProperty(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmPrint"), K::Dialog, [](QWidget* p) { return new TfrmPrint(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmMyCalendar"), K::Child, [](QWidget* p) { return new TfrmMyCalendar(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmAction"), K::Child, [](QWidget* p) { return new TfrmAction(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmActionSearch"), K::Dialog, [](QWidget* p) { return new TfrmActionSearch(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmActionSetTimeRange"), K::Dialog,
                                 [](QWidget* p) { return new TfrmActionSetTimeRange(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmActionResult"), K::Dialog, [](QWidget* p) { return new TfrmActionResult(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmRelatedMan"), K::Child, [](QWidget* p) { return new TfrmRelatedMan(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmRelatedManProperty"), K::Child,
                                 [](QWidget* p) { return new TfrmRelatedManProperty(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmContractNewPaying"), K::Dialog,
                                 [](QWidget* p) { return new TfrmContractNewPaying(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmProject"), K::Child, [](QWidget* p) { return new TfrmProject(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmProjectProperty"), K::Child,
                                 [](QWidget* p) { return new TfrmProjectProperty(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmProjectSearch"), K::Dialog, [](QWidget* p) { return new TfrmProjectSearch(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmProjectLookForList"), K::Dialog,
                                 [](QWidget* p) { return new TfrmProjectLookForList(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmContractLookForList"), K::Dialog,
                                 [](QWidget* p) { return new TfrmContractLookForList(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmInfoProduct"), K::Child, [](QWidget* p) { return new TfrmInfoProduct(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmInfoProductProperty"), K::Dialog,
                                 [](QWidget* p) { return new TfrmInfoProductProperty(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmInfoProductSearch"), K::Dialog,
                                 [](QWidget* p) { return new TfrmInfoProductSearch(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmProductLookForList"), K::Dialog,
                                 [](QWidget* p) { return new TfrmProductLookForList(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmContract"), K::Child, [](QWidget* p) { return new TfrmContract(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmContractProperty"), K::Child,
                                 [](QWidget* p) { return new TfrmContractProperty(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmContractSearch"), K::Dialog, [](QWidget* p) { return new TfrmContractSearch(p); });
}
