// A host of the fuzz targets' own for the targets that link the add-in's
// objects: it answers each host call the way the fuzz input says (filled,
// failed, not calculated, of another kind, or success with nothing filled),
// keeps accounts of the memory it hands out, and checks that every piece
// comes back exactly once through xlFree.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "excel_api.h"
#include "fuzz_input.h"

namespace fuzzing {

enum class Answer { Filled, Uncalculated, Failed, OtherKind, Unfilled };

// How the host answered one xlCoerce, for the targets' own reckoning.
struct CoerceAnswer {
    Answer answer = Answer::Failed;
    // A filled answer: the array's elements as handed out, or the integer.
    std::vector<XLOPER12> elements;
    int32_t integer = 0;
};

// Records that "Excel" owns for the duration of one call: arguments and
// their payloads, each payload in a block of its own exact size so that
// reading past it is seen.
class Records {
public:
    LPXLOPER12 New(size_t count = 1);
    XCHAR* Text(size_t characters);
    XLMREF12* References(uint16_t areas);
    // How many characters a text made here holds after its count.
    size_t Stored(const XCHAR* text) const;
    void Clear();

private:
    std::deque<std::vector<XLOPER12>> records_;
    std::deque<std::vector<XCHAR>> texts_;
    std::deque<std::vector<unsigned char>> references_;
};

// An arbitrary record as the input spells it: every kind, texts (with a
// count that may exceed the characters, unless left out), references of any
// size, arrays whose counts need not match their elements.
LPXLOPER12 ArbitraryRecord(Input& input, Records& records, bool insideArray = false);

class OwnHost {
public:
    // Starts one fuzz input: answers come from `input`.
    void Begin(Input& input);
    // Every block handed out came back.
    void End();

    int Serve(int function, int count, LPXLOPER12* arguments, LPXLOPER12 result);

    std::vector<CoerceAnswer> coercions;
    int registrations = 0;
    bool registrationFilled = false;
    double registrationId = 0;
    bool nameFilled = false;

private:
    Answer ChooseAnswer();
    void* NewBlock(size_t bytes);
    XCHAR* NewText(const char16_t* text, size_t length);
    void FillArray(LPXLOPER12 result);
    void FillOtherKind(LPXLOPER12 result, uint32_t asked);
    void GiveBack(void* block);
    int ServeCoerce(int count, LPXLOPER12* arguments, LPXLOPER12 result);
    int ServeGetName(LPXLOPER12 result);
    int ServeRegister(int count, LPXLOPER12* arguments, LPXLOPER12 result);
    int ServeFree(int count, LPXLOPER12* arguments);

    Input* input_ = nullptr;
    std::vector<void*> blocks_;
};

extern OwnHost g_host;

// Fills the stack below the caller with a pattern, so that a record the
// module declares and reads without the host having filled it is seen
// holding the pattern.
void PaintStack();
constexpr uint32_t kPaintedType = 0xA5A5A5A5u;

// Installs g_host as the module's host entry.
void InstallOwnHost();

}  // namespace fuzzing
