kelvray_add_test_folder(messaging LIBS messaging TESTS
  tst_MergeTemplate
  tst_SendEmail
  tst_CommunicationTools
  tst_Templates
  tst_SendShortMessage
  tst_SendFax
  tst_RasCall
  XTESTS
  tst_SendingUnderALock
)
