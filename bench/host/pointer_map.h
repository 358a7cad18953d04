// A map from pointers to small values for lookups on the host's hot path
// (every refresh asks whether its variable was bound): open addressing in
// a power-of-two table, so that a lookup is a multiply, a shift and a probe
// or two, with no division and no node to chase.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

template <class Key, class Value>
class PointerMap {
public:
    const Value* find(const Key* key) const {
        const std::size_t i = index_of(key);
        return i == npos ? nullptr : &slots_[i].value;
    }
    bool contains(const Key* key) const { return index_of(key) != npos; }

    void set(const Key* key, Value value) {
        if (key == nullptr) return;
        if (const std::size_t i = index_of(key); i != npos) {
            slots_[i].value = value;
            return;
        }
        if ((taken_ + 1) * 2 > slots_.size()) rebuild();
        for (std::size_t i = home(key);; i = (i + 1) & mask()) {
            Slot& s = slots_[i];
            if (s.key == nullptr) {
                if (!s.erased) ++taken_;
                s = {key, value, false};
                ++size_;
                return;
            }
        }
    }

    void erase(const Key* key) {
        if (const std::size_t i = index_of(key); i != npos) remove(slots_[i]);
    }

    // Erases every entry whose value satisfies `pred`.
    template <class Pred>
    void erase_values_if(Pred pred) {
        for (Slot& s : slots_)
            if (s.key != nullptr && pred(s.value)) remove(s);
    }

    std::size_t size() const { return size_; }

    // Calls visit(key, value) for every entry, in no particular order.
    template <class Visit>
    void for_each(Visit&& visit) const {
        for (const Slot& s : slots_)
            if (s.key != nullptr) visit(s.key, s.value);
    }

private:
    static constexpr std::size_t npos = ~std::size_t{0};

    struct Slot {
        const Key* key = nullptr;
        Value value{};
        bool erased = false;  // a key was here: probing goes on past it
    };

    std::size_t mask() const { return slots_.size() - 1; }
    std::size_t home(const Key* key) const {
        const auto word = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
        return static_cast<std::size_t>((word * 0x9E3779B97F4A7C15ull) >> 32) & mask();
    }
    std::size_t index_of(const Key* key) const {
        if (slots_.empty() || key == nullptr) return npos;
        for (std::size_t i = home(key);; i = (i + 1) & mask()) {
            const Slot& s = slots_[i];
            if (s.key == key) return i;
            if (s.key == nullptr && !s.erased) return npos;
        }
    }
    void remove(Slot& s) {
        s = {nullptr, Value{}, true};
        --size_;
    }
    // A table at most a quarter full, without the marks of erased keys.
    void rebuild() {
        std::size_t capacity = 64;
        while (capacity < (size_ + 1) * 4) capacity *= 2;
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(capacity, Slot{});
        taken_ = 0;
        size_ = 0;
        for (const Slot& s : old)
            if (s.key != nullptr) set(s.key, s.value);
    }

    std::vector<Slot> slots_;
    std::size_t taken_ = 0;  // slots holding a key, or erased ones
    std::size_t size_ = 0;
};

}  // namespace bench
