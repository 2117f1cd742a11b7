# How the host libraries are built, linked and installed: one function for all five, so that each
# gets the same run path, the same linker checks and the same place in the exported package.

option(KVX_WERROR "Treat compiler warnings as errors" OFF)
option(KVX_HARDEN "Build with the usual hardening flags (fortify, stack protector, relro, bindnow)"
       ON)

add_compile_options(-Wall -Wextra)
if(KVX_WERROR)
    add_compile_options(-Werror)
endif()
if(KVX_HARDEN)
    # Fortify needs the optimiser; without it the compiler warns and checks nothing.
    add_compile_options(-fstack-protector-strong
                        "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()

# kvx_add_host_library(<name> <source>...)
# A shared host library: installed into lib/korvex beside its siblings, which it finds through the
# run path $ORIGIN, and exported to the SDK as Korvex::<name without "korvex_">. Every symbol it uses
# must come from a library it declares (-z defs); sanitizer builds with clang leave the runtime to the
# executable, so they cannot insist on this.
function(kvx_add_host_library name)
    add_library(${name} SHARED ${ARGN})
    string(REPLACE "korvex_" "" export_name ${name})
    set_target_properties(${name} PROPERTIES EXPORT_NAME ${export_name} INSTALL_RPATH "$ORIGIN")
    if(NOT KVX_SANITIZE)
        target_link_options(${name} PRIVATE -Wl,-z,defs)
    endif()
    add_library(Korvex::${export_name} ALIAS ${name})
    install(TARGETS ${name} EXPORT KorvexTargets
            LIBRARY DESTINATION ${KVX_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
endfunction()
