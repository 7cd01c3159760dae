// The display pane: a read-only text view of the pane's lines object.
#pragma once

#include <QPlainTextEdit>

#include "app/core/panelines.h"

// Shows its lines object and redraws once per change notification of it (once per update
// bracket), applying the change the lines object recorded: new top lines are inserted and lost
// bottom lines removed instead of laying out the whole text again. The view at the top shows new
// lines as they come; a view scrolled down keeps its first visible line.
class TPaneMemo : public QPlainTextEdit {
 public:
  explicit TPaneMemo(QWidget* parent = nullptr);

  TPaneLines& Lines() { return FLines; }

 private:
  void Redraw();
  void ApplyChange(const TPaneChange& Change);

  TPaneLines FLines;
};
