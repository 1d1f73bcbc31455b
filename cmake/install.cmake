# Installed layout:
#   bin/                          keyswap, keyswap-catalogue, keyswap-dict, keyswap-batch
#                                 (programs only)
#   share/keyswap/Keyswap.ri      the default (English) message catalogue
#   share/keyswap/LANG/Keyswap.ri the catalogue of language LANG (de)
#   share/man/man1/               the manual pages, gzip -9n compressed
#   share/man/de/man1/            the German manual pages, made by po4a
#   share/locale/LANG/LC_MESSAGES/keyswap.mo
#                                 the translations of the other messages
#   share/doc/keyswap/            README.md, copyright, changelog.gz, examples/
#   share/doc/keyswap/messages/   the message sources, for translators
#   share/bash-completion/completions/NAME, share/zsh/vendor-completions/_NAME,
#   share/fish/vendor_completions.d/NAME.fish   shell completion
# keyswap finds share/keyswap from its own executable (the parent of its
# bin/ folder), so the data folder is share/keyswap whatever
# CMAKE_INSTALL_DATADIR says, and programs go straight into bin/.
#
# Another program adds itself with keyswap_install_program(TARGET) and
# keyswap_install_man_page(man/PAGE.1).
include(GNUInstallDirs)

set(KEYSWAP_INSTALL_DATADIR share/keyswap)
set(KEYSWAP_MAN_BUILD_DIR ${PROJECT_BINARY_DIR}/man)
find_program(KEYSWAP_GZIP gzip REQUIRED)
mark_as_advanced(KEYSWAP_GZIP)

function(keyswap_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION bin)
endfunction()

# keyswap_gzip(SOURCE OUTPUT): OUTPUT is SOURCE compressed as Debian asks,
# at the highest level and without the name and time stamp (-9n), so
# rebuilding gives the same bytes.
function(keyswap_gzip source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DGZIP=${KEYSWAP_GZIP} -DSOURCE=${source} -DOUTPUT=${output} -P
            ${PROJECT_SOURCE_DIR}/cmake/gzip.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/gzip.cmake
    VERBATIM)
  get_filename_component(name ${output} NAME)
  add_custom_target(keyswap_gzip_${name} ALL DEPENDS ${output})
endfunction()

