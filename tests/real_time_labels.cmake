# The tests that run on real time, against an Xvfb server or a
# pseudo-terminal, carry the label real_time: on a loaded machine one may
# miss its moment, and ./run-tests gives only these a second try. Every
# other test runs on the virtual clock and must pass the first time.
foreach(test IN LISTS window_tests_TESTS terminal_tests_TESTS)
  if(test MATCHES "^(TerminalPty|WindowTest)\\.")
    set_tests_properties(${test} PROPERTIES LABELS real_time)
  endif()
endforeach()
