; Setup of TAVRIM Domelia Pro for one Windows user: no administrator rights, the program in the
; user's own programs folder, a Start-menu entry, a desktop shortcut (offered, ticked), and an uninstaller that leaves the household's
; data (%LOCALAPPDATA%\TAVRIM\com.tavrim.domelia) and saved documents where they are.
; makensis -DVERSION=1.0.1 -DRACINE=<repository> -DSORTIE=<setup.exe> host/windows/installer.nsi
; A 64-bit setup for a 64-bit program (and Wine without 32-bit support runs it too).
Target amd64-unicode
!include "MUI2.nsh"

!define PRODUIT "TAVRIM Domelia Pro"
!define EDITEUR "TAVRIM"
!define CLE_DESINSTALLATION "Software\Microsoft\Windows\CurrentVersion\Uninstall\com.tavrim.domelia"
!define PROGRAMME "$INSTDIR\domelia.exe"

Name "${PRODUIT}"
OutFile "${SORTIE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${PRODUIT}"
InstallDirRegKey HKCU "${CLE_DESINSTALLATION}" "InstallLocation"
SetCompressor /SOLID lzma
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1036 "ProductName" "${PRODUIT}"
VIAddVersionKey /LANG=1036 "CompanyName" "${EDITEUR}"
VIAddVersionKey /LANG=1036 "FileDescription" "Installation de ${PRODUIT}"
VIAddVersionKey /LANG=1036 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "LegalCopyright" "© ${EDITEUR}"

!define MUI_ICON "${RACINE}\build\windows\host\domelia.ico"
!define MUI_UNICON "${RACINE}\build\windows\host\domelia.ico"
!define MUI_FINISHPAGE_RUN "${PROGRAMME}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"

Section "!${PRODUIT}" SecProgramme
  SectionIn RO
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "/oname=domelia.exe" "${RACINE}\build\windows\host\domelia.exe"
  WriteUninstaller "$INSTDIR\desinstaller.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUIT}.lnk" "${PROGRAMME}" "" "${PROGRAMME}" 0
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "DisplayName" "${PRODUIT}"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "Publisher" "${EDITEUR}"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "DisplayIcon" "${PROGRAMME},0"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "UninstallString" '"$INSTDIR\desinstaller.exe"'
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "QuietUninstallString" '"$INSTDIR\desinstaller.exe" /S'
  WriteRegDWORD HKCU "${CLE_DESINSTALLATION}" "NoModify" 1
  WriteRegDWORD HKCU "${CLE_DESINSTALLATION}" "NoRepair" 1
SectionEnd

Section "Raccourci sur le Bureau" SecBureau
  SetShellVarContext current
  CreateShortcut "$DESKTOP\${PRODUIT}.lnk" "${PROGRAMME}" "" "${PROGRAMME}" 0
SectionEnd

; Only what the setup put there goes: the household's data folder and documents are never touched.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${PRODUIT}.lnk"
  Delete "$DESKTOP\${PRODUIT}.lnk"
  Delete "$INSTDIR\domelia.exe"
  Delete "$INSTDIR\desinstaller.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${CLE_DESINSTALLATION}"
SectionEnd
