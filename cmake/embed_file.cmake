# Writes OUTPUT, a C++ file defining veltra::embedded::SYMBOL as a std::string_view over INPUT's bytes.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
# Break the initialiser into lines of 32 bytes so compilers and editors cope.
string(REGEX REPLACE "(('[^']+',){32})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp
  "// Generated from ${INPUT}; do not edit.\n"
  "#include <string_view>\n"
  "namespace veltra::embedded {\n"
  "namespace { constexpr char data[${size} + 1] = {\n${bytes}'\\0'};\n}\n"
  "extern const std::string_view ${SYMBOL};\n"
  "const std::string_view ${SYMBOL}{data, ${size}};\n"
  "}  // namespace veltra::embedded\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
