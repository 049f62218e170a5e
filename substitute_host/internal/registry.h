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
#include <unordered_map>
#include <vector>

#include "host.h"
#include "type_text.h"
#include "typed_call.h"

namespace vhost {

struct Entry {
    Registration registration;
    Signature signature;
    void* address = nullptr;
    Trampoline call = nullptr;
    bool command = false;  // macro type 2
};

class Registry {
public:
    Registry();
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The entry of a function text, or null. Takes no lock.
    const Entry* Find(const std::u16string& functionText) const;
    // Adds an entry, or replaces the one of the same function text keeping
    // its identifier; answers the identifier, or 0 when out of memory.
    double Add(Entry entry);
    // The registrations in the order they were first made.
    std::vector<Registration> All() const;
    // Forgets every entry; only while no call runs.
    void Clear();

private:
    struct FoldedHash {
        size_t operator()(const std::u16string& name) const;
    };
    struct FoldedEqual {
        bool operator()(const std::u16string& a, const std::u16string& b) const;
    };
    struct Table {
        std::unordered_map<std::u16string, const Entry*, FoldedHash, FoldedEqual> byName;
        std::vector<const Entry*> inOrder;
    };

    std::atomic<const Table*> current_;
    mutable std::mutex mutex_;  // serialises changes
    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<std::unique_ptr<Table>> tables_;
    double nextId_ = 1;
};

}  // namespace vhost
