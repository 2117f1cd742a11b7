# Runs the built editor as a person starts it, on the bundled example, with --screenshot, and
# checks that it ends with exit code 0 and leaves a PNG. Settings go to a directory of the test's
# own, never to the user's.
#   cmake -DEXE=<korvex_edit> -DWORK=<directory> -P check_screenshot.cmake
set(Out ${WORK}/screenshot.png)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/config)
set(ENV{XDG_CONFIG_HOME} ${WORK}/config)
execute_process(COMMAND ${EXE} --screenshot ${Out}
                RESULT_VARIABLE Rc OUTPUT_VARIABLE StdOut ERROR_VARIABLE StdErr TIMEOUT 60)
if(NOT Rc STREQUAL "0")
    message(FATAL_ERROR "korvex_edit ended with ${Rc}\n${StdOut}\n${StdErr}")
endif()
if(NOT EXISTS ${Out})
    message(FATAL_ERROR "korvex_edit wrote no screenshot to ${Out}\n${StdErr}")
endif()
file(READ ${Out} Signature LIMIT 8 HEX)
if(NOT Signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "${Out} is no PNG (it starts with ${Signature})")
endif()
file(SIZE ${Out} Size)
message(STATUS "screenshot of ${Size} bytes at ${Out}")
