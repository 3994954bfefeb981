kelvray_add_test_folder(admin LIBS admin TESTS
  tst_SystemOption
  tst_EnvelopeOptions
  tst_OptionKeywordPages
  tst_BackupRestore
  tst_OldDataUpgrade
  tst_LanSharing
)
# The restore is refused while the real reminder program runs.
add_dependencies(tests_admin Nudgel)
