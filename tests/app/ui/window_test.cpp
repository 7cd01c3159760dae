#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/traplog.h"
#include "app/system/logplace.h"
#include "app/ui/application.h"
#include "app/ui/cp1252text.h"
#include "app/ui/findbar.h"
#include "app/ui/panefont.h"
#include "app/ui/panememo.h"
#include "app/ui/pictures.h"
#include "app/ui/statuslabel.h"
#include "app/ui/ufmAbout.h"
#include "app/ui/ufmMain.h"
#include "support/eventwait.h"
#include "support/loopback_sender.h"
#include "support/tempfolder.h"
#include "support/trap_builder.h"
#include "tests/common/childprocess.h"
#include "tests/common/snmptrappeer.h"

namespace {

constexpr int kDeadlineMs = kEventWaitMs;
// The windows of these tests poll this often, so that a test of several cycles takes no seconds.
constexpr std::chrono::milliseconds kShortCycle{20};

// A Velmora "Powerfail" trap with an uptime of 12345 ticks and the given OCTET STRING bindings.
std::vector<std::string> PowerfailTrap(const std::vector<std::pair<std::string, std::string>>& hexBindings = {}) {
  std::vector<std::string> pdu = {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "2", "12345"};
  for (const auto& [oid, hex] : hexBindings) pdu.insert(pdu.end(), {oid, "x", hex});
  return pdu;
}

int EntriesShown(TfmMain& window) {
  int entries = 0;
  for (int32_t i = 0; i < window.Memo1->Lines().Count(); ++i)
    if (window.Memo1->Lines().Strings(i).find("\tTrap! \t") != std::string::npos) ++entries;
  return entries;
}

// The window's settings for a loopback port, logging to LogFile.
TMainWindowSettings LoopbackSettings(const std::string& LogFile, uint16_t Port) {
  TMainWindowSettings settings;
  settings.LogFile = LogFile;
  settings.TrapPort = Port;
  settings.Listen = {"127.0.0.1"};
  return settings;
}

std::vector<QMessageBox*> VisibleMessageBoxes() {
  std::vector<QMessageBox*> boxes;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) boxes.push_back(box);
  return boxes;
}

// The window of the program, listening on a free loopback port and logging into a folder of the
// test's choice, with net-snmp's snmptrap to send it real traps.
class MainWindow : public testing::Test {
 protected:
  void Open(const std::string& logFolder) {
    if (!TSnmptrapPeer::Available()) GTEST_SKIP() << "snmptrap is not installed";
    TMainWindowSettings settings = LoopbackSettings(TrapLogPathIn(logFolder), 0);
    settings.CycleInterval = kShortCycle;
    window = std::make_unique<TfmMain>(settings);
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Polling().Listener(0).Socket().IsBound(); }, kDeadlineMs));
    port = window->Polling().Listener(0).Socket().LocalPort();
  }

  void SendAndWait(const std::vector<std::string>& pdu) {
    const int before = EntriesShown(*window);
    ASSERT_EQ(peer.Send(port, "1", pdu), "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return EntriesShown(*window) > before; }, kDeadlineMs));
  }

  TTempFolder folder;
  TSnmptrapPeer peer;
  std::unique_ptr<TfmMain> window;
  int port = 0;
};

