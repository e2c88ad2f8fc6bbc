#ifndef TARNWICK_CFA_INTERFERENCE_H
#define TARNWICK_CFA_INTERFERENCE_H

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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

// The pairs of interactions that interfere: those that share a component. The builder gives
// each interaction's components rather than every pair, so the relation costs what the
// interactions' ports do, not the square of their number; pairs added one by one are kept as
// they are, and a removed pair stays out whatever the components say.
class BIPInterferenceRelation {
public:
    using PairSet = std::unordered_set<BIPInteractionInterference, EqHashBIPInteractionInterference,
                                       EqHashBIPInteractionInterference>;

    BIPInterferenceRelation();

    // The pair (a, b) when the relation holds it, or null.
    const BIPInteractionInterference* look_up_interaction(const Symbol* a, const Symbol* b) const;
    bool has_interference(const BIPInteraction& a, const BIPInteraction& b) const;
    // Stores the pair unless the relation holds it already; true when stored.
    bool add_interaction_interference(const BIPInteractionInterference& pair);
    void remove_interaction_interference(const BIPInteractionInterference& pair);
    // The interaction (by its name) interferes with every other one sharing a component with
    // it: the builder's pairs.
    void add_components(const Symbol& interaction, std::vector<const Symbol*> components);
    // Every pair the relation holds, in no particular order.
    std::vector<BIPInteractionInterference> pairs() const;
    // The interactions (by name) that the relation pairs with the given one as first, besides
    // those sharing a component with it: the pairs added one by one.
    const std::vector<const Symbol*>* added_partners(const Symbol& interaction) const;
    // The pairs added one by one.
    const PairSet& added_pairs() const { return added_; }
    // The components of an interaction given by the builder, sorted by symbol id; null without.
    const std::vector<const Symbol*>* components(const Symbol& interaction) const;

private:
    bool share_component(const Symbol* a, const Symbol* b) const;

    std::unordered_map<const Symbol*, std::vector<const Symbol*>> components_;
    // The interactions of each component, by name.
    std::unordered_map<const Symbol*, std::vector<const Symbol*>> of_component_;
    PairSet added_;
    std::unordered_map<const Symbol*, std::vector<const Symbol*>> added_partners_;
    PairSet removed_;
    // The stored form of pairs the components give, made when asked for.
    mutable PairSet looked_up_;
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
