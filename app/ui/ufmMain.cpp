/*
 * Builds the main window in code, ties its actions to member handlers and drives the polling from
 * a timer. Each timeout runs one cycle of the model, after which the title, tray and status bar
 * are refreshed from what the model reports. Handlers started by an action, the filter box or the
 * timer go through RunHandler. Geometry and tick marks live in QSettings: they are read once
 * during construction and written when a tick changes, the window closes or the application quits.
 * The model exists only from FormCreate to FormDestroy, so code that uses it has to run between
 * the two.
 */
#include "ufmMain.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

#include "app/core/counttext.h"
#include "app/ui/application.h"
#include "app/ui/cp1252text.h"
#include "app/ui/cycletimer.h"
#include "app/ui/findbar.h"
#include "app/ui/menuitem.h"
#include "app/ui/panefont.h"
#include "app/ui/panememo.h"
#include "app/ui/pictures.h"
#include "app/ui/statuslabel.h"
#include "app/ui/ufmAbout.h"
#include "app/window/textmatch.h"

namespace {

constexpr int LogNoticeMs = 30000;
constexpr int NotFoundNoticeMs = 5000;

// The action belongs to list, which deletes it. An empty key sequence leaves it without a
// shortcut.
QAction* NewAction(QObject* list, const char* name, const QString& caption, const QIcon& picture = QIcon(),
                   const QKeySequence& keys = QKeySequence()) {
  auto* action = new QAction(picture, caption, list);
  action->setObjectName(QString::fromLatin1(name));
  action->setShortcut(keys);
  return action;
}

// What the window remembers per user, apart from the program's own configuration file in the same
// folder.
QSettings RememberedSettings() { return QSettings(QStringLiteral("dovrane"), QStringLiteral("window")); }

// QString already holds UTF-16, so the units are copied unconverted. The size counts units, not
// characters: one outside the basic plane counts as two.
std::u16string TypedText(const QString& Text) {
  return {reinterpret_cast<const char16_t*>(Text.utf16()), static_cast<size_t>(Text.size())};
}

}  // namespace

TfmMain::TfmMain(TMainWindowSettings Settings, QWidget* parent) : QMainWindow(parent), FSettings(std::move(Settings)) {
  setObjectName(QStringLiteral("fmMain"));
  setWindowTitle(QStringLiteral("Dovrane"));
  resize(657, 506);

  // The actions come first, because the menus and the tool bar are built from them.
  CreateActions();
  CreateMenus();
  CreateToolBar();

  auto* centre = new QWidget(this);
  auto* column = new QVBoxLayout(centre);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  FindBar1 = new TFindBar(centre);
  Memo1 = new TPaneMemo(centre);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setFont(PaneFont());
  Memo1->setTabChangesFocus(true);  // Tab goes on to the filter box, as in a dialog
  column->addWidget(FindBar1);
  column->addWidget(Memo1, 1);
  setCentralWidget(centre);
  FindBar1->OnFind = [this](bool forward) { FindFrom(forward); };
  FindBar1->OnClose = [this] { Memo1->setFocus(); };
  // FModel is still null here; the callback looks it up only when it is called.
  Memo1->OnReachedTop = [this] {
    FModel->ViewReachedTop();
    ShowStatus();
  };
  // Filter1 was made by CreateToolBar and Memo1 just above, so the order can be set only now.
  setTabOrder(Memo1, Filter1);
  CreateStatusBar();

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  // FormCreate dereferences this for the model, so it has to exist before that call. FCycleTimer
  // is also declared ahead of FModel, so it is destroyed after it.
  FCycleTimer = std::make_unique<TQtCycleTimer>(*Timer1, FSettings.CycleInterval);

  FormCreate();
  // Needs the model and the status labels: a tick mark set in here runs its handler at once, and
  // the handlers use both.
  Recall();

  // Shown for a while over the port state: the error box has already told of the failure itself.
  Polling().Log().OnNotice = [this](const std::string& text) {
    statusBar()->showMessage(QString::fromStdString(text), LogNoticeMs);
  };
  // The history output is optional. Where there is one, its notices take the same way to the
  // status bar as the log's.
  if (THistoryOutput* history = Polling().History()) history->OnNotice = Polling().Log().OnNotice;
  connect(Timer1, &QTimer::timeout, this, [this] { RunHandler([this] { Timer1Timer(); }); });
  // A signal ends the program without closing the window: its place is kept then too.
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { Remember(); });
  // Started only once the handler is connected and the remembered settings are in place, so the
  // first cycle already runs with them.
  Timer1->start(FSettings.CycleInterval);
  ShowStatus();
  ShowTitle();
}

