/*
 * Gives each window and subsystem command a named QString constant, so callers look them up
 * through an identifier instead of repeating a literal. In FormName every value is its identifier
 * with "Tfrm" put in front (Action is "TfrmAction"), and in CommandName the value is the
 * identifier itself. Each constant is a C++17 inline variable, so every file that includes the
 * header shares one definition and no source file has to define it.
 */
#pragma once

#include <QString>

// The form class names: the window registry's keys, by which every window is registered and opened.
namespace FormName {
// The value is the form's class name letter for letter, since the registry finds the form by this
// text; the entries run in ASCII order of identifier, capitals before lowercase letters, which is
// why RegisterInServer comes before RegisteredClientList.
inline const QString Action = QStringLiteral("TfrmAction");
inline const QString ActionLookForList = QStringLiteral("TfrmActionLookForList");
inline const QString ActionMethod = QStringLiteral("TfrmActionMethod");
inline const QString ActionProperty = QStringLiteral("TfrmActionProperty");
inline const QString ActionResult = QStringLiteral("TfrmActionResult");
inline const QString ActionSearch = QStringLiteral("TfrmActionSearch");
inline const QString ActionSetTimeRange = QStringLiteral("TfrmActionSetTimeRange");
inline const QString ActionTemplateLookForList = QStringLiteral("TfrmActionTemplateLookForList");
inline const QString ActionTemplateManager = QStringLiteral("TfrmActionTemplateManager");
inline const QString ActionTemplateProperty = QStringLiteral("TfrmActionTemplateProperty");
inline const QString AttachmentProperty = QStringLiteral("TfrmAttachmentProperty");
inline const QString Check = QStringLiteral("TfrmCheck");
inline const QString CommunicationTools = QStringLiteral("TfrmCommunicationTools");
inline const QString Contract = QStringLiteral("TfrmContract");
// Forms of one subject share a stem and differ by a suffix such as LookForList, Property, Search
// or NewPaying; each full name is a key of its own, so Contract and ContractProperty name two
// separate registrations.
inline const QString ContractLookForList = QStringLiteral("TfrmContractLookForList");
inline const QString ContractNewPaying = QStringLiteral("TfrmContractNewPaying");
inline const QString ContractProperty = QStringLiteral("TfrmContractProperty");
inline const QString ContractSearch = QStringLiteral("TfrmContractSearch");
inline const QString Customer = QStringLiteral("TfrmCustomer");
inline const QString CustomerLookForList = QStringLiteral("TfrmCustomerLookForList");
inline const QString CustomerProperty = QStringLiteral("TfrmCustomerProperty");
inline const QString CustomerSearch = QStringLiteral("TfrmCustomerSearch");
inline const QString Export = QStringLiteral("TfrmExport");
inline const QString Import = QStringLiteral("TfrmImport");
inline const QString ImportExistingObject = QStringLiteral("TfrmImportExistingObject");
inline const QString InfoBus = QStringLiteral("TfrmInfoBus");
inline const QString InfoCommonTools = QStringLiteral("TfrmInfoCommonTools");
inline const QString InfoFly = QStringLiteral("TfrmInfoFly");
inline const QString InfoMobile = QStringLiteral("TfrmInfoMobile");
inline const QString InfoPerson = QStringLiteral("TfrmInfoPerson");
inline const QString InfoPostalCode = QStringLiteral("TfrmInfoPostalCode");
inline const QString InfoProduct = QStringLiteral("TfrmInfoProduct");
inline const QString InfoProductProperty = QStringLiteral("TfrmInfoProductProperty");
inline const QString InfoProductSearch = QStringLiteral("TfrmInfoProductSearch");
inline const QString InfoRail = QStringLiteral("TfrmInfoRail");
inline const QString InfoRailProperty = QStringLiteral("TfrmInfoRailProperty");
// EditCategoryTable opens the window registered under this key and uses it only when it is a
// QDialog that also implements ICategoryEditor; otherwise it deletes the window and returns an
// empty string.
inline const QString InfoTypeProperty = QStringLiteral("TfrmInfoTypeProperty");
inline const QString InfoWebURL = QStringLiteral("TfrmInfoWebURL");
// The capital L in "OutLook" belongs to the key: QString comparison is case-sensitive by default,
// so "TfrmLoadDataFromOutlook" would be a different string.
inline const QString LoadDataFromOutLook = QStringLiteral("TfrmLoadDataFromOutLook");
inline const QString MyCalendar = QStringLiteral("TfrmMyCalendar");
inline const QString Print = QStringLiteral("TfrmPrint");
inline const QString PrintLetter = QStringLiteral("TfrmPrintLetter");
inline const QString ProductLookForList = QStringLiteral("TfrmProductLookForList");
inline const QString Project = QStringLiteral("TfrmProject");
inline const QString ProjectLookForList = QStringLiteral("TfrmProjectLookForList");
inline const QString ProjectProperty = QStringLiteral("TfrmProjectProperty");
inline const QString ProjectSearch = QStringLiteral("TfrmProjectSearch");
inline const QString RasCall = QStringLiteral("TfrmRasCall");
inline const QString RasSendEmail = QStringLiteral("TfrmRasSendEmail");
inline const QString RasSendFax = QStringLiteral("TfrmRasSendFax");
inline const QString RasSendShortMessage = QStringLiteral("TfrmRasSendShortMessage");
inline const QString RegisterInServer = QStringLiteral("TfrmRegisterInServer");
inline const QString RegisteredClientList = QStringLiteral("TfrmRegisteredClientList");
inline const QString RelatedMan = QStringLiteral("TfrmRelatedMan");
inline const QString RelatedManLookForList = QStringLiteral("TfrmRelatedManLookForList");
inline const QString RelatedManProperty = QStringLiteral("TfrmRelatedManProperty");
inline const QString RelatedManSearch = QStringLiteral("TfrmRelatedManSearch");
inline const QString RelationDef = QStringLiteral("TfrmRelationDef");
inline const QString SetLatterFace = QStringLiteral("TfrmSetLatterFace");
inline const QString SystemOption = QStringLiteral("TfrmSystemOption");
inline const QString TemplateOpen = QStringLiteral("TfrmTemplateOpen");
inline const QString TestNoteBookPass = QStringLiteral("TfrmTestNoteBookPass");
} // namespace FormName

// The names of the commands a subsystem registers for the main window (WindowRegistry::registerCommand).
namespace CommandName {
// As with the form names, the registry is given the string, not the identifier: renaming
// BackupData in code leaves the key "BackupData" as it was, while editing the literal changes the
// key every caller uses.
inline const QString BackupData = QStringLiteral("BackupData");
inline const QString RestoreData = QStringLiteral("RestoreData");
inline const QString UpgradeOldData = QStringLiteral("UpgradeOldData");
} // namespace CommandName
