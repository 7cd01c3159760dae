// The main window: the trap pane, its menus and tool bar, and the timer that drives the polling
// cycle.
#pragma once

#include <QMainWindow>

#include <chrono>
#include <memory>
#include <string>

#include "app/window/windowmodel.h"
#include "app/window/windowsettings.h"

class QAction;
class QLabel;
class QLineEdit;
class QSystemTrayIcon;
class TFindBar;
class QMenu;
class QMenuBar;
class QTimer;
class QToolBar;
class QToolButton;
class TfmAbout;
class TPaneMemo;
class TStatusLabel;
class TQtCycleTimer;

class TfmMain : public QMainWindow {
 public:
  explicit TfmMain(TMainWindowSettings Settings, QWidget* parent = nullptr);
  ~TfmMain() override;

  // The About box that actAbout shows; created by the program right after this window.
  void SetAboutBox(TfmAbout* AboutBox) { FAboutBox = AboutBox; }

  TWindowModel& Model() { return *FModel; }
  TPolling& Polling() { return FModel->Polling(); }

  TPaneMemo* Memo1;
  QTimer* Timer1;
  QObject* ActionList1;
  QMenuBar* MainMenu1;
  QMenu* File1;
  QMenu* About1;
  QAction* actAbout;
  QAction* actExit;
  QAction* Exit1;
  QToolBar* ToolBar1;
  QAction* About2;
  QMenu* List1;
  QAction* actClear;
  QAction* Clear1;
  QToolButton* ToolButton1;
  QAction* actCopy;
  QToolButton* ToolButton2;
  QAction* actLogToFile;
  QAction* LogtoFile1;
  QAction* Copy1;
  QAction* actFind;
  QAction* actFindNext;
  QAction* actFindPrevious;
  QAction* actSave;
  QAction* actNotify;
  QAction* Find1;
  QAction* FindNext1;
  QAction* FindPrevious1;
  QAction* SavePaneAs1;
  QAction* NotifyonNewTraps1;
  QAction* actRememberLogging;
  QAction* RememberLogging1;
  TFindBar* FindBar1;
  QLineEdit* Filter1;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Timer1Timer();
  void FormCreate();
  void FormDestroy();
  void actExitExecute();
  void actClearExecute();
  void actLogToFileExecute();
  void actAboutExecute();
  void actCopyExecute();
  void actFindExecute();
  void actFindNextExecute();
  void actFindPreviousExecute();
  void actSaveExecute();
  void actNotifyExecute();
  void actRememberLoggingExecute();

  void FindFrom(bool Forward);
  // After a cycle: what the user has not seen yet, in the status, the title, the taskbar and the
  // tray.
  void TellOfNewTraps();
  void ShowTitle();
  void ShowTray();
  void Remember() const;
  void Recall();

  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();
  void ShowStatus();
  // Runs Handler, a member handler, from a signal; what escapes it goes to the error box.
  void Bind(QAction* Action, void (TfmMain::*Handler)());
  // The same for a checkable action, whose handler runs whenever its tick mark changes, by the user
  // or by the program.
  void BindTick(QAction* Action, void (TfmMain::*Handler)());

  TMainWindowSettings FSettings;
  TfmAbout* FAboutBox = nullptr;
  std::unique_ptr<TQtCycleTimer> FCycleTimer;
  std::unique_ptr<TWindowModel> FModel;
  QSystemTrayIcon* FTray = nullptr;
  TStatusLabel* FPortStatus;
  QLabel* FViewStatus;
  QLabel* FCountStatus;
  bool FPlaced = false;
};
