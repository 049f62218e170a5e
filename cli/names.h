// Calls of names the add-in did not register: which call of a formula is
// one, and the registered function names that its name is probably a slip
// of, for "did you mean" in the tool's message.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formula.h"
#include "host.h"

namespace voltaryx {

class FunctionNames {
public:
    // The names of the functions (not the commands) the host has registered.
    explicit FunctionNames(const vhost::Host& host);
    // The registered names nearest to `name`, ignoring case, in
    // registration order: those the fewest edits away (a character added,
    // left out, changed, or two neighbours swapped), when that is few
    // enough for a slip: one edit for names of up to 4 characters, two up
    // to 11, three beyond. None when no name is that near.
    std::vector<std::u16string> Nearest(std::u16string_view name) const;

private:
    std::vector<std::u16string> names_;
};

// What the tool says about a call of a name the host did not register:
// "the add-in registered no function WidthConstraint; did you mean
// WidthConstaint?"
std::string UnknownNameText(const FunctionNames& names, const std::u16string& name);

// The same for the first such call in the formula, in reading order, after
// its position: "position 1: the add-in registered ..."; empty when there
// is none. Without `names`, the registered names are read only when there
// is such a call.
std::string UnknownCallText(const vhost::Host& host, const FunctionNames& names, const Node& root);
std::string UnknownCallText(const vhost::Host& host, const Node& root);

}  // namespace voltaryx
