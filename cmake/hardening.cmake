# The hardening a Debian package gets from dpkg-buildflags with
# hardening=+all: a stack protector, checked buffer functions, format
# string checks, and relocations that are read-only once the program has
# started, all bound at load time. Optimised builds only: checked buffer
# functions need the optimiser, and they get in the way of the sanitizers'
# own checks, so a sanitizer or fuzzing build (KEYSWAP_SANITIZE, or
# -fsanitize in CMAKE_CXX_FLAGS) goes without.
#
# A package build turns this off (KEYSWAP_HARDENING=OFF) and takes the
# same flags from dpkg-buildflags instead, so the distribution's choice
# wins where it differs (a newer _FORTIFY_SOURCE level, say).
option(KEYSWAP_HARDENING "Build with the hardening flags of a Debian package" ON)

if(KEYSWAP_HARDENING AND NOT KEYSWAP_SANITIZE AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  set(optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  # A _FORTIFY_SOURCE already given in CXXFLAGS stays: defining it again
  # with another level would be a redefinition.
  if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
    add_compile_options($<${optimised}:-D_FORTIFY_SOURCE=2>)
  endif()
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
