/*
 * Lays out a one-row search bar and turns its buttons and keys into two callbacks; the search
 * itself is done by whoever sets them. An event filter sees the keys of the text field before the
 * field does, so that keys and buttons end in the same Find and Close. OnFind is given only the
 * direction; the text and the case setting are there to be read from the bar.
 */
#include "app/ui/findbar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include "app/ui/application.h"

namespace {

QToolButton* NewButton(QWidget* parent, const char* name, const QString& caption) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(caption);
  button->setAutoRaise(true);
  return button;
}

}  // namespace

TFindBar::TFindBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FindBar1"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  auto* label = new QLabel(QStringLiteral("Find:"), this);
  FindText = new QLineEdit(this);
  FindText->setObjectName(QStringLiteral("FindText"));
  label->setBuddy(FindText);
  QToolButton* next = NewButton(this, "FindNextButton", QStringLiteral("Next"));
  QToolButton* previous = NewButton(this, "FindPreviousButton", QStringLiteral("Previous"));
  MatchCaseBox = new QCheckBox(QStringLiteral("Match case"), this);
  MatchCaseBox->setObjectName(QStringLiteral("MatchCase"));
  QToolButton* close = NewButton(this, "FindCloseButton", QString());
  close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  close->setToolTip(QStringLiteral("Close"));
  layout->addWidget(label);
  layout->addWidget(FindText, 1);
  layout->addWidget(next);
  layout->addWidget(previous);
  layout->addWidget(MatchCaseBox);
  layout->addWidget(close);
  FindText->installEventFilter(this);
  connect(next, &QToolButton::clicked, this, [this] { Find(true); });
  connect(previous, &QToolButton::clicked, this, [this] { Find(false); });
  connect(close, &QToolButton::clicked, this, [this] { Close(); });
  // A child hidden explicitly stays hidden when its parent is shown, so the bar waits for Open.
  hide();
}

void TFindBar::Open() {
  show();
  FindText->setFocus(Qt::ShortcutFocusReason);
  // With the old text selected, typing replaces it.
  FindText->selectAll();
}

QString TFindBar::Text() const { return FindText->text(); }

bool TFindBar::MatchCase() const { return MatchCaseBox->isChecked(); }

bool TFindBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched != FindText || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Escape) {
    Close();
    return true;
  }
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    // Enter asks for the next place, Shift+Enter for the one before; Key_Enter is the keypad's
    // key.
    Find(!(key->modifiers() & Qt::ShiftModifier));
    return true;
  }
  // Other keys go on to the field, which edits its text as usual.
  return false;
}

void TFindBar::Find(bool Forward) {
  RunHandler([&] {
    // Calling an empty std::function would throw, so an unset callback is skipped.
    if (OnFind) OnFind(Forward);
  });
}

void TFindBar::Close() {
  hide();
  if (OnClose) OnClose();
}
