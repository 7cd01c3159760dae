// Where the log goes. The program's own folder keeps it when it is run from a build or a copied
// folder; an installed program cannot write beside itself, so its user's state folder takes it.
#pragma once

#include <string>

// traps.log in Folder.
std::string TrapLogPathIn(const std::string& Folder);

// The log file: LogFileOption when --log-file named one; otherwise traps.log in ExecutableFolder
// when this user may create or append to it there; otherwise StateLogPath().
std::string ChooseLogPath(const std::string& LogFileOption, const std::string& ExecutableFolder);

// The user's own place for the log: $XDG_STATE_HOME/dovrane/traps.log, or
// ~/.local/state/dovrane/traps.log where XDG_STATE_HOME is unset or not an absolute path (the XDG
// base directory rule); on Windows %LOCALAPPDATA%\Dovrane\traps.log.
std::string StateLogPath();

// Whether this user may append to the file at Path, or create it in Folder where it is missing.
bool MayAppendOrCreate(const std::string& Path, const std::string& Folder);