TEST(MainWindowLayout, MenusActionsAndToolBarAreThoseOfTheProgram) {
  TfmMain window(LoopbackSettings("/nonexistent", 0));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Dovrane - UDP 127.0.0.1:0"))
      << "where it listens, before it is bound";
  EXPECT_EQ(window.size(), QSize(657, 506));
  const QPoint offCentre = window.frameGeometry().center() - window.screen()->availableGeometry().center();
  EXPECT_LE(offCentre.manhattanLength(), 2) << "centred on first show";
  EXPECT_EQ(window.menuBar(), window.MainMenu1);

  const struct {
    const char* Menu;
    const char* Caption;
    std::vector<std::pair<const char*, const char*>> Entries;  // menu item, its action
  } menus[] = {
      {"File1",
       "&File",
       {{"LogtoFile1", "actLogToFile"},
        {"NotifyonNewTraps1", "actNotify"},
        {"RememberLogging1", "actRememberLogging"},
        {"SavePaneAs1", "actSave"},
        {"Exit1", "actExit"}}},
      {"List1",
       "&List",
       {{"Copy1", "actCopy"},
        {"Clear1", "actClear"},
        {"Find1", "actFind"},
        {"FindNext1", "actFindNext"},
        {"FindPrevious1", "actFindPrevious"}}},
      {"About1", "&Help", {{"About2", "actAbout"}}},
  };
  const QList<QAction*> bar = window.MainMenu1->actions();
  ASSERT_EQ(bar.size(), 3);
  for (int m = 0; m < 3; ++m) {
    QMenu* menu = bar[m]->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QString::fromLatin1(menus[m].Menu));
    EXPECT_EQ(menu->title(), QString::fromLatin1(menus[m].Caption));
    QList<QAction*> items = menu->actions();
    items.removeIf([](const QAction* item) { return item->isSeparator(); });
    ASSERT_EQ(items.size(), static_cast<qsizetype>(menus[m].Entries.size()));
    for (size_t i = 0; i < menus[m].Entries.size(); ++i) {
      EXPECT_EQ(items[i]->objectName(), QString::fromLatin1(menus[m].Entries[i].first));
      auto* action = window.findChild<QAction*>(QString::fromLatin1(menus[m].Entries[i].second));
      ASSERT_NE(action, nullptr) << menus[m].Entries[i].second;
      // The caption, then the keys the action's shortcut takes, as the menu shows them.
      const QString keys = action->shortcut().toString(QKeySequence::NativeText);
      EXPECT_EQ(items[i]->text(), keys.isEmpty() ? action->text() : action->text() + "\t" + keys);
      EXPECT_EQ(items[i]->icon().isNull(), action->icon().isNull());
    }
  }

  // The platform's standard keys, which the menus show beside the captions.
  const struct {
    QAction* Action;
    const char* Caption;
    bool HasPicture;
    QKeySequence Keys;
  } actions[] = {
      {window.actAbout, "&About", true, {}},
      {window.actExit, "E&xit", false, QKeySequence(QKeySequence::Quit)},
      {window.actClear, "Clear", true, {}},
      {window.actCopy, "Copy", true, QKeySequence(QKeySequence::Copy)},
      {window.actLogToFile, "Log to File", false, {}},
      {window.actFind, "&Find...", false, QKeySequence(QKeySequence::Find)},
      {window.actFindNext, "Find &Next", false, QKeySequence(QKeySequence::FindNext)},
      {window.actFindPrevious, "Find &Previous", false, QKeySequence(QKeySequence::FindPrevious)},
      {window.actSave, "Save Pane &As...", false, QKeySequence(QKeySequence::Save)},
      {window.actNotify, "Notify on New Traps", false, {}},
      {window.actRememberLogging, "Remember Logging", false, {}},
  };
  EXPECT_EQ(window.findChild<QAction*>(QStringLiteral("Copy1"))->text(), QStringLiteral("Copy\tCtrl+C"));
  EXPECT_EQ(window.findChild<QAction*>(QStringLiteral("FindPrevious1"))->text(),
            QStringLiteral("Find &Previous\tShift+F3"));
  for (const auto& a : actions) {
    EXPECT_EQ(a.Action->text(), QString::fromLatin1(a.Caption));
    EXPECT_EQ(!a.Action->icon().isNull(), a.HasPicture) << a.Caption;
    EXPECT_EQ(a.Action->shortcut(), a.Keys) << a.Caption;
    EXPECT_EQ(a.Action->parent(), window.ActionList1);
  }
  EXPECT_EQ(window.actCopy->shortcut().toString(), QStringLiteral("Ctrl+C"));
  EXPECT_EQ(window.actFindNext->shortcut().toString(), QStringLiteral("F3"));
  EXPECT_TRUE(window.actLogToFile->isCheckable());
  EXPECT_FALSE(window.actLogToFile->isChecked());
  EXPECT_FALSE(window.LogtoFile1->isChecked());
  EXPECT_TRUE(window.actNotify->isCheckable());
  EXPECT_FALSE(window.actNotify->isChecked()) << "opt-in";
  EXPECT_TRUE(window.actRememberLogging->isCheckable());
  EXPECT_FALSE(window.actRememberLogging->isChecked()) << "opt-in";
  EXPECT_FALSE(window.FindBar1->isVisible());

  // Tool bar: picture-only flat buttons, Clear then Copy.
  EXPECT_EQ(window.ToolBar1->toolButtonStyle(), Qt::ToolButtonIconOnly);
  EXPECT_EQ(window.ToolButton1->defaultAction(), window.actClear);
  EXPECT_EQ(window.ToolButton2->defaultAction(), window.actCopy);
  EXPECT_LT(window.ToolButton1->x(), window.ToolButton2->x());
  EXPECT_TRUE(window.ToolButton1->autoRaise() && window.ToolButton2->autoRaise());

  // The pane and the timer.
  EXPECT_TRUE(window.Memo1->isReadOnly());
  EXPECT_EQ(window.Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(window.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(window.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(window.Memo1->font().pixelSize(), 12);
  EXPECT_TRUE(EvenlySpaced(window.Memo1->font())) << QFontInfo(window.Memo1->font()).family().toStdString();
  EXPECT_EQ(window.Memo1->Lines().Count(), 0);
  EXPECT_TRUE(window.Memo1->toPlainText().isEmpty());
  EXPECT_TRUE(window.Timer1->isActive());
}

// Whether the machine's faces call themselves fixed pitch does not count, only their widths.
TEST(PaneFont, TheFirstFaceWhoseAsciiIsEvenlySpacedIsTaken) {
  // Both DejaVu faces come with fonts-dejavu-core, which the setup script installs.
  const QFont mono(QStringLiteral("DejaVu Sans Mono"));
  const QFont sans(QStringLiteral("DejaVu Sans"));
  const QFont missing(QStringLiteral("Dovrane No Such Face"));  // the default proportional face stands in
  EXPECT_FALSE(FirstEvenlySpaced({sans, missing}, 12));
  const std::optional<QFont> chosen = FirstEvenlySpaced({missing, sans, mono, QFont(QStringLiteral("FreeMono"))}, 12);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(QFontInfo(*chosen).family(), QStringLiteral("DejaVu Sans Mono"));
  EXPECT_EQ(chosen->pixelSize(), 12);

  const QFont pane = PaneFont();
  EXPECT_EQ(pane.pixelSize(), 12);
  EXPECT_TRUE(EvenlySpaced(pane)) << QFontInfo(pane).family().toStdString();
}

TEST(MainWindowLayout, FormCreateSetsTheListenerToTheTrapPortOnEveryIPv4Address) {
  // Made and destroyed without running the message loop, so port 162 is never bound.
  TMainWindowSettings settings;
  settings.LogFile = "/nonexistent/traps.log";
  TfmMain window(settings);
  EXPECT_EQ(window.Polling().Listener(0).Port(), 162);
  EXPECT_EQ(window.Polling().Listener(0).Address(), "0.0.0.0");
  EXPECT_FALSE(window.Polling().Listener(0).Socket().IsBound());
}

// At the window's first size a long state is drawn shortened in its middle, its start and end
// readable and the whole of it in the tooltip, rather than cut off at the right or widening the
// window.
TEST(MainWindowLayout, TheStateFieldStaysReadableAtTheFirstSize) {
  TTempFolder folder;
  const std::filesystem::path logs = folder.Path() / std::string(120, 'x');
  TfmMain window(LoopbackSettings(TrapLogPathIn(logs.string()), 0));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.actLogToFile->setChecked(true);
  auto* state = window.findChild<TStatusLabel*>(QStringLiteral("PortStatus"));
  ASSERT_NE(state, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return state->text().startsWith(QStringLiteral("Listening on")); }, kDeadlineMs));
  EXPECT_EQ(window.size(), QSize(657, 506));
  const QString whole = state->text();
  ASSERT_TRUE(whole.endsWith(QStringLiteral("/traps.log")));
  const QString shown = state->ShownText();
  EXPECT_LE(state->fontMetrics().horizontalAdvance(shown), state->contentsRect().width());
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Listening on UDP 127.0.0.1:"))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("traps.log"))) << shown.toStdString();
  EXPECT_NE(shown, whole);
  EXPECT_EQ(state->toolTip(), whole);
}

