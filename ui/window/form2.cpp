/*
 * Builds the Info window, which is not modal: a picture, a fixed table of labels laid out in
 * twips, a framed version line and two clickable links. The constructor places every widget once.
 * showEvent centres the window only on its first show, and Escape with no modifier closes it. The
 * window deletes itself on close, so Form1 holds it in a QPointer, which then reads null. A click
 * on the homepage link opens the label's trimmed text through the platform, and a click on the
 * mail link opens it as a mailto: target. Either failure ends in one warning naming the program
 * that could not be started.
 */
#include "ui/window/form2.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>

#include "kestrovan/version.h"
#include "ui/texts/window_texts.h"
#include "ui/widgets/artwork.h"
#include "ui/widgets/clickable_label.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/house_style.h"
#include "ui/widgets/plain_group_frame.h"
#include "ui/widgets/platform.h"
#include "ui/widgets/text_fitting.h"
#include "ui/widgets/twips.h"
#include "ui/widgets/window_placement.h"

namespace kestrovan::ui {

namespace {

constexpr std::uint32_t kBackground = 0x00E0E0E0;
constexpr std::uint32_t kBlack = 0x00000000;
constexpr std::uint32_t kLinkBlue = 0x00FF0000;

// One label of the window as laid out in twips.
struct LabelSpec {
  const char* name;
  int x, y, width, height;
  const char* text;
  double points;
  bool bold;
  std::uint32_t textColour;
};

// Each entry becomes one label parented to the window, with its name set as the objectName.
constexpr LabelSpec kLabels[] = {
    {"Label1", 120, 1680, 4095, 375, "Kestrovan-1 Telemetry Decoder", 12, true, kBlack},
    {"Label3", 120, 2160, 3015, 255, "Ground station telemetry software", kDefaultPointSize, false,
     kBlack},
    {"Label8", 120, 2520, 735, 255, "DK0KSV", kDefaultPointSize, true, kBlack},
    {"Label6", 120, 3720, 855, 255, "Homepage:", kDefaultPointSize, false, kBlack},
    {"Label7", 120, 3960, 615, 255, "e-mail:", kDefaultPointSize, false, kBlack},
};

// Takes a label that already exists, so a plain QLabel and a ClickableLabel share one setup; the
// background is always kBackground and only the text colour varies.
QLabel* MakeLabel(QLabel* label, const char* name, QRect geometry, const QString& text,
                  const QFont& font, std::uint32_t textColour) {
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(geometry);
  label->setFont(font);
  SetCaption(label, text);
  SetColours(label, kBackground, textColour);
  return label;
}

}  // namespace

Form2::Form2(Platform& platform) : platform_(platform) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Info"));
  setWindowIcon(ProgramIcon());
  // Closing deletes the window, so the next Info builds a fresh one.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(Px(4215), Px(4290));
  setFont(UiFont());
  SetColours(this, kBackground, kBlack);

  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("Picture1"));
  // The pixmap is made for the rectangle's size in pixels, so it fills the label exactly.
  const QRect pictureRect = TwipsRect(120, 120, 3900, 1455);
  picture->setGeometry(pictureRect);
  picture->setPixmap(SatellitePicture(pictureRect.size()));

  for (const LabelSpec& spec : kLabels) {
    MakeLabel(new QLabel(this), spec.name, TwipsRect(spec.x, spec.y, spec.width, spec.height),
              QString::fromLatin1(spec.text), UiFont(spec.points, spec.bold), spec.textColour);
  }

  auto* versionBox = new QGroupBox(this);
  versionBox->setObjectName(QStringLiteral("Frame1"));
  // The style is parented to the window, so it lives as long as the box that uses it.
  versionBox->setStyle(new PlainGroupFrameStyle(this));
  versionBox->setGeometry(TwipsRect(360, 2880, 3495, 615));
  SetColours(versionBox, kBackground, kBlack);
  // With version V, stage S and date D the text reads "Version V S    (D)".
  QLabel* version = MakeLabel(new QLabel(versionBox), "Label2", TwipsRect(120, 240, 3255, 255),
                              QStringLiteral("Version %1    (%2)")
                                  .arg(QLatin1String(kestrovan::kVersion) + QLatin1Char(' ') +
                                           QLatin1String(kestrovan::kVersionStage),
                                       QLatin1String(kestrovan::kVersionDate)),
                              UiFont(), kBlack);
  version->setAlignment(Qt::AlignCenter);

  // The two links: blue, underlined, with the pointing hand.
  const QFont linkFont = UiFont(kDefaultPointSize, false, true);
  auto* homepage = new ClickableLabel(this);
  auto* email = new ClickableLabel(this);
  MakeLabel(homepage, "Label4", TwipsRect(1080, 3720, 1815, 255), QLatin1String(kHomepage),
            linkFont, kLinkBlue);
  MakeLabel(email, "Label5", TwipsRect(1080, 3960, 1815, 255), QLatin1String(kEmail), linkFont,
            kLinkBlue);
  for (QLabel* link : {static_cast<QLabel*>(homepage), static_cast<QLabel*>(email)}) {
    link->setCursor(Qt::PointingHandCursor);
  }
  // The slot reads the label's text at click time, so the address opened is whatever the label
  // shows then.
  connect(homepage, &ClickableLabel::clicked, this,
          [this, homepage] { OpenHomepage(homepage->text()); });
  connect(email, &ClickableLabel::clicked, this, [this, email] { SendMail(email->text()); });
}

void Form2::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Centring only on the first show keeps the place the user moved the window to when it is raised
  // again.
  if (!centred_) {
    centred_ = true;
    CentreOnScreen(this);
  }
}

void Form2::keyPressEvent(QKeyEvent* event) {
  // Escape with a modifier held goes on to QWidget's own handling.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void Form2::OpenHomepage(const QString& address) {
  const QString target = address.trimmed();
  // Blanks around the label's text do not reach the shell.
  if (!platform_.ShellOpen(target)) TellNotOpened(target, WebBrowserName());
}

void Form2::SendMail(const QString& address) {
  // The warning names the address without its surrounding blanks.
  if (!platform_.ShellOpen(QStringLiteral("mailto:") + address)) {
    TellNotOpened(address.trimmed(), MailProgramName());
  }
}

// Both links end here on failure: one warning under OpenLinkTitle, naming the handler program and
// the address.
void Form2::TellNotOpened(const QString& address, const QString& handler) {
  platform_.Warn(this, OpenLinkTitle(), NoHandlerText(handler, address));
}

}  // namespace kestrovan::ui
