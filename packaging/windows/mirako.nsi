; SPDX-License-Identifier: GPL-3.0-or-later
; SPDX-FileCopyrightText: 2026 The MIRAKO developers
; The Windows installer: per user, no administrator rights. It puts the game into
; %LOCALAPPDATA%\Programs\MIRAKO, a Start menu entry and an entry in the list of installed apps;
; the game itself plays in %LOCALAPPDATA%\MIRAKO, which the uninstaller leaves alone.
; makensis -DVERSION=1.00 -DSTAGE=folder -DOUTFILE=setup.exe mirako.nsi
; STAGE holds the files to install and files.nsh, the File and Delete lines for each of them
; (scripts/dist-windows.sh writes both), so the uninstaller removes exactly what was installed.
; 64-bit, as the game is: a machine that runs mirako.exe runs its installer (and wine64 alone does).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
!include "MUI2.nsh"

!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\MIRAKO"
Name "MIRAKO ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\MIRAKO"
InstallDirRegKey HKCU "${KEY}" "InstallLocation"
BrandingText "MIRAKO ${VERSION}"
VIProductVersion "${VERSION}.0.0"

!define MUI_ICON "${STAGE}\mirako.ico"
!define MUI_UNICON "${STAGE}\mirako.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\mirako.exe"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE OneCopyPage
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The installer's language: the first is the one for a system in any other language.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Swedish"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "MIRAKO"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "MIRAKO picture puzzle installer"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "2026 The MIRAKO developers, GPL-3.0-or-later"
LangString InstalledNote ${LANG_ENGLISH} "Installed by mirako-${VERSION}-setup.exe. The game plays in %LOCALAPPDATA%\MIRAKO."
LangString InstalledNote ${LANG_SWEDISH} "Installerat av mirako-${VERSION}-setup.exe. Spelet spelas i %LOCALAPPDATA%\MIRAKO."

; ---- An earlier version in the same folder is removed first, by its own uninstaller, which
; knows its files: nothing of it stays behind beside the new one. The player's folder is left.
LangString EarlierNotRemoved ${LANG_ENGLISH} "The earlier MIRAKO in $INSTDIR could not be removed. Close it and try again."
LangString EarlierNotRemoved ${LANG_SWEDISH} "Den tidigare MIRAKO i $INSTDIR gick inte att ta bort. Stäng den och försök igen."
!macro RemoveEarlierVersion
  IfFileExists "$INSTDIR\uninstall.exe" 0 mirako_no_earlier
  ; _?= runs it where it is, so that ExecWait waits for it to end.
  ExecWait '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR' $R0
  IfErrors mirako_earlier_failed
  IntCmp $R0 0 0 mirako_earlier_failed mirako_earlier_failed
  Delete "$INSTDIR\uninstall.exe"
  Goto mirako_no_earlier
  mirako_earlier_failed:
    MessageBox MB_ICONSTOP|MB_OK "$(EarlierNotRemoved)" /SD IDOK
    Abort
  mirako_no_earlier:
!macroend
; ---- end of the earlier version's removal

!include "${STAGE}\files.nsh"

; One installed copy and one entry: an install into another folder than the one the entry names
; is refused while that copy is there (uninstall it first, or install over it).
Function OtherCopy ; $0: the folder of an installed copy other than $INSTDIR, or ""
  ReadRegStr $0 HKCU "${KEY}" "InstallLocation"
  StrCmp $0 "" done
  IfFileExists "$0\uninstall.exe" 0 none
  StrCmp $0 $INSTDIR none done ; StrCmp folds case, as Windows' folder names do
  none:
    StrCpy $0 ""
  done:
FunctionEnd

LangString OneCopyText ${LANG_ENGLISH} "MIRAKO is already installed in $0.$\r$\nUninstall it first, or install it there again."
LangString OneCopyText ${LANG_SWEDISH} "MIRAKO är redan installerat i $0.$\r$\nAvinstallera det först, eller installera det där igen."

Function OneCopyPage
  Call OtherCopy
  StrCmp $0 "" done
  MessageBox MB_OK|MB_ICONEXCLAMATION "$(OneCopyText)"
  Abort
  done:
FunctionEnd

Function OneCopy
  Call OtherCopy
  StrCmp $0 "" done
  IfSilent +2
  MessageBox MB_OK|MB_ICONEXCLAMATION "$(OneCopyText)"
  SetErrorLevel 3
  Quit
  done:
FunctionEnd

; Uninstalling while the game runs would leave its program and library behind with nothing to
; remove them: the uninstaller asks the player to end the game first, and when silent waits up to
; 10 seconds for it, then fails (status 4), leaving everything in place, its entry too.
Function un.GameRunning ; $0: 1 while this folder's mirako.exe runs
  StrCpy $0 0
  IfFileExists "$INSTDIR\mirako.exe" 0 done
  ClearErrors
  FileOpen $1 "$INSTDIR\mirako.exe" a ; a program that runs cannot be opened for writing
  IfErrors running
  FileClose $1
  Goto done
  running:
    StrCpy $0 1
  done:
FunctionEnd

LangString GameRunningText ${LANG_ENGLISH} "MIRAKO is running. End the game, then choose Retry."
LangString GameRunningText ${LANG_SWEDISH} "MIRAKO körs. Avsluta spelet och välj sedan Försök igen."
Function un.GameEnded
  StrCpy $2 0
  again:
    Call un.GameRunning
    StrCmp $0 0 done
    IfSilent silent
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(GameRunningText)" IDRETRY again
    Goto fail
  silent:
    IntOp $2 $2 + 1
    IntCmp $2 20 fail
    Sleep 500
    Goto again
  fail:
    SetErrorLevel 4
    Quit
  done:
FunctionEnd

Section "MIRAKO"
  Call OneCopy
  !insertmacro RemoveEarlierVersion
  !insertmacro InstallFiles
  ; Tells mirako.exe that it is installed: it plays in the per-user folder, never here.
  FileOpen $0 "$INSTDIR\installed.txt" w
  FileWrite $0 "$(InstalledNote)$\r$\n"
  FileClose $0
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\MIRAKO.lnk" "$INSTDIR\mirako.exe" "" "$INSTDIR\mirako.exe" 0
  WriteRegStr HKCU "${KEY}" "DisplayName" "MIRAKO"
  WriteRegStr HKCU "${KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${KEY}" "Publisher" "The MIRAKO developers"
  WriteRegStr HKCU "${KEY}" "DisplayIcon" "$INSTDIR\mirako.exe,0"
  WriteRegStr HKCU "${KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "Uninstall"
  Call un.GameEnded
  !insertmacro UninstallFiles
  Delete "$INSTDIR\installed.txt"
  Delete "$INSTDIR\uninstall.exe"
  Delete "$SMPROGRAMS\MIRAKO.lnk"
  ; Only empty folders go: anything the player put here stays.
  RMDir "$INSTDIR\pictures"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${KEY}"
SectionEnd
