#pragma once

#include <QWidget>

#include "ui/widgets/platform.h"

namespace kestrovan::ui {

// The about window: picture, title, credits, version line and the two links
// that the desktop opens. Escape closes it, as its title-bar button does. It
// deletes itself when closed; the main window creates a new one on the next
// "Info" click.
class Form2 : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kHomepage = "https://kestrovan.org/";
  static constexpr const char* kEmail = "telemetry@kestrovan.org";

  explicit Form2(Platform& platform);

  // The link actions; the labels' clicks call them with the labels' texts.
  // When the desktop cannot open the address, a message gives it to copy.
  void OpenHomepage(const QString& address);
  void SendMail(const QString& address);

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void TellNotOpened(const QString& address, const QString& handler);

  Platform& platform_;
  bool centred_ = false;
};

}  // namespace kestrovan::ui
