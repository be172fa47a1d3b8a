# Compiles the locale source SOURCE into the folder OUTPUT with LOCALEDEF, over
# a character map of 256 bytes, each standing for the Unicode character of the
# same number (as in ISO 8859-1). Fails unless the locale's LC_CTYPE is written.
# BYTE_ORDER is empty or localedef's option for the target's byte order
# (--big-endian, --little-endian): localedef writes the host's by default.
#   cmake -DLOCALEDEF=... -DSOURCE=... -DOUTPUT=... [-DBYTE_ORDER=...] -P make_locale.cmake
set(charmap "${OUTPUT}.charmap")
set(lines "<code_set_name> BYTES-AS-LATIN1\n<comment_char> %\n<escape_char> /\nCHARMAP\n")
foreach(byte RANGE 255)
  math(EXPR code "${byte}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${code}" 2 -1 digits)
  string(TOUPPER "${digits}" digits)
  string(LENGTH "${digits}" length)
  if(length EQUAL 1)
    set(digits "0${digits}")
  endif()
  string(TOLOWER "${digits}" lower)
  string(APPEND lines "<U00${digits}> /x${lower}\n")
endforeach()
string(APPEND lines "END CHARMAP\n")
file(WRITE "${charmap}" "${lines}")

file(REMOVE_RECURSE "${OUTPUT}")
# -c writes the locale although the source defines only LC_CTYPE, which is
# all that the C library's character classification reads; the warnings that
# the other categories are missing are expected.
execute_process(COMMAND "${LOCALEDEF}" ${BYTE_ORDER} -c --quiet -f "${charmap}" -i "${SOURCE}" "${OUTPUT}"
  OUTPUT_QUIET ERROR_QUIET)
if(NOT EXISTS "${OUTPUT}/LC_CTYPE")
  message(FATAL_ERROR "localedef wrote no LC_CTYPE into ${OUTPUT}")
endif()
