/*
 * Builds the window's texts about limits: the refusal warning, the status line notes, the message
 * when F8 finds nothing, and the folder where the limits dialog starts.
 */
#include "ui/texts/limits_texts.h"

#include <QFileInfo>

namespace kestrovan::ui {

QString LimitsWarningTitle() {
  return QStringLiteral("Limits");
}

QString LimitsRefusedText(const QString& error, bool limitsInForce) {
  // The error comes first, then a blank line, then which limits remain: the earlier ones or none.
  return error + QStringLiteral("\n\n") +
         (limitsInForce ? QStringLiteral("The limits in force stay as they were.")
                        : QStringLiteral("No limits are in force."));
}

QString LimitsInForceText(const QString& path) {
  return QStringLiteral("Limits from ") + path;
}

QString NoLimitsText() {
  return QStringLiteral("No limits");
}

QString NoViolationText(bool after, int frameNumber) {
  return QStringLiteral("No frame %1 frame %2 is beyond its limits")
      .arg(after ? QStringLiteral("after") : QStringLiteral("before"))
      .arg(frameNumber);
}

QString LimitsDialogStart(const QString& limitsPath, const QString& shownPath) {
  // A limits path already chosen wins. Otherwise the shown log's folder is used, so
  // "/data/log.txt" gives "/data", and with neither the result is empty.
  if (!limitsPath.isEmpty()) return limitsPath;
  // Beside the shown log: the sample's limits ship beside the sample log.
  return shownPath.isEmpty() ? QString() : QFileInfo(shownPath).absolutePath();
}

}  // namespace kestrovan::ui
