// Where the log goes. The program's own folder keeps it when it is run from a build or a copied
// folder; an installed program cannot write beside itself, so its user's state folder takes it.
#pragma once

#include <string>

// traps.log in Folder.
std::string TrapLogPathIn(const std::string& Folder);

// The log file: LogFileOption when --log-file named one; otherwise traps.log in ExecutableFolder
// when that is no system folder and this user may create or append to it there; otherwise
// StateLogPath().
std::string ChooseLogPath(const std::string& LogFileOption, const std::string& ExecutableFolder);

// The user's own place for the log: $XDG_STATE_HOME/dovrane/traps.log, or
// ~/.local/state/dovrane/traps.log where XDG_STATE_HOME is unset or not an absolute path (the XDG
// base directory rule); on Windows %LOCALAPPDATA%\Dovrane\traps.log.
std::string StateLogPath();

// Whether Folder is the system's own, or below one: /usr, /bin, /sbin, /opt and /etc on Linux; the
// Program Files folders (%ProgramFiles%, %ProgramFiles(x86)%, %ProgramW6432%) and the Windows folder
// on Windows. The log never goes there, even for a user who may write there (root, an
// administrator): an installed program's folder is no place for data.
bool IsSystemFolder(const std::string& Folder);

// Whether Path is Folder or lies below it, folder by folder ("/usr" holds "/usr/bin/", not
// "/usr2"); '/' and '\\' both separate. IgnoreCase compares ASCII letters as Windows does. A Folder
// that is empty or only separators holds nothing.
bool IsWithin(const std::string& Path, const std::string& Folder, bool IgnoreCase);

// Whether this user may append to the file at Path, or create it in Folder where it is missing.
bool MayAppendOrCreate(const std::string& Path, const std::string& Folder);
