# Run by cpack before it packs: a package needs a real maintainer (KVX_PACKAGE_MAINTAINER).
if(NOT CPACK_PACKAGE_CONTACT)
    message(FATAL_ERROR "no maintainer for the package: configure with "
                        "-DKVX_PACKAGE_MAINTAINER=\"Name <address>\" (or set DEBFULLNAME and DEBEMAIL)")
endif()
