# The test files a Windows build leaves out, each for what it needs that Windows lacks. The
# tests of tests/window and tests/qt need the Qt build, which the Windows build is not.
set(KELVANE_LEFT_OUT_ON_WINDOWS "")
# kelvane_left_out(FILE REASON): tests/FILE is not built for Windows, for REASON.
function(kelvane_left_out file reason)
  get_filename_component(path ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../${file} ABSOLUTE)
  list(APPEND KELVANE_LEFT_OUT_ON_WINDOWS ${path})
  set(KELVANE_LEFT_OUT_ON_WINDOWS ${KELVANE_LEFT_OUT_ON_WINDOWS} PARENT_SCOPE)
endfunction()

kelvane_left_out(capture/termination_signals_test.cpp "child processes ended by POSIX signals")
kelvane_left_out(cli/cli_firmware_ends_test.cpp "child processes, signals and a pseudo-terminal as the console")
kelvane_left_out(cli/cli_test.cpp "kelvane-cli as a child process against kelvane-boxsim on a pseudo-terminal (tests/windows/cli_wine_test.sh runs the Windows program so)")
kelvane_left_out(flash/ocd_link_test.cpp "the debugger link on a pseudo-terminal")
kelvane_left_out(flash/ocd_boxsim_test.cpp "kelvane-boxsim as a child process")
kelvane_left_out(flash/srecord_interop_test.cpp "srecord's srec_cat as a child process")
kelvane_left_out(serial/serial_device_test.cpp "the POSIX serial device on pseudo-terminals")
kelvane_left_out(app/stored_settings_test.cpp "the POSIX settings file (the registry is read by tests/windows)")
kelvane_left_out(serial/boxsim_loader_test.cpp "kelvane-boxsim as a child process")
kelvane_left_out(serial/boxsim_ocd_test.cpp "kelvane-boxsim as a child process")
kelvane_left_out(gridshot/gridshot_test.cpp "the screenshot reader is a Linux tool (it reads the Wine window from the Linux side)")
kelvane_left_out(capture/capture_log_test.cpp "it sets TZ to a zone by name (Europe/Berlin) for the repeated hour, which the Windows C runtime does not read")
kelvane_left_out(cli/cli_export_test.cpp "kelvane-cli as a child process (cli_run.h)")
