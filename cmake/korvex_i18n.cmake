# Translations (docs/translations.md). Texts a person reads are marked in the sources; the template
# po/korvex.pot is made from them by the target korvex_pot (build it after changing a marked text,
# and commit the result; the test kvx_test_po_current fails while it is behind); korvex_po_update
# brings each catalog up to it. Each po/<lang>.po listed in po/LINGUAS is compiled into
# share/locale/<lang>/LC_MESSAGES/korvex.mo, in the build tree as in an installation, where the
# editor finds it relative to itself.
find_program(KVX_MSGFMT msgfmt REQUIRED)
find_program(KVX_XGETTEXT xgettext REQUIRED)
find_program(KVX_MSGMERGE msgmerge REQUIRED)

set(KVX_PO_DIR ${PROJECT_SOURCE_DIR}/po)
file(STRINGS ${KVX_PO_DIR}/LINGUAS KVX_LANGS REGEX "^[a-z]")

add_custom_target(korvex_pot
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT=${KVX_PO_DIR}/korvex.pot
            -DXGETTEXT=${KVX_XGETTEXT} -DVERSION=${PROJECT_VERSION}
            -P ${PROJECT_SOURCE_DIR}/cmake/korvex_pot.cmake
    COMMENT "Writing the translation template po/korvex.pot"
    VERBATIM)

add_custom_target(korvex_po_update)
foreach(lang IN LISTS KVX_LANGS)
    # Keeps what is translated; texts that changed come back marked fuzzy for the translator.
    add_custom_command(TARGET korvex_po_update POST_BUILD
        COMMAND ${KVX_MSGMERGE} --quiet --update --backup=none --add-location=file --sort-output
                ${KVX_PO_DIR}/${lang}.po ${KVX_PO_DIR}/korvex.pot
        VERBATIM)
endforeach()

set(KVX_MO_FILES "")
foreach(lang IN LISTS KVX_LANGS)
    set(dir ${PROJECT_BINARY_DIR}/share/locale/${lang}/LC_MESSAGES)
    add_custom_command(OUTPUT ${dir}/korvex.mo
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${KVX_MSGFMT} --check --output-file=${dir}/korvex.mo ${KVX_PO_DIR}/${lang}.po
        DEPENDS ${KVX_PO_DIR}/${lang}.po
        COMMENT "Compiling the ${lang} catalog"
        VERBATIM)
    list(APPEND KVX_MO_FILES ${dir}/korvex.mo)
    install(FILES ${dir}/korvex.mo DESTINATION ${CMAKE_INSTALL_DATADIR}/locale/${lang}/LC_MESSAGES
            COMPONENT runtime)
endforeach()
add_custom_target(korvex_translations ALL DEPENDS ${KVX_MO_FILES})

if(KVX_BUILD_TESTS)
    add_test(NAME kvx_test_po_current
             COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                     -DWORK=${PROJECT_BINARY_DIR}/po_check -DXGETTEXT=${KVX_XGETTEXT}
                     -DMSGMERGE=${KVX_MSGMERGE} -DMSGFMT=${KVX_MSGFMT} -DVERSION=${PROJECT_VERSION}
                     -DMIN_PERCENT=90 -P ${PROJECT_SOURCE_DIR}/cmake/korvex_po_check.cmake)
    set_tests_properties(kvx_test_po_current PROPERTIES TIMEOUT 60)
endif()
