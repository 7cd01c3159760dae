#pragma once

// Which processor instructions the crypto routines may use. Found once, at first use.
// Results never depend on the answer, only speed does.

bool CpuHasAesNi();  // AES-NI with SSE4.1
bool CpuHasShaNi();  // SHA extensions with SSE4.1

// When on, both answers are false, so the portable code runs even on a processor that has the
// instructions; tests and benchmarks use it to reach that code. A cipher keeps the choice made
// when it was constructed.
void UsePortableCryptoOnly(bool on);
