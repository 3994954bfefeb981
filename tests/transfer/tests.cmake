kelvray_add_test_folder(transfer LIBS transfer records TESTS
  tst_Import
  tst_LoadDataFromOutLook
  tst_Export
)