TfmMain::~TfmMain() { FormDestroy(); }

// Memo1 and FCycleTimer are dereferenced here, so the constructor must have set both before.
void TfmMain::FormCreate() { FModel = std::make_unique<TWindowModel>(FSettings, Memo1->Lines(), *FCycleTimer); }

void TfmMain::FormDestroy() {
  // Stopped before the model goes, so that no timeout can reach a null FModel. The pane is a child
  // widget and is deleted later still, by the base class.
  Timer1->stop();
  FModel.reset();
}

void TfmMain::CreateActions() {
  ActionList1 = new QObject(this);
  ActionList1->setObjectName(QStringLiteral("ActionList1"));
  actAbout = NewAction(ActionList1, "actAbout", QStringLiteral("&About"), AboutPicture());
  actExit = NewAction(ActionList1, "actExit", QStringLiteral("E&xit"), QIcon(), QKeySequence::Quit);
  actClear = NewAction(ActionList1, "actClear", QStringLiteral("Clear"), ClearPicture());
  actCopy = NewAction(ActionList1, "actCopy", QStringLiteral("Copy"), CopyPicture(), QKeySequence::Copy);
  actLogToFile = NewAction(ActionList1, "actLogToFile", QStringLiteral("Log to File"));
  actLogToFile->setCheckable(true);
  // Set before BindTick connects the handler; afterwards, a start with logging on would run it
  // here, while FModel is still null.
  actLogToFile->setChecked(FSettings.LogToFile);
  actFind = NewAction(ActionList1, "actFind", QStringLiteral("&Find..."), QIcon(), QKeySequence::Find);
  actFindNext = NewAction(ActionList1, "actFindNext", QStringLiteral("Find &Next"), QIcon(), QKeySequence::FindNext);
  actFindPrevious =
      NewAction(ActionList1, "actFindPrevious", QStringLiteral("Find &Previous"), QIcon(), QKeySequence::FindPrevious);
  actSave = NewAction(ActionList1, "actSave", QStringLiteral("Save Pane &As..."), QIcon(), QKeySequence::Save);
  actNotify = NewAction(ActionList1, "actNotify", QStringLiteral("Notify on New Traps"));
  actNotify->setCheckable(true);
  actRememberLogging = NewAction(ActionList1, "actRememberLogging", QStringLiteral("Remember Logging"));
  actRememberLogging->setCheckable(true);
  // Shortcuts work wherever the focus is in the window, the find bar included.
  for (QAction* action : {actExit, actCopy, actFind, actFindNext, actFindPrevious, actSave}) addAction(action);

  // Plain actions go to Bind and checkable ones to BindTick, so that a tick set by Recall has the
  // same effect as one set by the user.
  Bind(actAbout, &TfmMain::actAboutExecute);
  Bind(actExit, &TfmMain::actExitExecute);
  Bind(actClear, &TfmMain::actClearExecute);
  Bind(actCopy, &TfmMain::actCopyExecute);
  BindTick(actLogToFile, &TfmMain::actLogToFileExecute);
  Bind(actFind, &TfmMain::actFindExecute);
  Bind(actFindNext, &TfmMain::actFindNextExecute);
  Bind(actFindPrevious, &TfmMain::actFindPreviousExecute);
  Bind(actSave, &TfmMain::actSaveExecute);
  BindTick(actNotify, &TfmMain::actNotifyExecute);
  BindTick(actRememberLogging, &TfmMain::actRememberLoggingExecute);
}

void TfmMain::CreateMenus() {
  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

  File1 = MainMenu1->addMenu(QStringLiteral("&File"));
  File1->setObjectName(QStringLiteral("File1"));
  SavePaneAs1 = new TMenuItem("SavePaneAs1", actSave, File1);
  LogtoFile1 = new TMenuItem("LogtoFile1", actLogToFile, File1);
  NotifyonNewTraps1 = new TMenuItem("NotifyonNewTraps1", actNotify, File1);
  RememberLogging1 = new TMenuItem("RememberLogging1", actRememberLogging, File1);
  Exit1 = new TMenuItem("Exit1", actExit, File1);
  // The order on screen is the one given here, not that of creation: SavePaneAs1 is made first but
  // stands fourth.
  File1->addActions({LogtoFile1, NotifyonNewTraps1, RememberLogging1, SavePaneAs1});
  File1->addSeparator();
  File1->addAction(Exit1);

  List1 = MainMenu1->addMenu(QStringLiteral("&List"));
  List1->setObjectName(QStringLiteral("List1"));
  Copy1 = new TMenuItem("Copy1", actCopy, List1);
  Clear1 = new TMenuItem("Clear1", actClear, List1);
  Find1 = new TMenuItem("Find1", actFind, List1);
  FindNext1 = new TMenuItem("FindNext1", actFindNext, List1);
  FindPrevious1 = new TMenuItem("FindPrevious1", actFindPrevious, List1);
  List1->addActions({Copy1, Clear1});
  List1->addSeparator();
  List1->addActions({Find1, FindNext1, FindPrevious1});

  About1 = MainMenu1->addMenu(QStringLiteral("&Help"));
  About1->setObjectName(QStringLiteral("About1"));
  About2 = new TMenuItem("About2", actAbout, About1);
  About1->addAction(About2);
}

