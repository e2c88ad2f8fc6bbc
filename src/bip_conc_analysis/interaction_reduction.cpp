#include "src/bip_conc_analysis/interaction_reduction.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <unordered_set>

#include "src/analysis/conc_program_analysis.h"
#include "src/cfa/syntax_items.h"
#include "src/utils/logger.h"
#include "src/utils/util.h"

namespace tarnwick {

using vostrel::Logger;

namespace {

std::string port_name(const CFAEdge& edge) {
    return edge.port() != nullptr ? syntax::text_of(edge.port()->name()) : std::string();
}

bool has_pair(const BIPInteraction& interaction, const std::string& port,
              const std::string& component) {
    for (const auto& pair : interaction.ports()) {
        if (pair->port_name() == port && pair->component_name() == component) {
            return true;
        }
    }
    return false;
}

bool involves(const BIPInteraction& interaction, const std::string& component) {
    for (const auto& pair : interaction.ports()) {
        if (pair->component_name() == component) {
            return true;
        }
    }
    return false;
}

// The closure of a reduction over interactions and internal edges, each taken once.
class Closure {
public:
    Closure(const InteractionReduction& reduction, const ConcLoc& location,
            const InteractionReduction::offered_ports_t& ports,
            const std::unordered_set<const BIPInteraction*>& possible)
        : reduction_(reduction), location_(location), ports_(ports), possible_(possible) {
        for (const auto& entry : location) {
            if (entry.first != nullptr && entry.second != nullptr) {
                automata_[entry.first->name()] = &entry.second->cfa();
            }
        }
    }

    void add(const BIPInteraction* interaction) {
        if (interaction != nullptr && seen_interactions_.insert(interaction).second) {
            work_.push_back(Item{interaction, nullptr});
            if (possible_.count(interaction) != 0) {
                ++possible_seen_;
                visible_seen_ = visible_seen_ || interaction->target_port_count() > 0;
            }
        }
    }
    void add(const CFAEdge* edge) {
        if (edge != nullptr && seen_edges_.insert(edge).second) {
            work_.push_back(Item{nullptr, edge});
        }
    }

    // Stops early once a visible possible interaction or `limit` possible ones are in the set:
    // such a set is of no use.
    void run(std::size_t limit) {
        while (!work_.empty() && !visible_seen_ && possible_seen_ < limit) {
            const Item item = work_.back();
            work_.pop_back();
            if (item.interaction != nullptr) {
                visit(*item.interaction);
            } else {
                visit(*item.edge);
            }
        }
    }

    bool visited(const BIPInteraction* interaction) const {
        return seen_interactions_.count(interaction) != 0;
    }
    // The closure stopped before its end.
    bool cut() const { return !work_.empty(); }

private:
    struct Item {
        const BIPInteraction* interaction;
        const CFAEdge* edge;
    };

    void visit(const BIPInteraction& interaction) {
        if (possible_.count(&interaction) != 0) {
            std::vector<BIPInteraction*> interfering;
            reduction_.interact_with_interaction(interaction, interfering);
            for (const BIPInteraction* other : interfering) {
                add(other);
            }
            // Internal edges are steps of their component and interfere with its interactions.
            for (const auto& pair : interaction.ports()) {
                add_internal_edges(pair->component_name());
            }
            return;
        }
        for (const auto& pair : interaction.ports()) {
            const auto offered = ports_.find(pair->component_name());
            assert(offered != ports_.end() && "temp_it != enabled_ports.end()");
            if (offered->second.count(pair->port_name()) != 0) {
                continue;
            }
            const CFA* automaton = automaton_of(pair->component_name());
            for (const CFANode* node : automaton->nodes()) {
                if (node->wait_location() || !offers(*node, pair->port_name())) {
                    continue;
                }
                add_enablers(*node, pair->component_name());
            }
        }
    }

    void visit(const CFAEdge& edge) {
        const CFA& automaton = edge.from().cfa();
        const ConcLoc::locations_t& locations = location_.locations();
        const auto at = locations.find(Symbol::symbol(automaton.name()));
        if (at != locations.end() && at->second == &edge.from()) {
            add_internal_edges(automaton.name());
            for (const auto& interaction : reduction_.model().interactions()) {
                if (interaction != nullptr && involves(*interaction, automaton.name())) {
                    add(interaction.get());
                }
            }
            return;
        }
        add_enablers(edge.from(), automaton.name());
    }

    static bool offers(const CFANode& node, const std::string& port) {
        for (const CFAEdge* edge : node.out_edges()) {
            if (!edge->internal() && port_name(*edge) == port) {
                return true;
            }
        }
        return false;
    }

