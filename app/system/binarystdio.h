// Standard input and output as bytes: Windows' C library would otherwise turn LF into CR LF on
// output and stop input at a Ctrl+Z octet, so that the programs' output differs from system to
// system and a raw datagram read from standard input comes out damaged.
#pragma once

void UseBinaryStandardStreams();
