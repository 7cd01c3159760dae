/*
 * Keeps a read-only text document in step with its lines object. A change notification runs
 * Redraw, which takes the recorded change, sets the whole text or edits only its two ends, and
 * then restores the scroll position. Places count octets while document positions count shown
 * characters, so PlaceOf converts one way and Select the other. Both rely on line i being text
 * block i.
 */
#include "app/ui/panememo.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "app/ui/cp1252text.h"
#include "app/window/displaytext.h"

namespace {

// Lines First..Last-1 for display, joined by line breaks.
QString DisplayLines(const TPaneLines& lines, int32_t first, int32_t last) {
  QString text;
  for (int32_t i = first; i < last; ++i) {
    if (i > first) text += QChar(u'\n');
    text += DisplayText(lines.Strings(i));
  }
  return text;
}

}  // namespace

TPaneMemo::TPaneMemo(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  // Otherwise the edits made by ApplyChange would pile up in an undo history.
  setUndoRedoEnabled(false);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FLines.OnChange = [this] { Redraw(); };
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (value == 0 && OnReachedTop) OnReachedTop();
  });
}

bool TPaneMemo::AtTop() const { return verticalScrollBar()->value() == 0; }

// A line read as UTF-8 shows fewer characters than it has octets: places are octets (displaytext.h).
TPanePlace TPaneMemo::PlaceOf(int Position) const {
  const QTextBlock block = document()->findBlock(Position);
  const auto column = static_cast<size_t>(Position - block.position());
  const int line = block.blockNumber();
  // An empty document still has one block, number 0, while Count() is 0, so the line is looked up
  // only when it exists.
  return {line, line < FLines.Count() ? OctetColumn(FLines.Strings(line), column) : column};
}

std::optional<std::pair<TPanePlace, TPanePlace>> TPaneMemo::Selection() const {
  const QTextCursor cursor = textCursor();
  if (!cursor.hasSelection()) return std::nullopt;
  return std::pair{PlaceOf(cursor.selectionStart()), PlaceOf(cursor.selectionEnd())};
}

TPanePlace TPaneMemo::SearchStart(bool Forward) const {
  const QTextCursor cursor = textCursor();
  return PlaceOf(Forward ? cursor.selectionEnd() : cursor.selectionStart());
}

void TPaneMemo::Select(TPanePlace From, size_t Length) {
  const QTextBlock block = document()->findBlockByNumber(From.Line);
  QTextCursor cursor(document());
  const std::string& line = FLines.Strings(From.Line);
  // The first setPosition places the anchor too, the second moves only the cursor. Each end is
  // converted by itself, because Length counts octets.
  cursor.setPosition(block.position() + static_cast<int>(DisplayColumn(line, From.Column)));
  cursor.setPosition(block.position() + static_cast<int>(DisplayColumn(line, From.Column + Length)),
                     QTextCursor::KeepAnchor);
  setTextCursor(cursor);
  ensureCursorVisible();
}

bool TPaneMemo::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
    event->ignore();
    return false;
  }
  return QPlainTextEdit::event(event);
}

void TPaneMemo::Redraw() {
  const TPaneChange change = FLines.TakeChange();
  // Both bars are read before the edit, which may move them.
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
  // With 100 lines now, 3 of them new, 97 stay. They are blocks 0 to 96 only until the new lines
  // go in, so the bottom is cut first.
  const int32_t kept = FLines.Count() - Change.InsertedAtTop;  // lines of the shown text that stay
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  if (Change.DeletedAtBottom > 0) {
    // When no line stays, the cursor is still at position 0 and the whole text is removed.
    if (kept > 0) {
      // From the end of the last line that stays, its line break included.
      const QTextBlock lastKept = document()->findBlockByNumber(kept - 1);
      // A block's length includes its separator: a line of 5 characters has length 6 and ends at
      // position + 5.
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
