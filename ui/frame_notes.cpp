/*
 * Describes in words what is missing or wrong in a frame that is not whole, and gives an empty
 * string for a whole one.
 */
#include "ui/frame_notes.h"

#include <QStringList>

namespace kestrovan::ui {

QString FrameIntegrityNote(int frameNumber, const kestrovan::FrameIntegrity& integrity) {
  if (integrity.Whole()) return QString();
  QStringList parts;
  if (integrity.DigitsPresent < kestrovan::kFrameHexDigits) {
    parts << QStringLiteral("%1 of %2 hex digits")
                 .arg(integrity.DigitsPresent)
                 .arg(kestrovan::kFrameHexDigits);
  }
  // A single bad position is named alone and a range is named as a span. First 5 and last 5 give
  // "a non-hex character at position 5"; 5 and 9 give "positions 5–9". A FirstNonHex of 0 adds
  // nothing.
  if (integrity.FirstNonHex == integrity.LastNonHex && integrity.FirstNonHex > 0) {
    parts << QStringLiteral("a non-hex character at position %1").arg(integrity.FirstNonHex);
  } else if (integrity.FirstNonHex > 0) {
    parts << QStringLiteral("non-hex characters at positions %1\u2013%2")
                 .arg(integrity.FirstNonHex)
                 .arg(integrity.LastNonHex);
  }
  return QStringLiteral("frame %1: %2").arg(frameNumber).arg(parts.join(QStringLiteral(", ")));
}

}  // namespace kestrovan::ui
