#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <cstdint>

class QLabel;
class QLineEdit;
class QWidget;

namespace kestrovan::ui {

// The form's two kinds of plain control, named (objectName) and placed, with
// their colours as &H00BBGGRR: a text box the user reads but does not type
// into, and a label.
QLineEdit* MakeReadOnlyBox(QWidget* parent, const QString& name, QRect geometry, const QFont& font,
                           std::uint32_t background, std::uint32_t textColour);
QLabel* MakeLabel(QWidget* parent, const QString& name, QRect geometry, const QFont& font,
                  std::uint32_t background, std::uint32_t textColour);

}  // namespace kestrovan::ui
