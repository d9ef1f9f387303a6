# Programs that the message tests run: two copies of tarnwell built over damaged PackedBlocks (to see that a
# failed start-up ends without output and with exit code 0). Each copy links its own generated block; since
# that object defines PackedMessageBlock(), the linker takes no block from the static library, whose members are
# only pulled in for symbols still missing.
foreach(damage short-image broken-stream)
  string(REPLACE "-" "_" name ${damage})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/generated/${name}_block.cpp)
  add_custom_command(
    OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
    COMMAND message_packer --damage ${damage} ${source}
    DEPENDS message_packer
    VERBATIM)
  add_executable(tarnwell_${name} ${PROJECT_SOURCE_DIR}/src/main.cpp ${source})
  target_link_libraries(tarnwell_${name} PRIVATE tarnwell_lib)
  tarnwell_target_defaults(tarnwell_${name})
  add_dependencies(tarnwell_tests tarnwell_${name})
endforeach()
target_compile_definitions(tarnwell_tests PRIVATE
  TARNWELL_SHORT_IMAGE_BINARY="${TARNWELL_EMULATOR_PATH_PREFIX}$<TARGET_FILE:tarnwell_short_image>"
  TARNWELL_BROKEN_STREAM_BINARY="${TARNWELL_EMULATOR_PATH_PREFIX}$<TARGET_FILE:tarnwell_broken_stream>")
