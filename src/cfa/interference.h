#ifndef TARNWICK_CFA_INTERFERENCE_H
#define TARNWICK_CFA_INTERFERENCE_H

#include <cstddef>
#include <memory>
#include <unordered_set>

#include "src/bip_type_system/symbol.h"

namespace tarnwick {

class BIPInteraction;
class InteractionModel;

// An ordered pair of interactions, by the interned symbols of their names.
class BIPInteractionInterference {
public:
    BIPInteractionInterference(const Symbol* first, const Symbol* second)
        : first_(first), second_(second) {}

    const Symbol* first() const { return first_; }
    const Symbol* second() const { return second_; }

private:
    const Symbol* first_;
    const Symbol* second_;
};

// Hash and equality of pairs: equal when both symbols are the same; the hash is
// 31 * (31 + first id) + second id.
struct EqHashBIPInteractionInterference {
    std::size_t operator()(const BIPInteractionInterference& pair) const;
    bool operator()(const BIPInteractionInterference& a, const BIPInteractionInterference& b) const;
};

// The pairs of interactions that interfere: those that share a component.
class BIPInterferenceRelation {
public:
    using PairSet = std::unordered_set<BIPInteractionInterference, EqHashBIPInteractionInterference,
                                       EqHashBIPInteractionInterference>;

    BIPInterferenceRelation();

    // The stored pair (a, b), or null.
    const BIPInteractionInterference* look_up_interaction(const Symbol* a, const Symbol* b) const;
    bool has_interference(const BIPInteraction& a, const BIPInteraction& b) const;
    // Stores the pair unless one with the same symbols is stored already; true when stored.
    bool add_interaction_interference(const BIPInteractionInterference& pair);
    void remove_interaction_interference(const BIPInteractionInterference& pair);

    const PairSet& pairs() const { return pairs_; }

private:
    PairSet pairs_;
};

// Computes the interference relation of an interaction model once; the caller takes it.
class BIPInterferenceBuilder {
public:
    explicit BIPInterferenceBuilder(const InteractionModel& model);

    // Builds a new relation in place of the one built before.
    void build_interferences();
    void build_interaction_interference(BIPInterferenceRelation& relation) const;
    // Whether some port of `a` and some port of `b` belong to the same component.
    static bool has_same_thread(const BIPInteraction& a, const BIPInteraction& b);

    // The relation built last; null before `build_interferences` and once taken.
    const BIPInterferenceRelation* relation() const { return relation_.get(); }
    std::unique_ptr<BIPInterferenceRelation> take_relation() { return std::move(relation_); }

private:
    std::unique_ptr<BIPInterferenceRelation> relation_;
    const InteractionModel& model_;
};

} // namespace tarnwick

#endif
