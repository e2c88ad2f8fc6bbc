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

bool EqHashBIPInteractionInterference::operator()(const BIPInteractionInterference& a,
                                                  const BIPInteractionInterference& b) const {
    return a.first() == b.first() && a.second() == b.second();
}

BIPInterferenceRelation::BIPInterferenceRelation() {
    pairs_.reserve(100);
}

const BIPInteractionInterference*
BIPInterferenceRelation::look_up_interaction(const Symbol* a, const Symbol* b) const {
    auto found = pairs_.find(BIPInteractionInterference(a, b));
    return found != pairs_.end() ? &*found : nullptr;
}

bool BIPInterferenceRelation::has_interference(const BIPInteraction& a,
                                               const BIPInteraction& b) const {
    return look_up_interaction(a.name_symbol(), b.name_symbol()) != nullptr;
}

bool BIPInterferenceRelation::add_interaction_interference(const BIPInteractionInterference& pair) {
    return pairs_.insert(pair).second;
}

void BIPInterferenceRelation::remove_interaction_interference(
    const BIPInteractionInterference& pair) {
    pairs_.erase(pair);
}

BIPInterferenceBuilder::BIPInterferenceBuilder(const InteractionModel& model) : model_(model) {}

void BIPInterferenceBuilder::build_interferences() {
    auto relation = std::make_unique<BIPInterferenceRelation>();
    build_interaction_interference(*relation);
    relation_ = std::move(relation);
}

void BIPInterferenceBuilder::build_interaction_interference(
    BIPInterferenceRelation& relation) const {
    const auto& interactions = model_.interactions();
    // The interactions of each component, so that each interaction meets only those it shares
    // a component with; they are added in the order of a walk over every pair.
    std::unordered_map<std::string, std::vector<std::size_t>> by_component;
    for (std::size_t i = 0; i < interactions.size(); ++i) {
        for (const auto& port : interactions[i]->ports()) {
            std::vector<std::size_t>& list = by_component[port->component_name()];
            if (list.empty() || list.back() != i) {
                list.push_back(i);
            }
        }
    }
    std::vector<std::size_t> partners;
    for (std::size_t i = 0; i < interactions.size(); ++i) {
        vostrel::poll_deadline();
        partners.clear();
        for (const auto& port : interactions[i]->ports()) {
            const std::vector<std::size_t>& list = by_component[port->component_name()];
            for (auto it = std::upper_bound(list.begin(), list.end(), i); it != list.end(); ++it) {
                partners.push_back(*it);
            }
        }
        std::sort(partners.begin(), partners.end());
        partners.erase(std::unique(partners.begin(), partners.end()), partners.end());
        const Symbol* first = interactions[i]->name_symbol();
        for (const std::size_t j : partners) {
            const Symbol* second = interactions[j]->name_symbol();
            relation.add_interaction_interference(BIPInteractionInterference(first, second));
            relation.add_interaction_interference(BIPInteractionInterference(second, first));
        }
    }
}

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
