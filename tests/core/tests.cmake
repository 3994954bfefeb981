# The main window's File menu reaches backup, restore and the upgrade of the administration.
kelvray_add_test_folder(core LIBS admin TESTS
  tst_SaveRecord
  tst_Readers
  tst_ListView
  tst_Common
  tst_ActionRecurrence
  tst_SaveAction
  tst_SystemLogin
  tst_ProgramStartup
  tst_MainWindow
  tst_PinyinSearch
  tst_DataModuleResourceData
  tst_DBGrid
  tst_LetterRenderer
)
