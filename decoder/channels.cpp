#include "decoder/channels.h"

namespace kestrovan {

const ChannelTable& DefaultChannels() {
  static const ChannelTable table = {{
      {"Solar Panel 1    ", "mA"}, {"Solar Panel 2    ", "mA"},      {"Solar Panel 3    ", "mA"},
      {"Solar Panel 4    ", "mA"}, {"Solar Panel 1    ", "C"},       {"Solar Panel 2    ", "C"},
      {"Solar Panel 3    ", "C"},  {"Solar Panel 4    ", "C"},       {"Bus Pow Port Stat", ""},
      {"Startup Counter  ", ""},   {"SC to Ground ID  ", ""},        {"Experiment Phase ", ""},
      {"Payload 1 Temp   ", "mC"}, {"Radiation Value  ", "\xB5Rad"}, {"MHX Current    * ", "mA"},
      {"MHX Voltage    * ", "V"},  {"Battery Voltage  ", "V"},       {"COMM Voltage     ", "V"},
      {"Sensor Voltage   ", "V"},  {"Bus Voltage      ", "V"},       {"Payload Heater I ", "mA"},
      {"Payload Curr     ", "mA"}, {"Bus Data Page    ", ""},        {"RegFile Wrap Cnt ", ""},
      {"Payload Dat Page ", ""},   {"Median Crd Temp  ", "C"},       {"Well Number      ", ""},
      {"TAOS Red LED     ", ""},   {"TAOS Green LED   ", ""},        {"TAOS Blue LED    ", ""},
  }};
  return table;
}

void InitChannels(ChannelTable& channels) {
  channels = DefaultChannels();
}

std::string TrimmedName(const ChannelInfo& channel) {
  const auto end = channel.Name.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : channel.Name.substr(0, end + 1);
}

bool CarriesChannel(int muxSlot, int channel) {
  if (channel >= kFirstFixedChannel) return channel < kChannelCount;
  return channel >= 0 && channel % 4 == muxSlot;
}

}  // namespace kestrovan
