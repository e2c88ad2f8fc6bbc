/*
 * Creates, compares, prints and collects types. Compound types are interned: make_type looks a
 * component list up by the hashes and addresses of its components and hands out the one object
 * there is, so the components must be interned in the same universe. Direct supertypes form chains
 * that is_subtype climbs and set_subtype keeps free of cycles. Deletion takes two steps:
 * remove_type only takes a type out of the tables, and gc or the destructor frees it.
 */
#include "zentrov/terms/datatype.h"

#include <algorithm>
#include <ostream>

namespace zent {

const std::string& DataType::get_name() const {
    if (id == 0) {
        throw TypeUniverse::error("Not a simple type!");
    }
    return name;
}

const DataType* DataType::get_component(std::uint64_t i) const {
    if (id != 0) {
        throw TypeUniverse::error(to_str() + " is a simple type");
    }
    if (i >= components.size()) {
        throw TypeUniverse::error(to_str() + " has not enough components");
    }
    return components[i];
}

std::uint64_t DataType::hash() const {
    if (id != 0) {
        return id;
    }
    if (hash_ != 0) {
        return hash_;
    }
    std::uint64_t h = 0;
    for (const DataType* c : components) {
        // The shifts make the hash depend on the order: ids 2, 3 give 2 and then 2 ^ (3 + 128) =
        // 129, while ids 3, 2 give 3 and then 3 ^ (2 + 192) = 193.
        h ^= c->hash() + (h << 6) + (h >> 2);
    }
    return h;
}

void DataType::write(std::string& out, std::size_t& budget) const {
    auto put = [&](const std::string& text) {
        const std::size_t n = std::min(text.size(), budget);
        out.append(text, 0, n);
        budget -= n;
    };
    if (id != 0) {
        put(name.empty() ? "T(" + std::to_string(id) + ")" : name);
        return;
    }
    put("<");
    for (const DataType* c : components) {
        if (budget == 0) {
            return;
        }
        c->write(out, budget);
        put(", ");
    }
    put(">");
}

std::string DataType::to_str() const {
    std::string out;
    // One character above the limit tells a cut text from one that just fits: 4096 characters come
    // out whole, a 4097th brings on the dots.
    std::size_t budget = max_text_length + 1;
    write(out, budget);
    if (out.size() > max_text_length) {
        out.resize(max_text_length);
        out += "...";
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const DataType* type) {
    return out << type->to_str();
}

TypeUniverse::TypeUniverse()
    : next_id_(2), application_type_(1, "->"), probe_(std::vector<const DataType*>()) {}

TypeUniverse::~TypeUniverse() {
    for (DataType* t : types_) {
        delete t;
    }
    // A type leaves types_ when it enters removed_, so none is deleted twice.
    for (const DataType* t : removed_) {
        delete t;
    }
}

const DataType* TypeUniverse::make_type(const std::string& name) {
    DataType* t = new DataType(next_id_, name);
    try {
        types_.insert(t);
    } catch (...) {
        delete t;
        throw;
    }
    // Counted up only after the insertion, so a failed one uses up no id.
    ++next_id_;
    return t;
}

const DataType* TypeUniverse::make_type(const std::vector<const DataType*>& components) {
    // probe_ keeps hash_ at 0, which makes hash() work from the list just assigned and not from an
    // earlier lookup.
    probe_.components.assign(components.begin(), components.end());
    auto found = types_.find(&probe_);
    if (found != types_.end()) {
        return *found;
    }
    DataType* t = new DataType(components);
    t->hash_ = t->hash();
    try {
        types_.insert(t);
    } catch (...) {
        delete t;
        throw;
    }
    return t;
}

bool TypeUniverse::datatype_equal(const DataType& a, const DataType& b) {
    if ((a.id == 0) != (b.id == 0)) {
        return false;
    }
    if (a.id != 0) {
        return a.id == b.id;
    }
    if (a.components.size() != b.components.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.components.size(); ++i) {
        // Interned components are equal exactly when they are the same.
        if (a.components[i] != b.components[i] &&
            !datatype_equal(*a.components[i], *b.components[i])) {
            return false;
        }
    }
    return true;
}

// Simple types have no components, so their ids decide; compound types share id 0, so their
// component addresses decide.
bool TypeUniverse::interned_equal(const DataType& a, const DataType& b) {
    return a.id == b.id && a.components == b.components;
}

bool TypeUniverse::is_subtype(const DataType* a, const DataType* b) const {
    if (a == b) {
        return true;
    }
    // A type has at most one direct supertype, so this walks up a single chain, and it ends
    // because set_subtype admits no cycle. Afterwards a is the top of its chain, and that type is
    // the one compared by components.
    for (auto up = supertypes_.find(a); up != supertypes_.end(); up = supertypes_.find(a)) {
        a = up->second;
        if (a == b) {
            return true;
        }
    }
    if (a->id != 0) {
        return false;
    }
    if (a->components.empty() || b->id != 0 || a->components.size() != b->components.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a->components.size(); ++i) {
        if (!is_subtype(a->components[i], b->components[i])) {
            return false;
        }
    }
    return true;
}

void TypeUniverse::set_subtype(const DataType* super, const DataType* sub) {
    if (super == &application_type_ || sub == &application_type_) {
        throw error("the special application type can't occur in the subtype relation");
    }
    if (supertypes_.find(sub) != supertypes_.end()) {
        throw error(sub->to_str() + " is already a subtype of another type");
    }
    // Refuses super == sub too, since is_subtype holds for equal types.
    if (is_subtype(super, sub)) {
        throw error(super->to_str() + " is a subtype of " + sub->to_str());
    }
    supertypes_[sub] = super;
}

void TypeUniverse::remove_type(const DataType* t) {
    removed_.insert(t);
    DataType* key = const_cast<DataType*>(t);
    auto found = types_.find(key);
    if (found != types_.end()) {
        types_.erase(*found);
    }
    // Entries that name t as the supertype stay until gc, which also frees t.
    supertypes_.erase(t);
}

std::uint64_t TypeUniverse::gc(const hsh::HashSet<const DataType*>& live) {
    std::uint64_t largest = 1;
    for (auto it = types_.begin(); it != types_.end();) {
        DataType* t = *it;
        // Moves on first, since the erase below takes out the entry it stood on.
        ++it;
        if (live.find(t) != live.end()) {
            if (t->id > largest) {
                largest = t->id;
            }
            continue;
        }
        types_.erase(t);
        supertypes_.erase(t);
        removed_.insert(t);
    }
    // Ids above the largest kept one are given out again: with 2 and 5 live the next is 6, and
    // with no simple type live it is 2.
    next_id_ = largest + 1;
    if (!removed_.empty()) {
        for (auto it = supertypes_.begin(); it != supertypes_.end();) {
            auto entry = *it;
            ++it;
            // The link is dropped, not passed on: with a below b below c, deleting b leaves a
            // without a supertype.
            if (removed_.find(entry.second) != removed_.end()) {
                supertypes_.erase(entry.first);
            }
        }
    }
    std::uint64_t deleted = removed_.size();
    for (const DataType* t : removed_) {
        delete t;
    }
    removed_.clear();
    return deleted;
}

} // namespace zent