TEST(MainWindowLayout, PicturesAreDrawnAtEverySize) {
  const struct {
    QIcon Picture;
    QRgb Mark;  // a colour the picture is known by
  } pictures[] = {{CopyPicture(), qRgb(0xFF, 0xFF, 0xFF)},
                  {ClearPicture(), qRgb(0xE0, 0x22, 0x22)},
                  {AboutPicture(), qRgb(0xF5, 0xC4, 0x00)}};
  for (const auto& p : pictures) {
    for (const int side : {16, 32, 48}) {
      const QImage image = p.Picture.pixmap(QSize(side, side)).toImage();
      ASSERT_EQ(image.size(), QSize(side, side));
      int opaque = 0;
      bool marked = false;
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
          const QColor c = image.pixelColor(x, y);
          if (c.alpha() == 255) ++opaque;
          const QColor mark = QColor::fromRgb(p.Mark);
          if (c.alpha() == 255 && std::abs(c.red() - mark.red()) < 40 && std::abs(c.green() - mark.green()) < 40 &&
              std::abs(c.blue() - mark.blue()) < 40)
            marked = true;
        }
      EXPECT_GT(opaque, side * side / 8) << side;
      EXPECT_TRUE(marked) << side;
    }
  }
  // On a high-DPI screen the picture is drawn at the screen's pixels, not scaled up.
  const QPixmap sharp = ClearPicture().pixmap(QSize(16, 16), 2.0);
  EXPECT_EQ(sharp.size(), QSize(32, 32));
  EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
  const QPixmap banner = AboutBanner(2.0);
  EXPECT_EQ(banner.size(), banner.deviceIndependentSize().toSize() * 2);
}

TEST_F(MainWindow, ClearCopyAndLogToFile) {
  Open(folder.Path().string());
  const std::string logPath = folder / "traps.log";
  QApplication::clipboard()->setText(QStringLiteral("stale"));
  window->actCopy->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), QString()) << "an empty pane copies an empty text";

  // Logging off: entries are shown, the log file is never made.
  SendAndWait(PowerfailTrap());
  EXPECT_FALSE(std::filesystem::exists(logPath));

  // On through the menu entry; the tick shows on the action and its menu entry.
  window->LogtoFile1->trigger();
  EXPECT_TRUE(window->actLogToFile->isChecked());
  EXPECT_TRUE(window->LogtoFile1->isChecked());
  window->actLogToFile->trigger();
  window->actLogToFile->trigger();  // twice between two cycles: as it was
  EXPECT_TRUE(window->actLogToFile->isChecked());
  // Device octets: code page 1252 text (0xE9 is e acute) and an escape sequence, in a message,
  // which is shown as text whatever it holds.
  SendAndWait(PowerfailTrap({{"1.3.6.1.4.1.8743.1.3.2.3", "46 E9 1B 5B 32 4A 74"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(logPath); }, kDeadlineMs));
  const std::string log = ReadFile(logPath);
  EXPECT_NE(log.find("\"Trap!\",\"127.0.0.1\",\"Velmora\",\"Powerfail\",\"UpTime: "), std::string::npos) << log;
  EXPECT_NE(log.find("F\xE9\\x1B[2Jt\"\r\n"), std::string::npos) << "the log escapes the ESC, not e acute";
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);

  // The pane shows the octets as text, never as controls; Copy gives the lines object's text.
  EXPECT_TRUE(window->Memo1->toPlainText().contains(QString::fromUtf16(u"F\u00e9\u241b[2Jt")));
  window->actCopy->trigger();
  const QString copied = QApplication::clipboard()->text();
  EXPECT_EQ(copied, PaneTextBetween(window->Memo1->Lines(), {0, 0}, {window->Memo1->Lines().Count(), 0}));
  const QRegularExpression entry(
      QStringLiteral("^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\tTrap! \t127\\.0\\.0\\.1\tVelmora\tPowerfail\r\n"
                     "\tUpTime: [^\r\n]+\r\n"
                     "\tMessage: F\u00e9\u001b\\[2Jt\r\n"
                     "\r\n"
                     "\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\tTrap! \t127\\.0\\.0\\.1\tVelmora\tPowerfail\r\n"
                     "\tUpTime: [^\r\n]+\r\n"
                     "\r\n$"));
  EXPECT_TRUE(entry.match(copied).hasMatch()) << copied.toStdString();

  // Clear empties the pane and leaves the log alone.
  window->Clear1->trigger();
  EXPECT_EQ(window->Memo1->Lines().Count(), 0);
  EXPECT_TRUE(window->Memo1->toPlainText().isEmpty());
  EXPECT_EQ(ReadFile(logPath), log);
}

