#ifndef TARNWICK_ANALYSIS_ABSTRACT_POST_CACHE_H
#define TARNWICK_ANALYSIS_ABSTRACT_POST_CACHE_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "expression_api/expression.h"

namespace tarnwick {

// A set of expressions that owns them. The elements are kept in the order of their ids, so two
// sets with the same members hash and compare alike whatever the order they were filled in.
class HashableExprVector {
public:
    using container_t = brannoc::ExpressionSet;
    using const_iterator = container_t::const_iterator;

    HashableExprVector() = default;
    HashableExprVector(const HashableExprVector&) = delete;
    HashableExprVector& operator=(const HashableExprVector&) = delete;
    ~HashableExprVector();

    // Takes the expression over; one whose id is held already is deleted and false returned.
    bool insert(brannoc::Expression* expression);

    std::size_t size() const { return elements_.size(); }
    bool empty() const { return elements_.empty(); }
    const_iterator begin() const { return elements_.begin(); }
    const_iterator end() const { return elements_.end(); }

    // 1, then 31 times the value plus the element's id (0 for null) for every element.
    std::uint64_t hash_code() const;
    // Element by element; both sets have the same size.
    bool equals(const HashableExprVector& other) const;

private:
    container_t elements_;
};

// The inputs of one abstract post: one or two regions, the transition formula and the pre and
// post predicate expressions. Owns all five, each possibly null.
class AbstractPostCacheKey {
public:
    AbstractPostCacheKey(brannoc::Expression* first_region, brannoc::Expression* second_region,
                         brannoc::Expression* transition, HashableExprVector* pre_predicates,
                         HashableExprVector* post_predicates);
    AbstractPostCacheKey(const AbstractPostCacheKey&) = delete;
    AbstractPostCacheKey& operator=(const AbstractPostCacheKey&) = delete;
    ~AbstractPostCacheKey();

    std::uint64_t hash_code() const;
    bool equals(const AbstractPostCacheKey& other) const;

    const brannoc::Expression* first_region() const { return first_region_; }
    const brannoc::Expression* second_region() const { return second_region_; }
    const brannoc::Expression* transition() const { return transition_; }
    const HashableExprVector* pre_predicates() const { return pre_predicates_; }
    const HashableExprVector* post_predicates() const { return post_predicates_; }

private:
    brannoc::Expression* first_region_;
    brannoc::Expression* second_region_;
    brannoc::Expression* transition_;
    HashableExprVector* pre_predicates_;
    HashableExprVector* post_predicates_;
};

struct HashAbstractPostCacheKey {
    std::size_t operator()(const AbstractPostCacheKey* key) const {
        return static_cast<std::size_t>(key->hash_code());
    }
};

struct EqAbstractPostCacheKey {
    bool operator()(const AbstractPostCacheKey* a, const AbstractPostCacheKey* b) const {
        return a->equals(*b);
    }
};

// From the inputs of an abstract post to its successor region; owns keys and regions and only
// grows.
class AbstractPostCache {
public:
    AbstractPostCache() = default;
    AbstractPostCache(const AbstractPostCache&) = delete;
    AbstractPostCache& operator=(const AbstractPostCache&) = delete;
    ~AbstractPostCache();

    // The region stored under an equal key, lent; null on a miss.
    const brannoc::Expression* find(const AbstractPostCacheKey& key) const;
    // Takes key and region over; when an equal key is stored already, both are deleted.
    void insert(AbstractPostCacheKey* key, brannoc::Expression* region);

    std::size_t size() const { return entries_.size(); }

private:
    using map_t = std::unordered_map<AbstractPostCacheKey*, brannoc::Expression*,
                                     HashAbstractPostCacheKey, EqAbstractPostCacheKey>;

    map_t entries_;
};

} // namespace tarnwick

#endif
