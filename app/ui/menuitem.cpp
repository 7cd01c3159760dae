#include "app/ui/menuitem.h"

TMenuItem::TMenuItem(const char* name, QAction* action, QObject* parent) : QAction(parent), FAction(action) {
  setObjectName(QString::fromLatin1(name));
  Follow();
  connect(FAction, &QAction::changed, this, &TMenuItem::Follow);
  connect(this, &QAction::triggered, FAction, [this] { FAction->trigger(); });
}

void TMenuItem::Follow() {
  setText(FAction->text());
  setIcon(FAction->icon());
  setCheckable(FAction->isCheckable());
  setChecked(FAction->isChecked());
  setEnabled(FAction->isEnabled());
}