TEST_F(MainWindow, ALogFailureShowsOneErrorBoxWhilePollingGoesOn) {
  // A folder whose parent is a regular file can be neither opened nor created, even by root.
  { std::ofstream(folder / "file") << "x"; }
  const std::string logFolder = folder / "file" + "/sub";
  std::string expected;
  try {
    TLogQueue queue{"record"};
    TTrapLogFile(TrapLogPathIn(logFolder)).FlushLogQueue(queue);
  } catch (const EInOutError& e) {
    expected = ErrorBoxText(e.what());
  }
  ASSERT_FALSE(expected.empty());

  Open(logFolder);
  window->actLogToFile->setChecked(true);

  int cycles = 0;
  QObject::connect(window->Timer1, &QTimer::timeout, [&] { ++cycles; });
  size_t mostBoxes = 0;
  int cyclesAtOpen = -1;
  bool closed = false;
  QString text, title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    const auto boxes = VisibleMessageBoxes();
    mostBoxes = std::max(mostBoxes, boxes.size());
    if (boxes.empty() || closed) return;
    if (cyclesAtOpen < 0) {
      cyclesAtOpen = cycles;
      text = boxes[0]->text();
      title = boxes[0]->windowTitle();
      icon = boxes[0]->icon();
      EXPECT_EQ(peer.Send(port, "1", PowerfailTrap()), "");
    }
    // Several failing cycles later, with the second trap shown behind the box, close it for good.
    if (cycles >= cyclesAtOpen + 3 && EntriesShown(*window) >= 2) {
      window->actLogToFile->setChecked(false);
      closed = true;
      boxes[0]->done(QMessageBox::Ok);
    }
  });
  watcher.start(50);

  ASSERT_EQ(peer.Send(port, "1", PowerfailTrap()), "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, kDeadlineMs));
  EXPECT_EQ(text.toStdString(), expected);
  EXPECT_EQ(title, QStringLiteral("Dovrane"));
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_EQ(mostBoxes, 1u) << "repeated failures must not stack boxes";

  // Logging off: the next cycles discard the queue and report nothing more.
  const int after = cycles;
  ASSERT_TRUE(QTest::qWaitFor([&] { return cycles >= after + 2; }, kDeadlineMs));
  EXPECT_EQ(mostBoxes, 1u);
  EXPECT_TRUE(VisibleMessageBoxes().empty());
}

// Once the log can be written again after a failure, the status bar says so: the error box alone
// would leave the user thinking the log had stopped for good.
TEST_F(MainWindow, StatusBarTellsWhenTheLogIsWrittenAgain) {
  const std::filesystem::path logFolder = folder / "later";
  std::ofstream(logFolder.string());  // a file where the log's folder should be
  Open(logFolder.string());
  window->actLogToFile->setChecked(true);
  QTimer closer;  // the error box is modal: close it from inside its own loop, and mend the cause
  QObject::connect(&closer, &QTimer::timeout, [&] {
    for (QMessageBox* box : VisibleMessageBoxes()) {
      std::filesystem::remove(logFolder);
      box->done(QMessageBox::Ok);
    }
  });
  closer.start(50);
  SendAndWait(PowerfailTrap());
  const QString again =
      QString::fromStdString((logFolder / "traps.log").string()) + QStringLiteral(" is written again");
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->statusBar()->currentMessage() == again; }, kDeadlineMs))
      << window->statusBar()->currentMessage().toStdString();
  EXPECT_NE(ReadFile((logFolder / "traps.log").string()).find("\"Velmora\",\"Powerfail\",\"UpTime: "),
            std::string::npos);
}

TEST_F(MainWindow, AboutBoxIsModalWhilePollingGoesOn) {
  Open(folder.Path().string());
  TfmAbout about(DOVRANE_EXE);
  window->SetAboutBox(&about);

  bool arrivedWhileOpen = false;
  int shows = 0;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (QApplication::activeModalWidget() != &about) return;
    if (shows == 0) {
      EXPECT_EQ(peer.Send(port, "1", PowerfailTrap()), "");
      if (!QTest::qWaitFor([&] { return EntriesShown(*window) == 1; }, kDeadlineMs)) return;
      arrivedWhileOpen = true;
    }
    ++shows;
    about.OKButton->click();
  });
  watcher.start(50);

  const QString lines = about.memVersion->toPlainText();
  window->About2->trigger();  // returns once the box is closed
  EXPECT_TRUE(arrivedWhileOpen);
  EXPECT_EQ(about.result(), QDialog::Accepted);
  window->actAbout->trigger();
  EXPECT_EQ(shows, 2);
  EXPECT_EQ(about.memVersion->toPlainText(), lines);
}

TEST_F(MainWindow, StatusBarTellsWhetherThePortIsBoundAndCountsTraps) {
  if (!TSnmptrapPeer::Available()) GTEST_SKIP() << "snmptrap is not installed";
  // Another socket holds the port first; the window retries until it is free.
  auto holder = std::make_unique<TUdpSocket>();
  holder->Bind("127.0.0.1", 0);
  ASSERT_TRUE(holder->IsBound());
  port = holder->LocalPort();
  const std::filesystem::path logFolder = folder / "<b>logs &amp; traps";  // shown as it is, never as markup
  std::filesystem::create_directory(logFolder);
  TMainWindowSettings settings = LoopbackSettings(TrapLogPathIn(logFolder.string()), port);
  settings.CycleInterval = kShortCycle;
  window = std::make_unique<TfmMain>(settings);
  auto* state = window->findChild<QLabel*>(QStringLiteral("PortStatus"));
  auto* count = window->findChild<QLabel*>(QStringLiteral("CountStatus"));
  ASSERT_TRUE(state && count);
  const QString busy = QStringLiteral("UDP 127.0.0.1:%1: address in use, retrying").arg(port);
  EXPECT_TRUE(QTest::qWaitFor([&] { return state->text() == busy; }, kDeadlineMs)) << state->text().toStdString();
  EXPECT_EQ(count->text(), QStringLiteral("0 traps shown"));

  holder.reset();
  const QString listening = QStringLiteral("Listening on UDP 127.0.0.1:%1").arg(port);
  EXPECT_TRUE(QTest::qWaitFor([&] { return state->text() == listening; }, kDeadlineMs)) << state->text().toStdString();
  SendAndWait(PowerfailTrap());
  EXPECT_TRUE(QTest::qWaitFor([&] { return count->text() == QStringLiteral("1 trap shown"); }, kDeadlineMs));
  SendAndWait(PowerfailTrap());
  EXPECT_TRUE(QTest::qWaitFor([&] { return count->text() == QStringLiteral("2 traps shown"); }, kDeadlineMs));

  window->actLogToFile->trigger();
  EXPECT_EQ(state->text(),
            listening + QStringLiteral("; logging to ") + QString::fromStdString(logFolder / "traps.log"));
  EXPECT_EQ(state->textFormat(), Qt::PlainText);
}

