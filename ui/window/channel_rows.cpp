/*
 * Builds the main window's channel groups and rows from the layout tables and updates their value
 * boxes for each frame. The constructor fills the button, name, value and unit arrays that every
 * other method indexes by channel number. ShowFrame resets each box to plain weight and colour,
 * after which MarkBeyondLimits and NoteLimits add to its look and tooltip. A single exclusive
 * button group spans all the groups, so that Highlight keeps at most one option button on.
 */
#include "ui/window/channel_rows.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "ui/texts/window_texts.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/form_controls.h"
#include "ui/widgets/house_style.h"
#include "ui/widgets/text_fitting.h"
#include "ui/widgets/twips.h"
#include "ui/window/value_tooltip.h"
#include "ui/window/window_layout.h"

namespace kestrovan::ui {

namespace {

// Object names such as Text1(3), made from a name and an index.
QString Indexed(const char* name, int index) {
  return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

void SetBold(QLineEdit* box, bool bold) {
  QFont font = box->font();
  // Skips setFont when the weight is already right, leaving the box's font untouched.
  if (font.bold() == bold) return;
  font.setBold(bold);
  box->setFont(font);
}

}  // namespace

ChannelRows::ChannelRows(QWidget* client, QStyle* groupStyle, QObject* parent)
    : QObject(parent), buttonGroup_(new QButtonGroup(this)) {
  using namespace layout;
  // One group box per entry of kGroups; rows refer to their group by index.
  std::array<QGroupBox*, std::size(kGroups)> groups{};
  for (std::size_t g = 0; g < std::size(kGroups); ++g) {
    const GroupSpec& spec = kGroups[g];
    auto* group = new QGroupBox(QLatin1String(spec.caption), client);
    group->setObjectName(QLatin1String(spec.name));
    group->setGeometry(TwipsRect(spec.box.x, spec.box.y, spec.box.width, spec.box.height));
    group->setFont(UiFont(kDefaultPointSize, true));
    // The shared style draws the frame without Fusion's darker fill.
    group->setStyle(groupStyle);
    SetColours(group, kFormGrey, kCaptionGrey);
    groups[g] = group;
  }

  // The buttons sit in different groups but act as one set: one channel at a
  // time is chosen.
  buttonGroup_->setExclusive(true);
  for (int i = 0; i < kChannelCount; ++i) {
    const RowSpec& row = kRows[i];
    const ColumnSpec& col = kColumns[row.column];
    QGroupBox* group = groups[static_cast<std::size_t>(row.group)];
    // The vertical position comes from the row's slot in kRowY, the horizontal positions from its
    // column's spec.
    const int y = kRowY[row.row];

    auto* option = new QRadioButton(group);
    option->setObjectName(Indexed("Option1", i));
    option->setGeometry(TwipsRect(col.option, y, kOptionWidth, kRowHeight));
    option->setAccessibleName(QStringLiteral("Plot channel %1").arg(i));
    SetColours(option, kFormGrey, kBlack);
    // The button's id in the group is its channel number, which idClicked passes on.
    buttonGroup_->addButton(option, i);
    buttons_[Index(i)] = option;

    names_[Index(i)] =
        MakeLabel(group, Indexed("Label1", i), TwipsRect(col.name, y, row.nameWidth, kRowHeight),
                  UiFont(), kFormGrey, kBlack);

    // Value boxes keep a text box's own background until a channel is chosen.
    QLineEdit* value = MakeReadOnlyBox(group, Indexed("Text1", i),
                                       TwipsRect(col.value, y, kValueWidth, kValueHeight), UiFont(),
                                       kFormGrey, kBlack);
    SetBackground(value, VbColor(kTextBoxBackground));
    UseWholeWidth(value);
    values_[Index(i)] = value;

    QLabel* unit =
        MakeLabel(group, Indexed("Label2", i), TwipsRect(col.unit, y, kUnitWidth, kRowHeight),
                  UiFont(), kFormGrey, kBlack);
    if (kGroups[row.group].unitsRightAligned) unit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    units_[Index(i)] = unit;
  }
  connect(buttonGroup_, &QButtonGroup::idClicked, this, &ChannelRows::ButtonClicked);
  // A value box is higher than the rows are apart: the next row's box hides
  // its lower edge.
  for (QLineEdit* value : values_) CentreTextInVisiblePart(value);
}

void ChannelRows::ResetCaptions() {
  for (int i = 0; i < kChannelCount; ++i) {
    // Captions come from the default channel table, each condensed to fit its label.
    const kestrovan::ChannelInfo& channel = kestrovan::DefaultChannels()[Index(i)];
    SetCaption(names_[Index(i)], QString::fromLatin1(channel.Name));
    SetCaption(units_[Index(i)], QString::fromLatin1(channel.Unit));
  }
  values_[0]->clear();
  values_[1]->clear();
}

void ChannelRows::ShowFrame(const kestrovan::FrameRecord& frame, bool inLog,
                            char decimalSeparator) {
  for (int i = 0; i < kChannelCount; ++i) {
    QLineEdit* box = values_[Index(i)];
    // Bold left from an earlier limit mark is removed first, so the text is fitted in the plain
    // weight.
    SetBold(box, false);
    ShowFittedText(box, DisplayValue(i, frame.Values[Index(i)], decimalSeparator));
    // No frame record is passed when the position is past the log.
    ShowValueToolTip(box, inLog ? &frame : nullptr, i, decimalSeparator);
    // Channels the frame does not carry are shown in grey, whatever their value.
    SetTextColour(box, VbColor(frame.Carries(i) ? layout::kBlack : layout::kNotCarriedGrey));
  }
}

void ChannelRows::MarkBeyondLimits(int channel, bool red, const QString& verdict) {
  QLineEdit* box = values_[Index(channel)];
  // Bold as well as coloured: a value beyond its limits stands out without
  // telling colours apart. Fitted again, as bold letters are wider.
  const QString explanation = box->toolTip();
  SetBold(box, true);
  ShowFittedText(box, box->text());
  box->setToolTip(explanation);
  SetTextColour(box, VbColor(red ? layout::kLimitRed : layout::kLimitAmber));
  NoteLimits(channel, verdict);
}

void ChannelRows::NoteLimits(int channel, const QString& note) {
  QLineEdit* box = values_[Index(channel)];
  const QString rest = box->toolTip();
  // Each note goes before the tooltip already there, so the latest comes first: tooltip "x" then
  // note "n" gives "n\nx".
  box->setToolTip(rest.isEmpty() ? note : note + QLatin1Char('\n') + rest);
}

void ChannelRows::Highlight(std::optional<int> channel) {
  if (!channel) {
    // Nothing chosen: every button off; boxes that were highlighted once
    // stay white.
    buttonGroup_->setExclusive(false);
    for (QRadioButton* button : buttons_) button->setChecked(false);
    buttonGroup_->setExclusive(true);
    // Before any highlight the boxes keep their text-box background and are left as they are.
    if (highlighted_) {
      for (QLineEdit* box : values_) SetBackground(box, VbColor(layout::kWhite));
    }
    return;
  }
  highlighted_ = true;
  for (int i = 0; i < kChannelCount; ++i) {
    SetBackground(values_[Index(i)],
                  VbColor(i == *channel ? layout::kSelectedYellow : layout::kWhite));
  }
  buttons_[Index(*channel)]->setChecked(true);
}

}  // namespace kestrovan::ui
