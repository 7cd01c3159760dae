// Signals whose default action would end the process over a write it can handle as a failure.
#pragma once

// From now on a write beyond the file size limit fails with EFBIG instead of raising SIGXFSZ, and
// one to a pipe or socket whose reader has gone fails with EPIPE instead of raising SIGPIPE: the
// log keeps its records until it can be written, the console ends in order. Called first thing
// in main, for the window and the console alike.
void IgnoreWriteFailureSignals();
