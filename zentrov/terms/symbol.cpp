/*
 * Keeps at most one living record per name and moves records between three places: symbols_ for
 * the living, removed_ for those that add_symbol can still bring back, and dead_ for those that
 * only wait for deletion. Records are deleted only by gc, gc_removed and the destructor, so a
 * pointer to a removed symbol lasts until one of them runs.
 */
#include "zentrov/terms/symbol.h"

#include "zentrov/terms/datatype.h"

#include <memory>

namespace zent {

const DataType* Symbol::get_output_type() const {
    if (arity == 0) {
        return type;
    }
    return type->get_component(type->get_num_components() - 1);
}

Signature::Signature(const TypeUniverse* universe) : universe_(universe), next_id_(1) {}

Signature::~Signature() {
    for (auto& entry : symbols_) {
        delete[] entry.first;
        delete entry.second;
    }
    gc_removed();
}

std::uint64_t Signature::compute_arity(const DataType* type) const {
    if (type->is_simple() || type->get_num_components() == 0) {
        return 0;
    }
    // A unary function has the components application type, argument and result, and 3 - 2 gives
    // arity 1. Other compound types belong to constants.
    if (type->get_component(0) == universe_->get_application_type()) {
        return type->get_num_components() - 2;
    }
    return 0;
}

const Symbol* Signature::add_symbol(const char* name, const DataType* type) {
    std::uint64_t arity = compute_arity(type);
    auto living = symbols_.find(name);
    if (living != symbols_.end()) {
        const Symbol* s = living->second;
        if (s->type == type && s->arity == arity) {
            return s;
        }
        throw error(std::string("A symbol with name `") + name +
                    "' already exists, with type: " + type->to_str());
    }
    auto removed = removed_.find(name);
    if (removed != removed_.end()) {
        Symbol* s = removed->second;
        const char* stored = removed->first;
        // The old record comes back with its id, so pointers taken before the removal name the
        // living symbol again.
        if (s->type == type && s->arity == arity) {
            symbols_[stored] = s;
            removed_.erase(stored);
            return s;
        }
        dead_.push_back(s);
        // erase still needs the key's text, so the text is freed after it.
        removed_.erase(stored);
        delete[] stored;
    }
    std::size_t length = std::strlen(name);
    // The two unique_ptrs free the name and the record if the insertion throws, and a failed call
    // uses up no id.
    std::unique_ptr<char[]> copy(new char[length + 1]);
    std::memcpy(copy.get(), name, length + 1);
    std::unique_ptr<Symbol> s(new Symbol(next_id_, copy.get(), arity, type));
    symbols_[copy.get()] = s.get();
    copy.release();
    ++next_id_;
    return s.release();
}

const Symbol* Signature::get_symbol(const char* name) const {
    auto found = symbols_.find(name);
    return found == symbols_.end() ? nullptr : found->second;
}

void Signature::remove_symbol(const char* name) {
    auto found = symbols_.find(name);
    if (found == symbols_.end()) {
        throw error(std::string("No symbol with name `") + name + "' is present");
    }
    const char* stored = found->first;
    Symbol* s = found->second;
    symbols_.erase(stored);
    if (removed_.find(stored) != removed_.end()) {
        delete[] stored;
        dead_.push_back(s);
    } else {
        removed_[stored] = s;
    }
}

std::uint64_t Signature::gc_removed() {
    std::uint64_t deleted = removed_.size() + dead_.size();
    for (auto& entry : removed_) {
        delete entry.second;
        delete[] entry.first;
    }
    removed_.clear();
    for (Symbol* s : dead_) {
        delete s;
    }
    dead_.clear();
    return deleted;
}

std::uint64_t Signature::gc(const hsh::HashSet<const Symbol*>& live) {
    // Removed symbols go first, even those named in live.
    std::uint64_t deleted = gc_removed();
    std::uint64_t largest = 0;
    for (auto it = symbols_.begin(); it != symbols_.end();) {
        const char* stored = it->first;
        Symbol* s = it->second;
        ++it;
        if (live.find(s) != live.end()) {
            if (s->id > largest) {
                largest = s->id;
            }
            continue;
        }
        symbols_.erase(stored);
        delete[] stored;
        delete s;
        ++deleted;
    }
    // With survivors 1, 2 and 5 the next id is 6: gaps stay, and ids remain unique.
    next_id_ = largest + 1;
    return deleted;
}

} // namespace zent
