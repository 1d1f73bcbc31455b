# Installed layout:
#   bin/                          keyswap, keyswap-catalogue, Keyswap.ri
#   share/man/man1/               keyswap.1, keyswap-catalogue.1
#   share/doc/keyswap/            README.md, examples/
#   share/doc/keyswap/messages/   the message sources and the German catalogue
# The catalogue sits beside the command because keyswap looks for it in the
# current directory and then in each PATH directory: whatever directory a
# user runs it from, the bin/ that PATH led to holds the catalogue.
include(GNUInstallDirs)

install(TARGETS keyswap keyswap-catalogue RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KEYSWAP_BIN_DIR}/Keyswap.ri DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${PROJECT_SOURCE_DIR}/man/keyswap.1 ${PROJECT_SOURCE_DIR}/man/keyswap-catalogue.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# CMAKE_INSTALL_DOCDIR is share/doc/keyswap.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        USE_SOURCE_PERMISSIONS
        FILES_MATCHING
        PATTERN "*.txt"
        PATTERN "*.dic"
        PATTERN "*.wsf"
        PATTERN "run")

# The sources let a translator start from the shipped texts; the compiled
# German catalogue shows the result and can be copied over bin/Keyswap.ri.
file(GLOB KEYSWAP_MESSAGE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/messages/*.msg)
install(FILES ${KEYSWAP_MESSAGE_SOURCES} ${PROJECT_BINARY_DIR}/messages/Keyswap.de.ri
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/messages)

# keyswap-dict, which checks dictionaries and measures their coverage, and
# its manual page; bin/ and share/man/man1/ beside keyswap's.
install(TARGETS keyswap-dict RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/keyswap-dict.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
