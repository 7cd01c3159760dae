#include "panememo.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "app/ui/ansitext.h"

namespace {

// Lines First..Last-1 for display, joined by line breaks.
QString DisplayLines(const TPaneLines& lines, int32_t first, int32_t last) {
  QString text;
  for (int32_t i = first; i < last; ++i) {
    if (i > first) text += QChar(u'\n');
    text += AnsiToDisplay(lines.Strings(i));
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
  const int firstVisible = verticalScrollBar()->value();
  const int sideways = horizontalScrollBar()->value();
  const int32_t inserted = FInsertedAtTop;
  if (!RedrawByChange()) RedrawWhole();
  FShownCount = FLines.Count();
  FInsertedAtTop = 0;
  verticalScrollBar()->setValue(firstVisible == 0 ? 0 : firstVisible + inserted);
  horizontalScrollBar()->setValue(sideways);
}

bool TPaneMemo::RedrawByChange() {
  const int32_t count = FLines.Count();
  const int32_t lost = FShownCount + FInsertedAtTop - count;
  if (FShownCount == 0 || count == 0 || FInsertedAtTop < 0 || lost < 0 || lost >= FShownCount) return false;

  QTextCursor cursor(document());
  cursor.beginEditBlock();
  if (lost > 0) {
    // From the end of the last line that stays to the end of the text, its line break included.
    const QTextBlock lastKept = document()->findBlockByNumber(FShownCount - lost - 1);
    cursor.setPosition(lastKept.position() + lastKept.length() - 1);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
  if (FInsertedAtTop > 0) {
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText(DisplayLines(FLines, 0, FInsertedAtTop) + QChar(u'\n'));
  }
  cursor.endEditBlock();

  // Anything else (a change the notes did not tell of) shows up here and is mended by a full redraw.
  return document()->blockCount() == count &&
         document()->firstBlock().text() == AnsiToDisplay(FLines.Strings(0)) &&
         document()->lastBlock().text() == AnsiToDisplay(FLines.Strings(count - 1));
}

void TPaneMemo::RedrawWhole() { setPlainText(DisplayLines(FLines, 0, FLines.Count())); }