// A burst arrives while the window is busy (here: sending it) and finds the process's queue full:
// the status bar tells how many were lost, and shown and lost together are every trap sent; then
// what was received and not shown.
TEST_F(MainWindow, StatusBarCountsTheTrapsLostAndIgnored) {
  TMainWindowSettings settings = LoopbackSettings(TrapLogPathIn(folder.Path().string()), 0);
  settings.CycleInterval = kShortCycle;
  window = std::make_unique<TfmMain>(settings);
  window->Polling().Listener(0).Socket().QueueMaxDatagrams = 10;
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Polling().Listener(0).Socket().IsBound(); }, kDeadlineMs));
  auto* count = window->findChild<QLabel*>(QStringLiteral("CountStatus"));
  ASSERT_NE(count, nullptr);

  const TLoopbackSender sender;
  const std::string trap = trap_builder::V1Trap("1.3.6.1.4.1.8743.1.3", 2, {});
  TUdpSocket& sock = window->Polling().Listener(0).Socket();
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(sender.Send(sock.LocalPort(), trap));
  // No event is handled, so no cycle runs, until all have been taken or counted lost.
  ASSERT_TRUE(WaitUntil([&] { return sock.QueuedCount() + sock.Loss().Total() == 1000; }));
  EXPECT_TRUE(QTest::qWaitFor([&] { return count->text() == QStringLiteral("10 traps shown, 990 lost"); }, kDeadlineMs))
      << count->text().toStdString();
  EXPECT_EQ(EntriesShown(*window), 10);
  EXPECT_EQ(count->toolTip(), QString());

  // What arrives and is not shown is counted, and the tooltip says why.
  ASSERT_TRUE(sender.Send(sock.LocalPort(), "junk"));
  ASSERT_TRUE(sender.Send(sock.LocalPort(), trap_builder::V1Trap("1.3.6.1.4.1.9999.1", 2, {})));
  EXPECT_TRUE(QTest::qWaitFor([&] { return count->text() == QStringLiteral("10 traps shown, 990 lost, 2 ignored"); },
                              kDeadlineMs))
      << count->text().toStdString();
  EXPECT_EQ(count->toolTip(), QStringLiteral("2 ignored: 1 not decodable, 1 of another enterprise"));
}

// The About box's layout at its smallest: the box, and each control in it.
constexpr QSize kAboutBoxSize(298, 247);

std::vector<std::pair<QWidget*, QRect>> SmallestAboutLayout(const TfmAbout& about) {
  return {{about.Panel1, {8, 8, 281, 193}},
          {about.Image1, {48, 16, 200, 33}},
          {about.memVersion, {48, 64, 225, 89}},
          {about.Memo1, {48, 152, 225, 33}},
          {about.OKButton, {111, 212, 75, 25}}};
}

// Every line of the shown box's texts is inside its text's view, and none can be scrolled away.
void ExpectAboutTextFits(const TfmAbout& about) {
  QApplication::processEvents();  // the edits set their scroll ranges from a relayout
  for (const QPlainTextEdit* memo : {about.memVersion, about.Memo1}) {
    SCOPED_TRACE(memo->objectName().toStdString());
    const QTextDocument* document = memo->document();
    const QFontMetricsF metrics(document->defaultFont());
    const qreal margins = 2 * document->documentMargin();
    const QStringList lines = memo->toPlainText().split(u'\n');
    for (const QString& line : lines)
      EXPECT_LE(metrics.horizontalAdvance(line, document->defaultTextOption()) + margins, memo->viewport()->width())
          << line.toStdString();
    EXPECT_LE(lines.size() * metrics.lineSpacing() + margins, memo->viewport()->height());
    EXPECT_LE(document->documentLayout()->documentSize().width(), memo->viewport()->width());
    EXPECT_EQ(memo->verticalScrollBar()->maximum(), 0);
  }
}

// The box is at least its smallest layout, and every control is where that layout puts it grown by
// the box's own factor: to within 2 px, one for rounding and one for the box's size being rounded up.
void ExpectAboutLayoutInProportion(const TfmAbout& about) {
  EXPECT_GE(about.width(), kAboutBoxSize.width());
  EXPECT_GE(about.height(), kAboutBoxSize.height());
  const qreal scale = qreal(about.width()) / kAboutBoxSize.width();
  EXPECT_NEAR(about.height(), kAboutBoxSize.height() * scale, 2);
  for (const auto& [control, smallest] : SmallestAboutLayout(about)) {
    SCOPED_TRACE(control->objectName().toStdString());
    const QRect at = control->geometry();
    EXPECT_NEAR(at.x(), smallest.x() * scale, 2);
    EXPECT_NEAR(at.y(), smallest.y() * scale, 2);
    EXPECT_NEAR(at.x() + at.width(), (smallest.x() + smallest.width()) * scale, 2);
    EXPECT_NEAR(at.y() + at.height(), (smallest.y() + smallest.height()) * scale, 2);
  }
}

