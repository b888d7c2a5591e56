#pragma once

#include <string>
#include <string_view>

namespace kestrovan {

// True for an archive on a PostgreSQL server: a URL of libpq's form
// postgresql://[user@][host][:port][/database][?parameter=value&...]
// (or postgres://).
bool IsServerUrl(std::string_view text);

// True when the URL holds a password as libpq reads it (user:password@, a
// '?' in the password too; password= or sslpassword= among its parameters,
// %XX in their names too): it would show in the process list and the shell's
// history, so the program refuses it and libpq finds the password itself.
bool UrlHoldsPassword(std::string_view url);

// The URL as messages show it: without a password, should one be in it.
std::string UrlForDisplay(std::string_view url);

// The usage error for a URL that holds a password.
std::string PasswordInUrlText();

}  // namespace kestrovan
