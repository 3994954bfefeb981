# Runs each SQL script into a new database file; a failing script leaves no file behind.
foreach(script IN LISTS INPUTS)
  execute_process(COMMAND ${SQLITE3} -bail ${OUT}
                  INPUT_FILE ${script}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    file(REMOVE ${OUT})
    message(FATAL_ERROR "${script}: ${err}")
  endif()
endforeach()
