#include "app/console/textoutput.h"

#include "app/console/console.h"

void TTextOutput::Write(const TShownTrap& Shown) { FOut.Write(FormatEntryForConsole(Shown.Entry.Text())); }
