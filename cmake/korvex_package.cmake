# The Debian package of the editor: bin/korvex_edit, its private libraries (lib/korvex), the
# property module (lib/korvex/modules), the example, the desktop entry, the icon and the document
# type. Everything is laid out by the install rules; the package only adds its metadata.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "korvex-edit")
set(CPACK_PACKAGE_VENDOR "Korvex")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Editor of Korvex documents with the standard property module")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "korvex_edit opens documents made of chunks of named fields and edits each chunk through a "
    "form described in a kinds file; the forms are made of the fourteen property kinds of the "
    "standard module korvex_gui_stdprop.")
set(CPACK_PACKAGE_CONTACT "Korvex developers <korvex-dev@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "editors")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The toolkit and the C++ runtime; the host libraries travel inside the package.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libwxgtk3.2-1 (>= 3.2.2), libwxbase3.2-1 (>= 3.2.2), libgtk-3-0, libstdc++6, libgcc-s1, libc6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme, shared-mime-info, desktop-file-utils")
include(CPack)
