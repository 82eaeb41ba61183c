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
VIAddVersionKey "ProductName" "MIRAKO"
VIAddVersionKey "FileDescription" "MIRAKO picture puzzle installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "2026 The MIRAKO developers, GPL-3.0-or-later"

!define MUI_ICON "${STAGE}\mirako.ico"
!define MUI_UNICON "${STAGE}\mirako.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\mirako.exe"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!include "${STAGE}\files.nsh"

Section "MIRAKO"
  !insertmacro InstallFiles
  ; Tells mirako.exe that it is installed: it plays in the per-user folder, never here.
  FileOpen $0 "$INSTDIR\installed.txt" w
  FileWrite $0 "Installed by mirako-${VERSION}-setup.exe. The game plays in %LOCALAPPDATA%\MIRAKO.$\r$\n"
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
