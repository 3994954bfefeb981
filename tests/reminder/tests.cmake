kelvray_add_test_folder(reminder LIBS reminder TESTS
  tst_DueReminders
  tst_Nudgel
)
# The single-instance test runs the program itself.
add_dependencies(tests_reminder Nudgel)
