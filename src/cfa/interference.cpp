/*
 * Decides which interactions interfere and stores as few pairs as it can. The builder gives the
 * relation each interaction's component list, and a pair is derived from two such lists when it is
 * asked for. Explicit changes lie on top: a pair is held if it is in added_, or if the two
 * interactions share a component and the pair is not in removed_. Adding and removing keep those
 * two sets disjoint. Interactions and components are compared by symbol pointer, which relies on
 * symbols being interned by name.
 */
#include "src/cfa/interference.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "src/cfa/interaction.h"
#include "src/utils/time_limit.h"

namespace tarnwick {

std::size_t
EqHashBIPInteractionInterference::operator()(const BIPInteractionInterference& pair) const {
    const std::uint64_t first = pair.first() != nullptr ? pair.first()->id() : 0;
    const std::uint64_t second = pair.second() != nullptr ? pair.second()->id() : 0;
    // Both identifiers spread over the whole word: small multipliers send the pairs of a
    // thousand interactions to a few thousand values.
    std::uint64_t h = first * 0x9E3779B97F4A7C15ull;
    h ^= second + 0x7F4A7C15ull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h ^ (h >> 29));
}

// The order counts: (a, b) and (b, a) are different pairs, so adding or removing one leaves the
// other alone.
bool EqHashBIPInteractionInterference::operator()(const BIPInteractionInterference& a,
                                                  const BIPInteractionInterference& b) const {
    return a.first() == b.first() && a.second() == b.second();
}

BIPInterferenceRelation::BIPInterferenceRelation() {
    added_.reserve(100);
}

// Merges two lists sorted by symbol id, in time linear in their lengths. For ids {2, 5, 9} and {3,
// 5} it steps past 2, then past 3, and meets at 5. An interaction does not share with itself here,
// and one without a component list shares with none.
bool BIPInterferenceRelation::share_component(const Symbol* a, const Symbol* b) const {
    if (a == b) {
        return false;
    }
    const auto first = components_.find(a);
    const auto second = components_.find(b);
    if (first == components_.end() || second == components_.end()) {
        return false;
    }
    const auto by_id = [](const Symbol* x, const Symbol* y) { return x->id() < y->id(); };
    auto i = first->second.begin();
    auto j = second->second.begin();
    while (i != first->second.end() && j != second->second.end()) {
        if (*i == *j) {
            return true;
        }
        if (by_id(*i, *j)) {
            ++i;
        } else {
            ++j;
        }
    }
    return false;
}

const BIPInteractionInterference*
BIPInterferenceRelation::look_up_interaction(const Symbol* a, const Symbol* b) const {
    const BIPInteractionInterference pair(a, b);
    const auto added = added_.find(pair);
    if (added != added_.end()) {
        return &*added;
    }
    if (removed_.count(pair) != 0 || !share_component(a, b)) {
        return nullptr;
    }
    // A derived pair is stored so that there is an object to point to. Set elements do not move on
    // rehashing, so the pointer holds until the pair is removed.
    return &*looked_up_.insert(pair).first;
}

// The same test as look_up_interaction, but it stores nothing, so asking about many pairs does not
// make looked_up_ grow.
bool BIPInterferenceRelation::has_interference(const BIPInteraction& a,
                                               const BIPInteraction& b) const {
    const BIPInteractionInterference pair(a.name_symbol(), b.name_symbol());
    if (added_.count(pair) != 0) {
        return true;
    }
    return removed_.count(pair) == 0 && share_component(pair.first(), pair.second());
}

bool BIPInterferenceRelation::add_interaction_interference(const BIPInteractionInterference& pair) {
    if (look_up_interaction(pair.first(), pair.second()) != nullptr) {
        return false;
    }
    // A removed pair reaches this point even if its components are shared; dropping the removal
    // keeps added_ and removed_ disjoint.
    removed_.erase(pair);
    added_.insert(pair);
    added_partners_[pair.first()].push_back(pair.second());
    return true;
}

