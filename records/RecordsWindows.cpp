/*
 * Registers the records module's windows with WindowRegistry, each under its FormName key. Each
 * registration pairs the key with a Kind and a factory lambda that builds the window with the
 * parent it is given. The calls only record factories; no window is created here. When and how a
 * factory runs, and what Kind changes, is left to the registry.
 */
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
#include "FormNames.h"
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
    // The window is constructed with p as its Qt parent, so when p is non-null Qt deletes the
    // window along with p.
    WindowRegistry::registerForm(FormName::PrintLetter, K::Dialog, [](QWidget* p) { return new TfrmPrintLetter(p); });
    WindowRegistry::registerForm(FormName::SetLatterFace, K::Dialog, [](QWidget* p) { return new TfrmSetLatterFace(p); });
    WindowRegistry::registerForm(FormName::ActionProperty, K::Dialog, [](QWidget* p) { return new TfrmActionProperty(p); });
    WindowRegistry::registerForm(FormName::ActionMethod, K::Dialog, [](QWidget* p) { return new TfrmActionMethod(p); });
    WindowRegistry::registerForm(FormName::ActionTemplateLookForList, K::Dialog,
                                 [](QWidget* p) { return new TfrmActionTemplateLookForList(p); });
    WindowRegistry::registerForm(FormName::ActionLookForList, K::Dialog,
                                 [](QWidget* p) { return new TfrmActionLookForList(p); });
    // The customer list is a Child window, while its look-for-list and search windows are
    // registered as Dialogs.
    WindowRegistry::registerForm(FormName::Customer, K::Child, [](QWidget* p) { return new TfrmCustomer(p); });
    // Record property windows are not all the same kind: this one, and those for contact, project
    // and contract, are Child, while ActionProperty and InfoProductProperty are Dialog. Each new
    // entry needs its Kind chosen on its own.
    WindowRegistry::registerForm(FormName::CustomerProperty, K::Child,
                                 [](QWidget* p) { return new TfrmCustomerProperty(p); });
    WindowRegistry::registerForm(FormName::CustomerLookForList, K::Dialog,
                                 [](QWidget* p) { return new TfrmCustomerLookForList(p); });
    WindowRegistry::registerForm(FormName::RelatedManLookForList, K::Dialog,
                                 [](QWidget* p) { return new TfrmRelatedManLookForList(p); });
    // TfrmCustomerSearch is the worked example of a search built on RecordSearchDialog. The list
    // window reads its SearchFilter once the dialog is accepted.
    WindowRegistry::registerForm(FormName::CustomerSearch, K::Dialog,
                                 [](QWidget* p) { return new TfrmCustomerSearch(p); });
    WindowRegistry::registerForm(FormName::RelatedManSearch, K::Dialog,
                                 [](QWidget* p) { return new TfrmRelatedManSearch(p); });
    WindowRegistry::registerForm(FormName::RelationDef, K::Dialog, [](QWidget* p) { return new TfrmRelationDef(p); });
    WindowRegistry::registerForm(FormName::AttachmentProperty, K::Dialog,
                                 [](QWidget* p) { return new TfrmAttachmentProperty(p); });
    // The print window, whose SummaryKind picks which of the RecordSummary texts it shows and
    // prints.
    WindowRegistry::registerForm(FormName::Print, K::Dialog, [](QWidget* p) { return new TfrmPrint(p); });
    // The calendar is registered as a Child window, like the record lists.
    WindowRegistry::registerForm(FormName::MyCalendar, K::Child, [](QWidget* p) { return new TfrmMyCalendar(p); });
    WindowRegistry::registerForm(FormName::Action, K::Child, [](QWidget* p) { return new TfrmAction(p); });
    WindowRegistry::registerForm(FormName::ActionSearch, K::Dialog, [](QWidget* p) { return new TfrmActionSearch(p); });
    WindowRegistry::registerForm(FormName::ActionSetTimeRange, K::Dialog,
                                 [](QWidget* p) { return new TfrmActionSetTimeRange(p); });
    WindowRegistry::registerForm(FormName::ActionResult, K::Dialog, [](QWidget* p) { return new TfrmActionResult(p); });
    WindowRegistry::registerForm(FormName::RelatedMan, K::Child, [](QWidget* p) { return new TfrmRelatedMan(p); });
    WindowRegistry::registerForm(FormName::RelatedManProperty, K::Child,
                                 [](QWidget* p) { return new TfrmRelatedManProperty(p); });
    // Registered as a Dialog, separate from the contract windows registered further down.
    WindowRegistry::registerForm(FormName::ContractNewPaying, K::Dialog,
                                 [](QWidget* p) { return new TfrmContractNewPaying(p); });
    WindowRegistry::registerForm(FormName::Project, K::Child, [](QWidget* p) { return new TfrmProject(p); });
    WindowRegistry::registerForm(FormName::ProjectProperty, K::Child,
                                 [](QWidget* p) { return new TfrmProjectProperty(p); });
    WindowRegistry::registerForm(FormName::ProjectSearch, K::Dialog, [](QWidget* p) { return new TfrmProjectSearch(p); });
    WindowRegistry::registerForm(FormName::ProjectLookForList, K::Dialog,
                                 [](QWidget* p) { return new TfrmProjectLookForList(p); });
    WindowRegistry::registerForm(FormName::ContractLookForList, K::Dialog,
                                 [](QWidget* p) { return new TfrmContractLookForList(p); });
    WindowRegistry::registerForm(FormName::InfoProduct, K::Child, [](QWidget* p) { return new TfrmInfoProduct(p); });
    WindowRegistry::registerForm(FormName::InfoProductProperty, K::Dialog,
                                 [](QWidget* p) { return new TfrmInfoProductProperty(p); });
    WindowRegistry::registerForm(FormName::InfoProductSearch, K::Dialog,
                                 [](QWidget* p) { return new TfrmInfoProductSearch(p); });
    WindowRegistry::registerForm(FormName::ProductLookForList, K::Dialog,
                                 [](QWidget* p) { return new TfrmProductLookForList(p); });
    WindowRegistry::registerForm(FormName::Contract, K::Child, [](QWidget* p) { return new TfrmContract(p); });
    WindowRegistry::registerForm(FormName::ContractProperty, K::Child,
                                 [](QWidget* p) { return new TfrmContractProperty(p); });
    // A new window of this module needs one more call here, with its own FormName key, its Kind
    // and a factory taking the parent.
    WindowRegistry::registerForm(FormName::ContractSearch, K::Dialog, [](QWidget* p) { return new TfrmContractSearch(p); });
}
