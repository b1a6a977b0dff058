# Writes OUTPUT, a C++ file defining veltra::embedded::SYMBOL as a std::string_view over INPUT's bytes.
#
# Text (no NUL byte, and reading it as text changes nothing, e.g. no CR LF pairs) is written as string
# literals with only \ " ? and CR escaped, one source line per line of text: this costs a few string
# replacements, so large files embed in milliseconds. Anything else is written as \xNN escapes; CMake's
# regular-expression replacement costs about the same per match whatever the match's length, so those
# bytes are converted eight at a time. Either way the view covers exactly the file's bytes.
cmake_minimum_required(VERSION 3.25)
file(SIZE ${INPUT} size)
file(READ ${INPUT} text)
# `.*` stops at a NUL byte, and the text is shorter than the file when reading converted line ends;
# the leading "-" keeps the match non-empty for an empty file or one that starts with NUL.
string(REGEX MATCH "^.*" readable "-${text}")
string(LENGTH "${readable}" readable_length)
math(EXPR expected_length "${size} + 1")
if(readable_length EQUAL expected_length)
  string(ASCII 13 cr)
  string(REPLACE "\\" "\\\\" literal "${text}")
  string(REPLACE "\"" "\\\"" literal "${literal}")
  string(REPLACE "?" "\\?" literal "${literal}")
  string(REPLACE "${cr}" "\\r" literal "${literal}")
  string(REPLACE "\n" "\\n\"\n\"" literal "${literal}")
else()
  file(READ ${INPUT} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR whole_length "${hex_length} / 16 * 16")
  string(SUBSTRING "${hex}" 0 ${whole_length} whole)
  string(SUBSTRING "${hex}" ${whole_length} -1 rest)
  set(byte "([0-9a-f][0-9a-f])")
  string(REPEAT "${byte}" 8 eight)
  string(REGEX REPLACE "${eight}"
         "\\\\x\\1\\\\x\\2\\\\x\\3\\\\x\\4\\\\x\\5\\\\x\\6\\\\x\\7\\\\x\\8\"\n\"" whole "${whole}")
  string(REGEX REPLACE "${byte}" "\\\\x\\1" rest "${rest}")
  set(literal "${whole}${rest}")
endif()
file(WRITE ${OUTPUT}.tmp
  "// Generated from ${INPUT}; do not edit.\n"
  "#include <string_view>\n"
  "namespace veltra::embedded {\n"
  "namespace {\n"
  "constexpr char data[] =\n\"${literal}\";\n"
  "static_assert(sizeof(data) == ${size} + 1);\n"
  "}  // namespace\n"
  "extern const std::string_view ${SYMBOL};\n"
  "const std::string_view ${SYMBOL}{data, ${size}};\n"
  "}  // namespace veltra::embedded\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