void TfmMain::CreateToolBar() {
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  ToolBar1->setFixedHeight(29);
  ToolBar1->setIconSize(QSize(16, 16));
  ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // Keeps the tool bar out of the main window's context menu, where the user could otherwise hide
  // it.
  ToolBar1->toggleViewAction()->setVisible(false);
  addToolBar(Qt::TopToolBarArea, ToolBar1);

  ToolButton1 = new QToolButton(ToolBar1);
  ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
  // The button takes its picture, tooltip and enabled state from the action and triggers it when
  // clicked, so it needs no handler of its own.
  ToolButton1->setDefaultAction(actClear);
  ToolButton1->setAutoRaise(true);
  ToolBar1->addWidget(ToolButton1);

  ToolButton2 = new QToolButton(ToolBar1);
  ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
  ToolButton2->setDefaultAction(actCopy);
  ToolButton2->setAutoRaise(true);
  ToolBar1->addWidget(ToolButton2);

  ToolBar1->addSeparator();
  auto* filterLabel = new QLabel(QStringLiteral(" F&ilter: "), ToolBar1);
  Filter1 = new QLineEdit(ToolBar1);
  Filter1->setObjectName(QStringLiteral("Filter1"));
  Filter1->setClearButtonEnabled(true);
  Filter1->setPlaceholderText(QStringLiteral("sender, family, trap or value"));
  Filter1->setMaximumWidth(260);
  // Makes Alt+I, the label's mnemonic, move the focus to the filter box.
  filterLabel->setBuddy(Filter1);
  ToolBar1->addWidget(filterLabel);
  ToolBar1->addWidget(Filter1);
  // Comes with every change of the text, so the pane is filtered while the user types, and
  // emptying the box passes an empty filter.
  connect(Filter1, &QLineEdit::textChanged, this, [this](const QString& text) {
    RunHandler([&] {
      FModel->SetFilter(TypedText(text));
      ShowStatus();
    });
  });
}

void TfmMain::CreateStatusBar() {
  statusBar()->setObjectName(QStringLiteral("StatusBar1"));
  FPortStatus = new TStatusLabel(this);
  FPortStatus->setObjectName(QStringLiteral("PortStatus"));
  FViewStatus = new QLabel(this);
  FViewStatus->setObjectName(QStringLiteral("ViewStatus"));
  FViewStatus->setContentsMargins(8, 0, 8, 0);  // apart from the count beside it
  FCountStatus = new QLabel(this);
  FCountStatus->setObjectName(QStringLiteral("CountStatus"));
  // Stretch 1 gives this field the room the other two leave. As a normal widget it is covered by a
  // temporary message, while the permanent ones stay visible.
  statusBar()->addWidget(FPortStatus, 1);
  statusBar()->addPermanentWidget(FViewStatus);
  statusBar()->addPermanentWidget(FCountStatus);
}

void TfmMain::Bind(QAction* Action, void (TfmMain::*Handler)()) {
  // Handler is captured by value, as the connection outlives this call. The signal triggered is
  // not sent by setChecked, only when the action is activated.
  connect(Action, &QAction::triggered, this, [this, Handler] { RunHandler([this, Handler] { (this->*Handler)(); }); });
}

void TfmMain::BindTick(QAction* Action, void (TfmMain::*Handler)()) {
  // The signal toggled is sent only when the state really changes: setChecked(false) on an
  // unticked action runs nothing.
  connect(Action, &QAction::toggled, this, [this, Handler] { RunHandler([this, Handler] { (this->*Handler)(); }); });
}

void TfmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Only the first showing places the window; later ones, such as a return from the tray, leave it
  // where it is. Centring uses the area free of panels: a window 506 high in an area 1080 high
  // starting at 0 goes to y = 287.
  if (FPlaced) return;
  FPlaced = true;  // where the user left it (Recall), else centred
  if (const QScreen* where = screen())
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), where->availableGeometry()));
}

