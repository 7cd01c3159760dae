/*
 * Joins a trap's JSON and its line end into one entry, so the shared output keeps or drops them
 * together.
 */
#include "app/console/jsonoutput.h"

#include "app/core/trapjson.h"

void TJsonOutput::Write(const TShownTrap& Shown) { FOut.Write(TrapJson(Shown.Trap) + "\n"); }
