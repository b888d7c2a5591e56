// Fuzz target: arbitrary text as a server archive's URL. libpq's own reading
// of the URL is the judge: whenever it finds a password (or the SSL key's
// password) in it, the program refuses the URL before connecting, and the URL
// as messages show it holds none that libpq could find.
#include <libpq-fe.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "server/server_url.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Whether libpq, reading `url` as the program hands it over, takes a secret
// from it; nothing when libpq refuses the URL altogether.
bool LibpqFindsSecret(const std::string& url, bool& parsed) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(url.c_str(), &error);
  if (error != nullptr) PQfreemem(error);
  parsed = options != nullptr;
  if (options == nullptr) return false;
  bool secret = false;
  for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
    if (o->val != nullptr && o->val[0] != '\0' &&
        (std::strcmp(o->keyword, "password") == 0 || std::strcmp(o->keyword, "sslpassword") == 0)) {
      secret = true;
    }
  }
  PQconninfoFree(options);
  return secret;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrovan;
  // A C string, as the command line hands it over.
  std::string url(reinterpret_cast<const char*>(data), size);
  url = url.c_str();
  const std::string shown = UrlForDisplay(url);
  if (!IsServerUrl(url)) return 0;
  Check(IsServerUrl(shown));
  bool parsed = false;
  if (LibpqFindsSecret(url, parsed)) Check(UrlHoldsPassword(url));
  if (!parsed) return 0;  // libpq refuses it: nothing is sent anywhere
  // What messages show: no secret libpq could read out of it.
  bool shownParsed = false;
  Check(!LibpqFindsSecret(shown, shownParsed));
  Check(!UrlHoldsPassword(shown));
  return 0;
}