void TfmMain::closeEvent(QCloseEvent* event) {
  Remember();
  QMainWindow::closeEvent(event);
}

void TfmMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // The event comes on losing activation as well as on gaining it; only gaining it counts. The
  // model is told first, so that the title and tray are then drawn from its new state.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    FModel->WindowActivated();
    ShowTitle();
    ShowTray();
  }
}

void TfmMain::Remember() const {
  QSettings settings = RememberedSettings();
  settings.setValue(QStringLiteral("geometry"), saveGeometry());
  settings.setValue(QStringLiteral("notifyOnNewTraps"), actNotify->isChecked());
  settings.setValue(QStringLiteral("rememberLogging"), actRememberLogging->isChecked());
  // Stored as on only if both are ticked. With logging on but Remember Logging off, false is
  // written, and the next start does not log on account of this session.
  settings.setValue(QStringLiteral("logToFile"), actRememberLogging->isChecked() && actLogToFile->isChecked());
}

// Logging starts off, unless asked for by --log, or remembered on when Remember Logging is ticked.
void TfmMain::Recall() {
  QSettings settings = RememberedSettings();
  // Fails on the empty array of a first run, which leaves FPlaced false and lets showEvent centre
  // the window.
  FPlaced = restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
  // All read before any tick mark is set: setting one remembers them all.
  const bool notify = settings.value(QStringLiteral("notifyOnNewTraps"), false).toBool();
  const bool rememberLogging = settings.value(QStringLiteral("rememberLogging"), false).toBool();
  const bool logToFile = rememberLogging && settings.value(QStringLiteral("logToFile"), false).toBool();
  actNotify->setChecked(notify);
  // Told directly as well, because setChecked runs the handler only on a change: a remembered
  // false on the unticked action would never reach the model.
  FModel->SetNotify(notify);
  actRememberLogging->setChecked(rememberLogging);
  // Only ever switches logging on, so a remembered false leaves a tick from the start settings
  // alone.
  if (logToFile) actLogToFile->setChecked(true);  // its handler switches the model's on
  ShowTray();
}

// The status follows every cycle, also one that ends with an exception, which passes on after it.
void TfmMain::Timer1Timer() {
  // The failure is held back, not swallowed: the news of the cycle is shown first, then the
  // exception goes on to RunHandler in the timer's connection.
  std::exception_ptr failure;
  try {
    FModel->RunCycle();
  } catch (...) {
    failure = std::current_exception();
  }
  TellOfNewTraps();
  if (failure) std::rethrow_exception(failure);
}

void TfmMain::TellOfNewTraps() {
  // What counts as news depends on whether the pane stands at its top and the window is active, so
  // both are read right after the cycle.
  const TCycleNews news = FModel->NewsAfterCycle(Memo1->AtTop(), isActiveWindow(), TTrapNotices::TClock::now());
  // A failure the user closed the box of is told again only once it has been mended.
  if (news.LogWorks) ReportRecovery();
  ShowTitle();  // also once the port is bound
  if (news.DrawAttention) QApplication::alert(this);
  if (news.Notice && FTray)
    FTray->showMessage(QString::fromStdString(news.Notice->Title), DisplayText(news.Notice->Text));
  // New traps change the count in the tray's tooltip; otherwise the icon can stay as it is.
  if (news.Added > 0) ShowTray();
  ShowStatus();
}

void TfmMain::ShowTitle() { setWindowTitle(QString::fromStdString(FModel->Title())); }

void TfmMain::ShowTray() {
  // Brings the icon in line with the notify setting, so it may be called at any time and
  // repeatedly. Nulling the pointer matters: TellOfNewTraps tests it before showing a message.
  if (!FModel->Notify() || !QSystemTrayIcon::isSystemTrayAvailable()) {
    delete FTray;
    FTray = nullptr;
    return;
  }
  if (!FTray) {
    FTray = new QSystemTrayIcon(windowIcon().isNull() ? AboutPicture() : windowIcon(), this);
    // Any kind of activation brings the window back: showNormal undoes minimising, then it is
    // raised and given the focus.
    connect(FTray, &QSystemTrayIcon::activated, this, [this] {
      showNormal();
      raise();
      activateWindow();
    });
    connect(FTray, &QSystemTrayIcon::messageClicked, this, [this] {
      showNormal();
      raise();
      activateWindow();
    });
    FTray->show();
  }
  // Refreshed on every call, also for an existing icon. With nothing unseen the tooltip is the
  // bare program name.
  const uint64_t unseen = FModel->Unseen().WhileInactive();
  FTray->setToolTip(QString::fromStdString(unseen == 0 ? "Dovrane" : "Dovrane: " + CountText(unseen, "new trap")));
}

