# Fails unless the transcript that README.md shows is the golden one, byte for
# byte. Run with -DREADME=... -DGOLDEN=...
file(READ "${README}" readme)
set(opening "```text\n")
string(FIND "${readme}" "${opening}" start)
if(start EQUAL -1)
  message(FATAL_ERROR "README.md shows no transcript block")
endif()
string(LENGTH "${opening}" opening_length)
math(EXPR start "${start} + ${opening_length}")
string(SUBSTRING "${readme}" ${start} -1 rest)
string(FIND "${rest}" "```" end)
string(SUBSTRING "${rest}" 0 ${end} shown)

file(READ "${GOLDEN}" golden)
if(NOT shown STREQUAL golden)
  message(FATAL_ERROR "README.md's transcript differs from ${GOLDEN}")
endif()
