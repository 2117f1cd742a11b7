# Checks the translations kept in the repository: po/korvex.pot must be what the sources give now
# (the creation date aside), and every catalog of po/LINGUAS must translate at least MIN_PERCENT of
# its messages. Run as a script:
#   cmake -DSOURCE_DIR=<repository> -DWORK=<scratch dir> -DXGETTEXT=... -DMSGMERGE=... -DMSGFMT=...
#         -DVERSION=<v> -DMIN_PERCENT=<n> -P korvex_po_check.cmake
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DOUTPUT=${WORK}/korvex.pot
                        -DXGETTEXT=${XGETTEXT} -DVERSION=${VERSION}
                        -P ${CMAKE_CURRENT_LIST_DIR}/korvex_pot.cmake
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the template could not be made from the sources")
endif()

function(read_without_date path out)
    file(STRINGS ${path} lines)
    list(FILTER lines EXCLUDE REGEX "^\"POT-Creation-Date: ")
    set(${out} "${lines}" PARENT_SCOPE)
endfunction()
read_without_date(${SOURCE_DIR}/po/korvex.pot kept)
read_without_date(${WORK}/korvex.pot fresh)
if(NOT kept STREQUAL fresh)
    execute_process(COMMAND diff -u ${SOURCE_DIR}/po/korvex.pot ${WORK}/korvex.pot)
    message(FATAL_ERROR "po/korvex.pot is behind the marked texts of the sources (the difference "
                        "is above): build the target korvex_pot, then korvex_po_update, translate "
                        "what is new and commit po/")
endif()

file(STRINGS ${SOURCE_DIR}/po/LINGUAS langs REGEX "^[a-z]")
foreach(lang IN LISTS langs)
    # Counted against the fresh template, as a user of this build would meet the catalog.
    execute_process(COMMAND ${MSGMERGE} --quiet --output-file=${WORK}/${lang}.po
                            ${SOURCE_DIR}/po/${lang}.po ${WORK}/korvex.pot
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "po/${lang}.po could not be merged with the template")
    endif()
    execute_process(COMMAND ${MSGFMT} --check --statistics --output-file=/dev/null
                            ${WORK}/${lang}.po
                    RESULT_VARIABLE result ERROR_VARIABLE stats OUTPUT_VARIABLE stats_out)
    string(APPEND stats "${stats_out}")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "po/${lang}.po does not pass msgfmt --check: ${stats}")
    endif()
    set(counts "")
    foreach(kind translated "fuzzy" untranslated)
        if(stats MATCHES "([0-9]+) ${kind}")
            set(${kind} ${CMAKE_MATCH_1})
        else()
            set(${kind} 0)
        endif()
    endforeach()
    math(EXPR total "${translated} + ${fuzzy} + ${untranslated}")
    math(EXPR percent "${translated} * 100 / ${total}")
    message(STATUS "po/${lang}.po: ${translated} of ${total} messages translated (${percent}%)")
    if(percent LESS MIN_PERCENT)
        message(FATAL_ERROR "po/${lang}.po translates ${percent}% of the messages, less than "
                            "${MIN_PERCENT}%: ${stats}")
    endif()
endforeach()
