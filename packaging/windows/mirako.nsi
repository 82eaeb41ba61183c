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

Section "MIRAKO"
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
  !insertmacro UninstallFiles
  Delete "$INSTDIR\installed.txt"
  Delete "$INSTDIR\uninstall.exe"
  Delete "$SMPROGRAMS\MIRAKO.lnk"
  ; Only empty folders go: anything the player put here stays.
  RMDir "$INSTDIR\pictures"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${KEY}"
SectionEnd
