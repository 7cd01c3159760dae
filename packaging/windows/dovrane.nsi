; The Windows installer: Dovrane for every user of the machine in Program Files\Dovrane, a
; Start-menu shortcut, a firewall rule that lets UDP port 162 in for dovrane.exe, and an entry in
; Add/Remove Programs whose uninstaller takes all of it away again but the users' logs and settings.
; `/S` installs and uninstalls silently. Installing over an installed version runs that version's
; uninstaller first, in its folder, so that what it had and this one has not goes too. Both first
; close the installation's dovrane.exe where it runs (CloseProgram); one that stays stops them before
; they change anything.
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
; kMainWindowClass of app/win32/windowclasses.h.
!define MAIN_WINDOW_CLASS "DovraneMainWindow"
!define CLOSE_TIME_MS 10000
!define WM_CLOSE 0x0010
; SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION: enough to read its path and wait for its end.
!define PROCESS_WAIT_ACCESS 0x00101000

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

; The installer's and the uninstaller's own copies of the functions below.
!macro PROGRAM_FUNCTIONS UN
; Stops with the message on the stack: in the log, on standard error where the caller gave one (a
; silent run has no other place), and as exit status 2. Nothing is changed after it.
Function ${UN}Fail
  Exch $0
  DetailPrint "$0"
  System::Call 'kernel32::GetStdHandle(i -12) p .r1'
  ${If} $1 P<> 0
  ${AndIf} $1 P<> -1
    StrCpy $0 "$0$\r$\n"
    StrLen $2 $0
    System::Call 'kernel32::WriteFile(p r1, m r0, i r2, *i .r3, p 0)'
  ${EndIf}
  SetErrorLevel 2
  Abort
FunctionEnd

; The path on the stack in long names (a short name such as PROGRA~1 given to _?= or /D= names the
; same file), as far as it exists.
Function ${UN}LongPath
  Exch $0
  System::Call 'kernel32::GetLongPathNameW(w r0, w r0r0, i ${NSIS_MAX_STRLEN})'
  Exch $0
FunctionEnd

; Closes every dovrane.exe of the installation in $INSTDIR that runs on this desktop, as File > Exit
; would (it keeps the user's settings): WM_CLOSE to its main window, found by its class, then a
; wait of at most CLOSE_TIME_MS for the process to end. One that is still running then is told of:
; the user may close it and retry, or cancel; a silent run fails (Fail).
Function ${UN}CloseProgram
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push "$INSTDIR\dovrane.exe"
  Call ${UN}LongPath
  Pop $6
  retry:
  System::Call 'kernel32::GetTickCount() i .r5'
  IntOp $5 $5 + ${CLOSE_TIME_MS}
  StrCpy $0 0
  next:
  ; The next top-level window of the class after $0.
  FindWindow $0 "${MAIN_WINDOW_CLASS}" "" "" $0
  IntPtrCmp $0 0 done
  System::Call 'user32::GetWindowThreadProcessId(p r0, *i .r1)'
  System::Call 'kernel32::OpenProcess(i ${PROCESS_WAIT_ACCESS}, i 0, i r1) p .r2'
  IntPtrCmp $2 0 next
  StrCpy $3 ""
  System::Call 'kernel32::QueryFullProcessImageNameW(p r2, i 0, w .r3, *i ${NSIS_MAX_STRLEN})'
  Push $3
  Call ${UN}LongPath
  Pop $3
  ${If} $3 != $6
    System::Call 'kernel32::CloseHandle(p r2)'
    Goto next
  ${EndIf}
  DetailPrint "Closing $3"
  SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=${CLOSE_TIME_MS}
  System::Call 'kernel32::GetTickCount() i .r4'
  IntOp $4 $5 - $4
  ${If} $4 < 0
    StrCpy $4 0
  ${EndIf}
  ; WAIT_OBJECT_0 once it has ended.
  System::Call 'kernel32::WaitForSingleObject(p r2, i r4) i .r4'
  System::Call 'kernel32::CloseHandle(p r2)'
  ${If} $4 != 0
    MessageBox MB_ICONEXCLAMATION|MB_RETRYCANCEL "Dovrane ($3) is still running and did not close when \
      asked. Close it, then choose Retry; Cancel leaves Dovrane as it is." /SD IDCANCEL IDRETRY retry
    Push "$3 is still running and did not close within ${CLOSE_TIME_MS} ms: nothing was changed"
    Call ${UN}Fail
  ${EndIf}
  ; Its windows went with it: the search starts again.
  StrCpy $0 0
  Goto next
  done:
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro PROGRAM_FUNCTIONS ""
!insertmacro PROGRAM_FUNCTIONS "un."

Function .onInit
  SetShellVarContext all
  ; An installed version is replaced where it is.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${EndIf}
FunctionEnd

Section "Dovrane"
  Call CloseProgram
  ; The installed version's uninstaller, run in place (_?=), removes its files, shortcut and rule;
  ; it cannot remove itself there, so that is done here. One that fails has left its version whole.
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    DetailPrint "Removing the installed version"
    ExecWait '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR' $0
    ${If} $0 != 0
      Push "The installed version was not removed: its uninstaller ended with status $0"
      Call Fail
    ${EndIf}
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
  Call un.CloseProgram
  ; A dovrane.exe running where no window of it was found (in the console, or another user's) holds
  ; its file: then nothing else is removed either.
  ClearErrors
  Delete "$INSTDIR\dovrane.exe"
  ${If} ${Errors}
    Push "$INSTDIR\dovrane.exe is in use: nothing was removed"
    Call un.Fail
  ${EndIf}
  DetailPrint "Removing the Windows Firewall rule for dovrane.exe"
  nsExec::ExecToLog '${NETSH} delete rule name="${FIREWALL_RULE}" program="$INSTDIR\dovrane.exe"'
  Pop $0
  Delete "$SMPROGRAMS\Dovrane.lnk"
  Delete "$INSTDIR\snmpdecode.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
