kelvray_add_test_folder(platform TESTS
  tst_DataLayer
  tst_IniFile
  tst_DateTimePattern
  tst_InternetConnection
  tst_SecretBox
  tst_SmtpProbe
  tst_SmtpClient
  tst_LunarCalendar
  tst_Prompt
  tst_LanRegistration
  tst_PrivateFolders
)
