#include "app/console/textoutput.h"

#include "app/console/terminaltext.h"

void TTextOutput::Write(const TShownTrap& Shown) { FOut.Write(FormatEntryForConsole(Shown.Entry.Text())); }
