#include "registry.h"

#include <algorithm>
#include <new>

#include "text.h"

namespace vhost {

namespace {

// The length and the folded first, middle and last characters, mixed once:
// cheap for the short names functions have; names alike there are told
// apart by the comparison.
uint64_t FoldedHash(std::u16string_view name) {
    const size_t n = name.size();
    if (n == 0) return 0;
    uint64_t hash = (static_cast<uint64_t>(UpperAscii(name[0])) << 48) |
                    (static_cast<uint64_t>(UpperAscii(name[n / 2])) << 32) |
                    (static_cast<uint64_t>(UpperAscii(name[n - 1])) << 16) | (n & 0xFFFF);
    hash ^= hash >> 29;
    hash *= 0xBF58476D1CE4E5B9ull;
    return hash ^ (hash >> 32);
}

// Whether two names of the same length are the same, first exactly, then
// ignoring case.
bool SameName(std::u16string_view a, std::u16string_view b) {
    size_t i = 0;
    while (i < a.size() && a[i] == b[i]) ++i;
    return i == a.size() || SameNameIgnoringCase(a, b);
}

// Whether a registration says again exactly what an earlier one said (the
// identifier apart, which the registry gives).
bool SameRegistration(const Registration& a, const Registration& b) {
    return a.argumentCount == b.argumentCount && a.moduleName == b.moduleName && a.procedure == b.procedure &&
           a.typeText == b.typeText && a.functionText == b.functionText && a.argumentText == b.argumentText &&
           a.macroType == b.macroType && a.category == b.category && a.shortcut == b.shortcut &&
           a.helpTopic == b.helpTopic && a.functionHelp == b.functionHelp && a.argumentHelp == b.argumentHelp;
}

}  // namespace

const Entry* Registry::Table::Find(std::u16string_view functionText) const {
    if (slots.empty()) return nullptr;
    const uint64_t hash = FoldedHash(functionText);
    const size_t mask = slots.size() - 1;
    for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots[i];
        if (slot.entry == nullptr) return nullptr;
        if (slot.hash != hash) continue;
        // Mostly the name as registered; else the same letters in other case.
        const std::u16string_view registered = slot.entry->Name();
        if (registered.size() == functionText.size() && SameName(registered, functionText)) return slot.entry;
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

const Entry* Registry::Find(std::u16string_view functionText) const {
    const Table* table = current_.load(std::memory_order_acquire);
    if (table == nullptr) return nullptr;
    return table->Find(functionText);
}

double Registry::Add(Entry entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    try {
        const Table* old = current_.load(std::memory_order_relaxed);
        // A registration repeated as it was (xlAutoRegister12 asked again
        // and again) changes nothing and keeps nothing more: memory stays
        // bounded however often a module registers the same function.
        const Entry* same = old != nullptr ? old->Find(entry.registration.functionText) : nullptr;
        if (same != nullptr && same->address == entry.address &&
            SameRegistration(same->registration, entry.registration)) {
            return same->registration.id;
        }
        auto table = std::make_unique<Table>();
        if (old != nullptr) *table = *old;
        const Entry* found = table->Find(entry.registration.functionText);
        entry.registration.id = found != nullptr ? found->registration.id : nextId_;
        const Signature& signature = entry.registration.signature;
        entry.result = signature.result;
        entry.threadSafe = signature.threadSafe;
        entry.argumentCount = std::min(signature.arguments.size(), kMaxCallArguments);
        std::copy_n(signature.arguments.begin(), entry.argumentCount, entry.arguments);
        const std::u16string& name = entry.registration.functionText;
        entry.nameLength = name.size();
        std::copy_n(name.begin(), std::min(name.size(), kInlineNameCharacters), entry.name);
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

size_t Registry::TablesKept() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tables_.size();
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
