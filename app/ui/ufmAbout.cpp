#include "ufmAbout.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/ui/ansitext.h"
#include "app/ui/pictures.h"

namespace {

constexpr const char* kWebAddress = "https://www.velmora-castrel.example";
constexpr const char* kEmailAddress = "support@velmora-castrel.example";

// A borderless, read-only text on the dialog's own colour.
QPlainTextEdit* PlainLabel(const char* name, QWidget* parent, const QRect& geometry) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setObjectName(QString::fromLatin1(name));
  memo->setGeometry(geometry);
  memo->setReadOnly(true);
  memo->setFrameShape(QFrame::NoFrame);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPalette palette = memo->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  memo->setPalette(palette);
  return memo;
}

}  // namespace

TfmAbout::TfmAbout(std::string ExePath, QWidget* parent) : QDialog(parent), FExePath(std::move(ExePath)) {
  setObjectName(QStringLiteral("fmAbout"));
  setWindowTitle(QStringLiteral("About"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(298, 247);
  // Tahoma, or a face of the same width where it is missing, so that the contact lines fit.
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("FreeSans")});
  font.setPixelSize(11);
  setFont(font);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(8, 8, 281, 193);
  Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);  // etched, as a lowered and a raised bevel draw it

  Image1 = new QLabel(Panel1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(48, 16, 200, 33);
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setPixmap(AboutBanner(devicePixelRatioF()));

  Memo1 = PlainLabel("Memo1", Panel1, QRect(48, 152, 225, 33));
  memVersion = PlainLabel("memVersion", Panel1, QRect(48, 64, 225, 89));
  Memo1->setTabStopDistance(Memo1->fontMetrics().horizontalAdvance(QStringLiteral("Email:")) + 8);
  Memo1->setPlainText(QStringLiteral("Web:\t%1\nEmail:\t%2").arg(QLatin1String(kWebAddress), QLatin1String(kEmailAddress)));

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setGeometry(111, 212, 75, 25);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

  setTabOrder(Memo1, memVersion);
  setTabOrder(memVersion, OKButton);
  OKButton->setFocus();

  FormCreate();
}

TfmAbout::~TfmAbout() { FormDestroy(); }

void TfmAbout::FormCreate() {
  FVersionReader = std::make_unique<TVersionReader>(FExePath);
  const TVersionReader& info = *FVersionReader;
  memVersion->clear();
  for (const std::string* line : {&info.FileDescription(), &info.FileVersion(), &info.FileDate()})
    memVersion->appendPlainText(AnsiToDisplay(*line));
  memVersion->appendPlainText(QString());
  memVersion->appendPlainText(AnsiToDisplay(info.LegalCopyright()));
}

void TfmAbout::FormDestroy() { FVersionReader.reset(); }
