# What every program of Kelvane shares: the version it shows, and how it is installed.
include(GNUInstallDirs)

# The version of the About box and of every program's --version: project(VERSION).
add_library(kelvane_version INTERFACE)
target_compile_definitions(kelvane_version INTERFACE KELVANE_VERSION="${PROJECT_VERSION}")
# The day this version was released, for the release notes of the package and the metainfo.
set(KELVANE_RELEASE_DATE 2026-12-22)
# The desktop's name for the window program: its .desktop entry, metainfo and icon.
set(KELVANE_APP_ID com.brasoltmarine.Kelvane)

set(KELVANE_MAN_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/man)

# kelvane_install_manpage(NAME SECTION): packaging/man/NAME.SECTION.in (@PROJECT_VERSION@
# filled in), gzipped into share/man/manSECTION/.
function(kelvane_install_manpage name section)
  set(source ${KELVANE_MAN_SOURCE_DIR}/${name}.${section}.in)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "${name} has no manual page: write ${source}")
  endif()
  set(page ${CMAKE_BINARY_DIR}/packaging/man/${name}.${section})
  configure_file(${source} ${page} @ONLY)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND gzip -9nkf ${page}
    DEPENDS ${page}
    VERBATIM)
  add_custom_target(${name}-manpage ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

# kelvane_install_program(TARGET): installs the program into bin/ and its manual page,
# packaging/man/TARGET.1.in.
function(kelvane_install_program target)
  kelvane_install_manpage(${target} 1)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set_property(GLOBAL APPEND PROPERTY KELVANE_PROGRAMS ${target})
endfunction()
