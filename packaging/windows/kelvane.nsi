; Kelvane's installer for 64-bit Windows: the programs, README.txt, a Start-menu entry for
; the window program, and an uninstaller that Windows lists under its installed programs.
; makensis builds it from the folder STAGE; BUILD_NSH names the version and the programs
; (both written by packaging/windows/CMakeLists.txt).
;   kelvane-<version>-setup.exe /S [/D=FOLDER]   installs without asking
;   Uninstall.exe /S                             removes it without asking
Unicode true
Target amd64-unicode
!include "${BUILD_NSH}"
!include "MUI2.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvane"
!define SHORTCUT "$SMPROGRAMS\Kelvane.lnk"

Name "Kelvane ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Kelvane"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
; For every user: Program Files, the common Start menu and HKEY_LOCAL_MACHINE.
RequestExecutionLevel admin
ManifestDPIAware true
SetCompressor /SOLID lzma

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!macro InstallProgram NAME
  File "${STAGE}/${NAME}"
!macroend
!macro RemoveProgram NAME
  Delete "$INSTDIR\${NAME}"
!macroend

Section "Kelvane"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  !insertmacro ForEachProgram InstallProgram
  File "${STAGE}/README.txt"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\${WINDOW_PROGRAM}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Kelvane"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Brasolt Marine"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${WINDOW_PROGRAM}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "${SHORTCUT}"
  !insertmacro ForEachProgram RemoveProgram
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\Uninstall.exe"
  ; Only when empty: a folder the user chose may hold files of their own.
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
