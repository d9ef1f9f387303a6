# Writes a C++ source that holds the text of a file, to be built into the program:
#   cmake -DIN=FILE -DOUT=SOURCE -DFUNCTION=NAME -DHEADER=HEADER -P embed_text.cmake
# defines std::string_view tarnwell::NAME() returning the file's bytes.
file(READ ${IN} text)
set(delimiter "tarnwell-text")
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} holds the raw string's end \")${delimiter}\"")
endif()
file(WRITE ${OUT} "// Made from ${IN} by cmake/embed_text.cmake; not to be edited.\n#include \"${HEADER}\"\n\n"
     "namespace tarnwell {\n\nstd::string_view ${FUNCTION}() {\n  static constexpr char kText[] = R\"${delimiter}(")
file(APPEND ${OUT} "${text}")
file(APPEND ${OUT} ")${delimiter}\";\n  return {kText, sizeof kText - 1};\n}\n\n}  // namespace tarnwell\n")
