#include "app/ui/menuitem.h"

TMenuItem::TMenuItem(const char* name, QAction* action, QObject* parent) : QAction(parent), FAction(action) {
  setObjectName(QString::fromLatin1(name));
  Follow();
  connect(FAction, &QAction::changed, this, &TMenuItem::Follow);
  connect(this, &QAction::triggered, FAction, [this] { FAction->trigger(); });
}

void TMenuItem::Follow() {
  // The shortcut is the action's, which the window holds: the menu shows its keys after a TAB, as
  // Qt's menus do, without a second shortcut of the same keys.
  const QString keys = FAction->shortcut().toString(QKeySequence::NativeText);
  setText(keys.isEmpty() ? FAction->text() : FAction->text() + QLatin1Char('\t') + keys);
  setIcon(FAction->icon());
  setCheckable(FAction->isCheckable());
  setChecked(FAction->isChecked());
  setEnabled(FAction->isEnabled());
}
