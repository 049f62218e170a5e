// Between the host's values and the add-in's records: reading what the
// add-in hands the host, and filling records with values, their payloads in
// a storage the caller chooses.
#pragma once

#include <cstddef>

#include "excel_api.h"
#include "scalar.h"
#include "value.h"

namespace vhost {

// Where the records a value becomes keep their payloads: texts, array
// elements and reference blocks. Each answers null when it cannot supply
// one.
class RecordStorage {
public:
    virtual XCHAR* Text(size_t characters) = 0;
    virtual LPXLOPER12 Records(size_t count) = 0;
    virtual XLMREF12* References(size_t areas) = 0;

protected:
    ~RecordStorage() = default;
};

// Fills `record` with `value`, its payload in `storage`. A payload the
// storage cannot supply, and an array inside an array, become #VALUE!.
void FillRecord(const Value& value, XLOPER12& record, RecordStorage& storage);

// Fills `record` with a scalar (a text cut at 32767 characters, its
// characters in `storage`; #VALUE! when the storage cannot supply them).
void FillScalar(const ScalarView& scalar, XLOPER12& record, RecordStorage& storage);

// The records a value becomes for one host call or function call: storage
// taken from this thread's reusable arena, handed back when the scope ends.
// Scopes nest (a callback that calls back into the host opens its own); a
// scope that takes nothing costs nothing.
class CallArena final : public RecordStorage {
public:
    CallArena();
    ~CallArena();
    CallArena(const CallArena&) = delete;
    CallArena& operator=(const CallArena&) = delete;

    // A record holding `value`; null only when no memory is left.
    LPXLOPER12 Make(const Value& value);
    XCHAR* Text(size_t characters) override;
    LPXLOPER12 Records(size_t count) override;
    XLMREF12* References(size_t areas) override;

private:
    void* Take(size_t bytes);
    // This thread's arena and where this scope began in it, once taken from.
    void* arena_ = nullptr;
    size_t used_ = 0;
    void* overflow_ = nullptr;
};

// The value a record holds, as the host reads what the add-in hands it.
// Records of kinds the host does not know, and texts longer than 32767
// characters, read as #VALUE!.
Value ReadRecord(const XLOPER12& record);

}  // namespace vhost
