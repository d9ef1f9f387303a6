# The message texts are stored packed: message_packer (tools/message_packer) encodes them at build time and
# writes the source of the PackedBlock, which becomes part of the library. Nothing generated is committed.
set(TARNWELL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${TARNWELL_GENERATED_DIR})
add_custom_command(
  OUTPUT ${TARNWELL_GENERATED_DIR}/packed_message_block.cpp
  COMMAND message_packer ${TARNWELL_GENERATED_DIR}/packed_message_block.cpp
  DEPENDS message_packer
  COMMENT "Packing the message texts"
  VERBATIM)
target_sources(tarnwell_lib PRIVATE ${TARNWELL_GENERATED_DIR}/packed_message_block.cpp)
