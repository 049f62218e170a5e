#include "evaluate.h"

#include <algorithm>

#include "display.h"
#include "names.h"
#include "operators.h"

namespace voltaryx {

namespace {

// out = value, without the copy's work on the empty parts of a number.
void Assign(vhost::Value& out, const vhost::Value& value) {
    const auto bare = [](const vhost::Value& v) {
        return v.text.empty() && v.elements.empty() && v.areas.empty() && v.sheet == decltype(v.sheet){};
    };
    if (value.kind != vhost::Kind::Number || !bare(value) || !bare(out)) {
        out = value;
        return;
    }
    out.kind = value.kind;
    out.number = value.number;
    out.boolean = value.boolean;
    out.error = value.error;
    out.rows = value.rows;
    out.columns = value.columns;
}

void EvaluateInto(vhost::Host& host, const Node& node, size_t depth, Evaluation& scratch, vhost::Value& out);

// An operator's operand: a reference stands for the values of its cells.
// Calls in it use the argument lists from `depth` on, as the calls of an
// argument at that depth do.
void EvaluateOperand(vhost::Host& host, const Node& node, size_t depth, Evaluation& scratch, vhost::Value& out) {
    EvaluateInto(host, node, depth, scratch, out);
    if (out.kind == vhost::Kind::Reference) out = host.Dereference(out);
}

void EvaluateInto(vhost::Host& host, const Node& node, size_t depth, Evaluation& scratch, vhost::Value& out) {
    switch (node.kind) {
        case NodeKind::Constant:
        case NodeKind::Reference:
            // A reference is passed on as one: the called function decides
            // how it takes the cells.
            Assign(out, node.value);
            return;
        case NodeKind::Omitted:
            out = vhost::Value::Missing();
            return;
        case NodeKind::Call: {
            // A deque keeps the lists of the calls around this one in place
            // when it grows.
            if (depth == scratch.arguments.size()) scratch.arguments.emplace_back();
            std::vector<vhost::Value>& arguments = scratch.arguments[depth];
            arguments.resize(node.arguments.size());
            for (size_t i = 0; i < node.arguments.size(); ++i) {
                EvaluateInto(host, node.arguments[i], depth + 1, scratch, arguments[i]);
            }
            const vhost::Host::Function function = host.Bind(node.name);
            if (!function) scratch.calledUnknownName = true;
            out = host.Call(function, arguments);
            return;
        }
        case NodeKind::Group:
            EvaluateInto(host, node.arguments[0], depth, scratch, out);
            return;
        case NodeKind::Operation: {
            // Left to right, each operand's cells read as values.
            EvaluateOperand(host, node.arguments[0], depth, scratch, out);
            vhost::Value right;
            for (size_t i = 1; i < node.arguments.size(); ++i) {
                EvaluateOperand(host, node.arguments[i], depth, scratch, right);
                out = ApplyBinary(node.operators[i - 1], out, right);
            }
            return;
        }
        case NodeKind::Unary:
            EvaluateOperand(host, node.arguments[0], depth, scratch, out);
            for (const Operator op : node.operators) out = ApplyUnary(op, out);
            return;
    }
    out = vhost::Value::Error(xlerrValue);
}

// What a cell holding a formula of this value shows: a formula that is
// only a reference shows what the cells hold.
vhost::Value Shown(vhost::Host& host, vhost::Value value) {
    if (value.kind == vhost::Kind::Reference) return host.Dereference(value);
    return value;
}

// The function a plain call calls.
vhost::Host::Function BindPlainCall(const vhost::Host& host, const PlainCall& call) {
    // A plain call's name is ASCII, its UTF-16 form the same units; names as
    // long as Excel allows are converted on the stack.
    constexpr size_t kLongestName = 255;
    if (call.name.size() > kLongestName) return host.Bind(std::u16string(call.name.begin(), call.name.end()));
    char16_t name[kLongestName];
    std::copy(call.name.begin(), call.name.end(), name);
    return host.Bind(std::u16string_view(name, call.name.size()));
}

}  // namespace

bool CallsOnlyThreadSafe(const vhost::Host& host, const Node& node) {
    if (node.kind == NodeKind::Call && !host.Bind(node.name).ThreadSafe()) return false;
    for (const Node& argument : node.arguments) {
        if (!CallsOnlyThreadSafe(host, argument)) return false;
    }
    return true;
}


vhost::Host::Function BoundNames::Find(const vhost::Host& host, const PlainCall& call) {
    for (const Bound& b : bound_) {
        if (b.name == call.name) return b.function;
    }
    const vhost::Host::Function function = BindPlainCall(host, call);
    if (bound_.size() < kKept) {
        bound_.push_back(Bound{std::string(call.name), function});
    } else {
        bound_[next_] = Bound{std::string(call.name), function};
        next_ = (next_ + 1) % kKept;
    }
    return function;
}

vhost::Value EvaluatePlainCall(vhost::Host& host, vhost::Host::Function function, const PlainCall& call) {
    return Shown(host, host.Call(function, call.arguments));
}

vhost::Value EvaluateCell(vhost::Host& host, const Node& node) {
    Evaluation scratch;
    return EvaluateCell(host, node, scratch);
}

vhost::Value EvaluateCell(vhost::Host& host, const Node& node, Evaluation& scratch) {
    scratch.calledUnknownName = false;
    vhost::Value value;
    EvaluateInto(host, node, 0, scratch, value);
    return Shown(host, std::move(value));
}

bool EvaluateFormulaText(vhost::Host& host, const std::string& formulaUtf8, bool raw, std::string& output,
                         std::string& error, bool references, std::string* note) {
    output.clear();
    error.clear();
    if (note != nullptr) note->clear();
    const Parsed parsed = ParseFormula(formulaUtf8, references);
    if (!parsed.ok) {
        error = FormulaErrorText(parsed.error);
        return false;
    }
    output = DisplayText(EvaluateCell(host, parsed.root), raw);
    if (note != nullptr) *note = UnknownCallText(host, parsed.root);
    return true;
}

std::string FormulaErrorText(const FormulaError& error) {
    return "position " + std::to_string(error.position) + ": " + error.message;
}

}  // namespace voltaryx
