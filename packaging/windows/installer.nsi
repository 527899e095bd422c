; The Windows installer of Brassling Guitar, built by scripts/package.sh with
; Debian's NSIS. It installs for every user of the machine, 64-bit:
;   the VST3 bundle            C:\Program Files\Common Files\VST3\Brassling Guitar.vst3
;   the app and the renderer   C:\Program Files\Brassling Guitar\
;   the factory presets        C:\ProgramData\VST3 Presets\VORQ\Brassling Guitar\
;   a Start-menu shortcut to the app, and an uninstaller registered with Windows.
;
; scripts/package.sh defines:
;   VERSION         the product's version, from the build (project () in CMakeLists.txt)
;   OUTFILE         the installer to write
;   LICENSE_FILE    the licence shown before installing (GPLv3)
;   FILES_NSH       the generated lists of what is installed and removed
;   ESTIMATED_SIZE  the installed size in KiB, for Windows' list of programs

; A 64-bit installer for a 64-bit product: it writes to the 64-bit Program
; Files and registry natively, and needs no 32-bit layer to run (nor does Wine).
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
; Solid LZMA: the smallest installer, and the same bytes for the same input.
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include "${FILES_NSH}"

!define PRODUCT "Brassling Guitar"
!define PUBLISHER "VORQ"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define UNINSTALLER "uninstall.exe"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
BrandingText "${PUBLISHER} ${PRODUCT} ${VERSION}"

; The installer's own version resource: what Explorer shows under Properties.
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}, GNU General Public License version 3"
VIAddVersionKey /LANG=1033 "OriginalFilename" "BrasslingGuitar-${VERSION}-windows-x64-setup.exe"

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${LICENSE_FILE}"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Every user's folders ($SMPROGRAMS, $APPDATA as C:\ProgramData) and the
; 64-bit registry, in the installer and the uninstaller alike.
!macro BRASSLING_MACHINE_WIDE
    SetRegView 64
    SetShellVarContext all
!macroend

Function .onInit
    !insertmacro BRASSLING_MACHINE_WIDE
FunctionEnd

Function un.onInit
    !insertmacro BRASSLING_MACHINE_WIDE
FunctionEnd

; An earlier install is removed by its own uninstaller first, so files it
; had and this version has not do not stay behind. "_?=" runs it in place
; and waits for it.
Function RemoveEarlierInstall
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\${UNINSTALLER}"
        DetailPrint "Removing the installed ${PRODUCT} from $0"
        ExecWait '"$0\${UNINSTALLER}" /S _?=$0'
        Delete "$0\${UNINSTALLER}"
        RMDir "$0"
    ${EndIf}
FunctionEnd

Section "${PRODUCT}"
    Call RemoveEarlierInstall
    !insertmacro BRASSLING_INSTALL_FILES

    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PRODUCT}.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PRODUCT}.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${ESTIMATED_SIZE}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes exactly the files the installer wrote, then the folders they were
; in if nothing else is left there: presets a user saved, under Documents or
; beside the factory ones, stay.
Section "Uninstall"
    !insertmacro BRASSLING_UNINSTALL_FILES
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
