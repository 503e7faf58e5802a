# What `cmake --install` puts into the prefix, the CMake package and the
# pkg-config file a host finds it by, and the Debian package made by CPack.
# Hosts get the public headers (include/vorn/), the component (libvorn.so
# with its SONAME), the media conversion library (libuVornCodec.so, loaded by
# name at run time, so it keeps its bare name), the analysis library and the
# tool; nothing internal.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VORN_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Vorn)

if(NOT WIN32)
  set_target_properties(vorn PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
endif()
target_include_directories(vorn INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/vorn>)
set_target_properties(vorn PROPERTIES EXPORT_NAME component)
install(TARGETS vorn EXPORT VornTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The media conversion library's header only where the library is built.
set(vorn_header_exclude)
if(WIN32)
  set(vorn_header_exclude PATTERN VornCodec.h EXCLUDE)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vorn
  FILES_MATCHING PATTERN "*.h" ${vorn_header_exclude})

if(NOT WIN32)
  target_include_directories(uVornCodec INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/vorn>)
  set_target_properties(uVornCodec PROPERTIES EXPORT_NAME codec)
  install(TARGETS uVornCodec EXPORT VornTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  # The tool finds both libraries beside itself in the build folder and in
  # ../lib of an installed or unpacked tree.
  file(RELATIVE_PATH vorn_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  set_target_properties(vorn_cli PROPERTIES INSTALL_RPATH "$ORIGIN/${vorn_bin_to_lib}")
  install(TARGETS vorn_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/doc/vorn.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The analysis layer of `vorn analyze` (Linux): its static libraries and the
# headers a host builds against, under include/vorn/analysis/.
if(NOT WIN32)
  set(vorn_analysis_targets)
  foreach(target vorn_analysis_records vorn_analysis_beats vorn_analysis_shots vorn_analysis_breaks
                 vorn_analysis_stages vorn_analysis)
    if(TARGET ${target})
      list(APPEND vorn_analysis_targets ${target})
      # In the build the layer's headers are reached from the project's root;
      # installed, from include/vorn.
      set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
        "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>;$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>;$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/vorn>")
      string(REPLACE "vorn_analysis_" "analysis_" export_name ${target})
      string(REPLACE "vorn_analysis" "analysis" export_name ${export_name})
      set_target_properties(${target} PROPERTIES EXPORT_NAME ${export_name})
    endif()
  endforeach()
  install(TARGETS ${vorn_analysis_targets} EXPORT VornTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/analysis/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vorn/analysis
    FILES_MATCHING PATTERN "*.h"
    # The pass's own machinery stays inside.
    PATTERN "PassError.h" EXCLUDE PATTERN "SampleQueue.h" EXCLUDE PATTERN "ReplaySource.h" EXCLUDE
    PATTERN "SharedSample.h" EXCLUDE PATTERN "FeedingSource.h" EXCLUDE)
endif()

install(EXPORT VornTargets NAMESPACE Vorn:: DESTINATION ${VORN_INSTALL_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/package/VornConfig.cmake.in
  ${PROJECT_BINARY_DIR}/VornConfig.cmake INSTALL_DESTINATION ${VORN_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VornConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VornConfig.cmake ${PROJECT_BINARY_DIR}/VornConfigVersion.cmake
  DESTINATION ${VORN_INSTALL_CMAKEDIR})

# Relocatable: the prefix is found from the file's own folder.
file(RELATIVE_PATH VORN_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" VORN_PC_TO_PREFIX "${VORN_PC_TO_PREFIX}")
if(NOT WIN32)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/package/vorn.pc.in ${PROJECT_BINARY_DIR}/vorn.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/vorn.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()

# The Debian package: `cpack -G DEB` in a build folder gives
# vorn_<version>_amd64.deb; dpkg-shlibdeps works out the dependencies on
# FFmpeg's libraries.
set(CPACK_PACKAGE_NAME vorn)
set(CPACK_PACKAGE_VENDOR "Vorn")
set(CPACK_PACKAGE_CONTACT "Vorn developers <vorn@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "media content analysis component, its media conversion library and the vorn tool")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
include(CPack)

# Windows: vorn.lib, the import library a Visual C++ host links. It is made
# from the module-definition file: the host's __stdcall declaration asks for
# _CreateObject@8, which the library maps to the DLL's undecorated export.
# The zip (cpack -G ZIP) holds the DLL, the import library and the headers.
if(WIN32)
  find_program(VORN_DLLTOOL NAMES ${VORN_MINGW_TRIPLE}-dlltool dlltool REQUIRED)
  file(READ ${PROJECT_SOURCE_DIR}/cmake/vorn.def vorn_def)
  string(REGEX REPLACE "([A-Za-z_][A-Za-z0-9_]*) = [A-Za-z_][A-Za-z0-9_]*(@[0-9]+)" "\\1\\2" vorn_import_def "${vorn_def}")
  file(WRITE ${PROJECT_BINARY_DIR}/vorn-import.def "LIBRARY vorn.dll\n${vorn_import_def}")
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/vorn.lib
    COMMAND ${VORN_DLLTOOL} --kill-at -d ${PROJECT_BINARY_DIR}/vorn-import.def -D vorn.dll -l ${PROJECT_BINARY_DIR}/vorn.lib
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/vorn.def
    COMMENT "Import library vorn.lib")
  add_custom_target(vorn_import_library ALL DEPENDS ${PROJECT_BINARY_DIR}/vorn.lib)
  install(FILES ${PROJECT_BINARY_DIR}/vorn.lib DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
