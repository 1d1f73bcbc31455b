# cmake -DPAGES="a.1;b.1" -P translated_man_page.cmake
# po4a writes every hyphen of a translated page as \-, those of the date
# in .TH included, which then no longer reads as a date: the .TH line gets
# its plain hyphens back.
foreach(page IN LISTS PAGES)
  file(READ ${page} text)
  string(REGEX MATCH "\n\\.TH [^\n]*" heading "${text}")
  string(REPLACE "\\-" "-" plain "${heading}")
  string(REPLACE "${heading}" "${plain}" text "${text}")
  file(WRITE ${page} "${text}")
endforeach()
