/*
 * Creates the form's read-only text boxes and labels at fixed rectangles. Each gets its object
 * name, geometry, font and colours through SetColours, and belongs to its parent.
 */
#include "ui/widgets/form_controls.h"

#include <QLabel>
#include <QLineEdit>

#include "ui/widgets/colours.h"

namespace kestrovan::ui {

QLineEdit* MakeReadOnlyBox(QWidget* parent, const QString& name, QRect geometry, const QFont& font,
                           std::uint32_t background, std::uint32_t textColour) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setGeometry(geometry);
  // Read-only stops typing, but the text can still be selected and copied.
  box->setReadOnly(true);
  box->setFont(font);
  SetColours(box, background, textColour);
  return box;
}

QLabel* MakeLabel(QWidget* parent, const QString& name, QRect geometry, const QFont& font,
                  std::uint32_t background, std::uint32_t textColour) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setGeometry(geometry);
  label->setFont(font);
  SetColours(label, background, textColour);
  return label;
}

}  // namespace kestrovan::ui
