// The display pane: a read-only edit control showing the pane's lines object.
#pragma once

#include <windows.h>

#include <utility>

#include "app/core/panelines.h"
#include "app/win32/window.h"

// Shows its lines object and redraws once per change notification of it (once per update
// bracket), applying the change the lines object recorded: new top lines are inserted and lost
// bottom lines removed instead of setting the whole text again. The view at the top shows new
// lines as they come; a view scrolled down keeps its first visible line; the sideways scroll and
// the user's selection stay.
class TPaneMemo {
 public:
  // Creates the pane as child window Id of Parent, its font sized for Dpi.
  TPaneMemo(HWND Parent, int Id, int Dpi = 96);
  // Sizes the font anew for Dpi (the window moved to a monitor of another scale).
  void SetDpi(int Dpi);

  HWND Handle() const { return FEdit; }
  TPaneLines& Lines() { return FLines; }

  // The selection's start and end in Lines() (the same place while nothing is selected).
  std::pair<TPanePlace, TPanePlace> Selection() const;
  // Selects Length characters from At and scrolls them into view.
  void Select(TPanePlace At, size_t Length);

 private:
  void Redraw();
  // Applies Change to the text; moves the selection with the text it is in.
  void ApplyChange(const TPaneChange& Change, DWORD& SelStart, DWORD& SelEnd);
  TPanePlace PlaceOf(DWORD Position) const;
  void Send(UINT Message, WPARAM WParam = 0, LPARAM LParam = 0) const { SendMessageW(FEdit, Message, WParam, LParam); }

  HWND FEdit = nullptr;
  TGdiObject<HFONT> FFont;
  TPaneLines FLines;
};
