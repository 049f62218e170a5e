#include "typed_call.h"

#include <array>
#include <utility>

namespace vhost {

namespace {

template <Letter L>
struct Native;
template <>
struct Native<Letter::Double> {
    using Type = double;
    static double From(const Slot& s) { return s.number; }
    static void Into(Outcome& o, double x) { o.number = x; }
};
template <>
struct Native<Letter::Unsigned16> {
    using Type = uint16_t;
    static uint16_t From(const Slot& s) { return s.integer; }
};
template <>
struct Native<Letter::Record> {
    using Type = LPXLOPER12;
    static LPXLOPER12 From(const Slot& s) { return s.record; }
    static void Into(Outcome& o, LPXLOPER12 x) { o.record = x; }
};
template <>
struct Native<Letter::WritableText> {
    using Type = XCHAR*;
    static XCHAR* From(const Slot& s) { return s.writableText; }
    static void Into(Outcome& o, XCHAR* x) { o.writableText = x; }
};

template <Letter Result, Letter... Arguments, size_t... I>
Outcome CallExactly(void* procedure, const Slot* slots, std::index_sequence<I...>) {
    using Procedure = typename Native<Result>::Type(XLL_CALL*)(typename Native<Arguments>::Type...);
    Outcome outcome;
    Native<Result>::Into(outcome, reinterpret_cast<Procedure>(procedure)(Native<Arguments>::From(slots[I])...));
    return outcome;
}

template <Letter Result, Letter... Arguments>
Outcome Call(void* procedure, const Slot* slots) {
    return CallExactly<Result, Arguments...>(procedure, slots, std::make_index_sequence<sizeof...(Arguments)>());
}

// B and H arguments: bit k of Mask set when argument k is H.
constexpr Letter MixedLetter(unsigned mask, size_t k) {
    return ((mask >> k) & 1u) != 0 ? Letter::Unsigned16 : Letter::Double;
}

template <Letter Result, unsigned Mask, size_t... K>
constexpr Trampoline Mixed(std::index_sequence<K...>) {
    return &Call<Result, MixedLetter(Mask, K)...>;
}

// Shapes of n arguments sit at 2^n - 1 + mask.
constexpr size_t MixedCount(size_t index) {
    size_t n = 0;
    while ((size_t{2} << n) - 1 <= index) ++n;
    return n;
}

template <Letter Result, size_t... Index>
constexpr auto MixedTable(std::index_sequence<Index...>) {
    return std::array<Trampoline, sizeof...(Index)>{
        Mixed<Result, static_cast<unsigned>(Index + 1 - (size_t{1} << MixedCount(Index)))>(
            std::make_index_sequence<MixedCount(Index)>())...};
}

constexpr size_t kMixedShapes = (size_t{2} << kMaxMixedArguments) - 1;

template <size_t, Letter L>
constexpr Letter Same = L;

template <Letter Result, size_t... K>
constexpr Trampoline Records(std::index_sequence<K...>) {
    return &Call<Result, Same<K, Letter::Record>...>;
}

template <Letter Result, size_t... N>
constexpr auto RecordsTable(std::index_sequence<N...>) {
    return std::array<Trampoline, sizeof...(N)>{Records<Result>(std::make_index_sequence<N>())...};
}

template <Letter Result>
Trampoline ForResult(const Signature& signature) {
    static constexpr auto mixed = MixedTable<Result>(std::make_index_sequence<kMixedShapes>());
    static constexpr auto records = RecordsTable<Result>(std::make_index_sequence<kMaxCallArguments + 1>());
    const auto& arguments = signature.arguments;
    bool allRecords = !arguments.empty();
    bool allMixed = arguments.size() <= kMaxMixedArguments;
    unsigned mask = 0;
    for (size_t k = 0; k < arguments.size(); ++k) {
        allRecords = allRecords && arguments[k] == Letter::Record;
        allMixed = allMixed && (arguments[k] == Letter::Double || arguments[k] == Letter::Unsigned16);
        if (k < kMaxMixedArguments && arguments[k] == Letter::Unsigned16) mask |= 1u << k;
    }
    if (allMixed) return mixed[(size_t{1} << arguments.size()) - 1 + mask];
    if (allRecords && arguments.size() <= kMaxCallArguments) return records[arguments.size()];
    return nullptr;
}

}  // namespace

Trampoline TrampolineFor(const Signature& signature) {
    switch (signature.result) {
        case Letter::Double:
            return ForResult<Letter::Double>(signature);
        case Letter::Record:
            return ForResult<Letter::Record>(signature);
        case Letter::WritableText:
            if (signature.arguments.size() == 1 && signature.arguments[0] == Letter::WritableText) {
                return &Call<Letter::WritableText, Letter::WritableText>;
            }
            return nullptr;
        case Letter::Unsigned16:
            break;
    }
    return nullptr;
}

}  // namespace vhost
