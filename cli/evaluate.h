// Evaluating formula trees with the add-in loaded into a substitute host:
// arguments first, then the call, as Excel calculates a cell.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "formula.h"
#include "host.h"

namespace voltaryx {

// The value a cell holding the formula shows: a reference stands for the
// values of its cells, and a call of a name that is not registered gives
// #NAME?.
vhost::Value EvaluateCell(vhost::Host& host, const Node& node);

// What evaluating keeps for the next formula: the argument lists of the
// calls, one per depth of nesting, whose buffers serve again. One thread
// uses one at a time.
struct Evaluation {
    std::deque<std::vector<vhost::Value>> arguments;
    // Whether the last formula called a name the add-in did not register.
    bool calledUnknownName = false;
};
// EvaluateCell with storage kept from earlier formulas.
vhost::Value EvaluateCell(vhost::Host& host, const Node& node, Evaluation& scratch);

// Whether every call in the tree is of a function the add-in registered
// thread-safe (an unknown name is not).
bool CallsOnlyThreadSafe(const vhost::Host& host, const Node& node);

// The functions of the last few names plain calls spelled, kept for the
// next lines: a batch calls few functions, over and over. Valid while the
// registrations stay as they are, as Host::Function is.
class BoundNames {
public:
    vhost::Host::Function Find(const vhost::Host& host, const PlainCall& call);

private:
    static constexpr size_t kKept = 8;
    struct Bound {
        std::string name;
        vhost::Host::Function function;
    };
    std::vector<Bound> bound_;
    size_t next_ = 0;  // the one to replace when all are taken
};
// The value a cell holding the plain call shows.
vhost::Value EvaluatePlainCall(vhost::Host& host, vhost::Host::Function function, const PlainCall& call);

// Parses, evaluates and displays one formula (UTF-8, optional '='), with
// cell references when `references` is set. When it does not parse,
// answers false with `error` such as "position 7: expected ')'" and
// `output` empty. When it calls a name the add-in did not register (which
// gives #NAME?), `note`, if given, says so for the first such call:
// "position 1: the add-in registered no function ..."; else it is empty.
bool EvaluateFormulaText(vhost::Host& host, const std::string& formulaUtf8, bool raw, std::string& output,
                         std::string& error, bool references = false, std::string* note = nullptr);

// "position 7: expected ')'"
std::string FormulaErrorText(const FormulaError& error);

}  // namespace voltaryx
