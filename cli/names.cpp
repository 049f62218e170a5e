#include "names.h"

#include <algorithm>

#include "evaluate.h"
#include "text.h"

namespace voltaryx {

namespace {

using vhost::UpperAscii;

// The optimal string alignment distance ignoring ASCII case, or more than
// `bound` when it exceeds it: three rows of the table, work of at most the
// product of the lengths, which the names' 255 characters keep small.
size_t Distance(std::u16string_view a, std::u16string_view b, size_t bound) {
    const size_t n = a.size();
    const size_t m = b.size();
    if ((n > m ? n - m : m - n) > bound) return bound + 1;
    std::vector<size_t> before(m + 1), previous(m + 1), current(m + 1);
    for (size_t j = 0; j <= m; ++j) previous[j] = j;
    for (size_t i = 1; i <= n; ++i) {
        current[0] = i;
        for (size_t j = 1; j <= m; ++j) {
            const char16_t x = UpperAscii(a[i - 1]);
            const bool same = x == UpperAscii(b[j - 1]);
            size_t d = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
            if (i > 1 && j > 1 && x == UpperAscii(b[j - 2]) && UpperAscii(a[i - 2]) == UpperAscii(b[j - 1])) {
                d = std::min(d, before[j - 2] + 1);
            }
            current[j] = d;
        }
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return previous[m];
}

size_t SlipBound(size_t length) {
    if (length <= 4) return 1;
    if (length <= 11) return 2;
    return 3;
}

// The first call in the tree, in reading order, of a name the host did not
// register; null when there is none.
const Node* FirstUnknown(const vhost::Host& host, const Node& node) {
    if (node.kind == NodeKind::Call && !host.Bind(node.name)) return &node;
    for (const Node& argument : node.arguments) {
        if (const Node* found = FirstUnknown(host, argument)) return found;
    }
    return nullptr;
}

std::string CallText(const FunctionNames& names, const Node& call) {
    return FormulaErrorText({call.position, UnknownNameText(names, call.name)});
}

}  // namespace

FunctionNames::FunctionNames(const vhost::Host& host) {
    for (const vhost::Registration& r : host.Registrations()) {
        if (!r.IsCommand()) names_.push_back(r.functionText);
    }
}

std::vector<std::u16string> FunctionNames::Nearest(std::u16string_view name) const {
    const size_t bound = SlipBound(name.size());
    size_t best = bound + 1;
    std::vector<std::u16string> nearest;
    for (const std::u16string& candidate : names_) {
        const size_t d = Distance(name, candidate, bound);
        if (d > bound || d > best) continue;
        if (d < best) nearest.clear();
        best = d;
        nearest.push_back(candidate);
    }
    return nearest;
}

std::string UnknownNameText(const FunctionNames& names, const std::u16string& name) {
    std::string out = "the add-in registered no function " + vhost::Utf16ToUtf8(name);
    const std::vector<std::u16string> nearest = names.Nearest(name);
    for (size_t i = 0; i < nearest.size(); ++i) {
        out += i == 0 ? "; did you mean " : (i + 1 == nearest.size() ? " or " : ", ");
        out += vhost::Utf16ToUtf8(nearest[i]);
    }
    if (!nearest.empty()) out += "?";
    return out;
}

std::string UnknownCallText(const vhost::Host& host, const FunctionNames& names, const Node& root) {
    const Node* call = FirstUnknown(host, root);
    return call == nullptr ? std::string() : CallText(names, *call);
}

std::string UnknownCallText(const vhost::Host& host, const Node& root) {
    const Node* call = FirstUnknown(host, root);
    return call == nullptr ? std::string() : CallText(FunctionNames(host), *call);
}

}  // namespace voltaryx
