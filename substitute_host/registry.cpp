#include "registry.h"

#include <algorithm>
#include <new>

#include "text.h"

namespace vhost {

namespace {

char16_t Folded(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

}  // namespace

namespace {

// FNV-1a over the folded characters.
uint64_t FoldedHash(const std::u16string& name) {
    uint64_t hash = 14695981039346656037ull;
    for (const char16_t c : name) {
        hash ^= Folded(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

const Entry* Registry::Table::Find(const std::u16string& functionText) const {
    if (slots.empty()) return nullptr;
    const uint64_t hash = FoldedHash(functionText);
    const size_t mask = slots.size() - 1;
    for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots[i];
        if (slot.entry == nullptr) return nullptr;
        if (slot.hash != hash) continue;
        // Mostly the name as registered; else the same letters in other case.
        const std::u16string& registered = slot.entry->registration.functionText;
        if (registered == functionText || SameNameIgnoringCase(registered, functionText)) return slot.entry;
    }
}

void Registry::Table::Index() {
    size_t size = 4;
    while (size < 2 * inOrder.size()) size *= 2;
    slots.assign(size, Slot{});
    for (const Entry* e : inOrder) {
        const uint64_t hash = FoldedHash(e->registration.functionText);
        size_t i = static_cast<size_t>(hash) & (size - 1);
        while (slots[i].entry != nullptr) i = (i + 1) & (size - 1);
        slots[i] = Slot{hash, e};
    }
}

Registry::Registry() : current_(nullptr) {}
Registry::~Registry() = default;

const Entry* Registry::Find(const std::u16string& functionText) const {
    const Table* table = current_.load(std::memory_order_acquire);
    if (table == nullptr) return nullptr;
    return table->Find(functionText);
}

double Registry::Add(Entry entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    try {
        const Table* old = current_.load(std::memory_order_relaxed);
        auto table = std::make_unique<Table>();
        if (old != nullptr) *table = *old;
        const Entry* found = table->Find(entry.registration.functionText);
        entry.registration.id = found != nullptr ? found->registration.id : nextId_;
        entries_.push_back(std::make_unique<Entry>(std::move(entry)));
        const Entry* made = entries_.back().get();
        if (found != nullptr) {
            std::replace(table->inOrder.begin(), table->inOrder.end(), found, made);
        } else {
            table->inOrder.push_back(made);
            ++nextId_;
        }
        table->Index();
        tables_.push_back(std::move(table));
        current_.store(tables_.back().get(), std::memory_order_release);
        return made->registration.id;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

std::vector<Registration> Registry::All() const {
    std::vector<Registration> all;
    const Table* table = current_.load(std::memory_order_acquire);
    if (table == nullptr) return all;
    for (const Entry* e : table->inOrder) all.push_back(e->registration);
    return all;
}

void Registry::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    current_.store(nullptr, std::memory_order_release);
    tables_.clear();
    entries_.clear();
}

}  // namespace vhost
