// The display pane: a read-only text view of the pane's lines object.
#pragma once

#include <QPlainTextEdit>

#include <functional>
#include <optional>
#include <utility>

#include "app/core/panelines.h"

// Shows its lines object and redraws once per change notification of it (once per update
// bracket), applying the change the lines object recorded: new top lines are inserted and lost
// bottom lines removed instead of laying out the whole text again. The view at the top shows new
// lines as they come; a view scrolled down keeps its first visible line.
class TPaneMemo : public QPlainTextEdit {
 public:
  explicit TPaneMemo(QWidget* parent = nullptr);

  TPaneLines& Lines() { return FLines; }

  // Whether the view shows the first line.
  bool AtTop() const;
  // The selection's bounds, when something is selected.
  std::optional<std::pair<TPanePlace, TPanePlace>> Selection() const;
  // Selects Length characters from From and scrolls them into view.
  void Select(TPanePlace From, size_t Length);
  // The place of the selection's end (Forward) or start, or of the cursor: where a search goes on.
  TPanePlace SearchStart(bool Forward) const;

  // Called when the view comes back to its first line.
  std::function<void()> OnReachedTop;

 protected:
  // The standard Copy key is the window's: it copies the whole pane when nothing is selected.
  bool event(QEvent* event) override;

 private:
  TPanePlace PlaceOf(int Position) const;

  void Redraw();
  void ApplyChange(const TPaneChange& Change);

  TPaneLines FLines;
};
