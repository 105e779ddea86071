# Debian's hardening, as dpkg-buildflags gives it with hardening=+all: the
# program and gravolin-carnet read files and CSV from anywhere.
# - stack protector and format checks everywhere;
# - the checked forms of the C library's string and memory functions, which
#   need optimisation (and would only stand in the sanitizers' way);
# - relocations read-only once loaded, and bound at start-up (full RELRO).
# Executables are position-independent by the compiler's own default.
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
if(NOT GRAVOLIN_SANITIZE)
    # -U first: a build that already passes Debian's CPPFLAGS defines it too.
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
add_link_options(-Wl,-z,relro -Wl,-z,now)
