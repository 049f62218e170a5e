// The registrations the add-in made, found by function text in constant
// time, ignoring case as Excel does. An entry never changes once made: a
// registration of the same function text that says anything else makes a
// new entry and a new table, published at once, while calls in flight keep
// what they found; one that says the same again makes nothing. Entries and
// tables live until Clear, so finding takes no lock.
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

// Function texts up to this long are kept in the entry itself.
constexpr size_t kInlineNameCharacters = 32;

// One registration and how to call it. An entry lies on cache lines of its
// own, and what finding and calling it read is kept inline: the
// registration's texts and letters lie wherever the allocator put them,
// perhaps beside data that some thread writes all the time, and every
// thread calling would then wait for that line.
struct alignas(64) Entry {
    Registration registration;
    void* address = nullptr;
    Trampoline call = nullptr;
    size_t recordArguments = 0;  // how many arguments are U
    bool numbersOnly = false;    // every argument B or H: no records to make
    bool command = false;        // macro type 2

    // Copies that Registry::Add makes of the registration's signature and
    // function text.
    Letter result = Letter::Double;
    bool threadSafe = false;
    size_t argumentCount = 0;
    Letter arguments[kMaxCallArguments] = {};
    size_t nameLength = 0;
    char16_t name[kInlineNameCharacters] = {};

    // The function text, from the copy when it fits there.
    std::u16string_view Name() const {
        return nameLength <= kInlineNameCharacters ? std::u16string_view(name, nameLength)
                                                   : std::u16string_view(registration.functionText);
    }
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
    // How many tables the registry keeps: one for each registration that
    // changed what is registered.
    size_t TablesKept() const;
    // The registrations in the order they were first made.
    std::vector<Registration> All() const;
    // Forgets every entry; only while no call runs.
    void Clear();

private:
    // Open addressing over a power-of-two table at most half full, each
    // slot with the hash of the case-folded function text.
    // Slots and tables lie on cache lines of their own, as entries do.
    struct alignas(64) Slot {
        uint64_t hash = 0;
        const Entry* entry = nullptr;
    };
    struct alignas(64) Table {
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
