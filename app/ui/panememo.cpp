#include "app/ui/panememo.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "app/ui/cp1252text.h"

namespace {

// Lines First..Last-1 for display, joined by line breaks.
QString DisplayLines(const TPaneLines& lines, int32_t first, int32_t last) {
  QString text;
  for (int32_t i = first; i < last; ++i) {
    if (i > first) text += QChar(u'\n');
    text += Cp1252ToDisplay(lines.Strings(i));
  }
  return text;
}

}  // namespace

TPaneMemo::TPaneMemo(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  setUndoRedoEnabled(false);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FLines.OnChange = [this] { Redraw(); };
}

void TPaneMemo::Redraw() {
  const TPaneChange change = FLines.TakeChange();
  const int firstVisible = verticalScrollBar()->value();
  const int sideways = horizontalScrollBar()->value();
  if (change.Whole)
    setPlainText(DisplayLines(FLines, 0, FLines.Count()));
  else
    ApplyChange(change);
  verticalScrollBar()->setValue(firstVisible == 0 ? 0 : firstVisible + change.InsertedAtTop);
  horizontalScrollBar()->setValue(sideways);
}

void TPaneMemo::ApplyChange(const TPaneChange& Change) {
  const int32_t kept = FLines.Count() - Change.InsertedAtTop;  // lines of the shown text that stay
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  if (Change.DeletedAtBottom > 0) {
    if (kept > 0) {
      // From the end of the last line that stays, its line break included.
      const QTextBlock lastKept = document()->findBlockByNumber(kept - 1);
      cursor.setPosition(lastKept.position() + lastKept.length() - 1);
    }
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
  if (Change.InsertedAtTop > 0) {
    cursor.movePosition(QTextCursor::Start);
    QString text = DisplayLines(FLines, 0, Change.InsertedAtTop);
    if (kept > 0) text += QChar(u'\n');  // an empty document is one empty block, which the first new line fills
    cursor.insertText(text);
  }
  cursor.endEditBlock();
}
