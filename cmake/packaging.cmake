# Release packages, made by CPack from the install rules (`cpack --config <build>/CPackConfig.cmake`, or
# scripts/package.sh), and the Windows program's resources.
#
#   Windows build: tarnwell-<version>-win64.zip: tarnwell.exe, README.txt, LICENSE.txt, THIRD-PARTY-NOTICES.txt
#                  (texts with CR LF), in a folder of the same name.
#   Linux build:   tarnwell_<version>_<arch>.deb: /usr/bin/tarnwell, /usr/share/man/man1/tarnwell.1.gz,
#                  /usr/share/doc/tarnwell/{copyright,changelog.gz}; Depends computed by dpkg-shlibdeps.
#                  tarnwell-<version>-linux-<processor>.tar.gz: bin/tarnwell, share/man/man1/tarnwell.1, README.md,
#                  LICENSE, CHANGELOG.md, THIRD-PARTY-NOTICES.txt, in a folder of the same name.
#
# The plain `cmake --install` keeps its layout (the default component of the install rules in CMakeLists.txt:
# bin/ and share/man/man1/). What only a package holds is installed in a component of its own that a plain
# install leaves out (EXCLUDE_FROM_ALL), and each package is made of the components it lists.
#
# Programs are stripped when CPack installs them (CPACK_STRIP_FILES, the toolchain's strip: CMAKE_STRIP) rather
# than linked with -s: the build tree keeps its symbols for debuggers and backtraces, and one switch strips the
# Windows and the Linux packages alike. `cmake --install <build> --strip` does the same for a plain install.

set(TARNWELL_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(TARNWELL_PACKAGING_OUT ${PROJECT_BINARY_DIR}/packaging)
set(TARNWELL_COPYRIGHT "Copyright (c) 2026 the tarnwell developers")
set(TARNWELL_SUMMARY "extract the sound samples of AudioWAD game audio archives as WAV files")
file(MAKE_DIRECTORY ${TARNWELL_PACKAGING_OUT})

# tarnwell_text_file(SOURCE DESTINATION): DESTINATION (in the build folder) holds SOURCE's text with CR LF line
# ends. Made when CMake configures; a change to SOURCE configures again.
function(tarnwell_text_file source destination)
  file(READ ${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${destination} "${text}")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()

if(WIN32)
  # The program's icon, application manifest and version information (packaging/tarnwell.rc.in), compiled by
  # the toolchain's windres.
  enable_language(RC)
  set(TARNWELL_ICON ${TARNWELL_PACKAGING_DIR}/tarnwell.ico)
  set(TARNWELL_MANIFEST ${TARNWELL_PACKAGING_DIR}/tarnwell.manifest)
  set(TARNWELL_FILE_DESCRIPTION "tarnwell - AudioWAD sound sample extractor")
  configure_file(${TARNWELL_PACKAGING_DIR}/tarnwell.rc.in ${TARNWELL_PACKAGING_OUT}/tarnwell.rc @ONLY)
  # windres reads the icon and the manifest itself: the build learns of them only from here.
  set_source_files_properties(${TARNWELL_PACKAGING_OUT}/tarnwell.rc PROPERTIES
                              OBJECT_DEPENDS "${TARNWELL_ICON};${TARNWELL_MANIFEST}")
  target_sources(tarnwell PRIVATE ${TARNWELL_PACKAGING_OUT}/tarnwell.rc)

  tarnwell_text_file(${PROJECT_SOURCE_DIR}/README.md ${TARNWELL_PACKAGING_OUT}/README.txt)
  tarnwell_text_file(${PROJECT_SOURCE_DIR}/LICENSE ${TARNWELL_PACKAGING_OUT}/LICENSE.txt)
  tarnwell_text_file(${TARNWELL_PACKAGING_DIR}/third-party-notices.txt
                     ${TARNWELL_PACKAGING_OUT}/THIRD-PARTY-NOTICES.txt)
  install(TARGETS tarnwell RUNTIME DESTINATION . COMPONENT zip EXCLUDE_FROM_ALL)
  install(FILES ${TARNWELL_PACKAGING_OUT}/README.txt ${TARNWELL_PACKAGING_OUT}/LICENSE.txt
                ${TARNWELL_PACKAGING_OUT}/THIRD-PARTY-NOTICES.txt
          DESTINATION . COMPONENT zip EXCLUDE_FROM_ALL)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
  set(TARNWELL_ARCHIVE_COMPONENTS zip)
else()
  # Debian's documentation files: the manual page and the change log compressed as Debian wants them
  # (gzip -9n: no name or time stamp inside, so the same file each time).
  set(TARNWELL_GZIPPED
      ${PROJECT_SOURCE_DIR}/docs/tarnwell.1 ${TARNWELL_PACKAGING_OUT}/tarnwell.1.gz
      ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${TARNWELL_PACKAGING_OUT}/changelog.gz)
  set(gzipped_files)
  while(TARNWELL_GZIPPED)
    list(POP_FRONT TARNWELL_GZIPPED source destination)
    add_custom_command(OUTPUT ${destination}
                       COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${source} ${destination}
                       DEPENDS ${source} VERBATIM)
    list(APPEND gzipped_files ${destination})
  endwhile()
  add_custom_target(tarnwell_package_files ALL DEPENDS ${gzipped_files})

  install(TARGETS tarnwell RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES ${TARNWELL_PACKAGING_OUT}/tarnwell.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES ${TARNWELL_PACKAGING_DIR}/copyright ${TARNWELL_PACKAGING_OUT}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME} COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES README.md LICENSE CHANGELOG.md DESTINATION . COMPONENT tarball EXCLUDE_FROM_ALL)
  install(FILES ${TARNWELL_PACKAGING_DIR}/third-party-notices.txt DESTINATION . RENAME THIRD-PARTY-NOTICES.txt
          COMPONENT tarball EXCLUDE_FROM_ALL)

  find_program(TARNWELL_DPKG_DEB dpkg-deb)
  set(CPACK_GENERATOR TGZ)
  if(TARNWELL_DPKG_DEB)
    list(PREPEND CPACK_GENERATOR DEB)
  endif()
  string(TOLOWER "${PROJECT_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}"
         CPACK_PACKAGE_FILE_NAME)
  set(TARNWELL_ARCHIVE_COMPONENTS "Unspecified tarball")
  set(CPACK_DEBIAN_PACKAGE_NAME ${PROJECT_NAME})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION sound)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "the tarnwell developers")
  # The long description; the summary line comes from CPACK_PACKAGE_DESCRIPTION_SUMMARY.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
tarnwell reads AudioWAD game audio archives, plain (.awd) or wrapped in a
zlib stream (.awd.clz), and writes each sound sample they hold as a 16-bit
PCM WAV file. It can also list what an archive holds, check archives
without writing anything, pick samples by their ids, keep the files that an
earlier run wrote, and describe a run as JSON.]=])
endif()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the tarnwell developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${TARNWELL_SUMMARY}")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
# One package per generator, of the components it lists in the file that CPack reads once per generator
# (CPACK_PROJECT_CONFIG_FILE). An archive unpacks into one folder named after it; a .deb's files go where
# they belong.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
file(CONFIGURE OUTPUT ${TARNWELL_PACKAGING_OUT}/components.cmake @ONLY CONTENT [=[
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL deb)
else()
  set(CPACK_COMPONENTS_ALL @TARNWELL_ARCHIVE_COMPONENTS@)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
]=])
set(CPACK_PROJECT_CONFIG_FILE ${TARNWELL_PACKAGING_OUT}/components.cmake)
include(CPack)
