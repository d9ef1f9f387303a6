# What every target of ours is built with: C++20 without extensions, the warnings, and the sanitizers that the
# build's options ask for. Set on each target (tarnwell_target_defaults), never globally, so that third-party
# sources built beside ours (GoogleTest in the cross build) keep their own flags.
function(tarnwell_target_defaults TARGET)
  target_compile_features(${TARGET} PRIVATE cxx_std_20)
  set_target_properties(${TARGET} PROPERTIES CXX_EXTENSIONS OFF)
  target_compile_options(${TARGET} PRIVATE
    -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion -Wno-missing-field-initializers)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # The ADPCM decoder's tables are computed at compile time: more steps than clang's default budget allows.
    target_compile_options(${TARGET} PRIVATE -fconstexpr-steps=33554432)
    # The locks of the writer's threads say what they guard (threads/mutex.h): code that breaks it is an error.
    target_compile_options(${TARGET} PRIVATE -Wthread-safety -Werror=thread-safety)
  endif()
  if(TARNWELL_SANITIZE OR TARNWELL_FUZZ)
    target_compile_options(${TARGET} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${TARGET} PRIVATE -fsanitize=address,undefined)
  endif()
  if(TARNWELL_TSAN)
    target_compile_options(${TARGET} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${TARGET} PRIVATE -fsanitize=thread)
  endif()
endfunction()
