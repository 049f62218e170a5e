#include "registrations.h"

#include "text.h"

namespace voltaryx {

namespace {

using vhost::Utf16ToUtf8;

std::string Heading(const vhost::Registration& r) {
    std::string out = Utf16ToUtf8(r.functionText);
    if (!r.IsCommand()) out += "(" + Utf16ToUtf8(r.argumentText) + ")";
    return out;
}

std::string Joined(const std::vector<std::u16string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) out += (i > 0 ? ", " : "") + Utf16ToUtf8(names[i]);
    return out;
}

}  // namespace

std::string ListingText(const std::vector<vhost::Registration>& registrations) {
    std::string out;
    for (const vhost::Registration& r : registrations) {
        out += r.IsCommand() ? "command\t" : "function\t";
        out += Heading(r) + "\t" + Utf16ToUtf8(r.category) + "\t" + Utf16ToUtf8(r.functionHelp) + "\t" +
               Utf16ToUtf8(r.helpTopic) + "\n";
    }
    return out;
}

std::string HelpText(const vhost::Registration& r) {
    std::string out = Heading(r);
    if (r.IsCommand()) out += " (command)";
    out += "\n";
    if (!r.functionHelp.empty()) out += Utf16ToUtf8(r.functionHelp) + "\n";
    const std::vector<std::u16string> names = r.ArgumentNames();
    if (names.size() > 1 && r.argumentHelp.size() == 1) {
        // One help for all the arguments.
        out += "  " + Joined(names) + ": " + Utf16ToUtf8(r.argumentHelp[0]) + "\n";
    } else {
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string help = i < r.argumentHelp.size() ? Utf16ToUtf8(r.argumentHelp[i]) : std::string();
            out += "  " + Utf16ToUtf8(names[i]) + (help.empty() ? "" : ": " + help) + "\n";
        }
    }
    if (!r.category.empty()) out += "Category: " + Utf16ToUtf8(r.category) + "\n";
    if (!r.helpTopic.empty()) out += "Help topic: " + Utf16ToUtf8(r.helpTopic) + "\n";
    // How Excel passes the arguments and takes the result, for the tools
    // that describe the functions to other hosts.
    if (!r.typeText.empty()) out += "Type text: " + Utf16ToUtf8(r.typeText) + "\n";
    return out;
}

const vhost::Registration* FindByName(const std::vector<vhost::Registration>& registrations,
                                      const std::string& nameUtf8) {
    const std::u16string name = vhost::Utf8ToUtf16(nameUtf8);
    for (const vhost::Registration& r : registrations) {
        if (vhost::SameNameIgnoringCase(r.functionText, name)) return &r;
    }
    return nullptr;
}

}  // namespace voltaryx