TEST(AboutBox, ShowsTheShippedProgramsVersionAndTheFixedLayout) {
  TfmAbout about(DOVRANE_EXE);
  EXPECT_EQ(about.memVersion->toPlainText(), QStringLiteral("Dovrane\n" DOVRANE_VERSION "\n2014-01-24\n\n") +
                                                 QChar(0xA9) + QStringLiteral(" 2014 Velmora Castrel Networks"));
  EXPECT_EQ(about.Memo1->toPlainText(),
            QStringLiteral("Web:\thttps://www.velmora-castrel.example\nEmail:\tsupport@velmora-castrel.example"));
  EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
  EXPECT_TRUE(about.OKButton->isDefault());
  EXPECT_EQ(about.OKButton->text(), QStringLiteral("OK"));
  EXPECT_TRUE(about.memVersion->isReadOnly() && about.Memo1->isReadOnly());
  EXPECT_FALSE(about.Image1->pixmap().isNull());
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  ExpectAboutTextFits(about);
  ExpectAboutLayoutInProportion(about);

  // The panel's raised inner and lowered outer bevels make an etched frame: a shadow line with a
  // light line inside it, around the panel's own colour.
  const QImage panel = about.Panel1->grab().toImage();
  const auto lightness = [&](int x, int y) { return panel.pixelColor(x, y).lightness(); };
  const int inside = lightness(140, 96);
  for (const QPoint& edge : {QPoint(140, 0), QPoint(0, 96)}) {
    const QPoint in = edge + (edge.y() == 0 ? QPoint(0, 1) : QPoint(1, 0));
    EXPECT_LT(lightness(edge.x(), edge.y()), inside) << "shadow line";
    EXPECT_GT(lightness(in.x(), in.y()), inside) << "light line";
  }

  // The panel's controls come first in tab order (Memo1, then memVersion), then OK, which has the
  // focus when the box opens.
  EXPECT_EQ(about.focusWidget(), about.OKButton);
  QStringList tabOrder;
  for (QWidget* w = about.Memo1->nextInFocusChain(); tabOrder.size() < 3; w = w->nextInFocusChain())
    if (w == about.Memo1 || w == about.memVersion || w == about.OKButton) tabOrder << w->objectName();
  EXPECT_EQ(tabOrder.join(u' '), QStringLiteral("memVersion OKButton Memo1"));
}

// Whatever face the machine gives the box, and at whatever size.
TEST(AboutBox, KeepsItsLayoutWhereTheTextFitsAndGrowsInProportionWhereItDoesNot) {
  TfmAbout about(DOVRANE_EXE);
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  QFont font = about.font();
  const auto expectSmallest = [&] {
    EXPECT_EQ(about.size(), kAboutBoxSize);
    for (const auto& [control, smallest] : SmallestAboutLayout(about))
      EXPECT_EQ(control->geometry(), smallest) << control->objectName().toStdString();
  };
  font.setPixelSize(8);
  about.setFont(font);
  expectSmallest();
  ExpectAboutTextFits(about);

  font.setPixelSize(16);  // nearly half as large again as the 11 px the layout is made for
  about.setFont(font);
  EXPECT_GT(about.width(), kAboutBoxSize.width() * 4 / 3);
  ExpectAboutLayoutInProportion(about);
  ExpectAboutTextFits(about);

  font.setPixelSize(8);
  about.setFont(font);
  expectSmallest();
}

TEST(AboutBox, OpensInTheMiddleOfTheScreenWhereverTheMainWindowIs) {
  TfmMain window(LoopbackSettings("/nonexistent", 0));
  TfmAbout about(DOVRANE_EXE);
  window.SetAboutBox(&about);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.move(window.screen()->availableGeometry().topLeft());

  QPoint offCentre;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (QApplication::activeModalWidget() != &about) return;
    offCentre = about.frameGeometry().center() - about.screen()->availableGeometry().center();
    about.OKButton->click();
  });
  watcher.start(20);
  window.actAbout->trigger();
  EXPECT_LE(offCentre.manhattanLength(), 2) << offCentre.x() << "," << offCentre.y();
}

TEST(AboutBox, AFileWithoutVersionInformationShowsQuestionMarks) {
  TTempFolder folder;
  { std::ofstream(folder / "plain") << "not a program"; }
  TfmAbout about(folder / "plain");
  EXPECT_EQ(about.memVersion->toPlainText(), QString::fromUtf16(u"?\n?\n?\n\n\u00a9 ?"));
}

}  // namespace

namespace {

// A Velmora "Powerfail" trap whose Message binding is Text.
std::string MessageTrap(const std::string& Text) {
  return trap_builder::V1Trap("1.3.6.1.4.1.8743.1.3", 2, {{"1.3.6.1.4.1.8743.1.3.2.3", Text}});
}

// The selected text and the pane line it is on.
std::pair<QString, std::string> SelectedLine(TfmMain& window) {
  const auto selection = window.Memo1->Selection();
  if (!selection) return {};
  return {window.Memo1->textCursor().selectedText(), window.Memo1->Lines().Strings(selection->first.Line)};
}

// The window on a free loopback port that is sent datagrams of the test's own making.
class RawTrapWindow : public testing::Test {
 protected:
  void SetUp() override {
    TMainWindowSettings settings = LoopbackSettings(TrapLogPathIn(folder.Path().string()), 0);
    settings.CycleInterval = kShortCycle;
    window = std::make_unique<TfmMain>(settings);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();  // the window's shortcuts work in the active window only
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Polling().Listener(0).Socket().IsBound(); }, kDeadlineMs));
    port = window->Polling().Listener(0).Socket().LocalPort();
  }

  // Sends each text as a trap's message and waits until each is shown or, in a burst the socket's
  // buffer could not hold, counted lost.
  void SendAndWait(const std::vector<std::string>& Texts) {
    const auto handled = [&] { return window->Polling().Cycle().ShownCount() + window->Polling().Loss().Total(); };
    const uint64_t before = handled();
    for (const std::string& text : Texts) ASSERT_TRUE(sender.Send(port, MessageTrap(text)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled() == before + Texts.size(); }, kDeadlineMs));
  }

  QLabel* ViewStatus() const { return window->findChild<QLabel*>(QStringLiteral("ViewStatus")); }

  TTempFolder folder;
  TLoopbackSender sender;
  std::unique_ptr<TfmMain> window;
  int port = 0;
};

