// The About box: the program's description, version, date and copyright line from the executable's
// version information, two contact lines and a picture. Its layout is a fixed one at its smallest;
// where the text would not fit it (a wider or taller face), the whole box grows in proportion.
#pragma once

#include <QDialog>

#include <memory>
#include <string>

#include "app/version/QueryVersion.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfmAbout : public QDialog {
 public:
  // Reads the version information of the executable at ExePath once (the program passes its own).
  explicit TfmAbout(std::string ExePath, QWidget* parent = nullptr);
  ~TfmAbout() override;

  QFrame* Panel1 = nullptr;
  QPushButton* OKButton = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QLabel* Image1 = nullptr;
  QPlainTextEdit* memVersion = nullptr;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void FormCreate();
  void FormDestroy();
  // Sizes the box to the text as its font lays it out.
  void FitToText();

  std::string FExePath;
  std::unique_ptr<TVersionReader> FVersionReader;
};
