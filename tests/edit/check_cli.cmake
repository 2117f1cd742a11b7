# Runs the built editor from the command line in the ways that need no window, and checks the exit
# code and what it prints:
#   --version          the project's version
#   no display         a clear message and exit code 1, not a crash in the toolkit
#   cmake -DEXE=<korvex_edit> -DVERSION=<project version> -DWORK=<directory> -P check_cli.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/config ${WORK}/data)
set(ENV{XDG_CONFIG_HOME} ${WORK}/config)
set(ENV{XDG_DATA_HOME} ${WORK}/data)

# kvx_check(<name> <expected exit code> <regex the output must match> <command>...)
function(kvx_check name rc regex)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE Rc OUTPUT_VARIABLE Out ERROR_VARIABLE Err
                    TIMEOUT 30)
    if(NOT Rc STREQUAL "${rc}")
        message(SEND_ERROR "${name}: exit code ${Rc}, expected ${rc}\n${Out}\n${Err}")
    elseif(NOT "${Out}${Err}" MATCHES "${regex}")
        message(SEND_ERROR "${name}: the output does not match \"${regex}\":\n${Out}\n${Err}")
    else()
        message(STATUS "${name}: ok")
    endif()
endfunction()

kvx_check("version" 0 "^korvex_edit ${VERSION}\n$" ${EXE} --version)
kvx_check("no display" 1 "korvex_edit: no display could be opened \\(DISPLAY is not set\\)"
          ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY ${EXE})
