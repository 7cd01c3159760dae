// The running program's own file, and how this system writes paths.
#pragma once

#include <string>

// The separator this system writes between folders in a path.
extern const char PathSeparator;

// The full path of the running executable, as the system reports it.
std::string ExecutablePath();

// The folder of the running executable, ending with the separator ("./" when it cannot be known).
std::string ExecutableFolder();

// Folder + the separator + Name (no second separator when Folder ends with one).
std::string PathIn(const std::string& Folder, const std::string& Name);
