// The About box: the program's description, version, date and copyright line from the executable's
// version information, two contact lines and a picture.
#pragma once

#include <QDialog>

#include <memory>
#include <string>

#include "app/QueryVersion.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfmAbout : public QDialog {
 public:
  // Reads the version information of the executable at ExePath once (the program passes its own).
  explicit TfmAbout(std::string ExePath, QWidget* parent = nullptr);
  ~TfmAbout() override;

  QFrame* Panel1;
  QPushButton* OKButton;
  QPlainTextEdit* Memo1;
  QLabel* Image1;
  QPlainTextEdit* memVersion;

 private:
  void FormCreate();
  void FormDestroy();

  std::string FExePath;
  std::unique_ptr<TVersionReader> FVersionReader;
};
