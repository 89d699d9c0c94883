# A program of the kit for the browser: NAME.js and NAME.wasm in the site's
# programs/ folder, run by the page (web/site/) on the web display. Its
# blocking code (delay, getch, polling loops) runs under Asyncify, which
# unwinds to the browser wherever the display waits.
set(KIT_WEB_LINK_OPTIONS
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 "-sASYNCIFY_IMPORTS=['web_give_turn']"
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sENVIRONMENT=web -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1 -sINVOKE_RUN=0
  -sEXPORTED_RUNTIME_METHODS=FS,ENV,ccall,addRunDependency,removeRunDependency
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -fexceptions)

function(kit_web_program name file_name)
  if(NOT file_name)
    set(file_name ${name})
  endif()
  target_link_options(${name} PRIVATE ${KIT_WEB_LINK_OPTIONS})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${file_name} SUFFIX ".js"
                                           RUNTIME_OUTPUT_DIRECTORY ${KIT_SITE_DIR}/programs
                                           KIT_PROGRAM_FILE_NAME ${file_name})
  set_property(GLOBAL APPEND PROPERTY KIT_PROGRAMS ${name})
endfunction()
