# Installation and the release artefacts, built by CPack:
#   cmake --install BUILD [--prefix DIR]
#   cpack --config BUILD/CPackConfig.cmake        tesmor_<version>_<arch>.deb on Linux,
#                                                 tesmor-<version>-windows-x86_64.zip on Windows
#                                                 (cmake --workflow --preset windows-package;
#                                                 needs zip)
#   cmake --build BUILD --target source_tarball   tesmor-<version>-source.tar.gz
# Every artefact carries the licence: the package as its copyright file, the zip as
# LICENSE.txt, the source tarball as LICENSE.
include(GNUInstallDirs)

# The source tarball: the files of the commit checked out, as git tracks them, in one folder
# tesmor-<version>/, so that nothing a build or a run left in the tree goes in.
add_custom_target(source_tarball
  COMMAND git archive --format=tar.gz --prefix=tesmor-${PROJECT_VERSION}/
          -o ${PROJECT_BINARY_DIR}/tesmor-${PROJECT_VERSION}-source.tar.gz HEAD
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "tesmor-${PROJECT_VERSION}-source.tar.gz from git's HEAD"
  VERBATIM)

if(WIN32)
  # The zip is a download for Windows users: one folder, named like the zip, holding the
  # program (stripped), the README written for them, the licence and the manual as text files
  # with Windows line ends, and the demonstration file that the README's first example
  # converts.
  set(tesmor_windows ${PROJECT_BINARY_DIR}/windows)
  set(tesmor_windows_text ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake)
  # Writes the text file source as the zip's document name.
  function(tesmor_windows_document source name)
    add_custom_command(
      OUTPUT ${tesmor_windows}/${name}
      COMMAND ${CMAKE_COMMAND} -DIN=${source} -DOUT=${tesmor_windows}/${name}
              -P ${tesmor_windows_text}
      DEPENDS ${source} ${tesmor_windows_text}
      COMMENT "Writing ${name}"
      VERBATIM)
  endfunction()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${tesmor_windows}/README.lf
                 @ONLY)
  tesmor_windows_document(${tesmor_windows}/README.lf README.txt)
  tesmor_windows_document(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)
  set(tesmor_windows_documents ${tesmor_windows}/README.txt ${tesmor_windows}/LICENSE.txt)
  # The manual page as plain text, as man shows it: its tables laid out (-t), no word broken
  # at a line's end (-rHY=0), no bold or underline by overstriking, ASCII only.
  find_program(TESMOR_GROFF groff)
  if(TESMOR_GROFF)
    add_custom_command(
      OUTPUT ${tesmor_windows}/MANUAL.txt
      COMMAND sh -c "\"$0\" -t -man -rHY=0 -Tascii -P-cbou \"$1\" > \"$2\"" ${TESMOR_GROFF}
              ${PROJECT_SOURCE_DIR}/man/tesmor.1 ${tesmor_windows}/MANUAL.lf
      COMMAND ${CMAKE_COMMAND} -DIN=${tesmor_windows}/MANUAL.lf
              -DOUT=${tesmor_windows}/MANUAL.txt -P ${tesmor_windows_text}
      DEPENDS ${PROJECT_SOURCE_DIR}/man/tesmor.1 ${tesmor_windows_text}
      COMMENT "Rendering the manual page as MANUAL.txt"
      VERBATIM)
    list(APPEND tesmor_windows_documents ${tesmor_windows}/MANUAL.txt)
  else()
    message(WARNING "groff not found (apt-get install groff-base): the zip has no MANUAL.txt")
  endif()
  add_custom_target(tesmor_windows_documents ALL DEPENDS ${tesmor_windows_documents})
  # So that installing after building the program alone finds the documents too.
  add_dependencies(tesmor tesmor_windows_documents)

  install(TARGETS tesmor RUNTIME DESTINATION .)
  install(FILES ${tesmor_windows_documents} ${PROJECT_SOURCE_DIR}/data/demo.raf DESTINATION .)
  # CPack installs the files (the program is linked stripped, see windows.cmake) and
  # cmake/windows_zip.cmake packs them, the same bytes from every build of one commit; CPack's
  # own ZIP generator stores the times of the build.
  find_program(TESMOR_ZIP zip)
  set(CPACK_TESMOR_ZIP ${TESMOR_ZIP})
  set(CPACK_TESMOR_SOURCE_DIR ${PROJECT_SOURCE_DIR})
  set(CPACK_GENERATOR External)
  set(CPACK_EXTERNAL_ENABLE_STAGING ON)
  set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/windows_zip.cmake)
  set(CPACK_PACKAGE_FILE_NAME tesmor-${PROJECT_VERSION}-windows-x86_64)
  include(CPack)
  return()
