#pragma once

#include <QString>

namespace kestrovan::ui {

// What only the window says about limits (the verdicts and the frame's note
// are both programs' texts, in report/limit_texts.h).

// The title of the warning about a limits file that cannot be used.
QString LimitsWarningTitle();
// "FILE:LINE:COLUMN: reason" and what stays in force: the limits before, or none.
QString LimitsRefusedText(const QString& error, bool limitsInForce);
// The status line's note once limits are in force or gone:
// "Limits from /home/op/limits.toml", "No limits".
QString LimitsInForceText(const QString& path);
QString NoLimitsText();
// F8 or Shift+F8 found nothing: "No frame after frame 12 is beyond its
// limits" ("before" for Shift+F8).
QString NoViolationText(bool after, int frameNumber);
// The Settings > Limits... dialog's start, the limits file's folder.
QString LimitsDialogStart(const QString& limitsPath, const QString& shownPath);

}  // namespace kestrovan::ui
