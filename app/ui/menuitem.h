// A menu entry bound to an action, as the window's menus hold them.
#pragma once

#include <QAction>

// Takes caption, shortcut keys (shown after the caption), picture, tick mark and enabled state from
// its action, follows every change of them, and runs the action when chosen.
class TMenuItem : public QAction {
 public:
  TMenuItem(const char* name, QAction* action, QObject* parent);

 private:
  void Follow();

  QAction* FAction;
};
