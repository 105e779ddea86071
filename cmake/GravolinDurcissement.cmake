# Debian's hardening, as dpkg-buildflags gives it with hardening=+all, for
# what the package ships: the program and gravolin-carnet read files and CSV
# from anywhere.
# - stack protector and format checks;
# - the checked forms of the C library's string and memory functions, which
#   need optimisation (and would only stand in the sanitizers' way);
# - relocations read-only once loaded, and bound at start-up (full RELRO).
# Executables are position-independent by the compiler's own default.
function(gravolin_durcir cible)
    target_compile_options(${cible} PRIVATE -fstack-protector-strong -Wformat -Werror=format-security)
    if(NOT GRAVOLIN_SANITIZE)
        # -U first: a build given Debian's CPPFLAGS defines it already.
        target_compile_options(${cible} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    endif()
    get_target_property(genre ${cible} TYPE)
    if(genre STREQUAL "EXECUTABLE")
        target_link_options(${cible} PRIVATE -Wl,-z,relro -Wl,-z,now)
    endif()
endfunction()
