#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTextBlock>
#include <QtTest/QTest>

#include <algorithm>
#include <functional>
#include <string>

#include "app/ui/panememo.h"

namespace {

// The memo as a person sees it: the pane's lines, shown one block per line.
QString ShownText(const TPaneMemo& memo) { return memo.document()->toPlainText(); }

QString ExpectedText(const TPaneLines& lines) {
  QStringList text;
  for (int32_t i = 0; i < lines.Count(); ++i) text << QString::fromLatin1(lines.Strings(i));
  return text.join(u'\n');
}

QString FirstVisibleLine(const TPaneMemo& memo) {
  return memo.document()->findBlockByNumber(memo.verticalScrollBar()->value()).text();
}

class PaneMemo : public testing::Test {
 protected:
  void SetUp() override {
    memo.resize(300, 150);
    memo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
  }

  // What the polling cycle does with one batch: entries at the top, then lines off the bottom,
  // inside one update bracket.
  void Cycle(int entries, int trimmed) {
    memo.Lines().BeginUpdate();
    for (int e = 0; e < entries; ++e) {
      const std::string entry = "entry " + std::to_string(next++) + "\r\n\tline two\r\n";
      memo.Lines().Insert(0, entry);
    }
    for (int t = 0; t < trimmed; ++t) memo.Lines().Delete(memo.Lines().Count() - 1);
    memo.Lines().EndUpdate();
  }

  TPaneMemo memo;
  int next = 1;
};

TEST_F(PaneMemo, ShowsTheLinesAfterEveryKindOfChange) {
  TPaneLines& lines = memo.Lines();
  const struct {
    const char* Name;
    std::function<void()> Change;
  } steps[] = {
      {"entries into the empty pane", [&] { Cycle(3, 0); }},
      {"part of the oldest entry trimmed", [&] { Cycle(2, 4); }},
      {"trimmed only", [&] { Cycle(0, 5); }},
      {"the new entry itself partly trimmed", [&] { Cycle(1, lines.Count() + 1); }},
      {"everything trimmed", [&] { Cycle(0, lines.Count()); }},
      {"one empty line", [&] { lines.Insert(0, ""); }},
      {"an entry above the empty line", [&] { Cycle(1, 0); }},
      {"an insert below the top", [&] { lines.Insert(2, "middle\r\n"); }},
      {"a delete above the bottom", [&] { lines.Delete(1); }},
      {"an entry after those", [&] { Cycle(1, 2); }},
      {"cleared", [&] { lines.Clear(); }},
      {"an entry after the clear", [&] { Cycle(1, 0); }},
      {"cleared with entries after it in one bracket",
       [&] {
         lines.BeginUpdate();
         lines.Clear();
         Cycle(2, 1);
         lines.EndUpdate();
       }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Change();
    EXPECT_EQ(ShownText(memo), ExpectedText(lines));
    EXPECT_EQ(memo.document()->blockCount(), std::max(lines.Count(), 1));
  }
}

TEST_F(PaneMemo, ACycleLeavesTheLinesThatStayAlone) {
  Cycle(20, 0);
  QTextBlock kept = memo.document()->findBlockByNumber(30);
  const QString keptText = kept.text();
  kept.setUserState(42);  // what a fresh layout of the whole text would lose
  Cycle(2, 5);
  kept = memo.document()->findBlockByNumber(36);
  EXPECT_EQ(kept.text(), keptText);
  EXPECT_EQ(kept.userState(), 42);
  EXPECT_EQ(ShownText(memo), ExpectedText(memo.Lines()));
}

TEST_F(PaneMemo, NothingIsRedrawnWhileAnUpdateBracketIsOpen) {
  Cycle(5, 0);
  const QString before = ShownText(memo);
  int changes = 0;
  QObject::connect(memo.document(), &QTextDocument::contentsChange, [&] { ++changes; });
  memo.Lines().BeginUpdate();
  memo.Lines().Insert(0, "new\r\n");
  memo.Lines().Delete(memo.Lines().Count() - 1);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(ShownText(memo), before);
  memo.Lines().EndUpdate();
  EXPECT_GT(changes, 0);
  EXPECT_EQ(ShownText(memo), ExpectedText(memo.Lines()));
}

TEST_F(PaneMemo, ControlOctetsAreShownAsPicturesAndStoredRaw) {
  memo.Lines().Insert(0, std::string("a\x1b[2Jb\0c\rd\te\x7f", 13));
  EXPECT_EQ(ShownText(memo), QString::fromUtf16(u"a\u241b[2Jb\u2400c\u240dd\te\u2421"));
  EXPECT_EQ(memo.Lines().Strings(0), std::string("a\x1b[2Jb\0c\rd\te\x7f", 13));
}

TEST_F(PaneMemo, AtTheTopNewEntriesAppearAtTheTop) {
  Cycle(20, 0);
  memo.verticalScrollBar()->setValue(0);
  Cycle(2, 3);
  EXPECT_EQ(memo.verticalScrollBar()->value(), 0);
  EXPECT_EQ(FirstVisibleLine(memo), QStringLiteral("entry 22"));
}

TEST_F(PaneMemo, ScrolledAwayTheViewKeepsItsFirstVisibleLine) {
  memo.Lines().Insert(0, std::string(200, 'x'));  // something to scroll sideways, at the bottom
  Cycle(20, 0);
  const int sideways = 5;
  memo.horizontalScrollBar()->setValue(sideways);
  memo.verticalScrollBar()->setValue(10);
  const QString before = FirstVisibleLine(memo);
  ASSERT_FALSE(before.isEmpty());

  Cycle(2, 0);
  EXPECT_EQ(memo.verticalScrollBar()->value(), 16);
  EXPECT_EQ(FirstVisibleLine(memo), before);
  EXPECT_EQ(memo.horizontalScrollBar()->value(), sideways);

  Cycle(0, 7);  // trimming below the view does not move it
  EXPECT_EQ(FirstVisibleLine(memo), before);
}

}  // namespace
