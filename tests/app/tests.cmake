# The whole program's composition: every subsystem registered as VARQ registers it.
kelvray_add_test_folder(app LIBS programwindows TESTS
  tst_FormRegistry
  tst_ProgramEnd
  XTESTS
  tst_DateFieldsTyped
  tst_SessionLockWait
  tst_EditorKeys
)
