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

# kelvane_install_program(TARGET): installs the program into bin/ and its manual page,
# packaging/man/TARGET.1.in (@PROJECT_VERSION@ filled in), gzipped into share/man/man1/.
function(kelvane_install_program target)
  set(source ${KELVANE_MAN_SOURCE_DIR}/${target}.1.in)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "${target} has no manual page: write ${source}")
  endif()
  set(page ${CMAKE_BINARY_DIR}/packaging/man/${target}.1)
  configure_file(${source} ${page} @ONLY)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND gzip -9nkf ${page}
    DEPENDS ${page}
    VERBATIM)
  add_custom_target(${target}-manpage ALL DEPENDS ${page}.gz)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  set_property(GLOBAL APPEND PROPERTY KELVANE_PROGRAMS ${target})
endfunction()
