/*
 * Turns the integrity check of one frame's text into its status-line note. The note gives the
 * number of hex digits present when there are too few, and the non-hex positions, with
 * neighbouring positions joined into runs. A whole frame gets an empty note.
 */
#include "ui/window/frame_notes.h"

#include <QStringList>
#include <vector>

#include "decoder/decoder.h"
#include "decoder/hex.h"
#include "ui/texts/window_texts.h"

namespace kestrovan::ui {

namespace {

// The frame-text positions between the first and last non-hex character
// that are not hex digits, as "17, 32" or "17, 33–35".
QString PositionsText(std::string_view frameText, const kestrovan::FrameIntegrity& integrity) {
  // Positions count from 1, hence p - 1. Only characters from the first to the last non-hex one
  // are tested, so hex digits between them are left out.
  std::vector<int> positions;
  for (int p = integrity.FirstNonHex; p <= integrity.LastNonHex; ++p) {
    if (!kestrovan::IsHexDigit(frameText[static_cast<std::size_t>(p - 1)])) positions.push_back(p);
  }
  QStringList runs;
  // A run grows while the next position is one more than the last. For example, positions 17, 33,
  // 34 and 35 give the runs "17" and "33–35".
  for (std::size_t i = 0; i < positions.size();) {
    std::size_t last = i;
    while (last + 1 < positions.size() && positions[last + 1] == positions[last] + 1) ++last;
    runs << (last == i ? QString::number(positions[i])
                       : QStringLiteral("%1\u2013%2").arg(positions[i]).arg(positions[last]));
    i = last + 1;
  }
  return runs.join(QStringLiteral(", "));
}

}  // namespace

QString FrameIntegrityNote(int frameNumber, std::string_view frameText) {
  const kestrovan::FrameIntegrity integrity = kestrovan::CheckFrameText(frameText);
  if (integrity.Whole()) return QString();
  QStringList parts;
  if (integrity.DigitsPresent < kestrovan::kFrameHexDigits) {
    parts << DigitsPresentText(integrity.DigitsPresent, kestrovan::kFrameHexDigits);
  }
  // A single non-hex character gives just its number, passed with false. Two or more go through
  // PositionsText and are passed with true.
  if (integrity.FirstNonHex > 0 && integrity.FirstNonHex == integrity.LastNonHex) {
    parts << NonHexAtText(QString::number(integrity.FirstNonHex), false);
  } else if (integrity.FirstNonHex > 0) {
    parts << NonHexAtText(PositionsText(frameText, integrity), true);
  }
  return FrameNoteText(frameNumber, parts.join(QStringLiteral(", ")));
}

}  // namespace kestrovan::ui
