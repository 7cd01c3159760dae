// The display pane: a read-only text view of the pane's lines object.
#pragma once

#include <QPlainTextEdit>

#include <cstdint>

#include "app/panelines.h"

// Shows its lines object and redraws once per change notification of it (once per update
// bracket). Lines arrive at the top and leave at the bottom, so a redraw inserts the new top lines
// and removes the lost bottom ones instead of laying out the whole text again. The view at the top
// shows new lines as they come; a view scrolled down keeps its first visible line.
class TPaneMemo : public QPlainTextEdit {
 public:
  explicit TPaneMemo(QWidget* parent = nullptr);

  TPaneLines& Lines() { return FLines; }

  // Tells the memo that the lines object got Count new lines at its top since the last redraw.
  void NoteLinesInsertedAtTop(int32_t Count) { FInsertedAtTop += Count; }

 private:
  void Redraw();
  bool RedrawByChange();  // false when the change is not new top lines plus lost bottom lines
  void RedrawWhole();

  TPaneLines FLines;
  int32_t FShownCount = 0;     // lines of FLines that the view holds
  int32_t FInsertedAtTop = 0;  // new top lines since the last redraw
};
