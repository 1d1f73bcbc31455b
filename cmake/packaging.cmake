# `cpack` in the build directory makes keyswap_<version>_<arch>.deb (files
# under /usr) and keyswap-<version>-Linux.tar.gz (bin/ and share/ at the top
# of the archive), both from the install rules in install.cmake.
set(CPACK_PACKAGE_NAME keyswap)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "keyswap project")
set(CPACK_PACKAGE_CONTACT "keyswap maintainers <keyswap@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "translate keywords in worksheet labels and text files")
# Debian shows the description as written; lines stay under 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "keyswap rewrites the label texts of binary spreadsheet worksheets\n"
       "through a keyword dictionary of two line-aligned text files, matching\n"
       "whole words without regard to ASCII case, and copies every other record\n"
       "byte for byte. It translates plain text files with the same dictionaries\n"
       "and lists a worksheet's label texts into a text file.")
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps reads the binaries and names the exact library packages
# and versions they need; without it the two runtime libraries a C++
# command links are named by hand.
find_program(KEYSWAP_DPKG_SHLIBDEPS dpkg-shlibdeps)
mark_as_advanced(KEYSWAP_DPKG_SHLIBDEPS)
if(KEYSWAP_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6")
endif()

include(CPack)
