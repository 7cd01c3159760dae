// A status bar field whose text may be longer than the room it has: it is drawn shortened in the
// middle ("Listening on UDP 0.0.0.0:162; tra…ords waiting"), so that its start and its end stay
// readable, with the whole text as its tooltip; text() stays the whole text.
#pragma once

#include <QLabel>

class TStatusLabel : public QLabel {
 public:
  explicit TStatusLabel(QWidget* parent = nullptr);

  void SetText(const QString& Text);
  // The text as drawn at the label's present width.
  QString ShownText() const;

  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};
