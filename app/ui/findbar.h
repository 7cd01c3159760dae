// The find bar over the pane: what to look for, Next, Previous, Match case, and a close button.
#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;

class TFindBar : public QWidget {
 public:
  explicit TFindBar(QWidget* parent = nullptr);

  // Shows the bar with its text selected and the focus in it.
  void Open();
  QString Text() const;
  bool MatchCase() const;

  // Asked to find the next place (Forward) or the one before.
  std::function<void(bool Forward)> OnFind;
  // The bar was closed (Esc or its close button): the focus goes back to the pane.
  std::function<void()> OnClose;

  QLineEdit* FindText;
  QCheckBox* MatchCaseBox;

 protected:
  // Esc, and Shift+Enter (backwards, as in most find bars), in the text.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Find(bool Forward);
  void Close();
};