endif()

install(TARGETS tesmor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)

# Debian installs manual pages compressed; gzip -n leaves the time stamp out, so that the
# same page always gives the same package.
set(tesmor_man_page ${PROJECT_SOURCE_DIR}/man/tesmor.1)
find_program(TESMOR_GZIP gzip)
if(TESMOR_GZIP)
  set(tesmor_man_gz ${PROJECT_BINARY_DIR}/man/tesmor.1.gz)
  add_custom_command(
    OUTPUT ${tesmor_man_gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND sh -c "\"$0\" -9n -c \"$1\" > \"$2\"" ${TESMOR_GZIP} ${tesmor_man_page}
            ${tesmor_man_gz}
    DEPENDS ${tesmor_man_page}
    COMMENT "Compressing the manual page"
    VERBATIM)
  # Debian's own form of the changelog of a native package, compressed the same way.
  set(tesmor_changelog_gz ${PROJECT_BINARY_DIR}/doc/changelog.gz)
  add_custom_command(
    OUTPUT ${tesmor_changelog_gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
    COMMAND sh -c "\"$0\" -9n -c \"$1\" > \"$2\"" ${TESMOR_GZIP}
            ${PROJECT_SOURCE_DIR}/packaging/debian/changelog ${tesmor_changelog_gz}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
    COMMENT "Compressing the changelog"
    VERBATIM)
  add_custom_target(tesmor_man_page ALL DEPENDS ${tesmor_man_gz} ${tesmor_changelog_gz})
  set(tesmor_changelog ${tesmor_changelog_gz})
  # So that installing after building the program alone finds the page too.
  add_dependencies(tesmor tesmor_man_page)
  install(FILES ${tesmor_man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
else()
  install(FILES ${tesmor_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
  set(tesmor_changelog ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
endif()
# Each package's folder of documents holds the changelog and the licence in Debian's
# machine-readable form: tesmor, libtesmor1, libtesmor-dev and python3-tesmor.
set(tesmor_component_packages program=tesmor library=libtesmor1 development=libtesmor-dev)
if(TARGET _tesmor)
  list(APPEND tesmor_component_packages python=python3-tesmor)
endif()
foreach(component_package IN LISTS tesmor_component_packages)
  string(REPLACE "=" ";" component_package ${component_package})
  list(GET component_package 0 component)
  list(GET component_package 1 package)
  install(FILES ${tesmor_changelog} ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()

if(TARGET tesmor_shared)  # not in the fuzz build
  # The library: libtesmor.so.1 (the package libtesmor1); the header, the archive, the link
  # libtesmor.so, tesmor.pc and the CMake package tesmor::tesmor (libtesmor-dev). Debian's
  # shared libraries are not executable.
  install(TARGETS tesmor_shared EXPORT tesmor_targets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_SKIP
          PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  install(TARGETS tesmor_shared EXPORT tesmor_targets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development NAMELINK_ONLY)
  install(TARGETS tesmor_static EXPORT tesmor_targets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
  install(FILES ${PROJECT_SOURCE_DIR}/include/tesmor/tesmor.h
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tesmor COMPONENT development)
  # tesmor.pc names the prefix of the install itself (cmake --install --prefix DIR included),
  # so it is written when installing, not when configuring.
  install(CODE "
    set(CMAKE_INSTALL_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
    set(CMAKE_INSTALL_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
    set(PROJECT_VERSION \"${PROJECT_VERSION}\")
    set(tesmor_cxx_runtime \"${tesmor_cxx_runtime}\")
    configure_file(\"${PROJECT_SOURCE_DIR}/packaging/tesmor.pc.in\"
                   \"${PROJECT_BINARY_DIR}/pkgconfig/tesmor.pc\" @ONLY)"
    COMPONENT development)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/tesmor.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
  # find_package(tesmor) gives tesmor::tesmor, the shared library, and tesmor::tesmor_static.
  set_target_properties(tesmor_shared PROPERTIES EXPORT_NAME tesmor)
  set_target_properties(tesmor_static PROPERTIES EXPORT_NAME tesmor_static)
  set(tesmor_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/tesmor)
  install(EXPORT tesmor_targets NAMESPACE tesmor:: FILE tesmorTargets.cmake
          DESTINATION ${tesmor_cmake_dir} COMPONENT development)
  include(CMakePackageConfigHelpers)
  configure_package_config_file(${PROJECT_SOURCE_DIR}/packaging/tesmorConfig.cmake.in
                                ${PROJECT_BINARY_DIR}/tesmorConfig.cmake
                                INSTALL_DESTINATION ${tesmor_cmake_dir})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/tesmorConfigVersion.cmake
                                   COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/tesmorConfig.cmake
                ${PROJECT_BINARY_DIR}/tesmorConfigVersion.cmake
          DESTINATION ${tesmor_cmake_dir} COMPONENT development)
endif()

set(TESMOR_MAINTAINER "Tesmor developers <tesmor@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program library development)
if(TARGET _tesmor)
  # The Python module (python/), for the system's Python of the build.
  list(APPEND CPACK_COMPONENTS_ALL python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-tesmor)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  # CPack's shlibs step looks at the extension module too and, finding no SONAME, leaves it
  # out of the shlibs file with a warning: it is no library that others link.
  math(EXPR tesmor_python_next "${tesmor_python_minor} + 1")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "python3 (>= ${tesmor_python_major}.${tesmor_python_minor}~), python3 (<< ${tesmor_python_major}.${tesmor_python_next}), python3-numpy")
  set(CPACK_COMPONENT_PYTHON_DESCRIPTION
      "import tesmor reads raw files (the RAF container) of eight FUJIFILM FinePix
cameras into their green channel as a NumPy array, exactly the samples of
the tesmor program's 16-bit PGM, and encodes it as the program writes it:
an 8-bit or 16-bit PGM, a 16-bit greyscale Photoshop document, or an 8-bit
or 16-bit TIFF, byte for byte. Images and errors pickle, so that Dask or
another engine converts an archive over many processes or machines.")
endif()
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME tesmor)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libtesmor1)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libtesmor-dev)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# The library's package tells dpkg-shlibdeps what a program linked with it depends on, and
# runs ldconfig once installed or removed.
# through its trigger (cmake/deb_triggers.cmake takes out the scripts that CPack adds).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/triggers)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_triggers.cmake)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libtesmor1 (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION
    "libtesmor reads raw files (the RAF container) of eight FUJIFILM FinePix
cameras into their green channel, and encodes it as the tesmor program
writes it: an 8-bit or 16-bit PGM, a 16-bit greyscale Photoshop document, or
an 8-bit or 16-bit TIFF, byte for byte. This package holds the shared
library.")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "libtesmor reads raw files (the RAF container) of eight FUJIFILM FinePix
cameras into their green channel, and encodes it as the tesmor program
writes it, byte for byte. This package holds the C header, the static
library, the pkg-config file and the CMake package.")
set(CPACK_PACKAGE_NAME tesmor)
set(CPACK_PACKAGE_VENDOR "Tesmor developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "${TESMOR_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TESMOR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long description that dpkg and apt show below the summary line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tesmor reads raw files (the RAF container) of eight FUJIFILM FinePix cameras
and writes their green channel as an 8-bit PGM with an automatic white level
and the BT.709 curve, as a 16-bit PGM or as a 16-bit greyscale Photoshop
document; in place of either PGM it writes a greyscale TIFF of the same depth,
which every image viewer opens. Its output is byte-exact, every message is one
line on standard error, and its exit status tells a script whether every file
worked.")
# The library dependencies come from dpkg-shlibdeps (package dpkg-dev) when it is there; it
# finds none for a statically linked program. Without it a dynamically linked program
# depends on the three runtime libraries that every such build links.
find_program(TESMOR_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TESMOR_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
elseif(NOT (TESMOR_STATIC AND NOT TESMOR_SANITIZE))
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()

include(CPack)
