kelvray_add_test_folder(records SOURCES RecordsTestKit.h TESTS
  tst_ActionProperty
  tst_ActionPickers
  tst_Relations
  tst_Attachments
  tst_PrintSummary
  tst_MyCalendar
  tst_ActionList
  tst_CustomerList
  tst_CustomerProperty
  tst_CustomerPickers
  tst_RelatedManList
  tst_RelatedManProperty
  tst_CustomerSubLists
  tst_RelatedManSubLists
  tst_ProductCatalogue
  tst_ProjectList
  tst_QueryPlans
  tst_ProjectProperty
  tst_PrintLetter
  tst_ContractList
  tst_ContractProperty
  tst_DateFields
  tst_ViewOnlyData
  XTESTS
  tst_ActionSaveWaitBox
  tst_PrintLetterStatusInput
  LIBS records messaging infolib transfer)
