# cmake -DREADME=... -DQUICK_START=... -DOUTPUT=... -P installed_readme.cmake
# Writes README with the part between its two source-tree markers replaced
# by QUICK_START: what the source tree's quick start says (examples/run)
# has no meaning in an install. Missing markers fail the build, so the
# installed copy never silently keeps the source tree's instructions.
file(READ ${README} text)
file(READ ${QUICK_START} installed)
set(begin "<!-- source tree only: begin -->\n")
set(end "<!-- source tree only: end -->\n")
string(FIND "${text}" "${begin}" first)
string(FIND "${text}" "${end}" last)
if(first EQUAL -1 OR last EQUAL -1 OR last LESS first)
  message(FATAL_ERROR "${README} lacks the source tree markers around its quick start")
endif()
string(SUBSTRING "${text}" 0 ${first} before)
string(LENGTH "${end}" end_length)
math(EXPR after_start "${last} + ${end_length}")
string(SUBSTRING "${text}" ${after_start} -1 after)
file(WRITE ${OUTPUT} "${before}${installed}${after}")
