# The Debian packages: korvex-edit (bin/korvex_edit, the host libraries in lib/korvex, the standard
# module in lib/korvex/modules, the example, the desktop entry, icon, document type, metainfo and
# manual page) and korvex-dev (the SDK: headers, CMake package, korvex.pc). The install rules lay
# everything out; this file adds the packages' metadata, copyright file and changelog.
#
# The maintainer is whoever builds the package: KVX_PACKAGE_MAINTAINER ("Name <address>"), by
# default from DEBFULLNAME and DEBEMAIL as Debian's own tools take it. There is no made-up default:
# cpack refuses to build without one.

set(KVX_PACKAGE_MAINTAINER_DEFAULT "")
if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
    set(KVX_PACKAGE_MAINTAINER_DEFAULT "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
endif()
set(KVX_PACKAGE_MAINTAINER "${KVX_PACKAGE_MAINTAINER_DEFAULT}" CACHE STRING
    "Maintainer field of the Debian packages, \"Name <address>\"")
if(KVX_PACKAGE_MAINTAINER AND NOT KVX_PACKAGE_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
    message(FATAL_ERROR "KVX_PACKAGE_MAINTAINER must read \"Name <address>\", not "
                        "\"${KVX_PACKAGE_MAINTAINER}\"")
endif()

# The changelog's newest entry must be this version, or the package would describe another one.
file(STRINGS ${PROJECT_SOURCE_DIR}/changelog KVX_CHANGELOG_HEAD LIMIT_COUNT 1)
if(NOT KVX_CHANGELOG_HEAD MATCHES "^korvex \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "the newest entry of changelog is \"${KVX_CHANGELOG_HEAD}\", but the project "
                        "version is ${PROJECT_VERSION}: add an entry for it")
endif()

# The copyright file in Debian's machine-readable form, its licence text taken from LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE KVX_LICENSE_TEXT)
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" KVX_LICENSE_TEXT "${KVX_LICENSE_TEXT}")
string(REGEX REPLACE "\n+$" "" KVX_LICENSE_TEXT "${KVX_LICENSE_TEXT}")
string(REPLACE "\n\n" "\n.\n" KVX_LICENSE_TEXT "${KVX_LICENSE_TEXT}")
string(REPLACE "\n" "\n " KVX_LICENSE_TEXT " ${KVX_LICENSE_TEXT}")
set(KVX_COPYRIGHT_FILE ${PROJECT_BINARY_DIR}/package/copyright)
file(WRITE ${KVX_COPYRIGHT_FILE}
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: korvex

Files: *
Copyright: 2026 The Korvex developers
License: Expat

License: Expat
${KVX_LICENSE_TEXT}
")
set(KVX_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/package/changelog.gz)
add_custom_command(OUTPUT ${KVX_CHANGELOG_GZ}
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/changelog > ${KVX_CHANGELOG_GZ}
    DEPENDS ${PROJECT_SOURCE_DIR}/changelog VERBATIM)
add_custom_target(korvex_package_docs ALL DEPENDS ${KVX_CHANGELOG_GZ})

set(KVX_PACKAGE_EDIT korvex-edit)
set(KVX_PACKAGE_DEV korvex-dev)
foreach(pair "runtime;${KVX_PACKAGE_EDIT}" "dev;${KVX_PACKAGE_DEV}")
    list(GET pair 0 component)
    list(GET pair 1 package)
    install(FILES ${KVX_COPYRIGHT_FILE} ${KVX_CHANGELOG_GZ}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME ${KVX_PACKAGE_EDIT})
set(CPACK_PACKAGE_VENDOR "Korvex")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KVX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# Debug symbols go to -dbgsym packages when the build has them; a Release build has none to keep.
if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Debug)$")
    set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
endif()

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${KVX_PACKAGE_EDIT})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION "editors")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
"editor of Korvex documents with the standard property module
korvex_edit opens documents made of chunks of named fields and edits each
chunk through a form described in a kinds file. The forms are made by
loadable property modules; the standard module korvex_gui_stdprop brings
fourteen property kinds.")
# The toolkit and the C++ runtime; the host libraries travel inside the package.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS
    "libwxgtk3.2-1 (>= 3.2.2), libwxbase3.2-1 (>= 3.2.2), libgtk-3-0, libstdc++6, libgcc-s1, libc6")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS "hicolor-icon-theme, shared-mime-info, desktop-file-utils")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${KVX_PACKAGE_DEV})
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION "libdevel")
set(CPACK_DEBIAN_DEV_DESCRIPTION
"SDK for property modules of the Korvex editor
The public headers of the Korvex host libraries, the CMake package Korvex
(find_package(Korvex) with korvex_add_module) and korvex.pc, for building
modules that add property kinds to korvex_edit.")
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
    "${KVX_PACKAGE_EDIT} (= ${PROJECT_VERSION}), libwxgtk3.2-dev (>= 3.2.2)")

set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/korvex_cpack_check.cmake)
include(CPack)
