#include "ufmMain.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "app/ui/application.h"
#include "app/ui/cp1252text.h"
#include "app/ui/cycletimer.h"
#include "app/ui/menuitem.h"
#include "app/ui/panefont.h"
#include "app/ui/panememo.h"
#include "app/ui/pictures.h"
#include "app/ui/ufmAbout.h"

namespace {

constexpr int LogNoticeMs = 30000;

QAction* NewAction(QObject* list, const char* name, const QString& caption, const QIcon& picture = QIcon()) {
  auto* action = new QAction(picture, caption, list);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

}  // namespace

TfmMain::TfmMain(TMainWindowSettings Settings, QWidget* parent) : QMainWindow(parent), FSettings(std::move(Settings)) {
  setObjectName(QStringLiteral("fmMain"));
  setWindowTitle(QStringLiteral("Dovrane"));
  resize(657, 506);

  CreateActions();
  CreateMenus();
  CreateToolBar();

  Memo1 = new TPaneMemo(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setFont(PaneFont());
  setCentralWidget(Memo1);
  CreateStatusBar();

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  FCycleTimer = std::make_unique<TQtCycleTimer>(*Timer1, FSettings.CycleInterval);

  FormCreate();

  // Shown for a while over the port state: the error box has already told of the failure itself.
  FPolling->Cycle().OnLogNotice = [this](const std::string& text) {
    statusBar()->showMessage(QString::fromStdString(text), LogNoticeMs);
  };
  connect(Timer1, &QTimer::timeout, this, [this] { RunHandler([this] { Timer1Timer(); }); });
  Timer1->start(FSettings.CycleInterval);
  ShowStatus();
}

TfmMain::~TfmMain() { FormDestroy(); }

void TfmMain::FormCreate() {
  FPolling = std::make_unique<TWindowPolling>(FSettings, Memo1->Lines(), *FCycleTimer,
                                              [this] { return actLogToFile->isChecked(); });
}

void TfmMain::FormDestroy() {
  Timer1->stop();
  FPolling.reset();
}

void TfmMain::CreateActions() {
  ActionList1 = new QObject(this);
  ActionList1->setObjectName(QStringLiteral("ActionList1"));
  actAbout = NewAction(ActionList1, "actAbout", QStringLiteral("&About"), AboutPicture());
  actExit = NewAction(ActionList1, "actExit", QStringLiteral("E&xit"));
  actClear = NewAction(ActionList1, "actClear", QStringLiteral("Clear"), ClearPicture());
  actCopy = NewAction(ActionList1, "actCopy", QStringLiteral("Copy"), CopyPicture());
  actLogToFile = NewAction(ActionList1, "actLogToFile", QStringLiteral("Log to File"));
  actLogToFile->setCheckable(true);
  actLogToFile->setChecked(FSettings.LogToFile);

  Bind(actAbout, &TfmMain::actAboutExecute);
  Bind(actExit, &TfmMain::actExitExecute);
  Bind(actClear, &TfmMain::actClearExecute);
  Bind(actCopy, &TfmMain::actCopyExecute);
  Bind(actLogToFile, &TfmMain::actLogToFileExecute);
}

void TfmMain::CreateMenus() {
  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

  File1 = MainMenu1->addMenu(QStringLiteral("&File"));
  File1->setObjectName(QStringLiteral("File1"));
  LogtoFile1 = new TMenuItem("LogtoFile1", actLogToFile, File1);
  Exit1 = new TMenuItem("Exit1", actExit, File1);
  File1->addActions({LogtoFile1, Exit1});

  List1 = MainMenu1->addMenu(QStringLiteral("&List"));
  List1->setObjectName(QStringLiteral("List1"));
  Copy1 = new TMenuItem("Copy1", actCopy, List1);
  Clear1 = new TMenuItem("Clear1", actClear, List1);
  List1->addActions({Copy1, Clear1});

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
  ToolBar1->toggleViewAction()->setVisible(false);
  addToolBar(Qt::TopToolBarArea, ToolBar1);

  ToolButton1 = new QToolButton(ToolBar1);
  ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
  ToolButton1->setDefaultAction(actClear);
  ToolButton1->setAutoRaise(true);
  ToolBar1->addWidget(ToolButton1);

  ToolButton2 = new QToolButton(ToolBar1);
  ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
  ToolButton2->setDefaultAction(actCopy);
  ToolButton2->setAutoRaise(true);
  ToolBar1->addWidget(ToolButton2);
}

void TfmMain::CreateStatusBar() {
  statusBar()->setObjectName(QStringLiteral("StatusBar1"));
  FPortStatus = new QLabel(this);
  FPortStatus->setObjectName(QStringLiteral("PortStatus"));
  FPortStatus->setTextFormat(Qt::PlainText);  // the log path may hold '<' or '&'
  FCountStatus = new QLabel(this);
  FCountStatus->setObjectName(QStringLiteral("CountStatus"));
  statusBar()->addWidget(FPortStatus, 1);
  statusBar()->addPermanentWidget(FCountStatus);
}

void TfmMain::Bind(QAction* Action, void (TfmMain::*Handler)()) {
  connect(Action, &QAction::triggered, this, [this, Handler] { RunHandler([this, Handler] { (this->*Handler)(); }); });
}

void TfmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (FPlaced) return;
  FPlaced = true;
  if (const QScreen* where = screen())
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), where->availableGeometry()));
}

void TfmMain::Timer1Timer() {
  FPolling->RunCycle([this] { ShowStatus(); });
}

void TfmMain::actExitExecute() { close(); }

void TfmMain::actClearExecute() { Memo1->Lines().Clear(); }

// The action inverts its own tick mark (it is checkable); the cycle reads it at the end of each
// cycle, so only the state then counts.
void TfmMain::actLogToFileExecute() { ShowStatus(); }

void TfmMain::actAboutExecute() {
  if (FAboutBox) FAboutBox->exec();
}

void TfmMain::actCopyExecute() { QApplication::clipboard()->setText(Cp1252ToQString(Memo1->Lines().Text())); }

void TfmMain::ShowStatus() {
  FPortStatus->setText(QString::fromStdString(FPolling->PortState(actLogToFile->isChecked())));
  FCountStatus->setText(QString::fromStdString(FPolling->Count()));
  FCountStatus->setToolTip(QString::fromStdString(FPolling->IgnoredByReason()));
}
