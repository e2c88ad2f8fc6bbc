// The solver's hash maps and hash sets over the chained table.
#ifndef ZENTROV_UTILS_HASHMAP_H
#define ZENTROV_UTILS_HASHMAP_H

#include "zentrov/utils/hash.h"
#include "zentrov/utils/hashtable.h"

#include <functional>
#include <new>
#include <utility>

namespace zent {
namespace hsh {

template <class Key, class Value, class Hash = hash<Key>, class Eq = std::equal_to<Key>>
class HashMap : public Hashtable<std::pair<Key, Value>, GetKey_pair, Key, Hash, Eq> {
    using Base = Hashtable<std::pair<Key, Value>, GetKey_pair, Key, Hash, Eq>;

public:
    using mapped_type = Value;
    using Base::Base;

    // The value under key, entered value-initialised when absent. The
    // reference lives until the entry is removed or the map is cleared,
    // assigned or destroyed.
    Value& operator[](const Key& key) {
        this->grow_if_loaded();
        std::size_t index;
        typename Base::Bucket* node = this->lookup(key, &index);
        if (node) {
            return node->value.second;
        }
        node = this->new_Bucket(std::pair<Key, Value>(key, Value()));
        this->link_new(this->bucket_of(key), node);
        return node->value.second;
    }
};

template <class Key, class Hash = hash<Key>, class Eq = std::equal_to<Key>>
class HashSet : public Hashtable<Key, GetKey_identity, Key, Hash, Eq> {
    using Base = Hashtable<Key, GetKey_identity, Key, Hash, Eq>;

public:
    using Base::Base;
};

} // namespace hsh
} // namespace zent

#endif