// Ctrl+F opens the bar with the focus in it; Enter and F3 step down through the matches, round the
// end, Shift+F3 back; case is ignored unless asked; entries arriving meanwhile move the match with
// its text; Esc closes the bar.
TEST_F(RawTrapWindow, FindStepsThroughTheMatchesWhilePollingGoesOn) {
  SendAndWait({"alpha one", "beta", "Alpha two"});  // newest at the top: two, beta, one
  QTest::keyClick(window->Memo1, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(window->FindBar1->isVisible());
  ASSERT_TRUE(window->FindBar1->FindText->hasFocus());
  QTest::keyClicks(window->FindBar1->FindText, QStringLiteral("ALPHA"));
  QTest::keyClick(window->FindBar1->FindText, Qt::Key_Return);
  EXPECT_EQ(SelectedLine(*window), (std::pair<QString, std::string>{"Alpha", "\tMessage: Alpha two"}));
  QTest::keyClick(window->FindBar1->FindText, Qt::Key_F3);
  EXPECT_EQ(SelectedLine(*window).second, "\tMessage: alpha one");
  QTest::keyClick(window->Memo1, Qt::Key_F3);
  EXPECT_EQ(SelectedLine(*window).second, "\tMessage: Alpha two") << "round the end";
  QTest::keyClick(window->Memo1, Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(SelectedLine(*window).second, "\tMessage: alpha one");

  SendAndWait({"gamma"});
  EXPECT_EQ(SelectedLine(*window), (std::pair<QString, std::string>{"alpha", "\tMessage: alpha one"}))
      << "the match moves with its text";
  QTest::keyClick(window->FindBar1->FindText, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(SelectedLine(*window).second, "\tMessage: Alpha two");

  window->FindBar1->MatchCaseBox->setChecked(true);
  window->FindBar1->FindText->setText(QStringLiteral("alpha"));
  for (int i = 0; i < 2; ++i) {
    QTest::keyClick(window->FindBar1->FindText, Qt::Key_Return);
    EXPECT_EQ(SelectedLine(*window).second, "\tMessage: alpha one") << "the only one in lower case";
  }
  window->FindBar1->FindText->setText(QStringLiteral("zeta"));
  QTest::keyClick(window->FindBar1->FindText, Qt::Key_Return);
  EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("\"zeta\" not found"));

  // A line of UTF-8 text shows its characters; the match is one of them, whatever its octets, and
  // Copy gives it as shown.
  SendAndWait({"gr\xC3\xBC\xC3\x9F \xC3\x9C"});
  window->FindBar1->MatchCaseBox->setChecked(false);
  window->FindBar1->FindText->setText(QStringLiteral("\u00fc"));
  QTest::keyClick(window->FindBar1->FindText, Qt::Key_Return);
  EXPECT_EQ(SelectedLine(*window),
            (std::pair<QString, std::string>{QStringLiteral("\u00fc"), "\tMessage: gr\xC3\xBC\xC3\x9F \xC3\x9C"}));
  QTest::keyClick(window->FindBar1->FindText, Qt::Key_Return);
  EXPECT_EQ(SelectedLine(*window).first, QStringLiteral("\u00dc")) << "either case";
  window->actCopy->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("\u00dc"));

  QTest::keyClick(window->FindBar1->FindText, Qt::Key_Escape);
  EXPECT_FALSE(window->FindBar1->isVisible());
  EXPECT_TRUE(window->Memo1->hasFocus());
}

// Only matching entries are shown, also those that arrive while the filter is set and after the
// pane's cap has pushed the oldest out; Copy and Save give what is shown; clearing the filter
// shows every entry again.
TEST_F(RawTrapWindow, AFilterShowsTheMatchingEntriesAsTheyArriveAndThroughTheCap) {
  auto* count = ViewStatus();
  ASSERT_NE(count, nullptr);
  SendAndWait({"site north up", "site south down", "site NORTH down"});
  // Tab goes from the pane to the filter box, where typing filters.
  window->Memo1->setFocus();
  QTest::keyClick(window->Memo1, Qt::Key_Tab);
  ASSERT_TRUE(window->Filter1->hasFocus());
  QTest::keyClicks(window->Filter1, QStringLiteral("north"));
  EXPECT_EQ(count->text(), QStringLiteral("showing 2 of 3"));
  EXPECT_EQ(window->Memo1->Lines().Strings(2), "\tMessage: site NORTH down");

  // Enough traps to fill the pane several times over, one in ten from the north.
  std::vector<std::string> storm;
  for (int i = 0; i < 3000; ++i) storm.push_back((i % 10 == 0 ? "north " : "south ") + std::to_string(i));
  for (size_t from = 0; from < storm.size(); from += 100)
    SendAndWait(std::vector<std::string>(storm.begin() + from, storm.begin() + from + 100));
  const TPaneLines& shown = window->Memo1->Lines();
  int entries = 0;
  for (int32_t i = 0; i < shown.Count(); ++i) {
    if (!shown.StartsEntry(i)) continue;
    ++entries;
    if (i + 2 < shown.Count() && !shown.StartsEntry(i + 2)) {  // the oldest may have lost its end to the cap
      ASSERT_EQ(shown.Strings(i + 2).rfind("\tMessage: north ", 0), 0u) << shown.Strings(i + 2);
    }
  }
  const QRegularExpression status(QStringLiteral("^showing (\\d+) of (\\d+)$"));
  const auto parts = status.match(count->text());
  ASSERT_TRUE(parts.hasMatch()) << count->text().toStdString();
  EXPECT_EQ(parts.captured(1).toInt(), entries);
  EXPECT_GT(parts.captured(2).toInt(), 5 * entries) << "the pane holds far more than it shows";
  const int total = parts.captured(2).toInt();
  EXPECT_LT(total, 3000) << "the cap held";
  QStringList lines;
  for (int32_t i = 0; i < shown.Count(); ++i) lines.append(DisplayText(shown.Strings(i)));
  EXPECT_EQ(window->Memo1->toPlainText(), lines.join(QChar(u'\n'))) << "the view shows the filtered lines";

  window->actCopy->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), PaneTextBetween(shown, {0, 0}, {shown.Count(), 0}));
  const std::string saved = folder / "pane.txt";
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, kDeadlineMs));
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(QString::fromStdString(saved));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ReadFile(saved), shown.Text()) << "the octets Copy gives, CR LF and all";

  window->Filter1->clear();
  EXPECT_EQ(count->text(), QString());
  int all = 0;
  for (int32_t i = 0; i < shown.Count(); ++i) all += shown.StartsEntry(i) ? 1 : 0;
  EXPECT_EQ(all, total);
}

