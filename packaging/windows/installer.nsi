; The Windows installer: a per-user install that needs no administrator rights. Everything it puts
; down is under the user's own folders and registry: the program in the user's programs folder, a
; Start-menu shortcut, and the entry under the user's uninstall key. installer.cmake passes the
; product facts and the files' paths as defines.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "FileFunc.nsh"
; The files that travel with the program: InstallPayload and RemovePayload.
!include "${PAYLOAD}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${IDENTIFIER}"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT_NAME}.lnk"
!define PROGRAM "$INSTDIR\${EXECUTABLE_NAME}"

Name "${PRODUCT_NAME}"
OutFile "${OUTFILE}"
; The per-user counterpart of Program Files.
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT_NAME}"
; An update goes where the last install went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT_NAME} ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${FINISH_PICTURE}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "${PROGRAM}"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT_NAME}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION_NUMBERS}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT_NAME} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright ${PUBLISHER}"

Section "${PRODUCT_NAME}"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  ; A running program holds its file: the user is asked to close it first. A silent install
  ; cannot ask, so it stops with an error level, never reporting success over the old files.
  IfFileExists "${PROGRAM}" 0 program_free
  program_held:
    ClearErrors
    Delete "${PROGRAM}"
    IfErrors 0 program_free
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "${PRODUCT_NAME} is running. Close it, then choose Retry." /SD IDCANCEL IDRETRY program_held
    SetErrorLevel 2
    Abort
  program_free:
  ClearErrors
  File "/oname=${EXECUTABLE_NAME}" "${EXECUTABLE}"
  IfErrors 0 +3
    SetErrorLevel 2
    Abort
  !insertmacro InstallPayload
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "${SHORTCUT}" "${PROGRAM}" "" "${PROGRAM}" 0 SW_SHOWNORMAL "" "${PRODUCT_NAME}"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "${PROGRAM},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" _?=$INSTDIR'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" \
      '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The uninstaller is started in place (_?=), so that its exit code is its caller's to see: it
; first makes sure the program is not running, and stops with an error level when it is. Then a
; copy of it in the temporary folder does the removal, so that this file can go too.
Function un.onInit
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/FROMCOPY" $R1
  IfErrors 0 copy_runs
  ClearErrors
  Delete "${PROGRAM}"
  IfErrors 0 +4
    MessageBox MB_OK|MB_ICONSTOP "Close ${PRODUCT_NAME} first, then uninstall it again." /SD IDOK
    SetErrorLevel 2
    Quit
  GetTempFileName $R2
  Delete "$R2"
  CopyFiles /SILENT "$EXEPATH" "$R2.exe"
  StrCpy $R3 ""
  IfSilent 0 +2
    StrCpy $R3 "/S "
  Exec '"$R2.exe" $R3/FROMCOPY _?=$INSTDIR'
  SetErrorLevel 0
  Quit
  copy_runs:
FunctionEnd

; Removes what the install put down and nothing else: the web view's profile (the user's theme
; choice) lives in a folder of its own and stays.
Section "Uninstall"
  SetShellVarContext current
  ; A running program cannot be deleted: stop before anything is gone.
  ClearErrors
  Delete "${PROGRAM}"
  IfErrors 0 +4
    MessageBox MB_OK|MB_ICONSTOP "Close ${PRODUCT_NAME} first, then uninstall it again." /SD IDOK
    SetErrorLevel 2
    Abort
  Delete "${SHORTCUT}"
  !insertmacro RemovePayload
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The per-user programs folder goes too when this install was all it held.
  RMDir "$LOCALAPPDATA\Programs"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
