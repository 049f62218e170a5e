#include "evaluate.h"

#include "display.h"

namespace voltaryx {

vhost::Value Evaluate(vhost::Host& host, const Node& node) {
    switch (node.kind) {
        case NodeKind::Constant:
            return node.value;
        case NodeKind::Omitted:
            return vhost::Value::Missing();
        case NodeKind::Reference:
            // Passed on as a reference: the called function decides how
            // it takes the cells.
            return node.value;
        case NodeKind::Call: {
            std::vector<vhost::Value> arguments;
            arguments.reserve(node.arguments.size());
            for (const Node& argument : node.arguments) arguments.push_back(Evaluate(host, argument));
            return host.Call(node.name, arguments);
        }
    }
    return vhost::Value::Error(xlerrValue);
}

vhost::Value EvaluateCell(vhost::Host& host, const Node& node) {
    // A formula that is only a reference shows what the cells hold.
    return host.Dereference(Evaluate(host, node));
}

bool EvaluateFormulaText(vhost::Host& host, const std::string& formulaUtf8, bool raw, std::string& output,
                         std::string& error, bool references) {
    output.clear();
    error.clear();
    const Parsed parsed = ParseFormula(formulaUtf8, references);
    if (!parsed.ok) {
        error = FormulaErrorText(parsed.error);
        return false;
    }
    output = DisplayText(EvaluateCell(host, parsed.root), raw);
    return true;
}

std::string FormulaErrorText(const FormulaError& error) {
    return "position " + std::to_string(error.position) + ": " + error.message;
}

}  // namespace voltaryx
