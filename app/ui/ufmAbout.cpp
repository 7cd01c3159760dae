#include "app/ui/ufmAbout.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <utility>

#include "app/ui/pictures.h"
#include "app/window/abouttext.h"
#include "app/window/displaytext.h"

namespace {

// The layout at its smallest: the box; the panel, and in it the banner, the version lines and the
// contact lines; OK.
constexpr QSize kBoxSize(298, 247);
constexpr QRect kPanel(8, 8, 281, 193);
constexpr QRect kImage(48, 16, 200, 33);
constexpr QRect kVersion(48, 64, 225, 89);
constexpr QRect kContacts(48, 152, 225, 33);
constexpr QRect kOKButton(111, 212, 75, 25);

// A borderless, read-only text on the dialog's own colour.
QPlainTextEdit* PlainLabel(const char* name, QWidget* parent) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setObjectName(QString::fromLatin1(name));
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

// The room Memo's text takes as the edit lays it out: a line to a paragraph, leading included, the
// document's margin all round.
QSizeF TextRoom(const QPlainTextEdit& Memo) {
  const QTextDocument& document = *Memo.document();
  qreal width = 0;
  qreal height = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    QTextLayout layout(block.text(), document.defaultFont());
    layout.setTextOption(document.defaultTextOption());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLeadingIncluded(true);
    layout.endLayout();
    width = std::max(width, line.naturalTextWidth());
    height += line.height();
  }
  const qreal margins = 2 * document.documentMargin();
  // The edit lets its first line be scrolled away unless a pixel is left below the bottom margin.
  return {width + margins, height + margins + 1};
}

// Rect grown by Scale from the layout's origin, rounded outwards so that no part of it is smaller
// than Scale makes it.
QRect Scaled(const QRect& Rect, qreal Scale) {
  return QRectF(Rect.x() * Scale, Rect.y() * Scale, Rect.width() * Scale, Rect.height() * Scale).toAlignedRect();
}

}  // namespace

TfmAbout::TfmAbout(std::string ExePath, QWidget* parent) : QDialog(parent), FExePath(std::move(ExePath)) {
  setObjectName(QStringLiteral("fmAbout"));
  setWindowTitle(QStringLiteral("About"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // Tahoma, or a face of about its width where it is missing; FitToText grows the box for a wider one.
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("FreeSans")});
  font.setPixelSize(11);
  setFont(font);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);  // etched, as a lowered and a raised bevel draw it

  Image1 = new QLabel(Panel1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setPixmap(AboutBanner(devicePixelRatioF()));

  Memo1 = PlainLabel("Memo1", Panel1);
  memVersion = PlainLabel("memVersion", Panel1);
  Memo1->setPlainText(QString::fromStdU16String(DisplayLines16(AboutContactLines(), u"\n")));

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

  setTabOrder(Memo1, memVersion);
  setTabOrder(memVersion, OKButton);
  OKButton->setFocus();

  FormCreate();
  FitToText();
}

TfmAbout::~TfmAbout() { FormDestroy(); }

void TfmAbout::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // The constructor sets the font before the controls exist, and fits them itself.
  if (event->type() == QEvent::FontChange && OKButton) FitToText();
}

// The whole layout grows by one factor, so that it keeps its proportions and order, and only by as
// much as the text that fits worst needs.
void TfmAbout::FitToText() {
  Memo1->setTabStopDistance(Memo1->fontMetrics().horizontalAdvance(QLatin1String(AboutContactLabel)) + 8);
  qreal scale = 1;
  for (const auto& [memo, room] : {std::pair{memVersion, kVersion.size()}, std::pair{Memo1, kContacts.size()}}) {
    const QSizeF text = TextRoom(*memo);
    scale = std::max({scale, text.width() / room.width(), text.height() / room.height()});
  }
  setFixedSize(qCeil(kBoxSize.width() * scale), qCeil(kBoxSize.height() * scale));
  Panel1->setGeometry(Scaled(kPanel, scale));
  Image1->setGeometry(Scaled(kImage, scale));
  memVersion->setGeometry(Scaled(kVersion, scale));
  Memo1->setGeometry(Scaled(kContacts, scale));
  OKButton->setGeometry(Scaled(kOKButton, scale));
}

void TfmAbout::FormCreate() {
  FVersionReader = std::make_unique<TVersionReader>(FExePath);
  const TVersionReader& info = *FVersionReader;
  memVersion->setPlainText(QString::fromStdU16String(DisplayLines16(AboutVersionLines(info), u"\n")));
}

void TfmAbout::FormDestroy() { FVersionReader.reset(); }
