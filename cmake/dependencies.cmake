# The libraries tarnwell builds on, each found once here and used through its imported target:
#   ZLIB::ZLIB                      zlib (zlib1g-dev; libz-mingw-w64-dev for Windows): inflate
#   nlohmann_json::nlohmann_json    nlohmann-json (nlohmann-json3-dev, header only): the JSON document
find_package(ZLIB REQUIRED)

if(NOT CMAKE_CROSSCOMPILING)
  find_package(nlohmann_json CONFIG REQUIRED)
else()
  # A cross build must not see the host's /usr/include as a whole (its C library and system headers are
  # Linux's), where the packages' own targets point. The same targets are made here over a folder of the build
  # that links in only the package's own header folder.
  function(tarnwell_header_only TARGET FOLDER)
    set(root ${CMAKE_BINARY_DIR}/header-only/${FOLDER})
    if(NOT IS_DIRECTORY /usr/include/${FOLDER})
      message(FATAL_ERROR "/usr/include/${FOLDER} is missing: install its package (scripts/deps.sh)")
    endif()
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK /usr/include/${FOLDER} ${root}/${FOLDER} SYMBOLIC)
    add_library(${TARGET} INTERFACE IMPORTED GLOBAL)
    target_include_directories(${TARGET} SYSTEM INTERFACE ${root})
  endfunction()
  tarnwell_header_only(nlohmann_json::nlohmann_json nlohmann)
endif()
