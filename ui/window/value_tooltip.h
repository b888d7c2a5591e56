#pragma once

#include "decoder/decoder.h"

class QLineEdit;

namespace kestrovan::ui {

// The tooltip of the value box that shows `channel` of `frame`: where its
// number comes from (the raw field, its bytes and digits, the raw integer and
// the calibration; for a channel the frame does not carry, the mux slot that
// carries it), after the whole value when the box is too narrow for it.
// Without a frame (before a log, or beyond the log's frames) only a value too
// wide for the box is its tooltip. Call after the box's text is shown.
void ShowValueToolTip(QLineEdit* box, const kestrovan::FrameRecord* frame, int channel,
                      char decimalSeparator);

}  // namespace kestrovan::ui
