kelvray_add_test_folder(core TESTS
  tst_SaveRecord
  tst_Readers
  tst_ListView
  tst_Common
  tst_SystemOption
  tst_ActionRecurrence
  tst_SaveAction
  tst_SystemLogin
  tst_ProgramStartup
  tst_MainWindow
  tst_PinyinSearch
  tst_DataModuleResourceData
  tst_DBGrid
  tst_LetterRenderer
  tst_EnvelopeOptions
  tst_OptionKeywordPages
  tst_BackupRestore
  tst_OldDataUpgrade
  tst_LanSharing
)
# The restore is refused while the real reminder program runs.
add_dependencies(tests_core Nudgel)
