// Every registered worksheet function through the substitute host, with
// arguments from raw bits: doubles of any bit pattern, 16-bit selectors of
// any value, and for ResistorParallel values of every kind. What must hold:
// a double function answers a finite number, or #NUM! for one that is not
// finite, as Excel shows it; a record function answers one of the result
// kinds (a finite number, #VALUE!, a text of at most 48 characters, a
// column of three numbers; #NUM! for a number that is not finite;
// ResistorParallel also an error it was given),
// the record is handed back to xlAutoFree12 exactly once, and all host
// memory comes back.
#include <cmath>
#include <vector>

#include "loaded_module.h"

namespace {

using vhost::Kind;
using vhost::Value;

constexpr size_t kMaxResultText = 48;

const std::vector<vhost::Registration>& Functions() {
    static const std::vector<vhost::Registration> functions = [] {
        std::vector<vhost::Registration> all;
        for (const vhost::Registration& r : fuzzing::LoadedModule().Registrations()) {
            if (r.macroType == u"1") all.push_back(r);
        }
        if (all.empty()) fuzzing::Violated("no worksheet function registered");
        return all;
    }();
    return functions;
}

Value RecordArgument(fuzzing::Input& input) {
    switch (input.Choice(7)) {
        case 0: return Value::Number(input.Double());
        case 1: return Value::Error(static_cast<int32_t>(input.Choice(64)));
        case 2: return Value::Missing();
        case 3: return Value::Text(u"12");
        case 4: return Value::Boolean(input.Choice(2));
        case 5: {
            const int32_t rows = 1 + static_cast<int32_t>(input.Choice(3));
            const int32_t columns = 1 + static_cast<int32_t>(input.Choice(3));
            std::vector<Value> elements;
            for (int32_t i = 0; i < rows * columns; ++i) {
                elements.push_back(input.Choice(4) ? Value::Number(input.Double()) : Value::Empty());
            }
            return Value::Array(rows, columns, std::move(elements));
        }
        default: return Value::Number(1 + input.Byte());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::Input input(data, size);
    vhost::Host& host = fuzzing::LoadedModule();
    const auto& functions = Functions();
    const vhost::Registration& f = functions[input.Choice(static_cast<unsigned>(functions.size()))];
    std::vector<Value> arguments;
    bool errorGiven = false;
    for (const vhost::Letter letter : f.signature.arguments) {
        switch (letter) {
            case vhost::Letter::Double: arguments.push_back(Value::Number(input.Double())); break;
            case vhost::Letter::Unsigned16: arguments.push_back(Value::Number(input.U16())); break;
            case vhost::Letter::Record:
                arguments.push_back(RecordArgument(input));
                errorGiven = errorGiven || arguments.back().kind == Kind::Error;
                break;
            case vhost::Letter::WritableText: arguments.push_back(Value::Text(u"")); break;
        }
    }
    const long released = host.GetAccounts().resultsReleased;
    const Value result = host.Call(f.functionText, arguments);
    const long handedBack = host.GetAccounts().resultsReleased - released;
    if (f.signature.result == vhost::Letter::Double) {
        // A double that is not finite reaches the cell as #NUM!.
        FUZZ_CHECK((result.kind == Kind::Number && std::isfinite(result.number)) ||
                       (result.kind == Kind::Error && result.error == xlerrNum),
                   "a double function answered something else");
        FUZZ_CHECK(handedBack == 0, "a double function's call handed a record back");
    } else {
        FUZZ_CHECK(handedBack == 1, "the result record was not handed back exactly once");
        switch (result.kind) {
            case Kind::Number:
                FUZZ_CHECK(std::isfinite(result.number), "a number result that is not finite");
                break;
            case Kind::Error:
                FUZZ_CHECK(result.error == xlerrValue || result.error == xlerrNum || errorGiven,
                           "an error other than #VALUE! or the #NUM! of a number that is not finite");
                break;
            case Kind::Text:
                FUZZ_CHECK(result.text.size() <= kMaxResultText, "a text result longer than 48 characters");
                break;
            case Kind::Array:
                FUZZ_CHECK(result.rows == 3 && result.columns == 1, "an array result that is not 3 by 1");
                for (const Value& e : result.elements) {
                    FUZZ_CHECK((e.kind == Kind::Number && std::isfinite(e.number)) ||
                                   (e.kind == Kind::Error && e.error == xlerrNum),
                               "an array result element that is neither a number nor #NUM!");
                }
                break;
            default:
                fuzzing::Violated("a result of none of the result kinds");
        }
    }
    fuzzing::CheckHostMemory(host);
    return 0;
}