// Closing, rather than quitting directly, leads through closeEvent and so saves the settings.
void TfmMain::actExitExecute() { close(); }

void TfmMain::actClearExecute() { FModel->ClearPane(); }

// The action inverts its own tick mark (it is checkable); the cycle reads the model's at the end of
// each cycle, so only the state then counts. Switched on, the log is tried anew: a failure of it is
// told again.
void TfmMain::actLogToFileExecute() {
  // Reads the tick mark after it has changed, so it holds the wanted state. This also runs when
  // Recall sets the tick.
  if (FModel->SetLogToFile(actLogToFile->isChecked())) ReportRecovery();
  ShowStatus();
  Remember();
}

void TfmMain::actFindExecute() {
  // A selection within one line becomes the search text. One that spans lines, or none at all,
  // leaves the previous text in the box.
  if (const auto selected = Memo1->Selection(); selected && selected->first.Line == selected->second.Line)
    FindBar1->FindText->setText(DisplayText(Memo1->Lines().TextBetween(selected->first, selected->second)));
  FindBar1->Open();
}

void TfmMain::actFindNextExecute() { FindFrom(true); }

void TfmMain::actFindPreviousExecute() { FindFrom(false); }

void TfmMain::FindFrom(bool Forward) {
  // Find Next with nothing to look for opens the bar instead of reporting a miss.
  if (FindBar1->Text().isEmpty()) {
    FindBar1->Open();
    return;
  }
  // Built anew for each search, so a change of the text or of the case option takes effect at
  // once.
  const TTextMatch match(TypedText(FindBar1->Text()), FindBar1->MatchCase());
  // The search tells only where the match begins; its length is then measured in the line found.
  // Without a match the selection stays as it was.
  if (const auto found = FindInPane(Memo1->Lines(), match, Memo1->SearchStart(Forward), Forward))
    Memo1->Select(*found, match.LengthIn(Memo1->Lines().Strings(found->Line)));
  else
    statusBar()->showMessage(QStringLiteral("\"%1\" not found").arg(FindBar1->Text()), NotFoundNoticeMs);
}

// The pane's octets as they are, lines ended by CR LF: the same text Copy gives.
void TfmMain::actSaveExecute() {
  const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Pane As"), QStringLiteral("traps.txt"),
                                                    QStringLiteral("Text files (*.txt);;All files (*)"));
  if (path.isEmpty()) return;
  // Taken after the dialog has closed, so the file gets the pane as it stands then, including what
  // cycles added while it was open.
  const std::string text = Memo1->Lines().Text();
  // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed save
  // leaves an existing file untouched. Opened without the Text flag, it does not convert line
  // ends. The exception reaches the user through RunHandler.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) || !file.commit())
    throw std::runtime_error("Cannot save the pane to " + path.toStdString() + ": " + file.errorString().toStdString());
}

void TfmMain::actNotifyExecute() {
  FModel->SetNotify(actNotify->isChecked());
  ShowTray();
  Remember();
}

void TfmMain::actRememberLoggingExecute() { Remember(); }

void TfmMain::actAboutExecute() {
  // Null until SetAboutBox is called. The box runs its own event loop, in which the timer goes on
  // firing, so polling continues behind it.
  if (FAboutBox) FAboutBox->exec();
}

// The selection, or the whole pane when nothing is selected; device text as it is, not as the pane
// pictures it.
void TfmMain::actCopyExecute() {
  const TPaneLines& lines = Memo1->Lines();
  const auto selected = Memo1->Selection();
  // Without a selection the range ends at the start of the line after the last: three lines,
  // numbered 0 to 2, give {3, 0}.
  QApplication::clipboard()->setText(selected ? PaneTextBetween(lines, selected->first, selected->second)
                                              : PaneTextBetween(lines, {0, 0}, {lines.Count(), 0}));
}

void TfmMain::ShowStatus() {
  // SetText, unlike QLabel's setText, also puts the whole text in the tooltip when the field has
  // to shorten it.
  FPortStatus->SetText(QString::fromStdString(FModel->PortStatus()));
  FCountStatus->setText(QString::fromStdString(FModel->CountStatus()));
  FCountStatus->setToolTip(QString::fromStdString(FModel->IgnoredStatus()));
  FViewStatus->setText(QString::fromStdString(FModel->ViewStatus()));
}