void BIPInterferenceRelation::remove_interaction_interference(
    const BIPInteractionInterference& pair) {
    if (added_.erase(pair) != 0) {
        auto& partners = added_partners_[pair.first()];
        // The find cannot miss: added_partners_ gains an entry exactly when added_ gains the pair,
        // so erase never receives end().
        partners.erase(std::find(partners.begin(), partners.end(), pair.second()));
    }
    // Ends the life of the stored pair, and with it any pointer look_up_interaction gave out for
    // it.
    looked_up_.erase(pair);
    // The removal is recorded only if the components given so far would still yield the pair;
    // otherwise its absence from added_ is enough.
    if (share_component(pair.first(), pair.second())) {
        removed_.insert(pair);
    }
}

void BIPInterferenceRelation::add_components(const Symbol& interaction,
                                             std::vector<const Symbol*> components) {
    // share_component depends on this order and on the same comparison. Sorting also brings
    // repeats together for unique, as when an interaction has two ports of one component.
    std::sort(components.begin(), components.end(),
              [](const Symbol* x, const Symbol* y) { return x->id() < y->id(); });
    components.erase(std::unique(components.begin(), components.end()), components.end());
    for (const Symbol* component : components) {
        of_component_[component].push_back(&interaction);
    }
    components_[&interaction] = std::move(components);
}

// Starts with the added pairs, then goes from each interaction through its components to the
// others there. Two interactions sharing components x and y meet twice, and `seen` lets the pair
// in once.
std::vector<BIPInteractionInterference> BIPInterferenceRelation::pairs() const {
    std::vector<BIPInteractionInterference> result(added_.begin(), added_.end());
    std::unordered_set<BIPInteractionInterference, EqHashBIPInteractionInterference,
                       EqHashBIPInteractionInterference>
        seen(added_.begin(), added_.end());
    for (const auto& entry : components_) {
        for (const Symbol* component : entry.second) {
            // at() finds an entry for every component, since add_components fills of_component_
            // before it stores the list.
            for (const Symbol* other : of_component_.at(component)) {
                const BIPInteractionInterference pair(entry.first, other);
                if (other != entry.first && removed_.count(pair) == 0 && seen.insert(pair).second) {
                    result.push_back(pair);
                }
            }
        }
    }
    return result;
}

// Null if no pair with this first interaction was ever added; the list can also be empty, once its
// pairs have been removed.
const std::vector<const Symbol*>*
BIPInterferenceRelation::added_partners(const Symbol& interaction) const {
    const auto found = added_partners_.find(&interaction);
    return found != added_partners_.end() ? &found->second : nullptr;
}

const std::vector<const Symbol*>*
BIPInterferenceRelation::components(const Symbol& interaction) const {
    const auto found = components_.find(&interaction);
    return found != components_.end() ? &found->second : nullptr;
}

BIPInterferenceBuilder::BIPInterferenceBuilder(const InteractionModel& model) : model_(model) {}

void BIPInterferenceBuilder::build_interferences() {
    auto relation = std::make_unique<BIPInterferenceRelation>();
    build_interaction_interference(*relation);
    // Replaced only after the build is complete, so an exception on the way leaves the earlier
    // relation in place.
    relation_ = std::move(relation);
}

void BIPInterferenceBuilder::build_interaction_interference(
    BIPInterferenceRelation& relation) const {
    for (const auto& interaction : model_.interactions()) {
        vostrel::poll_deadline();
        std::vector<const Symbol*> components;
        for (const auto& port : interaction->ports()) {
            components.push_back(Symbol::symbol(port->component_name()));
        }
        relation.add_components(*interaction->name_symbol(), std::move(components));
    }
}

// Compares port names' components directly and ignores the relation, so added and removed pairs
// have no effect. An interaction with a port has the same thread as itself, unlike in
// share_component.
bool BIPInterferenceBuilder::has_same_thread(const BIPInteraction& a, const BIPInteraction& b) {
    for (const auto& port_a : a.ports()) {
        for (const auto& port_b : b.ports()) {
            if (port_a->component_name() == port_b->component_name()) {
                return true;
            }
        }
    }
    return false;
}

} // namespace tarnwick
