; The Windows installer: Dovrane for every user of the machine in Program Files\Dovrane, a
; Start-menu shortcut, a firewall rule that lets UDP port 162 in for dovrane.exe, and an entry in
; Add/Remove Programs whose uninstaller takes all of it away again but the users' logs and settings.
; `/S` installs and uninstalls silently. Installing over an installed version runs that version's
; uninstaller first, in its folder, so that what it had and this one has not goes too.
;
; makensis -DVERSION=a.b.c.d -DPROGRAM=dovrane.exe -DDECODER=snmpdecode.exe -DREADME=README.txt
;          -DICON=dovrane.ico -DPUBLISHER=... -DWEBSITE=... -DOUTFILE=setup.exe dovrane.nsi
Unicode true
; A 64-bit installer for 64-bit programs: it sees the 64-bit Program Files and registry as they are.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true
ManifestSupportedOS all

!include LogicLib.nsh
!include FileFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Dovrane"
!define FIREWALL_RULE "Dovrane SNMP traps"
!define NETSH '"$SYSDIR\netsh.exe" advfirewall firewall'

Name "Dovrane"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Dovrane"
Icon "${ICON}"
UninstallIcon "${ICON}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion ${VERSION}
VIFileVersion ${VERSION}
VIAddVersionKey /LANG=0 ProductName "Dovrane"
VIAddVersionKey /LANG=0 ProductVersion ${VERSION}
VIAddVersionKey /LANG=0 FileVersion ${VERSION}
VIAddVersionKey /LANG=0 FileDescription "Dovrane ${VERSION} setup"
VIAddVersionKey /LANG=0 CompanyName "${PUBLISHER}"
VIAddVersionKey /LANG=0 LegalCopyright "© 2014 ${PUBLISHER}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetShellVarContext all
  ; An installed version is replaced where it is.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${EndIf}
FunctionEnd

Section "Dovrane"
  ; The installed version's uninstaller, run in place (_?=), removes its files, shortcut and rule;
  ; it cannot remove itself there, so that is done here.
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    DetailPrint "Removing the installed version"
    ExecWait '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
    Delete "$INSTDIR\uninstall.exe"
  ${EndIf}

  SetOutPath "$INSTDIR"
  File "/oname=dovrane.exe" "${PROGRAM}"
  File "/oname=snmpdecode.exe" "${DECODER}"
  File "/oname=README.txt" "${README}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Dovrane.lnk" "$INSTDIR\dovrane.exe" "" "$INSTDIR\dovrane.exe" 0 \
    SW_SHOWNORMAL "" "Shows the SNMP traps of Velmora and Castrel devices"

  ; Without the rule Windows drops the traps before dovrane.exe sees them. A machine whose firewall
  ; cannot be set (its service stopped, a policy) still gets the program; the README gives the rule.
  DetailPrint "Letting UDP port 162 in through Windows Firewall for dovrane.exe"
  nsExec::ExecToLog '${NETSH} add rule name="${FIREWALL_RULE}" dir=in action=allow protocol=UDP localport=162 program="$INSTDIR\dovrane.exe" enable=yes'
  Pop $0
  ${If} $0 != 0
    MessageBox MB_ICONEXCLAMATION|MB_OK "Windows Firewall did not take the rule for dovrane.exe ($0). \
      Traps may not arrive until UDP port 162 is allowed in for it: see README.txt." /SD IDOK
  ${EndIf}

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Dovrane"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${WEBSITE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\dovrane.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

; The users' logs (%LOCALAPPDATA%\Dovrane, or a traps.log an administrator wrote beside the
; program) and settings (HKCU\Software\Dovrane) stay: only what the installer made goes.
Section "Uninstall"
  DetailPrint "Removing the Windows Firewall rule for dovrane.exe"
  nsExec::ExecToLog '${NETSH} delete rule name="${FIREWALL_RULE}" program="$INSTDIR\dovrane.exe"'
  Pop $0
  Delete "$SMPROGRAMS\Dovrane.lnk"
  Delete "$INSTDIR\dovrane.exe"
  Delete "$INSTDIR\snmpdecode.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
