# Writes the translation template: every text marked in the sources of the host libraries, the
# standard module and the editor. Run as a script:
#   cmake -DSOURCE_DIR=<repository> -DOUTPUT=<file.pot> -DXGETTEXT=<xgettext> -DVERSION=<v> -P ...
# The keywords: the toolkit's _(), wxTRANSLATE, wxPLURAL and the ..._IN_CONTEXT forms, and the host
# libraries' KVX_TRANSLATE (a marker only), kvx_UtilTr and kvx_UtilMsgPart (translated on the
# spot).
# Entries carry the file but no line, and come sorted by text, so that moving code about does not
# change the template.
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} LIST_DIRECTORIES false
     ${SOURCE_DIR}/sys/*.cpp ${SOURCE_DIR}/util/*.cpp ${SOURCE_DIR}/comp/*.cpp
     ${SOURCE_DIR}/gui/*.cpp ${SOURCE_DIR}/gui/*.h ${SOURCE_DIR}/edit/*.cpp ${SOURCE_DIR}/edit/*.h
     ${SOURCE_DIR}/include/*.h)
list(SORT sources)
execute_process(
    COMMAND ${XGETTEXT} --from-code=UTF-8 --language=C++ --add-comments=TRANSLATORS:
            --keyword=_ --keyword=wxTRANSLATE --keyword=wxPLURAL:1,2
            --keyword=wxGETTEXT_IN_CONTEXT:1c,2 --keyword=wxTRANSLATE_IN_CONTEXT:1c,2
            --keyword=KVX_TRANSLATE --keyword=kvx_UtilTr
            --keyword=kvx_UtilMsgPart:1
            --add-location=file --sort-output --package-name=korvex --package-version=${VERSION}
            --msgid-bugs-address= --output=${OUTPUT} ${sources}
    WORKING_DIRECTORY ${SOURCE_DIR}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "xgettext failed (${result}); ${OUTPUT} was not written")
endif()
