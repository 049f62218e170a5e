// The registrations the add-in made, found by function text in constant
// time, ignoring case as Excel does. An entry never changes once made: a
// registration of the same function text again makes a new entry and a new
// table, published at once, while calls in flight keep what they found.
// Entries and tables live until Clear, so finding takes no lock.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host.h"
#include "type_text.h"
#include "typed_call.h"

namespace vhost {

struct Entry {
    Registration registration;
    void* address = nullptr;
    Trampoline call = nullptr;
    size_t recordArguments = 0;  // how many arguments are U
    bool numbersOnly = false;    // every argument B or H: no records to make
    bool command = false;        // macro type 2
};

class Registry {
public:
    Registry();
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The entry of a function text, or null. Takes no lock.
    const Entry* Find(std::u16string_view functionText) const;
    // Adds an entry, or replaces the one of the same function text keeping
    // its identifier; answers the identifier, or 0 when out of memory.
    double Add(Entry entry);
    // The registrations in the order they were first made.
    std::vector<Registration> All() const;
    // Forgets every entry; only while no call runs.
    void Clear();

private:
    // Open addressing over a power-of-two table at most half full, each
    // slot with the hash of the case-folded function text.
    struct Slot {
        uint64_t hash = 0;
        const Entry* entry = nullptr;
    };
    struct Table {
        std::vector<Slot> slots;
        std::vector<const Entry*> inOrder;
        const Entry* Find(std::u16string_view functionText) const;
        void Index();
    };

    std::atomic<const Table*> current_;
    mutable std::mutex mutex_;  // serialises changes
    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<std::unique_ptr<Table>> tables_;
    double nextId_ = 1;
};

}  // namespace vhost
