#ifndef TARNWICK_BIP_TYPE_SYSTEM_SYMBOL_H
#define TARNWICK_BIP_TYPE_SYSTEM_SYMBOL_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>

namespace tarnwick {

// An interned name: there is at most one Symbol per text in the process, so
// symbols are compared and hashed by their id. Ids are 0, 1, 2, ... in order of
// first request. Symbols live until the process ends.
class Symbol {
public:
    class SymbolMap;

    static const Symbol* symbol(const std::string& text);
    // The id the next new symbol gets.
    static std::uint64_t fresh_id() { return fresh_id_; }

    Symbol(const Symbol&) = delete;
    Symbol& operator=(const Symbol&) = delete;

    const std::string& name() const { return name_; }
    std::uint64_t id() const { return id_; }

private:
    friend class SymbolMap;

    Symbol(std::string name, std::uint64_t id) : name_(std::move(name)), id_(id) {}

    static SymbolMap& symbol_map();
    static std::uint64_t fresh_id_;

    std::string name_;
    std::uint64_t id_;
};

struct EqSymbol {
    bool operator()(const Symbol* a, const Symbol* b) const {
        if (a == nullptr || b == nullptr) {
            return a == b;
        }
        return a->id() == b->id();
    }
};

struct HashSymbol {
    std::size_t operator()(const Symbol* symbol) const {
        return symbol != nullptr ? static_cast<std::size_t>(symbol->id()) : 0;
    }
};

// Absent symbols come first; present ones are ordered by id.
struct LtSymbol {
    bool operator()(const Symbol* a, const Symbol* b) const {
        if (a == nullptr || b == nullptr) {
            return a == nullptr && b != nullptr;
        }
        return a->id() < b->id();
    }
};

std::ostream& operator<<(std::ostream& out, const Symbol& symbol);

} // namespace tarnwick

#endif
