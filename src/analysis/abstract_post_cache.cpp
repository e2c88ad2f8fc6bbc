/*
 * Caches abstract post results under keys compared by content. A key's hash folds its five
 * components together, the equality test settles collisions, and a lookup lends the stored region.
 * Sets, keys and cache own bare pointers, so an insertion either keeps its argument or deletes it,
 * and destroying the cache deletes everything in it.
 */
#include "src/analysis/abstract_post_cache.h"

namespace tarnwick {

namespace {

constexpr std::uint64_t kFactor = 31;

std::uint64_t component_hash(const brannoc::Expression* expression) {
    return expression != nullptr ? static_cast<std::uint64_t>(expression->hash_code()) : 0;
}

std::uint64_t component_hash(const HashableExprVector* set) {
    // A null set hashes to 0 and an empty one to 1; same_component tells the two apart as well.
    return set != nullptr ? set->hash_code() : 0;
}

bool same_component(const brannoc::Expression* a, const brannoc::Expression* b) {
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return a->equals(*b);
}

bool same_component(const HashableExprVector* a, const HashableExprVector* b) {
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    // The size test must come first: equals stops at the end of the shorter set, so {a} against
    // {a, b} would pass it.
    return a->size() == b->size() && a->equals(*b);
}

} // namespace

HashableExprVector::~HashableExprVector() {
    for (brannoc::Expression* expression : elements_) {
        delete expression;
    }
}

bool HashableExprVector::insert(brannoc::Expression* expression) {
    // Hand each pointer in once only, since a refused one is deleted below.
    if (elements_.insert(expression).second) {
        return true;
    }
    delete expression;
    return false;
}

std::uint64_t HashableExprVector::hash_code() const {
    std::uint64_t hash = 1;
    for (const brannoc::Expression* expression : elements_) {
        // Element hashes 5 and 7 give 31 * 1 + 5 = 36, then 31 * 36 + 7 = 1123. Overflow wraps, as
        // the type is unsigned.
        hash = kFactor * hash + component_hash(expression);
    }
    return hash;
}

bool HashableExprVector::equals(const HashableExprVector& other) const {
    auto mine = elements_.begin();
    auto theirs = other.elements_.begin();
    for (; mine != elements_.end() && theirs != other.elements_.end(); ++mine, ++theirs) {
        if (!same_component(*mine, *theirs)) {
            return false;
        }
    }
    return true;
}

AbstractPostCacheKey::AbstractPostCacheKey(brannoc::Expression* first_region,
                                           brannoc::Expression* second_region,
                                           brannoc::Expression* transition,
                                           HashableExprVector* pre_predicates,
                                           HashableExprVector* post_predicates)
    : first_region_(first_region), second_region_(second_region), transition_(transition),
      pre_predicates_(pre_predicates), post_predicates_(post_predicates) {}

AbstractPostCacheKey::~AbstractPostCacheKey() {
    delete first_region_;
    delete second_region_;
    delete transition_;
    delete pre_predicates_;
    delete post_predicates_;
}

std::uint64_t AbstractPostCacheKey::hash_code() const {
    std::uint64_t hash = 1;
    // Position counts: region hashes 2 and 3 give 1026 after two steps, but 1056 when swapped.
    hash = kFactor * hash + component_hash(first_region_);
    hash = kFactor * hash + component_hash(second_region_);
    hash = kFactor * hash + component_hash(transition_);
    hash = kFactor * hash + component_hash(pre_predicates_);
    hash = kFactor * hash + component_hash(post_predicates_);
    return hash;
}

bool AbstractPostCacheKey::equals(const AbstractPostCacheKey& other) const {
    return same_component(transition_, other.transition_) &&
           same_component(first_region_, other.first_region_) &&
           same_component(second_region_, other.second_region_) &&
           same_component(pre_predicates_, other.pre_predicates_) &&
           same_component(post_predicates_, other.post_predicates_);
}

AbstractPostCache::~AbstractPostCache() {
    for (const auto& entry : entries_) {
        delete entry.first;
        delete entry.second;
    }
}

const brannoc::Expression* AbstractPostCache::find(const AbstractPostCacheKey& key) const {
    // The map's key type is a non-const pointer, hence the cast; hashing and comparing only read
    // the key.
    const auto it = entries_.find(const_cast<AbstractPostCacheKey*>(&key));
    return it != entries_.end() ? it->second : nullptr;
}

void AbstractPostCache::insert(AbstractPostCacheKey* key, brannoc::Expression* region) {
    // A refused emplace leaves the stored region in place, so a region lent by find stays valid
    // until the cache is destroyed.
    if (!entries_.emplace(key, region).second) {
        delete key;
        delete region;
    }
}

} // namespace tarnwick
