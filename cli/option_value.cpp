/*
 * Splits a command-line option into its name and value, taking the value after '=' or, failing
 * that, from the following argument.
 */
#include "cli/option_value.h"

namespace kestrovan {

std::string_view OptionName(const std::string& arg) {
  return std::string_view(arg).substr(0, arg.find('='));
}

std::string TakeOptionValue(const std::vector<std::string>& args, std::size_t& i) {
  const std::string& arg = args[i];
  const std::size_t equals = arg.find('=');
  if (equals != std::string::npos) return arg.substr(equals + 1);
  return i + 1 < args.size() ? args[++i] : "";
}

}  // namespace kestrovan
