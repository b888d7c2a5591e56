/*
 * Builds a value box's tooltip from two parts: the box's whole text when it is too wide to show,
 * then the frame's explanation of the channel's value, one per line.
 */
#include "ui/window/value_tooltip.h"

#include <QLineEdit>
#include <string>

#include "report/value_explanation.h"
#include "ui/widgets/text_fitting.h"

namespace kestrovan::ui {

void ShowValueToolTip(QLineEdit* box, const kestrovan::FrameRecord* frame, int channel,
                      char decimalSeparator) {
  // Empty when the text fits, so a fitting value adds nothing to the tooltip.
  const QString wholeValue = TextFits(box, box->text()) ? QString() : box->text();
  if (frame == nullptr) {
    box->setToolTip(wholeValue);
    return;
  }
  // Latin-1, like the channel table's units ("µRad").
  const std::string explanation = kestrovan::ExplainValue(*frame, channel, decimalSeparator);
  const QString text =
      QString::fromLatin1(explanation.data(), static_cast<qsizetype>(explanation.size()));
  box->setToolTip(wholeValue.isEmpty() ? text : wholeValue + QLatin1Char('\n') + text);
}

}  // namespace kestrovan::ui
