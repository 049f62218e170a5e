// What the add-in registered, as --list and --help show it.
#pragma once

#include <string>
#include <vector>

#include "host.h"

namespace voltaryx {

// One line per registration, fields separated by tabs: "function" or
// "command", the name with its argument names in parentheses (commands: the
// name alone), the category, the function help and the help topic.
std::string ListingText(const std::vector<vhost::Registration>& registrations);

// What Excel's function wizard shows: name and arguments, the function help,
// each argument with its help, the category and the help topic; then the
// type text it was registered with.
std::string HelpText(const vhost::Registration& registration);

// The registration of a function or command name, ignoring case; null when
// there is none.
const vhost::Registration* FindByName(const std::vector<vhost::Registration>& registrations,
                                      const std::string& nameUtf8);

}  // namespace voltaryx
