# The SDK for modules of other authors: the public headers under include/korvex, the CMake package
# Korvex (imported targets Korvex::sys, ::util, ::comp, ::gui_interf, ::gui_util and the function
# korvex_add_module) and korvex.pc. All of it is the "dev" component (the -dev package).
include(CMakePackageConfigHelpers)

set(KVX_CMAKEDIR lib/cmake/Korvex)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/korvex
        COMPONENT dev FILES_MATCHING PATTERN "*.h")
install(EXPORT KorvexTargets NAMESPACE Korvex:: DESTINATION ${KVX_CMAKEDIR} COMPONENT dev)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KorvexConfig.cmake.in
    ${PROJECT_BINARY_DIR}/KorvexConfig.cmake INSTALL_DESTINATION ${KVX_CMAKEDIR}
    PATH_VARS KVX_MODULEDIR)
# A module is bound to the host's compile tag, not to a range of versions.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KorvexConfigVersion.cmake
    COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KorvexConfig.cmake ${PROJECT_BINARY_DIR}/KorvexConfigVersion.cmake
              ${CMAKE_CURRENT_LIST_DIR}/KorvexModule.cmake ${CMAKE_CURRENT_LIST_DIR}/korvex_module.map
        DESTINATION ${KVX_CMAKEDIR} COMPONENT dev)

# korvex.pc: the toolkit's flags are written in, since wxWidgets itself brings no pkg-config file.
list(TRANSFORM wxWidgets_INCLUDE_DIRS PREPEND "-I" OUTPUT_VARIABLE KVX_PC_WX_INCLUDES)
list(TRANSFORM wxWidgets_DEFINITIONS PREPEND "-D" OUTPUT_VARIABLE KVX_PC_WX_DEFINES)
list(JOIN KVX_PC_WX_INCLUDES " " KVX_PC_WX_INCLUDES)
list(JOIN KVX_PC_WX_DEFINES " " KVX_PC_WX_DEFINES)
list(JOIN wxWidgets_CXX_FLAGS " " KVX_PC_WX_FLAGS)
list(JOIN wxWidgets_LIBRARIES " " KVX_PC_WX_LIBS)
# The toolkit's paths are those of this architecture, so the file goes where pkg-config looks for
# such files.
if(CMAKE_LIBRARY_ARCHITECTURE)
    set(KVX_PKGCONFIGDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/pkgconfig)
else()
    set(KVX_PKGCONFIGDIR lib/pkgconfig)
endif()
file(RELATIVE_PATH KVX_PC_PREFIX_FROM_DIR /${KVX_PKGCONFIGDIR} /)
string(REGEX REPLACE "/$" "" KVX_PC_PREFIX_FROM_DIR "${KVX_PC_PREFIX_FROM_DIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/korvex.pc.in ${PROJECT_BINARY_DIR}/korvex.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/korvex.pc DESTINATION ${KVX_PKGCONFIGDIR} COMPONENT dev)