function(keyswap_install_man_page page)
  get_filename_component(name ${page} NAME)
  get_filename_component(extension ${page} LAST_EXT)
  string(SUBSTRING ${extension} 1 -1 section)
  set(compressed ${KEYSWAP_MAN_BUILD_DIR}/${name}.gz)
  keyswap_gzip(${PROJECT_SOURCE_DIR}/${page} ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

file(MAKE_DIRECTORY ${KEYSWAP_MAN_BUILD_DIR})

keyswap_install_program(keyswap)
keyswap_install_program(keyswap-catalogue)
keyswap_install_man_page(man/keyswap.1)
keyswap_install_man_page(man/keyswap-catalogue.1)

install(FILES ${KEYSWAP_DATA_DIR}/Keyswap.ri DESTINATION ${KEYSWAP_INSTALL_DATADIR})
install(FILES ${KEYSWAP_DATA_DIR}/de/Keyswap.ri DESTINATION ${KEYSWAP_INSTALL_DATADIR}/de)

# CMAKE_INSTALL_DOCDIR is share/doc/keyswap. The copyright file and the
# changelog are the package's own (Debian's forms), which a plain install
# ships too. The README is installed as the build writes it: its quick
# start points at the installed try-keyswap instead of examples/run.
keyswap_gzip(${PROJECT_SOURCE_DIR}/debian/changelog ${PROJECT_BINARY_DIR}/changelog.gz)
set(KEYSWAP_INSTALLED_README ${PROJECT_BINARY_DIR}/doc/README.md)
add_custom_command(
  OUTPUT ${KEYSWAP_INSTALLED_README}
  COMMAND ${CMAKE_COMMAND} -DREADME=${PROJECT_SOURCE_DIR}/README.md
          -DQUICK_START=${PROJECT_SOURCE_DIR}/cmake/installed-quick-start.md
          -DOUTPUT=${KEYSWAP_INSTALLED_README} -P ${PROJECT_SOURCE_DIR}/cmake/installed_readme.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/cmake/installed-quick-start.md
          ${PROJECT_SOURCE_DIR}/cmake/installed_readme.cmake
  VERBATIM)
add_custom_target(keyswap_installed_readme ALL DEPENDS ${KEYSWAP_INSTALLED_README})
install(FILES ${KEYSWAP_INSTALLED_README} ${PROJECT_SOURCE_DIR}/debian/copyright
              ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The examples folder holds the bundled files and try-keyswap, which runs
# the installed command on copies of them. examples/run works only in a
# source checkout and stays there.
install(FILES ${PROJECT_SOURCE_DIR}/examples/english.dic ${PROJECT_SOURCE_DIR}/examples/german.dic
              ${PROJECT_SOURCE_DIR}/examples/letter.txt ${PROJECT_SOURCE_DIR}/examples/macros.wsf
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/examples/try-keyswap DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The sources let a translator start from the shipped texts.
file(GLOB KEYSWAP_MESSAGE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/messages/*.msg)
install(FILES ${KEYSWAP_MESSAGE_SOURCES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/messages)

# keyswap-dict, which checks dictionaries and measures their coverage, and
# its manual page, beside keyswap's.
keyswap_install_program(keyswap-dict)
keyswap_install_man_page(man/keyswap-dict.1)

# keyswap-batch, which translates a folder of worksheets in one run, and its
# manual page.
keyswap_install_program(keyswap-batch)
keyswap_install_man_page(man/keyswap-batch.1)

# The German manual pages, made from the English ones by po4a with the
# translations of man/po/de.po into the build's man/de/, installed under
# share/man/de/man1. A page whose translation is not complete is not made,
# and the build fails for want of it.
find_program(KEYSWAP_PO4A po4a)
mark_as_advanced(KEYSWAP_PO4A)
if(KEYSWAP_PO4A)
  set(KEYSWAP_GERMAN_PAGES keyswap keyswap-batch keyswap-dict keyswap-catalogue)
  set(german_pages)
  set(german_compressed)
  foreach(page IN LISTS KEYSWAP_GERMAN_PAGES)
    list(APPEND german_pages ${KEYSWAP_MAN_BUILD_DIR}/de/${page}.1)
    list(APPEND german_compressed ${KEYSWAP_MAN_BUILD_DIR}/de/${page}.1.gz)
  endforeach()
  add_custom_command(
    OUTPUT ${german_pages}
    COMMAND ${KEYSWAP_PO4A} --no-update --srcdir . --destdir ${KEYSWAP_MAN_BUILD_DIR} po4a.cfg
    COMMAND ${CMAKE_COMMAND} "-DPAGES=${german_pages}" -P
            ${PROJECT_SOURCE_DIR}/cmake/translated_man_page.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/man/po4a.cfg ${PROJECT_SOURCE_DIR}/man/po/de.po
            ${PROJECT_SOURCE_DIR}/cmake/translated_man_page.cmake
            ${PROJECT_SOURCE_DIR}/man/keyswap.1 ${PROJECT_SOURCE_DIR}/man/keyswap-batch.1
            ${PROJECT_SOURCE_DIR}/man/keyswap-dict.1 ${PROJECT_SOURCE_DIR}/man/keyswap-catalogue.1
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/man
    COMMENT "Making the German manual pages"
    VERBATIM)
  foreach(page IN LISTS KEYSWAP_GERMAN_PAGES)
    add_custom_command(
      OUTPUT ${KEYSWAP_MAN_BUILD_DIR}/de/${page}.1.gz
      COMMAND ${CMAKE_COMMAND} -DGZIP=${KEYSWAP_GZIP} -DSOURCE=${KEYSWAP_MAN_BUILD_DIR}/de/${page}.1
              -DOUTPUT=${KEYSWAP_MAN_BUILD_DIR}/de/${page}.1.gz -P ${PROJECT_SOURCE_DIR}/cmake/gzip.cmake
      DEPENDS ${KEYSWAP_MAN_BUILD_DIR}/de/${page}.1 ${PROJECT_SOURCE_DIR}/cmake/gzip.cmake
      VERBATIM)
  endforeach()
  add_custom_target(keyswap_german_man_pages ALL DEPENDS ${german_compressed})
  install(FILES ${german_compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1)
else()
  message(WARNING "po4a not found (Debian: apt-get install po4a): no German manual pages")
endif()

# Shell completion for the four programs, where each shell looks for what a
# package adds. A Debian package installs the bash files through
# dh_bash-completion instead (KEYSWAP_INSTALL_BASH_COMPLETION=OFF).
option(KEYSWAP_INSTALL_BASH_COMPLETION "Install the bash completion files" ON)
set(KEYSWAP_PROGRAMS keyswap keyswap-batch keyswap-dict keyswap-catalogue)
foreach(program IN LISTS KEYSWAP_PROGRAMS)
  if(KEYSWAP_INSTALL_BASH_COMPLETION)
    install(FILES ${PROJECT_SOURCE_DIR}/completion/bash/${program}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/completion/zsh/_${program}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
  install(FILES ${PROJECT_SOURCE_DIR}/completion/fish/${program}.fish
          DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
endforeach()

# The browser page, built apart with emscripten and node (web/build.sh):
# given as KEYSWAP_WEB_PAGE, it is installed as share/keyswap/web/keyswap.html.
set(KEYSWAP_WEB_PAGE "" CACHE FILEPATH "The browser page web/build.sh built, to install; empty: none")
if(KEYSWAP_WEB_PAGE)
  install(FILES ${KEYSWAP_WEB_PAGE} DESTINATION ${KEYSWAP_INSTALL_DATADIR}/web RENAME keyswap.html)
endif()
