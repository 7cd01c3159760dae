// What frees a trap port that the system refused the program (permission denied), beside choosing
// another port: the refusal means something else on each system.
#pragma once

#include <string>

// On Linux a port below 1024 is kept for privileged programs: the command that gives the program
// at Executable the right to bind it. On Windows no port is kept so, and the refusal means that
// another program holds the port for itself: stopping that program.
std::string PortAccessRemedy(const std::string& Executable);
