#include "server/server_url.h"

#include <algorithm>
#include <string>

namespace kestrovan {

namespace {

constexpr std::string_view kSchemes[] = {"postgresql://", "postgres://"};

struct UrlParts {
  std::size_t userStart = 0;                   // after "scheme://"
  std::size_t at = std::string_view::npos;     // the '@' ending the user part, if any
  std::size_t query = std::string_view::npos;  // the '?', if any
};

// Where libpq's parameters begin (their '?'), reading the hosts from `p` on
// as it does: each a name, or an address in brackets that may hold '/' and
// '?', with its port, then the database.
std::size_t ParametersStart(std::string_view url, std::size_t p) {
  constexpr auto npos = std::string_view::npos;
  for (;;) {
    if (p < url.size() && url[p] == '[') {
      p = url.find(']', p);
      if (p == npos) return npos;  // libpq refuses such a URL
      ++p;
    } else {
      p = url.find_first_of(":/?,", p);
    }
    if (p < url.size() && url[p] == ':') p = url.find_first_of("/?,", p);
    if (p >= url.size()) return npos;
    if (url[p] != ',') break;
    ++p;
  }
  return url.find('?', p);
}

UrlParts Split(std::string_view url) {
  UrlParts parts;
  for (std::string_view scheme : kSchemes) {
    if (url.substr(0, scheme.size()) == scheme) parts.userStart = scheme.size();
  }
  // libpq reads the user and password up to the first '@' before any '/',
  // a '?' among them too ("u:p?x@host": password "p?x"), and the parameters
  // after the hosts that follow. The user part runs on to the last '@'
  // before the path or the parameters, so that a password holding an '@'
  // is found and hidden whole.
  const std::size_t pathStart = url.find('/', parts.userStart);
  const std::size_t firstAt = url.substr(0, pathStart).find('@', parts.userStart);
  parts.query =
      ParametersStart(url, firstAt == std::string_view::npos ? parts.userStart : firstAt + 1);
  const std::size_t at = url.rfind('@', std::min({pathStart, parts.query, url.size()}));
  if (at != std::string_view::npos && at >= parts.userStart) parts.at = at;
  return parts;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A parameter's keyword as libpq reads it: %XX stands for its byte.
std::string DecodedKeyword(std::string_view parameter) {
  const std::string_view keyword = parameter.substr(0, parameter.find('='));
  std::string decoded;
  for (std::size_t i = 0; i < keyword.size(); ++i) {
    if (keyword[i] == '%' && i + 2 < keyword.size() && HexDigit(keyword[i + 1]) >= 0 &&
        HexDigit(keyword[i + 2]) >= 0) {
      decoded += static_cast<char>(HexDigit(keyword[i + 1]) * 16 + HexDigit(keyword[i + 2]));
      i += 2;
    } else {
      decoded += keyword[i];
    }
  }
  return decoded;
}

// Whether `parameter` ("password=...", "sslpassword=...", spelt with %XX or
// not) gives a password: the server's, or that of the SSL client key.
bool IsPasswordParameter(std::string_view parameter) {
  const std::string keyword = DecodedKeyword(parameter);
  return keyword == "password" || keyword == "sslpassword";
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
