#pragma once
// The rows of the SMTP server list of the e-mail settings: a heading, the
// popular providers, a separator, then every provider in alphabetical order.
// A provider row reads "<label> [<server>]".

#include <string>
#include <vector>

// The separator row's marker in the list returned below.
inline constexpr const char* kLEmailProviderSeparator = "";

std::vector<std::string> LEmailProviderRows();
