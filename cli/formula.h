// Formulas as the command line takes them: a call of a registered function
// whose arguments are constants, array constants, omitted arguments and
// further calls, read into a tree that the evaluator walks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "value.h"

namespace voltaryx {

// Excel's own limits on what one formula may hold.
constexpr size_t kMaxFormulaCharacters = 8192;
constexpr size_t kMaxTextCharacters = 255;
constexpr int kMaxNestedCalls = 64;

enum class NodeKind {
    Constant,  // a number, text, boolean, error or array constant in `value`
    Omitted,   // an argument left out, as in CR(1,)
    Call,      // `name` called with `arguments`
    Reference, // a cell or a rectangle of cells (A1, A1:B10) in `value`
};

struct Node {
    NodeKind kind = NodeKind::Constant;
    vhost::Value value;
    std::u16string name;
    std::vector<Node> arguments;
    size_t position = 0;  // 1-based character position where the node starts
};

// Why a text is not a formula: the 1-based character position (characters
// are Unicode code points) and what was expected there.
struct FormulaError {
    size_t position = 0;
    std::string message;
};

struct Parsed {
    bool ok = false;
    Node root;
    FormulaError error;
};

// A whole formula, UTF-8, with an optional leading '='. Cell references are
// read only when `references` is set (a sheet is loaded); otherwise one is
// an error of the formula.
Parsed ParseFormula(const std::string& utf8, bool references = false);
// The same into `parsed`, whose storage from an earlier formula is reused:
// for reading many formulas one after another.
void ParseFormula(std::string_view utf8, bool references, Parsed& parsed);
// One argument of the function form: an expression without '='; an empty
// text is an omitted argument.
Parsed ParseArgument(const std::string& utf8, bool references = false);

// The most common formula, a call whose arguments are plain numbers, as
// CR(0.1,50) or =RCDT(1000,4.7,10,-2.5e-3): read straight from its bytes,
// with no tree, into storage kept for the next one.
struct PlainCall {
    std::string_view name;                // in the text read
    std::vector<vhost::Value> arguments;  // numbers, as the parser reads them
};
// Whether the text is such a call, read into `call`; false for any other
// text (spaces included), which ParseFormula reads.
bool ReadPlainCall(std::string_view text, PlainCall& call);

// The zero-based cell of a name such as "B10" or "xfd1048576", if it is one.
bool CellName(const std::u16string& name, vhost::Area& cell);
// Whether a text is a function name as formulas spell it.
bool IsFunctionName(const std::string& utf8);

// The canonical text of a tree: no spaces, texts quoted, numbers in their
// shortest round-trip form. Parsing the text gives the same tree.
std::string FormulaText(const Node& node);

}  // namespace voltaryx
