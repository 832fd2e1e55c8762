; SPDX-FileCopyrightText: 2026 The Brivola authors
; SPDX-License-Identifier: GPL-3.0-or-later
;
; The Windows installer, made by scripts/package-windows:
;   makensis -DVERSION=1.0.0 -DSTAGE=folder -DUNINSTALL_LIST=file.nsh -DOUTFILE=setup.exe Brivola.nsi
; STAGE is the folder of the zip; UNINSTALL_LIST deletes exactly its files.
; A 64-bit installer for a 64-bit program (and Wine without its 32-bit half runs it).
Target amd64-unicode
SetCompressor /SOLID lzma
!include "x64.nsh"
!include "MUI2.nsh"

!define APPNAME "Brivola"
!define PROGID "Brivola.QuestionDatabase"
!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Brivola"

Name "${APPNAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APPNAME}"
InstallDirRegKey HKLM "${UNINSTKEY}" "InstallLocation"
RequestExecutionLevel admin
BrandingText "${APPNAME} ${VERSION}"

!define MUI_ICON "${NSISDIR}\Contrib\Graphics\Icons\modern-install.ico"
!define MUI_UNICON "${NSISDIR}\Contrib\Graphics\Icons\modern-uninstall.ico"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\brivo.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Italian"

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "Brivola richiede Windows a 64 bit." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

Section "Brivola"
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    SetShellVarContext all
    CreateShortcut "$SMPROGRAMS\${APPNAME}.lnk" "$INSTDIR\brivo.exe"

    ; Question databases open in Brivola by its own ProgID. ".db" is used by many programs, so
    ; Brivola joins the "Open with" list instead of taking the extension over.
    WriteRegStr HKLM "Software\Classes\${PROGID}" "" "Database di domande Brivola"
    WriteRegStr HKLM "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\brivo.exe,0"
    WriteRegStr HKLM "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\brivo.exe" "%1"'
    WriteRegStr HKLM "Software\Classes\.db\OpenWithProgids" "${PROGID}" ""
    WriteRegStr HKLM "Software\Classes\Applications\brivo.exe\shell\open\command" "" '"$INSTDIR\brivo.exe" "%1"'
    WriteRegStr HKLM "Software\Classes\Applications\brivo.exe\SupportedTypes" ".db" ""
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

    WriteRegStr HKLM "${UNINSTKEY}" "DisplayName" "${APPNAME}"
    WriteRegStr HKLM "${UNINSTKEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTKEY}" "Publisher" "The Brivola authors"
    WriteRegStr HKLM "${UNINSTKEY}" "DisplayIcon" "$INSTDIR\brivo.exe"
    WriteRegStr HKLM "${UNINSTKEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTKEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTKEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\${APPNAME}.lnk"

    DeleteRegValue HKLM "Software\Classes\.db\OpenWithProgids" "${PROGID}"
    DeleteRegKey /ifempty HKLM "Software\Classes\.db\OpenWithProgids"
    DeleteRegKey /ifempty HKLM "Software\Classes\.db"
    DeleteRegKey HKLM "Software\Classes\${PROGID}"
    DeleteRegKey HKLM "Software\Classes\Applications\brivo.exe"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
    DeleteRegKey HKLM "${UNINSTKEY}"

!include "${UNINSTALL_LIST}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
SectionEnd