// Scrolled down, the view stays put and the status bar counts what arrived above until the user
// is back at the top; with another window in front, the title counts the traps not seen.
TEST_F(RawTrapWindow, NewTrapsAboveAndUnseenInTheTitleAreCountedUntilSeen) {
  auto* status = ViewStatus();
  const QString title = QStringLiteral("Dovrane - UDP 127.0.0.1:%1").arg(port);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->windowTitle() == title; }, kDeadlineMs))
      << window->windowTitle().toStdString();
  std::vector<std::string> many;
  for (int i = 0; i < 100; ++i) many.push_back("filler " + std::to_string(i));
  SendAndWait(many);
  window->Memo1->verticalScrollBar()->setValue(50);
  SendAndWait({"new 1", "new 2"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return status->text() == QStringLiteral("2 new traps above"); }, kDeadlineMs))
      << status->text().toStdString();
  EXPECT_EQ(window->windowTitle(), title) << "the window is in front";

  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  SendAndWait({"new 3"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->windowTitle() == "(1) " + title; }, kDeadlineMs))
      << window->windowTitle().toStdString();
  EXPECT_EQ(status->text(), QStringLiteral("3 new traps above"));

  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  EXPECT_EQ(window->windowTitle(), title);
  window->Memo1->verticalScrollBar()->setValue(0);
  EXPECT_EQ(status->text(), QString());
}

// Place, size and the notify option come back at the next start; logging starts off whatever it
// was.
TEST_F(RawTrapWindow, PlaceSizeAndNotifyAreRememberedLoggingIsNot) {
  window->setGeometry(QRect(QPoint(40, 60), QSize(700, 520)));
  window->actNotify->trigger();
  window->actLogToFile->trigger();
  const QRect placed = window->geometry();
  window->close();
  window.reset();

  TMainWindowSettings settings = LoopbackSettings(TrapLogPathIn(folder.Path().string()), 0);
  TfmMain again(settings);
  again.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
  EXPECT_EQ(again.geometry(), placed);
  EXPECT_TRUE(again.actNotify->isChecked());
  EXPECT_FALSE(again.actLogToFile->isChecked());
  // Put back as a first start finds it, for the tests after this one.
  again.actNotify->trigger();
  QSettings(QStringLiteral("dovrane"), QStringLiteral("window")).clear();
}

// With Remember Logging ticked, Log to File comes back as it was left; unticked, it starts off.
TEST_F(RawTrapWindow, LoggingIsRememberedOnlyWhenAskedTo) {
  window->actRememberLogging->trigger();
  window->actLogToFile->trigger();
  window->close();
  window.reset();

  const TMainWindowSettings settings = LoopbackSettings(TrapLogPathIn(folder.Path().string()), 0);
  {
    TfmMain again(settings);
    EXPECT_TRUE(again.actRememberLogging->isChecked());
    EXPECT_TRUE(again.actLogToFile->isChecked());
    again.actRememberLogging->trigger();
    again.close();
  }
  {
    TfmMain third(settings);
    EXPECT_FALSE(third.actRememberLogging->isChecked());
    EXPECT_FALSE(third.actLogToFile->isChecked());
  }
  QSettings(QStringLiteral("dovrane"), QStringLiteral("window")).clear();
}

// With the log unwritable, its error box is shown once: closed, it stays closed while the same
// failure recurs at every poll, and the status bar says the records wait; once the log is
// written again, a new failure opens a box again.
TEST_F(RawTrapWindow, AClosedLogErrorBoxStaysClosedUntilTheLogHasRecovered) {
  const std::filesystem::path log = folder / "traps.log";
  std::filesystem::create_directory(log);  // a folder where the log should be: unwritable even by root
  window->actLogToFile->trigger();
  int boxes = 0;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    for (QMessageBox* box : VisibleMessageBoxes()) {
      ++boxes;
      box->done(QMessageBox::Ok);
    }
  });
  closer.start(10);
  auto* state = window->findChild<QLabel*>(QStringLiteral("PortStatus"));
  const QString listening = QStringLiteral("Listening on UDP 127.0.0.1:%1").arg(port);

  SendAndWait({"first"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return boxes == 1; }, kDeadlineMs));
  int cycles = 0;
  QObject::connect(window->Timer1, &QTimer::timeout, [&] { ++cycles; });
  SendAndWait({"second", "third"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return cycles >= 10; }, kDeadlineMs));
  EXPECT_EQ(boxes, 1) << "the same failure, every poll, after its box was closed";
  EXPECT_EQ(state->text(), listening + QStringLiteral("; traps.log cannot be written: 3 records waiting"));

  std::filesystem::remove(log);
  EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::is_regular_file(log); }, kDeadlineMs));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return state->text().endsWith(QStringLiteral("; logging to ") + QString::fromStdString(log)); },
      kDeadlineMs))
      << state->text().toStdString();
  EXPECT_EQ(ReadFile(log).find("third"), ReadFile(log).rfind("third")) << "each record written once";

  std::filesystem::remove(log);
  std::filesystem::create_directory(log);
  SendAndWait({"fourth"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return boxes == 2; }, kDeadlineMs)) << "failed anew after it had recovered";
  window->actLogToFile->trigger();  // off: nothing more to write
}

}  // namespace