    // The steps that bring the component to the node.
    void add_enablers(const CFANode& node, const std::string& component) {
        for (const CFAEdge* incoming : node.in_edges()) {
            if (incoming->internal()) {
                add(incoming);
                continue;
            }
            const std::string label = port_name(*incoming);
            if (label.empty()) {
                continue;
            }
            for (const auto& interaction : reduction_.model().interactions()) {
                if (interaction != nullptr && has_pair(*interaction, label, component)) {
                    add(interaction.get());
                }
            }
        }
    }

    void add_internal_edges(const std::string& component) {
        const CFA* automaton = automaton_of(component);
        for (const CFANode* node : automaton->nodes()) {
            for (const CFAEdge* edge : node->out_edges()) {
                if (edge->internal()) {
                    add(edge);
                }
            }
        }
    }

    const CFA* automaton_of(const std::string& component) const {
        const auto it = automata_.find(component);
        assert(it != automata_.end() && "lit != location->end()");
        return it->second;
    }

    const InteractionReduction& reduction_;
    const ConcLoc& location_;
    const InteractionReduction::offered_ports_t& ports_;
    const std::unordered_set<const BIPInteraction*>& possible_;
    std::map<std::string, const CFA*> automata_;
    std::vector<Item> work_;
    std::unordered_set<const BIPInteraction*> seen_interactions_;
    std::unordered_set<const CFAEdge*> seen_edges_;
    std::size_t possible_seen_ = 0;
    bool visible_seen_ = false;
};

} // namespace

bool RankBIPInteraction::operator()(const BIPInteraction* a, const BIPInteraction* b) const {
    if (a->rank() != b->rank()) {
        return a->rank() > b->rank();
    }
    return a->ports().size() > b->ports().size();
}

InteractionReduction::InteractionReduction(const InteractionModel& model,
                                           const BIPInterferenceRelation& interference)
    : model_(model), interference_(interference) {}

InteractionReduction::~InteractionReduction() {
    for (auto& entry : cache_) {
        delete entry.second;
    }
    cache_.clear();
    for (ConcLoc* location : cached_locations_) {
        delete location;
    }
}

void InteractionReduction::rank(interaction_list& list) const {
    // std::list::sort is stable: equal interactions keep their order.
    list.sort(RankBIPInteraction());
}

void InteractionReduction::offered_ports(const ConcLoc& location, offered_ports_t& ports,
                                         edge_set_t* internal_edges) {
    for (const auto& entry : location) {
        std::set<std::string>& offered = ports[entry.first->name()];
        for (const CFAEdge* edge : entry.second->out_edges()) {
            if (edge->internal()) {
                if (internal_edges != nullptr) {
                    internal_edges->insert(edge);
                }
                continue;
            }
            assert(edge->port() != nullptr && "temp_edge->label() != 0");
            offered.insert(port_name(*edge));
        }
    }
}

void InteractionReduction::possible_interactions(const offered_ports_t& ports,
                                                 interaction_list& out) const {
    for (const auto& interaction : model_.interactions()) {
        if (interaction == nullptr) {
            continue;
        }
        bool possible = true;
        for (const auto& pair : interaction->ports()) {
            const auto offered = ports.find(pair->component_name());
            if (offered == ports.end() || offered->second.count(pair->port_name()) == 0) {
                possible = false;
                break;
            }
        }
        if (possible) {
            out.push_back(interaction.get());
        }
    }
}

void InteractionReduction::interact_with_interaction(const BIPInteraction& interaction,
                                                     std::vector<BIPInteraction*>& out) const {
    for (const auto& other : model_.interactions()) {
        if (other != nullptr && interference_.has_interference(interaction, *other)) {
            out.push_back(other.get());
        }
    }
}

bool InteractionReduction::visible(const BIPInteraction& interaction) {
    return interaction.target_port_count() > 0;
}

bool InteractionReduction::visible(const CFAEdge& internal_edge) {
    return internal_edge.from().cfa().has_target();
}

bool InteractionReduction::seeded_set(const ConcLoc& location, const BIPInteraction& seed,
                                      interaction_list& out) const {
    offered_ports_t ports;
    edge_set_t internal_edges;
    offered_ports(location, ports, &internal_edges);
    interaction_list possible;
    possible_interactions(ports, possible);
    return seeded_set(location, ports, possible, internal_edges, seed, SIZE_MAX, out);
}

bool InteractionReduction::seeded_set(const ConcLoc& location, const offered_ports_t& ports,
                                      const interaction_list& possible,
                                      const edge_set_t& internal_edges, const BIPInteraction& seed,
                                      std::size_t limit, interaction_list& out) const {
    const std::unordered_set<const BIPInteraction*> enabled(possible.begin(), possible.end());
    Closure closure(*this, location, ports, enabled);
    closure.add(&seed);
    // Internal edges at the location are always expanded, so they belong to every set.
    bool is_visible = false;
    for (const CFAEdge* edge : internal_edges) {
        closure.add(edge);
        is_visible = is_visible || visible(*edge);
    }
    closure.run(limit);
    for (BIPInteraction* interaction : possible) {
        if (closure.visited(interaction)) {
            is_visible = is_visible || visible(*interaction);
            out.push_back(interaction);
        }
    }
    return !is_visible && !closure.cut();
}

void InteractionReduction::reduce(const ConcLoc& location, const offered_ports_t& ports,
                                  const interaction_list& possible,
                                  const edge_set_t& internal_edges, interaction_list& out) const {
    // Each possible interaction seeds a set; the smallest one without a visible member wins
    // (the first of equal ones). Without one the set is full.
    interaction_list best;
    bool found = false;
    for (BIPInteraction* seed : possible) {
        interaction_list reduced;
        const std::size_t limit = found ? best.size() : SIZE_MAX;
        if (seeded_set(location, ports, possible, internal_edges, *seed, limit, reduced) &&
            (!found || reduced.size() < best.size())) {
            best.swap(reduced);
            found = true;
            if (best.size() == 1) {
                break;
            }
        }
    }
    if (!found) {
        out.insert(out.end(), possible.begin(), possible.end());
        return;
    }
    out.splice(out.end(), best);
}

void InteractionReduction::persistent_set(ART::ARTNode& node, interaction_list& out,
                                          edge_set_t& internal_edges,
                                          ReductionCounters counters) const {
    const ConcLoc* location = ART::location_of(node.state());
    if (location == nullptr) {
        return;
    }
    const auto hit = cache_.find(location);
    if (hit != cache_.end()) {
        const CacheEntry& entry = *hit->second;
        out.insert(out.end(), entry.reduced.begin(), entry.reduced.end());
        ++counters.attempts;
        if (entry.reduced.size() < entry.enabled.size()) {
            ++counters.reductions;
            node.set_fully_expanded(false);
        }
        internal_edges.insert(entry.internal_edges.begin(), entry.internal_edges.end());
        return;
    }

    const double start = vostrel::get_cpu_time();
    auto* entry = new CacheEntry();
    offered_ports_t ports;
    offered_ports(*location, ports, &entry->internal_edges);
    possible_interactions(ports, entry->enabled);
    if (guided_search) {
        rank(entry->enabled);
    }
    ++counters.computation_count;
    counters.computation_time += vostrel::get_cpu_time() - start;
    const std::size_t n = entry->enabled.size();
    Logger::log << Logger::level(2) << "LazyAbs: Compute possible interactions: " << n
                << Logger::end;

    if (por_enabled && n >= 2) {
        reduce(*location, ports, entry->enabled, entry->internal_edges, entry->reduced);
        interaction_list ranked = entry->reduced;
        if (guided_search) {
            rank(ranked);
        }
        out.insert(out.end(), ranked.begin(), ranked.end());
        ++counters.attempts;
        if (entry->reduced.size() < n) {
            ++counters.reductions;
            node.set_fully_expanded(false);
        }
        Logger::log << Logger::level(2) << "LazyAbs: Partial order reduction is enabled."
                    << Logger::end;
        Logger::log << Logger::level(2) << "LazyAbs: Number of interactions before reduction " << n
                    << Logger::end;
        Logger::log << Logger::level(2) << "LazyAbs: Number of interactions after reduction "
                    << entry->reduced.size() << Logger::end;
    } else {
        entry->reduced = entry->enabled;
        out.insert(out.end(), entry->reduced.begin(), entry->reduced.end());
    }
    internal_edges.insert(entry->internal_edges.begin(), entry->internal_edges.end());

    ConcLoc* key = new ConcLoc(*location);
    cached_locations_.push_back(key);
    cache_.insert({key, entry});
}

void InteractionReduction::filter_sleep_set(ART::ARTNode& node, const interaction_list& candidates,
                                            interaction_list& out,
                                            ReductionCounters counters) const {
    if (!sleep_sets_enabled) {
        out.insert(out.end(), candidates.begin(), candidates.end());
        return;
    }
    bool removed = false;
    for (BIPInteraction* interaction : candidates) {
        if (node.sleep_set().contains(interaction)) {
            removed = true;
        } else {
            out.push_back(interaction);
        }
    }
    ++counters.attempts;
    if (removed) {
        ++counters.reductions;
        node.set_fully_expanded(false);
    }
}

void InteractionReduction::propagate_sleep_set(ART::ARTNode& node, ART::ARTNode& child,
                                               BIPInteraction& interaction) const {
    for (BIPInteraction* sleeping : node.sleep_set()) {
        // An interaction with several choices of edges conflicts with itself: the child of one
        // choice still takes the others.
        if (sleeping != &interaction && !interference_.has_interference(*sleeping, interaction)) {
            child.sleep_set().insert(sleeping);
        }
    }
    node.sleep_set().insert(&interaction);
}

bool InteractionReduction::complete_reduced_set(ART::ARTNode& node, const interaction_list& tried,
                                                interaction_list& out,
                                                ReductionCounters counters) const {
    const ConcLoc* location = ART::location_of(node.state());
    if (location == nullptr) {
        return false;
    }
    const auto hit = cache_.find(location);
    if (hit == cache_.end() || hit->second->reduced.size() >= hit->second->enabled.size()) {
        return false;
    }
    bool sleeping = false;
    for (BIPInteraction* interaction : hit->second->enabled) {
        if (std::find(tried.begin(), tried.end(), interaction) != tried.end() ||
            node.child(interaction) != nullptr) {
            continue;
        }
        if (sleep_sets_enabled && node.sleep_set().contains(interaction)) {
            sleeping = true;
            continue;
        }
        out.push_back(interaction);
    }
    if (counters.reductions > 0) {
        --counters.reductions;
    }
    if (!sleeping) {
        node.set_fully_expanded(true);
    }
    return true;
}

bool InteractionReduction::is_po_reduce_cycle_detected(const ART::ARTNode& node,
                                                       const ConcProgramAnalysis& analysis) const {
    const ConcLoc* location = ART::location_of(node.state());
    bool fully_expanded_on_cycle = false;
    bool branch_leaves_cycle = false;
    const ART::ARTNode* on_path = &node;
    for (const ART::ARTNode* ancestor = node.parent(); ancestor != nullptr;
         on_path = ancestor, ancestor = ancestor->parent()) {
        if (ancestor->fully_expanded()) {
            fully_expanded_on_cycle = true;
        }
        for (const auto& entry : ancestor->children()) {
            if (entry.second != on_path && entry.second->mark() == ART::ARTNode::UNMARKED) {
                branch_leaves_cycle = true;
            }
        }
        const ConcLoc* ancestor_location = ART::location_of(ancestor->state());
        if (location == nullptr || ancestor_location == nullptr ||
            ancestor->mark() != ART::ARTNode::EXPANDED ||
            location->locations().size() != ancestor_location->locations().size()) {
            continue;
        }
        bool same = true;
        for (const auto& entry : *location) {
            if (ancestor_location->location(*entry.first) != entry.second) {
                same = false;
                break;
            }
        }
        if (!same) {
            continue;
        }
        // While sleep sets filter, an ancestor expanded with more sleeping interactions than
        // the node has did not explore all the node would.
        if (sleep_sets_enabled && !ancestor->sleep_set_allows_cover(node)) {
            continue;
        }
        if (analysis.stop_operator()->should_stop(*node.state(), *ancestor->state())) {
            return !fully_expanded_on_cycle && !branch_leaves_cycle;
        }
    }
    return false;
}

void InteractionReduction::fully_expand_candidates(const ART::ARTNode& node,
                                                   interaction_list& out) const {
    const ConcLoc* location = ART::location_of(node.state());
    if (location == nullptr) {
        return;
    }
    offered_ports_t ports;
    offered_ports(*location, ports, nullptr);
    interaction_list possible;
    possible_interactions(ports, possible);
    interaction_list candidates;
    for (BIPInteraction* interaction : possible) {
        if (node.child(interaction) == nullptr) {
            candidates.push_back(interaction);
        }
    }
    if (guided_search) {
        rank(candidates);
    }
    out.splice(out.end(), candidates);
}

void InteractionReduction::note_full_expansion(ART::ARTNode& node,
                                               ReductionCounters counters) const {
    node.set_fully_expanded(true);
    if (counters.reductions > 0) {
        --counters.reductions;
    }
}

} // namespace tarnwick
