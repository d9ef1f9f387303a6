# The manual page passes mandoc's checks, warnings and style included (but for the one style note that the page
# names its own system in .Os, so that no renderer prints "BSD" there), and reads as meant when rendered: the
# texts that a macro could swallow are there.
#   cmake -DPAGE=docs/tarnwell.1 -P manual_page_check.cmake
execute_process(COMMAND mandoc -T lint ${PAGE} OUTPUT_VARIABLE lint ERROR_VARIABLE lint RESULT_VARIABLE status)
string(REGEX REPLACE "[^\n]*STYLE: operating system explicitly specified[^\n]*\n?" "" lint "${lint}")
if(NOT lint STREQUAL "")
  message(FATAL_ERROR "mandoc -T lint:\n${lint}")
endif()

execute_process(COMMAND mandoc -T utf8 ${PAGE} OUTPUT_VARIABLE page RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "mandoc -T utf8 failed")
endif()
# Rendered text carries overstrike for bold and underline: take it away.
string(ASCII 8 backspace)
string(REGEX REPLACE ".${backspace}" "" page "${page}")
string(REGEX REPLACE "[ \t\r\n]+" " " page "${page}")
foreach(text "No space left on device" "incorrect data check" "Try 'tarnwell --help'" "tarnwell 1.0.0"
        "--output-dir=dir" "Kept (file exists)" "bytesMissing" "--keep-going" "--recursive" "--stdout")
  string(FIND "${page}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the rendered page lacks \"${text}\"")
  endif()
endforeach()
string(FIND "${page}" "BSD" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the rendered page names BSD as its system")
endif()
