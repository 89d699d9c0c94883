# Makes the kit(1) page: the options from `kit --help` (by help2man, so the
# page and the help are one text), the sections of kit.h2m, and the
# programs as `kit list` shows them.
#   cmake -DKIT=... -DINCLUDE=kit.h2m -DVERSION=... -DOUT=kit.1 -P make_man_page.cmake
execute_process(COMMAND ${KIT} list OUTPUT_VARIABLE programs RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "kit list failed: ${result}")
endif()
string(REPLACE "\\" "\\\\" programs "${programs}")
file(READ ${INCLUDE} sections)
file(WRITE ${OUT}.h2m "${sections}\n[PROGRAMS]\nThe programs of the kit by family, as \\fBkit list\\fR shows them:\n.PP\n.nf\n${programs}.fi\n")
execute_process(COMMAND help2man --no-info --no-discard-stderr --version-string=${VERSION}
                        --include=${OUT}.h2m --output=${OUT} ${KIT}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "help2man failed: ${result}")
endif()
execute_process(COMMAND gzip -9nf -k ${OUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gzip failed: ${result}")
endif()
