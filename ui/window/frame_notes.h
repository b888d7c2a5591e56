#pragma once

#include <QString>
#include <string_view>

namespace kestrovan::ui {

// What the status line says about frame n when its text is not a whole
// frame: "frame 12: 38 of 50 hex digits", "frame 12: non-hex characters at
// positions 17, 32" (neighbours as a range: "33–34"), or both; "" for a
// whole frame.
QString FrameIntegrityNote(int frameNumber, std::string_view frameText);

}  // namespace kestrovan::ui
