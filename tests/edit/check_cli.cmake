# Runs the built editor from the command line in the ways that need no window, and checks the exit
# code and what it prints:
#   --version          the project's version
#   no display         a clear message and exit code 1, not a crash in the toolkit
#   --help in German   under de_DE.UTF-8 the program finds its catalog and speaks German
#   cmake -DEXE=<korvex_edit> -DVERSION=<project version> -DWORK=<directory> -P check_cli.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/config ${WORK}/data)
set(ENV{XDG_CONFIG_HOME} ${WORK}/config)
set(ENV{XDG_DATA_HOME} ${WORK}/data)
# The texts checked below are English, whatever the language of whoever runs the test.
set(ENV{LC_ALL} C.UTF-8)
unset(ENV{LANGUAGE})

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

# Every module with its file, name, build tag and idents; a module that cannot be used is named on
# standard error and skipped. The one given with --module comes first.
string(CONCAT ListRegex
    "^${PLAIN}\n  name: test_plain\n  build tag: test_plain_build\n  idents: \n"
    ".*/lib/korvex/modules/korvex_gui_stdprop.so\n  name: gui_stdprop\n  build tag: korvex_v5[^\n]*\n"
    "  idents: prop_statictext prop_chunk .* prop_color\n"
    ".*${BADTAG}.*comp/module.wrong_tag")
kvx_check("list modules" 0 "${ListRegex}" ${EXE} --list-modules --module ${PLAIN} --module ${BADTAG})

# The catalog built into the build tree, found as an installed program finds its own.
execute_process(COMMAND locale -a OUTPUT_VARIABLE Locales)
if(NOT Locales MATCHES "de_DE\\.utf8")
    message(SEND_ERROR "german help: the locale de_DE.UTF-8 is not installed, so the German texts "
                       "cannot be checked; generate it (korvex.sh does, as root)")
else()
    kvx_check("german help" 0 "korvex_edit: ein Editor für Korvex-Dokumente.*Modul"
              ${CMAKE_COMMAND} -E env LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 ${EXE} --help)
endif()
