kelvray_add_test_folder(infolib SOURCES InfoLibTestKit.h LIBS infolib TESTS
  tst_InfoPostalCode
  tst_InfoFly
  tst_CashJournal
  tst_InfoLists
  tst_InfoRail
  tst_InfoMobile
  tst_InfoBus
  XTESTS
  tst_CashCategoryKind
)
