#include "server/server_url.h"

namespace kestrovan {

namespace {

constexpr std::string_view kSchemes[] = {"postgresql://", "postgres://"};

struct UrlParts {
  std::size_t userStart = 0;                   // after "scheme://"
  std::size_t at = std::string_view::npos;     // the '@' ending the user part, if any
  std::size_t query = std::string_view::npos;  // the '?', if any
};

UrlParts Split(std::string_view url) {
  UrlParts parts;
  for (std::string_view scheme : kSchemes) {
    if (url.substr(0, scheme.size()) == scheme) parts.userStart = scheme.size();
  }
  parts.query = url.find('?', parts.userStart);
  const std::size_t pathStart = url.find('/', parts.userStart);
  const std::size_t authorityEnd = std::min(pathStart, parts.query);
  const std::size_t at =
      url.rfind('@', authorityEnd == std::string_view::npos ? url.size() : authorityEnd);
  if (at != std::string_view::npos && at >= parts.userStart) parts.at = at;
  return parts;
}

// Whether `parameter` ("password=...") is the password parameter.
bool IsPasswordParameter(std::string_view parameter) {
  return parameter.substr(0, 9) == "password=";
}

}  // namespace

bool IsServerUrl(std::string_view text) {
  for (std::string_view scheme : kSchemes) {
    if (text.substr(0, scheme.size()) == scheme) return true;
  }
  return false;
}

bool UrlHoldsPassword(std::string_view url) {
  const UrlParts parts = Split(url);
  if (parts.at != std::string_view::npos &&
      url.substr(parts.userStart, parts.at - parts.userStart).find(':') != std::string_view::npos) {
    return true;
  }
  if (parts.query == std::string_view::npos) return false;
  std::string_view rest = url.substr(parts.query + 1);
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    if (IsPasswordParameter(rest.substr(0, amp))) return true;
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return false;
}

std::string UrlForDisplay(std::string_view url) {
  const UrlParts parts = Split(url);
  std::string shown(url.substr(0, parts.userStart));
  std::size_t from = parts.userStart;
  if (parts.at != std::string_view::npos) {
    const std::string_view user = url.substr(parts.userStart, parts.at - parts.userStart);
    shown += user.substr(0, user.find(':'));
    from = parts.at;
  }
  const std::size_t end = parts.query == std::string_view::npos ? url.size() : parts.query;
  shown += url.substr(from, end - from);
  if (parts.query == std::string_view::npos) return shown;
  std::string_view rest = url.substr(parts.query + 1);
  char separator = '?';
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view parameter = rest.substr(0, amp);
    if (!IsPasswordParameter(parameter) && !parameter.empty()) {
      shown += separator;
      shown += parameter;
      separator = '&';
    }
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return shown;
}

std::string PasswordInUrlText() {
  return "an archive URL must not hold a password (it would show in the process list): "
         "libpq reads it from ~/.pgpass, PGPASSWORD or a service file";
}

}  // namespace kestrovan
