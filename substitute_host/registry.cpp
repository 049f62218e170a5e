#include "registry.h"

#include <new>

#include "text.h"

namespace vhost {

namespace {

char16_t Folded(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

}  // namespace

size_t Registry::FoldedHash::operator()(const std::u16string& name) const {
    // FNV-1a over the folded characters.
    uint64_t hash = 14695981039346656037ull;
    for (const char16_t c : name) {
        hash ^= Folded(c);
        hash *= 1099511628211ull;
    }
    return static_cast<size_t>(hash);
}

bool Registry::FoldedEqual::operator()(const std::u16string& a, const std::u16string& b) const {
    return SameNameIgnoringCase(a, b);
}

Registry::Registry() : current_(nullptr) {}
Registry::~Registry() = default;

const Entry* Registry::Find(const std::u16string& functionText) const {
    const Table* table = current_.load(std::memory_order_acquire);
    if (table == nullptr) return nullptr;
    const auto found = table->byName.find(functionText);
    return found == table->byName.end() ? nullptr : found->second;
}

double Registry::Add(Entry entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    try {
        const Table* old = current_.load(std::memory_order_relaxed);
        auto table = std::make_unique<Table>();
        if (old != nullptr) *table = *old;
        const auto found = table->byName.find(entry.registration.functionText);
        if (found != table->byName.end()) {
            entry.registration.id = found->second->registration.id;
        } else {
            entry.registration.id = nextId_;
        }
        entries_.push_back(std::make_unique<Entry>(std::move(entry)));
        const Entry* made = entries_.back().get();
        if (found != table->byName.end()) {
            for (const Entry*& e : table->inOrder) {
                if (e == found->second) e = made;
            }
            table->byName.erase(found);
        } else {
            table->inOrder.push_back(made);
            ++nextId_;
        }
        table->byName.emplace(made->registration.functionText, made);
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
