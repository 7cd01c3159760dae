/*
 * Fills and trims the pane within one update bracket, opened at the first change, so a cycle that
 * changes nothing announces nothing.
 */
#include "app/core/paneoutput.h"

void TPaneOutput::BeginUpdateOnce() {
  if (FUpdating) return;
  FLines.BeginUpdate();
  FUpdating = true;
}

void TPaneOutput::Write(const TShownTrap& Shown) {
  BeginUpdateOnce();
  FLines.Insert(0, Shown.Entry.Text() + "\r\n");
}

void TPaneOutput::EndCycle() {
  // A pane without lines has length 0, which ends the loop at the latest.
  while (FLines.TextLength() > PaneLimit) {
    BeginUpdateOnce();
    FLines.Delete(FLines.Count() - 1);
  }
  if (FUpdating) {
    FUpdating = false;
    FLines.EndUpdate();
  }
}
