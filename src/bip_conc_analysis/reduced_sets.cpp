/*
 * Picks, at a location of the composed model, subsets of the enabled steps that a search may
 * follow in place of all of them. A location's enabled steps are those whose ports are offered;
 * guards are judged later. From single steps, Closure grows sets over a lazily built index of the
 * model's interactions, and those that stay invisible to the target and smaller than the whole
 * become candidates, smallest first. The choice then asks the solver whether the abstract state
 * entails the disjunction of a candidate's guards. Locations, guards and verdicts are cached, and
 * the expressions among them can be dropped without losing the candidates.
 */
#include "src/bip_conc_analysis/reduced_sets.h"

#include <algorithm>
#include <cassert>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "expression_api/constraint.h"
#include "expression_api/expression.h"
#include "expression_api/expression_builder.h"
#include "src/analysis/pred_abs_precision.h"
#include "src/analysis/pred_abs_state.h"
#include "src/analysis/predicate.h"
#include "src/bip_conc_analysis/conc_pred_abs_precision.h"
#include "src/bip_conc_analysis/conc_pred_abs_state.h"
#include "src/bip_conc_analysis/conc_shared_refiner.h"
#include "src/cfa/interference.h"
#include "src/symexec/transition.h"
#include "src/symexec/transition_builder.h"
#include "src/utils/time_limit.h"

namespace tarnwick {

namespace {

using ExpressionPtr = std::unique_ptr<brannoc::Expression>;

const brannoc::ExpressionBuilder& builder() {
    return brannoc::ExpressionBuilder::get_instance();
}

// An edge without a named port yields a reference to one static string, so the result stays valid
// after the call; callers that look up interactions treat the empty name as no label.
const std::string& port_name(const CFAEdge& edge) {
    static const std::string none;
    return edge.port() != nullptr && edge.port()->name() != nullptr ? edge.port()->name()->name()
                                                                    : none;
}

// Only edges that carry a port count, so a node in front of a wait step does not offer what lies
// behind that step. Closure::may_leave handles the wait case separately.
bool offers(const CFANode& node, const std::string& port) {
    for (const CFAEdge* edge : node.out_edges()) {
        if (!edge->internal() && !edge->wait() && port_name(*edge) == port) {
            return true;
        }
    }
    return false;
}

bool involves(const BIPInteraction& interaction, const Symbol* component) {
    for (const auto& pair : interaction.ports()) {
        if (pair->component_symbol() == component) {
            return true;
        }
    }
    return false;
}

// An automaton's name doubles as its component's name; component_symbol_of turns it into the key
// used for location lookups and for the model index.
const std::string& component_of(const CFAEdge& edge) {
    return edge.from().cfa().name();
}

const Symbol* component_symbol_of(const CFAEdge& edge) {
    return Symbol::symbol(component_of(edge));
}

// Only a proof counts; an undecided answer is no verdict here and, unlike a coverage or emptiness
// check, costs the search nothing but a reduction.
bool unsatisfiable(brannoc::Environment& env, const brannoc::Expression& formula) {
    std::unique_ptr<brannoc::SolverResult> result(brannoc::Constraint::solve(env, formula));
    return result->result_kind() == brannoc::SolverResult::UNSATISFIABLE;
}

// A null first argument stands for a conjunction without conjuncts yet, so loops can start from an
// empty pointer. The argument a is consumed, b stays with its owner, and the result is a new
// expression.
ExpressionPtr conjoin(brannoc::Environment& env, ExpressionPtr a, const brannoc::Expression& b) {
    if (a == nullptr) {
        return ExpressionPtr(b.clone());
    }
    return ExpressionPtr(builder().expression_and(env, *a, b));
}

// The model's interactions (positions) with the pair of the component on the port; null when
// there are none.
const ReducedSets::positions_t* of_pair(const ReducedSets::ModelIndex& index,
                                        const Symbol* component, const std::string& port) {
    // Uses find at both levels because the index is const here; a component or port that no
    // interaction names has no entry.
    const auto found = index.by_pair.find(component);
    if (found == index.by_pair.end()) {
        return nullptr;
    }
    const auto on_port = found->second.find(port);
    return on_port != found->second.end() ? &on_port->second : nullptr;
}

// Closure::visit compares enabler lists by their length, so a step reached along two edges must be
// listed once. The order of discovery is kept.
void push_once(const ReductionStep& step, std::vector<ReductionStep>& out) {
    if (std::find(out.begin(), out.end(), step) == out.end()) {
        out.push_back(step);
    }
}

// The steps that bring the component into the node; a wait step stands for the steps that
// bring the component in front of it.
void collect_enablers(const ReducedSets::ModelIndex& index, const CFANode& node,
                      const Symbol* component, std::unordered_set<const CFANode*>& seen,
                      std::vector<ReductionStep>& out) {
    // Wait steps may form a cycle; a node that was entered before ends the recursion.
    if (!seen.insert(&node).second) {
        return;
    }
    for (const CFAEdge* incoming : node.in_edges()) {
        if (incoming->wait()) {
            // With edges p -a-> w and w -wait-> node, the call for node recurses into w and finds
            // the interactions on port a of this component.
            collect_enablers(index, incoming->from(), component, seen, out);
            continue;
        }
        if (incoming->internal()) {
            // Initialisation edges fail this test and contribute no step, because they are not
            // among the reducible steps of a location.
            if (ReducedSets::is_internal_step(*incoming)) {
                push_once(ReductionStep{nullptr, incoming}, out);
            }
            continue;
        }
        const std::string& label = port_name(*incoming);
        if (label.empty()) {
            continue;
        }
        if (const ReducedSets::positions_t* on_label = of_pair(index, component, label)) {
            for (const std::size_t position : *on_label) {
                push_once(ReductionStep{index.interactions[position], nullptr}, out);
            }
        }
    }
}

// The closure of seeds over the steps of a location. Interactions are found through the model
// index, so that its cost follows the components its steps touch.
class Closure {
public:
    // Holds references only, so the sets and the location must outlive the closure. The call to
    // model_index() builds the index if nobody has asked for it yet.
    Closure(const ReducedSets& sets, const ReducedSets::Location& location)
        : sets_(sets), index_(sets.model_index()), at_(location), location_(location.location()) {}

    // The set insertion decides whether the interaction is queued, so it is visited at most once
    // and run() terminates on cyclic dependencies. Null is ignored.
    void add(BIPInteraction* interaction) {
        if (interaction != nullptr && interactions_.insert(interaction).second) {
            work_.push_back(ReductionStep{interaction, nullptr});
        }
    }
    void add(const CFAEdge* edge) {
        if (edge != nullptr && edges_.insert(edge).second) {
            work_.push_back(ReductionStep{nullptr, edge});
        }
    }
    // A step holds either an interaction or an internal edge; the interaction is looked at first,
    // and a step with neither adds nothing.
    void add(const ReductionStep& step) {
        if (step.interaction != nullptr) {
            add(step.interaction);
        } else {
            add(step.internal_edge);
        }
    }

    // Works until no visited step asks for another. What a visit adds depends on the step and the
    // location, not on what was collected before, so the order in which the stack is emptied does
    // not change the result.
    void run() {
        while (!work_.empty()) {
            // Closures over many steps take long: they run under the search's time limit.
            vostrel::poll_deadline();
            const ReductionStep step = work_.back();
            work_.pop_back();
            if (step.interaction != nullptr) {
                visit(*step.interaction);
            } else {
                visit(*step.internal_edge);
            }
        }
    }

    // The enabled steps of the closure: indexes into the location's enabled steps, ascending.
    ReducedSets::members_t members() const {
        // Disabled steps take part in the closure because they lead to the steps that enable them,
        // but they have no position at the location and drop out here.
        ReducedSets::members_t members;
        std::size_t index = 0;
        for (const BIPInteraction* interaction : interactions_) {
            if (at_.position(*interaction, index)) {
                members.push_back(index);
            }
        }
        for (const CFAEdge* edge : edges_) {
            if (at_.position(*edge, index)) {
                members.push_back(index);
            }
        }
        // The two sets iterate in no fixed order. Sorting makes equal closures equal vectors,
        // which compute_candidates needs to recognise duplicates.
        std::sort(members.begin(), members.end());
        return members;
    }

private:
    const CFANode* location_of(const Symbol* component) const {
        // Each component named by a visited step must stand somewhere in the location; the callers
        // dereference the result without a check.
        const CFANode* node = location_.location(*component);
        assert(node != nullptr && "lit != location->end()");
        return node;
    }

    // The model's interactions (positions) with a pair of the component; null when there are
    // none.
    const ReducedSets::positions_t* of_component(const Symbol* component) const {
        const auto found = index_.by_component.find(component);
        return found != index_.by_component.end() ? &found->second : nullptr;
    }
    // An enabled step needs in the set every interaction that may take one of its components
    // from where the component stands. An interaction whose port on every shared component is
    // offered elsewhere waits until some step of the set has moved that component first.
    void visit(const BIPInteraction& interaction) {
        std::size_t index = 0;
        if (at_.position(interaction, index)) {
            std::vector<BIPInteraction*> interfering;
            // The list contains the interaction itself, which add() ignores as already collected.
            // Interference alone is not enough: may_meet drops partners that cannot yet move a
            // shared component from where it stands.
            sets_.interact_with_interaction(interaction, interfering);
            for (BIPInteraction* other : interfering) {
                if (may_meet(interaction, *other)) {
                    add(other);
                }
            }
            // An internal step leaving the same node competes with the interaction for the
            // component, so it must be in the set as well.
            for (const auto& pair : interaction.ports()) {
                add_internal_steps(*location_of(pair->component_symbol()));
            }
            return;
        }
        // A disabled interaction needs the steps that offer one of its missing ports: the
        // missing port with the fewest such steps.
        std::vector<ReductionStep> fewest;
        // Tells the first list from the later ones, since an empty fewest could also be a real
        // list. With lists of 4, 2 and 2 steps the first of length 2 is kept; an empty list wins
        // over the others and adds nothing.
        bool missing = false;
        for (std::vector<ReductionStep>& enablers : enabler_choices(interaction)) {
            if (!missing || enablers.size() < fewest.size()) {
                fewest = std::move(enablers);
                missing = true;
            }
        }
        for (const ReductionStep& step : fewest) {
            add(step);
        }
    }

public:
    // For each port of the disabled interaction that its component does not offer, the steps
    // that bring the component into a location offering it.
    std::vector<std::vector<ReductionStep>>
    enabler_choices(const BIPInteraction& interaction) const {
        std::vector<std::vector<ReductionStep>> choices;
        for (const auto& pair : interaction.ports()) {
            const CFANode* at = location_of(pair->component_symbol());
            if (!offers(*at, pair->port_name())) {
                // The list is copied out of the cache in port_enablers, so the caller may move
                // from it.
                choices.push_back(sets_.port_enablers(*pair, at->cfa()));
            }
        }
        return choices;
    }

    // Takes the interaction as visited without visiting it.
    void mark(BIPInteraction* interaction) { interactions_.insert(interaction); }
    bool enabled(const BIPInteraction& interaction) const {
        std::size_t index = 0;
        return at_.position(interaction, index);
    }

private:
    // An internal step whose component already stands at its source needs the interactions and
    // internal steps that could move the component away instead. Otherwise it needs the steps that
    // bring the component to that source.
    void visit(const CFAEdge& edge) {
        const Symbol* component = component_symbol_of(edge);
        const CFANode* at = location_of(component);
        if (at == &edge.from()) {
            if (const ReducedSets::positions_t* involved = of_component(component)) {
                for (const std::size_t position : *involved) {
                    BIPInteraction* interaction = index_.interactions[position];
                    // An interaction of the component whose port is not offered here is left out:
                    // another step must move the component first, and that step is in the set
                    // already.
                    if (may_leave(*interaction, component)) {
                        add(interaction);
                    }
                }
            }
            add_internal_steps(*at);
            return;
        }
        std::vector<ReductionStep> enablers;
        std::unordered_set<const CFANode*> seen;
        // A fresh seen set is used for each call, as the enablers are sought for this source node
        // alone.
        collect_enablers(index_, edge.from(), component, seen, enablers);
        for (const ReductionStep& step : enablers) {
            add(step);
        }
    }

    // Whether the interaction may take the component from its location before any other step
    // moved it: its port there is offered, or the component stands in front of a wait step.
    bool may_leave(const BIPInteraction& interaction, const Symbol* component) const {
        const CFANode* at = location_of(component);
        // A wait step in front of the component makes the answer true for whatever interaction is
        // asked about; the ports behind the wait step are not examined.
        for (const CFAEdge* edge : at->out_edges()) {
            if (edge->wait()) {
                return true;
            }
        }
        for (const auto& pair : interaction.ports()) {
            if (pair->component_symbol() == component && offers(*at, pair->port_name())) {
                return true;
            }
        }
        return false;
    }

    // Whether the other interaction, interfering with the enabled one, may move one of their
    // shared components from its location; without a shared component, it may.
    bool may_meet(const BIPInteraction& enabled, const BIPInteraction& other) const {
        // Interference can also come from a pair added to the relation. Then no component is
        // shared, there is no port to compare, and the function answers true.
        bool shared = false;
        for (const auto& pair : enabled.ports()) {
            const Symbol* component = pair->component_symbol();
            if (!involves(other, component)) {
                continue;
            }
            shared = true;
            if (may_leave(other, component)) {
                return true;
            }
        }
        return !shared;
    }

    void add_internal_steps(const CFANode& node) {
        // Initialisation edges do not pass is_internal_step and so never enter a closure this way.
        for (const CFAEdge* edge : node.out_edges()) {
            if (ReducedSets::is_internal_step(*edge)) {
                add(edge);
            }
        }
    }

    const ReducedSets& sets_;
    const ReducedSets::ModelIndex& index_;
    const ReducedSets::Location& at_;
    const ConcLoc& location_;
    // Steps still to be visited. Whatever lies here has already been entered in one of the two
    // sets below, which is what prevents queueing it twice.
    std::vector<ReductionStep> work_;
    std::unordered_set<BIPInteraction*> interactions_;
    std::unordered_set<const CFAEdge*> edges_;
};

// Null when the component has no state or when its state is not a predicate abstraction state;
// decide() then gives no verdict.
const PredAbsState* component_state(const ConcPredAbsState& state, const Symbol& component) {
    return dynamic_cast<const PredAbsState*>(state.thread_state(component));
}

// The component whose variables the expression reads, or null when it reads global variables,
// several components' variables or none.
const Symbol* single_component(brannoc::Environment& env, const brannoc::Expression& expression) {
    // The builder hands over the set together with the expressions in it: the pointer frees the
    // set, the loop deletes the elements.
    std::unique_ptr<std::set<brannoc::Expression*>> variables(
        builder().all_variables(env, expression));
    const Symbol* component = nullptr;
    bool single = variables != nullptr && !variables->empty();
    if (variables != nullptr) {
        for (brannoc::Expression* variable : *variables) {
            const std::string name = variable->to_string();
            delete variable;
            const std::size_t dollar = name.find('$');
            // Once the answer is known to be null the loop still runs on, because the remaining
            // variables have to be deleted.
            if (!single || name.find("_global_") != std::string::npos ||
                dollar == std::string::npos) {
                single = false;
                continue;
            }
            // The owner is the text after the first dollar sign: x$Left belongs to the component
            // Left. Reading x$Left and y$Left yields Left, while x$Left and y$Right yield null.
            const Symbol* owner = Symbol::symbol(name.substr(dollar + 1));
            if (component != nullptr && component != owner) {
                single = false;
            }
            component = owner;
        }
    }
    return single ? component : nullptr;
}

} // namespace

ReducedSets::Location::Location(const ReducedSets& sets, const ConcLoc& location)
    : sets_(sets), location_(location) {}

// Computes the candidates on first demand, since many closures may have to be run for them. The
// reference points into the location and lives as long as it does.
const std::vector<ReducedSets::members_t>& ReducedSets::Location::candidates() const {
    if (!candidates_known_) {
        sets_.compute_candidates(*this);
    }
    return candidates_;
}

// On false the index is left untouched, so callers must test the result before using it.
bool ReducedSets::Location::position(const BIPInteraction& interaction, std::size_t& index) const {
    const auto found = interaction_positions_.find(&interaction);
    if (found == interaction_positions_.end()) {
        return false;
    }
    index = found->second;
    return true;
}

bool ReducedSets::Location::position(const CFAEdge& edge, std::size_t& index) const {
    const auto found = edge_positions_.find(&edge);
    if (found == edge_positions_.end()) {
        return false;
    }
    index = found->second;
    return true;
}

// The disjunctions are raw pointers owned by the location, both those of the candidates and those
// of the single steps. Deleting a null one, left by a guard without a disjunction, has no effect.
ReducedSets::Location::~Location() {
    for (std::vector<Guard>* guards : {&guards_, &step_guards_}) {
        for (Guard& guard : *guards) {
            delete guard.disjunction;
        }
    }
}

// Both pointers may be null and neither is owned. Without a model the index is empty; without a
// relation, interactions interfere when they share a component.
ReducedSets::ReducedSets(const InteractionModel* model, const BIPInterferenceRelation* interference)
    : model_(model), interference_(interference) {}

ReducedSets::~ReducedSets() {
    // The cache owns its entries, as at() releases them into it. References handed out by at() end
    // here.
    for (auto& entry : cache_) {
        delete entry.second;
    }
    cache_.clear();
}

// Drops whatever holds expressions: guards, verdicts and the kept regions. Enabled steps and
// candidates are indexes and edges, so they survive. Each guard is reset to its unbuilt state,
// which makes build_guard translate it again on the next request.
void ReducedSets::forget_expressions() {
    for (auto& entry : cache_) {
        for (std::vector<Location::Guard>* guards :
             {&entry.second->guards_, &entry.second->step_guards_}) {
            for (Location::Guard& guard : *guards) {
                delete guard.disjunction;
                guard = Location::Guard();
            }
        }
    }
    verdicts_.clear();
    regions_.clear();
}

// An internal edge that leaves its automaton's entry. Such edges are kept apart from the internal
// steps, because progress_set gives up while a component still has one to take.
bool ReducedSets::is_initialization(const CFAEdge& edge) {
    return edge.internal() && &edge.from() == edge.from().cfa().entry();
}

bool ReducedSets::is_internal_step(const CFAEdge& edge) {
    return edge.internal() && !edge.wait() && !is_initialization(edge);
}

// Judged without a location: an interaction counts as visible when it has a target port, an
// internal step when its automaton has a target at all. The overload with a location looks at the
// edges actually taken.
bool ReducedSets::visible(const ReductionStep& step) {
    if (step.interaction != nullptr) {
        return step.interaction->target_port_count() > 0;
    }
    return step.internal_edge != nullptr && step.internal_edge->from().cfa().has_target();
}

namespace {

// A target location, or the wait location in front of one's transitions.
bool on_target(const CFANode& node) {
    // A component that has left a target location into a wait location still counts as being on
    // target, so that step alone does not change the verdict.
    if (node.target()) {
        return true;
    }
    return node.wait_location() && !node.in_edges().empty() &&
           (*node.in_edges().begin())->from().target();
}

bool changes_target(const CFAEdge& edge) {
    // Entering and leaving the target both count as a change. A move between two nodes that are
    // both on target, or both off it, does not.
    return edge.from().cfa().has_target() && on_target(edge.from()) != on_target(edge.to());
}

bool off_target(const CFANode& node) {
    return node.cfa().has_target() && !on_target(node);
}

// Whether the edges, taken together at the location, bring every component off its target
// locations onto one and take none off.
bool completes(const std::vector<const CFAEdge*>& edges, const ConcLoc& location) {
    // Counts the components newly brought onto their target and compares them with those still off
    // target. With two off target, edges that move one of them give 1 against 2 and fail; moving
    // both succeeds. If none is off target, the answer is false.
    std::size_t reached = 0;
    for (const CFAEdge* edge : edges) {
        if (!edge->from().cfa().has_target()) {
            continue;
        }
        const bool before = on_target(edge->from());
        const bool after = on_target(edge->to());
        if (before && !after) {
            return false;
        }
        reached += !before && after ? 1 : 0;
    }
    return reached > 0 && reached == location.count_nodes(&off_target);
}

} // namespace

// An interaction is visible as soon as one of its edge choices changes a component's target status
// here. One that is not possible at the location has no choices and is therefore invisible.
bool ReducedSets::visible(const ReductionStep& step, const ConcLoc& location) {
    if (step.internal_edge != nullptr) {
        return changes_target(*step.internal_edge);
    }
    if (step.interaction == nullptr || step.interaction->target_port_count() == 0) {
        return false;
    }
    for (const auto& choice : interaction_edge_choices(*step.interaction, location)) {
        for (const CFAEdge* edge : choice) {
            if (changes_target(*edge)) {
                return true;
            }
        }
    }
    return false;
}

// One completing choice of edges is enough, because the search may take any of them.
bool ReducedSets::completes_target(const BIPInteraction& interaction, const ConcLoc& location) {
    if (interaction.target_port_count() == 0) {
        return false;
    }
    for (const auto& choice : interaction_edge_choices(interaction, location)) {
        if (completes(choice, location)) {
            return true;
        }
    }
    return false;
}

bool ReducedSets::completes_target(const CFAEdge& internal_step, const ConcLoc& location) {
    return completes({&internal_step}, location);
}

// Groups components linked directly or through chains of interactions, and marks each group that
// contains an automaton with a target. If A and B share one interaction and B and C another, a
// target in C makes all three relevant.
void ReducedSets::compute_relevance(const ConcLoc& location) {
    relevance_known_ = true;
    // Union-find over the components by the interactions they share.
    std::map<const Symbol*, const Symbol*> parent;
    // Follows parents until a component is its own parent. A component without an entry is
    // returned as its own root.
    const auto find = [&parent](const Symbol* component) {
        const Symbol* root = component;
        for (auto it = parent.find(root); it != parent.end() && it->second != root;
             it = parent.find(root)) {
            root = it->second;
        }
        return root;
    };
    const auto unite = [&](const Symbol* a, const Symbol* b) {
        const Symbol* root_a = find(a);
        const Symbol* root_b = find(b);
        if (root_a != root_b) {
            parent[root_a] = root_b;
        }
    };
    for (const auto& entry : location) {
        // Seeds the components of the location, so that one no interaction mentions still has a
        // group of its own and can be relevant through its own target.
        parent[entry.first] = entry.first;
    }
    const auto first_component = [](const BIPInteraction& interaction) -> const Symbol* {
        return interaction.ports().empty()
                   ? nullptr
                   : Symbol::symbol(interaction.ports().front()->component_name());
    };
    if (model_ != nullptr) {
        for (const auto& interaction : model_->interactions()) {
            const Symbol* first = interaction != nullptr ? first_component(*interaction) : nullptr;
            if (first == nullptr) {
                continue;
            }
            // Adds components that the location does not list; emplace leaves an existing parent
            // alone, so earlier unions are kept.
            parent.emplace(first, first);
            for (const auto& pair : interaction->ports()) {
                const Symbol* component = Symbol::symbol(pair->component_name());
                parent.emplace(component, component);
                // Linking every component to the first one is enough to join all components of the
                // interaction.
                unite(component, first);
            }
        }
        // Pairs added to the relation beyond shared components link the components too.
        if (interference_ != nullptr) {
            const ModelIndex& index = model_index();
            // The added pairs name interactions, and several interactions may share a name, hence
            // the double loop over positions. Names the model does not know are skipped.
            for (const BIPInteractionInterference& pair : interference_->added_pairs()) {
                const auto first = index.by_name.find(pair.first());
                const auto second = index.by_name.find(pair.second());
                if (first == index.by_name.end() || second == index.by_name.end()) {
                    continue;
                }
                for (const std::size_t i : first->second) {
                    for (const std::size_t j : second->second) {
                        const Symbol* a = first_component(*index.interactions[i]);
                        const Symbol* b = first_component(*index.interactions[j]);
                        if (a != nullptr && b != nullptr && find(a) != find(b)) {
                            unite(a, b);
                        }
                    }
                }
            }
        }
    }
    std::set<const Symbol*> target_roots;
    // Targets are collected as roots only after all unions are done, since a root may change with
    // each of them.
    for (const auto& entry : location) {
        if (entry.second != nullptr && entry.second->cfa().has_target()) {
            target_roots.insert(find(entry.first));
        }
    }
    for (const auto& entry : parent) {
        if (target_roots.count(find(entry.first)) != 0) {
            relevant_components_.insert(entry.first);
        }
    }
}

// The relevance is worked out once, from the location of the first call, and reused for later
// ones. Only steps proven to lie in a group without a target are reported as irrelevant.
bool ReducedSets::relevant(const ReductionStep& step, const ConcLoc& location) {
    if (!relevance_known_) {
        compute_relevance(location);
    }
    if (step.interaction != nullptr) {
        if (step.interaction->ports().empty()) {
            // An interaction without ports belongs to no component, so nothing shows that it is
            // irrelevant.
            return true;
        }
        for (const auto& pair : step.interaction->ports()) {
            if (relevant_components_.count(Symbol::symbol(pair->component_name())) != 0) {
                return true;
            }
        }
        return false;
    }
    if (step.internal_edge != nullptr) {
        const CFA* cfa = &step.internal_edge->from().cfa();
        for (const auto& entry : location) {
            if (entry.second != nullptr && &entry.second->cfa() == cfa) {
                // The component is found by comparing automata. When no component of the location
                // runs the edge's automaton, the function falls through and answers true.
                return relevant_components_.count(entry.first) != 0;
            }
        }
    }
    return true;
}

// Built once and kept, so the model must not change afterwards. Null interactions are skipped,
// which means that a position counts the indexed interactions and can differ from the place in the
// model's own list.
const ReducedSets::ModelIndex& ReducedSets::model_index() const {
    if (index_ != nullptr) {
        return *index_;
    }
    auto index = std::make_unique<ModelIndex>();
    if (model_ != nullptr) {
        for (const auto& interaction : model_->interactions()) {
            if (interaction == nullptr) {
                continue;
            }
            const std::size_t at = index->interactions.size();
            index->interactions.push_back(interaction.get());
            index->positions.emplace(interaction.get(), at);
            for (const auto& pair : interaction->ports()) {
                const Symbol* component = Symbol::symbol(pair->component_name());
                positions_t& of_component = index->by_component[component];
                // An interaction may name a component in two pairs. Positions arrive in ascending
                // order, so comparing with the last entry suffices: the interaction at 4 with two
                // such pairs enters 4 once. The lists stay sorted as a result.
                if (of_component.empty() || of_component.back() != at) {
                    of_component.push_back(at);
                }
                positions_t& of_pair = index->by_pair[component][pair->port_name()];
                if (of_pair.empty() || of_pair.back() != at) {
                    of_pair.push_back(at);
                }
            }
        }
    }
    for (std::size_t i = 0; i < index->interactions.size(); ++i) {
        // Names need not be unique, so each one maps to a list of positions.
        index->by_name[index->interactions[i]->name_symbol()].push_back(i);
    }
    index_ = std::move(index);
    return *index_;
}

// Appends the interactions that interfere with the given one in model order. If the index knows
// the interaction, it is itself in the result whether or not the relation pairs it with itself.
void ReducedSets::interact_with_interaction(const BIPInteraction& interaction,
                                            std::vector<BIPInteraction*>& out) const {
    const ModelIndex& index = model_index();
    const auto found = index.positions.find(&interaction);
    if (found != index.positions.end()) {
        // The list in model order, the interaction itself merged in.
        const std::size_t self = found->second;
        positions_t interfering;
        interfering_positions(self, interfering);
        bool placed = false;
        for (const std::size_t j : interfering) {
            // Places self before the first position that is not smaller. For self 3, the list 1, 5
            // becomes 1, 3, 5, and the list 1, 3, 5 stays as it is; for the list 1 alone, self is
            // appended after the loop.
            if (!placed && j >= self) {
                placed = true;
                if (j != self) {
                    out.push_back(index.interactions[self]);
                }
            }
            out.push_back(index.interactions[j]);
        }
        if (!placed) {
            out.push_back(index.interactions[self]);
        }
        return;
    }
    if (model_ == nullptr) {
        return;
    }
    // An interaction outside the index has no position to cache a list under, so it is compared
    // with each one of the model. Here it is not added to its own result.
    for (const auto& other : model_->interactions()) {
        if (other == nullptr) {
            continue;
        }
        const bool interferes = interference_ != nullptr
                                    ? interference_->has_interference(interaction, *other)
                                    : BIPInterferenceBuilder::has_same_thread(interaction, *other);
        if (interferes) {
            out.push_back(other.get());
        }
    }
}

// Appends to out without clearing it; the appended part is ascending and free of duplicates.
void ReducedSets::interfering_positions(std::size_t position, positions_t& out) const {
    const ModelIndex& index = model_index();
    // The relation does not change: each interaction's list is found once.
    if (interfering_.size() != index.interactions.size()) {
        interfering_.assign(index.interactions.size(), positions_t());
        interfering_known_.assign(index.interactions.size(), false);
    }
    if (!interfering_known_[position]) {
        find_interfering_positions(position, interfering_[position]);
        interfering_known_[position] = true;
    }
    out.insert(out.end(), interfering_[position].begin(), interfering_[position].end());
}

void ReducedSets::find_interfering_positions(std::size_t position, positions_t& out) const {
    const ModelIndex& index = model_index();
    const BIPInteraction& interaction = *index.interactions[position];
    // Entries already in out belong to the caller; sorting, removing duplicates and filtering
    // touch only what is added from here on.
    const std::size_t first = out.size();
    for (const auto& pair : interaction.ports()) {
        const auto sharing = index.by_component.find(Symbol::symbol(pair->component_name()));
        if (sharing != index.by_component.end()) {
            out.insert(out.end(), sharing->second.begin(), sharing->second.end());
        }
    }
    if (interference_ != nullptr) {
        // Pairs added to the relation beyond shared components.
        if (const auto* partners = interference_->added_partners(*interaction.name_symbol())) {
            for (const Symbol* partner : *partners) {
                const auto named = index.by_name.find(partner);
                if (named != index.by_name.end()) {
                    out.insert(out.end(), named->second.begin(), named->second.end());
                }
            }
        }
    }
    // Several shared components bring the same position in more than once. Both the merge in
    // interact_with_interaction and the binary search in interfering_sleepers rely on this order.
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
    out.erase(std::unique(out.begin() + static_cast<std::ptrdiff_t>(first), out.end()), out.end());
    if (interference_ != nullptr) {
        // Sharing a component or being an added partner only proposes a position; the relation
        // itself decides whether it stays. Without a relation, sharing a component is sufficient.
        out.erase(std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                                 [&](std::size_t j) {
                                     return !interference_->has_interference(
                                         interaction, *index.interactions[j]);
                                 }),
                  out.end());
    }
}

// Looks for interactions that interfere with the given one, so the relation is asked in the
// opposite direction to find_interfering_positions. Returns false, leaving out untouched, when the
// model does not hold the interaction.
bool ReducedSets::interfering_sleepers(const BIPInteraction& interaction,
                                       std::vector<const BIPInteraction*>& out) const {
    const ModelIndex& index = model_index();
    const auto found = index.positions.find(&interaction);
    if (found == index.positions.end()) {
        return false;
    }
    // The relation of the builder is symmetric; a pair added alone counts in its direction.
    positions_t candidates;
    interfering_positions(found->second, candidates);
    const std::size_t first = out.size();
    for (const std::size_t j : candidates) {
        if (interference_ == nullptr ||
            interference_->has_interference(*index.interactions[j], interaction)) {
            out.push_back(index.interactions[j]);
        }
    }
    if (interference_ != nullptr) {
        for (const BIPInteractionInterference& pair : interference_->added_pairs()) {
            const auto named = index.by_name.find(pair.first());
            if (pair.second() != interaction.name_symbol() || named == index.by_name.end()) {
                continue;
            }
            for (const std::size_t j : named->second) {
                // Handles an added pair (A, B) when B is asked about: A may be absent from B's own
                // list, because that list follows the direction from B. Those already in it were
                // judged by the loop above.
                if (!std::binary_search(candidates.begin(), candidates.end(), j)) {
                    out.push_back(index.interactions[j]);
                }
            }
        }
    }
    // Ordering by id brings equal pointers together for the removal of duplicates and gives a
    // result independent of addresses.
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
              [](const BIPInteraction* a, const BIPInteraction* b) { return a->id() < b->id(); });
    out.erase(std::unique(out.begin() + static_cast<std::ptrdiff_t>(first), out.end()), out.end());
    return true;
}

std::vector<std::vector<const CFAEdge*>>
ReducedSets::interaction_edge_choices(const BIPInteraction& interaction, const ConcLoc& location) {
    // Starts from one empty choice so that each port can multiply the list; starting from no
    // choice would leave the product empty.
    std::vector<std::vector<const CFAEdge*>> choices(1);
    const CFA* connector = interaction.cfa();
    // A connector automaton with just two nodes contributes its single step, which goes first into
    // every choice.
    if (connector != nullptr && connector->nodes().size() == 2 && connector->entry() != nullptr &&
        !connector->entry()->out_edges().empty()) {
        choices.front().push_back(*connector->entry()->out_edges().begin());
    }
    for (const auto& pair : interaction.ports()) {
        const CFANode* at = location.location(*Symbol::symbol(pair->component_name()));
        std::vector<const CFAEdge*> on_port;
        if (at != nullptr) {
            for (const CFAEdge* edge : at->out_edges()) {
                if (!edge->internal() && !edge->wait() && port_name(*edge) == pair->port_name()) {
                    on_port.push_back(edge);
                }
            }
        }
        if (on_port.empty()) {
            // A component that cannot serve its port here blocks the whole interaction, whatever
            // the other ports offer.
            return {};
        }
        std::vector<std::vector<const CFAEdge*>> extended;
        extended.reserve(choices.size() * on_port.size());
        for (const auto& choice : choices) {
            for (const CFAEdge* edge : on_port) {
                // Each choice so far is combined with each edge on the port: two edges on the
                // first port and three on the second give six choices.
                extended.push_back(choice);
                extended.back().push_back(edge);
            }
        }
        choices.swap(extended);
    }
    if (choices.size() == 1 && choices.front().empty()) {
        // Neither a message edge nor a port: the interaction moves nothing.
        return {};
    }
    return choices;
}

// Lists the steps possible at the location as far as ports go. Interactions come first in model
// order, internal steps after them; candidates, guards and closures refer to steps by these
// indexes, so the order must not change later.
std::unique_ptr<ReducedSets::Location> ReducedSets::compute(const ConcLoc& location) const {
    auto result = std::make_unique<Location>(*this, location);
    Location& entry = *result;
    // The ports each component offers.
    std::map<std::string, std::set<std::string>> offered;
    for (const auto& place : location) {
        std::set<std::string>& ports = offered[place.first->name()];
        for (const CFAEdge* edge : place.second->out_edges()) {
            if (edge->internal()) {
                if (is_initialization(*edge)) {
                    entry.initializations_.push_back(edge);
                }
                continue;
            }
            // An edge that is not internal must carry a port; the set of offered ports is built
            // from its name.
            assert(edge->port() != nullptr && "temp_edge->label() != 0");
            ports.insert(port_name(*edge));
        }
    }
    for (BIPInteraction* interaction : model_index().interactions) {
        // An interaction stays enabled if every one of its pairs finds its port offered. One
        // without ports is therefore enabled at each location.
        bool enabled = true;
        for (const auto& pair : interaction->ports()) {
            const auto ports = offered.find(pair->component_name());
            if (ports == offered.end() || ports->second.count(pair->port_name()) == 0) {
                enabled = false;
                break;
            }
        }
        if (enabled) {
            entry.interaction_positions_.emplace(interaction, entry.enabled_.size());
            entry.enabled_.push_back(ReductionStep{interaction, nullptr});
        }
    }
    for (const auto& place : location) {
        for (const CFAEdge* edge : place.second->out_edges()) {
            if (is_internal_step(*edge)) {
                // The size before the insertion is the index the step is about to get: after three
                // enabled interactions the first internal step has index 3.
                entry.edge_positions_.emplace(edge, entry.enabled_.size());
                entry.enabled_.push_back(ReductionStep{nullptr, edge});
            }
        }
    }
    return result;
}

// Tries each invisible enabled step as a seed and keeps the closures that are invisible
// throughout, smaller than the full set and not found before. The results go into the mutable part
// of the location.
void ReducedSets::compute_candidates(const Location& location) const {
    const steps_t& enabled = location.enabled_;
    const std::size_t n = enabled.size();
    // With fewer than two enabled steps there is no proper subset worth exploring, so the list
    // stays empty and counts as known.
    if (n < 2) {
        location.candidates_known_ = true;
        return;
    }
    std::vector<members_t> found;
    std::set<members_t> seen;
    for (const ReductionStep& seed : enabled) {
        if (visible(seed, location.location_)) {
            continue;
        }
        Closure closure(*this, location);
        closure.add(seed);
        closure.run();
        members_t members = closure.members();
        // The closure of an invisible seed can pull in a visible step, so the members are checked
        // again. Without this, a step that matters to the target could be taken early while its
        // alternatives are left out.
        bool is_visible = false;
        for (const std::size_t i : members) {
            is_visible = is_visible || visible(enabled[i], location.location_);
        }
        // Of four enabled steps, a closure {0, 2} is kept once even if both 0 and 2 lead to it,
        // while {0, 1, 2, 3} saves nothing and is dropped.
        if (!is_visible && members.size() < n && seen.insert(members).second) {
            found.push_back(std::move(members));
        }
    }
    // The choice takes the first candidate that is proven, so smaller sets have to come first.
    // Equal sizes keep the order of their seeds.
    std::stable_sort(found.begin(), found.end(),
                     [](const members_t& a, const members_t& b) { return a.size() < b.size(); });
    location.candidates_ = std::move(found);
    location.guards_.resize(location.candidates_.size());
    // Only now: a search stopped by the time limit above leaves them unknown.
    location.candidates_known_ = true;
}

// For each component still off its target, closes over all steps of its automaton that enter the
// target, and returns the smallest set of enabled steps found. No value means there is no proper
// reduction of this kind here.
std::optional<ReducedSets::members_t> ReducedSets::progress_set(const Location& location) const {
    std::optional<members_t> best;
    // Before the initialisations every component still has to start.
    if (!location.initializations_.empty()) {
        return best;
    }
    const ModelIndex& index = model_index();
    for (const auto& place : location.location_) {
        const CFANode& at = *place.second;
        if (!at.cfa().has_target() || on_target(at)) {
            continue;
        }
        const auto pairs = index.by_pair.find(Symbol::symbol(place.first->name()));
        steps_t seeds;
        for (const CFANode* node : at.cfa().nodes()) {
            for (const CFAEdge* edge : node->out_edges()) {
                // Only edges that cross from off target to on target are seeds. The whole
                // automaton is scanned, not just the present node, so seeds may well be disabled
                // here.
                if (on_target(edge->from()) || !on_target(edge->to())) {
                    continue;
                }
                if (edge->internal()) {
                    if (is_internal_step(*edge)) {
                        seeds.push_back(ReductionStep{nullptr, edge});
                    }
                    continue;
                }
                const std::string label = port_name(*edge);
                if (label.empty() || pairs == index.by_pair.end()) {
                    continue;
                }
                const auto on_label = pairs->second.find(label);
                if (on_label == pairs->second.end()) {
                    continue;
                }
                for (const std::size_t position : on_label->second) {
                    seeds.push_back(ReductionStep{index.interactions[position], nullptr});
                }
            }
        }
        // A disabled seed may take any of its missing ports' enablers: the smallest closure
        // wins.
        std::vector<std::vector<ReductionStep>> alternatives;
        // The index of the first disabled interaction among the seeds; seeds.size() means there is
        // none. Only this one is tried with each of its enabler lists, the others follow the
        // shortest-list rule inside the closure.
        std::size_t disabled = seeds.size();
        {
            Closure probe(*this, location);
            for (std::size_t i = 0; i < seeds.size() && disabled == seeds.size(); ++i) {
                if (seeds[i].interaction != nullptr && !probe.enabled(*seeds[i].interaction)) {
                    disabled = i;
                    alternatives = probe.enabler_choices(*seeds[i].interaction);
                }
            }
        }
        // With fewer than two lists there is nothing to choose between, so one plain closure over
        // the seeds is run.
        if (alternatives.size() < 2) {
            alternatives.assign(1, {});
            disabled = seeds.size();
        }
        for (const std::vector<ReductionStep>& enablers : alternatives) {
            Closure closure(*this, location);
            if (disabled < seeds.size()) {
                // Marking the seed first keeps the closure from visiting it and picking a list by
                // length. The add(seed) below then finds it present and does nothing, so the
                // enablers of this alternative alone stand for it.
                closure.mark(seeds[disabled].interaction);
                for (const ReductionStep& step : enablers) {
                    closure.add(step);
                }
            }
            for (const ReductionStep& seed : seeds) {
                closure.add(seed);
            }
            closure.run();
            members_t members = closure.members();
            // An empty set would stop the search at this location and is passed over. On equal
            // size the earlier one stays.
            if (!members.empty() && (!best.has_value() || members.size() < best->size())) {
                best = std::move(members);
            }
        }
    }
    // A set as large as the enabled steps reduces nothing.
    if (best.has_value() && best->size() >= location.enabled_.size()) {
        best.reset();
    }
    return best;
}

// Cached under the address of the port pair, so cfa must be the automaton of that pair's component
// on each call. The seen set is shared by all offering nodes, which collects the steps into a
// common predecessor once.
const ReducedSets::steps_t& ReducedSets::port_enablers(const BIPPort& pair, const CFA& cfa) const {
    auto found = port_enablers_.find(&pair);
    if (found == port_enablers_.end()) {
        // What brings a component to a port depends on its automaton alone.
        steps_t enablers;
        std::unordered_set<const CFANode*> seen;
        for (const CFANode* node : cfa.nodes()) {
            if (offers(*node, pair.port_name())) {
                collect_enablers(model_index(), *node, pair.component_symbol(), seen, enablers);
            }
        }
        found = port_enablers_.emplace(&pair, std::move(enablers)).first;
    }
    return found->second;
}

// Returns the enabled part of the closure only; it can be empty when the seeds and what they need
// are all disabled at this location.
ReducedSets::members_t ReducedSets::closure(const Location& location, const steps_t& seeds) const {
    Closure closure(*this, location);
    for (const ReductionStep& seed : seeds) {
        closure.add(seed);
    }
    closure.run();
    return closure.members();
}

// Finds or creates the entry of a location. When computed is given, it tells whether this call did
// the work.
ReducedSets::Location& ReducedSets::at(const ConcLoc& location, bool* computed) {
    const auto hit = cache_.find(&location);
    if (hit != cache_.end()) {
        if (computed != nullptr) {
            *computed = false;
        }
        return *hit->second;
    }
    Location* entry = compute(location).release();
    // The key is the address of the location held by the entry, not of the caller's argument, so
    // the key stays valid as long as the entry does.
    cache_.insert({&entry->location(), entry});
    if (computed != nullptr) {
        *computed = true;
    }
    return *entry;
}

// Collects the edge choices of all members, notes which components they read, and joins the
// choices' conditions into one disjunction. It is true where at least one member can be taken, as
// far as the guards tell.
void ReducedSets::build_guard(Location& location, const members_t& members, Location::Guard& guard,
                              TransitionBuilder* transition_builder) const {
    // A guard first built without a transition builder has no disjunction. It is rebuilt once a
    // builder is at hand, unless an unguarded choice has already settled it.
    if (guard.built && (guard.unguarded || guard.translated || transition_builder == nullptr)) {
        return;
    }
    guard = Location::Guard();
    guard.built = true;
    // Ordered by LtSymbol, not by address or by the order of the edges; decide() forms its cache
    // key from the components in this sequence.
    std::set<const Symbol*, LtSymbol> components;
    std::vector<std::vector<const CFAEdge*>> choices;
    for (const std::size_t index : members) {
        const ReductionStep& step = location.enabled_[index];
        if (step.interaction != nullptr) {
            for (auto& choice : interaction_edge_choices(*step.interaction, location.location_)) {
                choices.push_back(std::move(choice));
            }
        } else {
            choices.push_back({step.internal_edge});
        }
    }
    for (const auto& choice : choices) {
        bool unguarded = true;
        for (const CFAEdge* edge : choice) {
            unguarded = unguarded && edge->guard() == nullptr;
            // The connector's edge reads the global region only.
            const Symbol* component = Symbol::symbol(component_of(*edge));
            if (location.location_.location(*component) != nullptr) {
                components.insert(component);
            }
        }
        // One choice whose edges are all without guards makes the whole disjunction true. The loop
        // goes on regardless, so that the list of components is complete.
        guard.unguarded = guard.unguarded || unguarded;
    }
    guard.components.assign(components.begin(), components.end());
    if (guard.unguarded || transition_builder == nullptr) {
        return;
    }
    guard.translated = true;
    brannoc::Environment& env = transition_builder->environment();
    ExpressionPtr disjunction;
    for (const auto& choice : choices) {
        // The edges of a choice are translated together, because the condition of the joint step
        // is wanted and not that of each edge alone.
        std::unique_ptr<Transition> transition(transition_builder->build_transition(choice));
        const brannoc::Expression* condition = transition->guard();
        // A true condition can also show only after translation; then no formula is needed and the
        // partial disjunction is freed on return.
        if (condition == nullptr || builder().is_expression_true(env, *condition)) {
            guard.unguarded = true;
            return;
        }
        // A false condition adds nothing to a disjunction. If every choice is false, the
        // disjunction stays null while translated is set, which decide() reads as refuted.
        if (builder().is_expression_false(env, *condition)) {
            continue;
        }
        disjunction = disjunction == nullptr
                          ? ExpressionPtr(condition->clone())
                          : ExpressionPtr(builder().expression_or(env, *disjunction, *condition));
    }
    guard.disjunction = disjunction.release();
}

ReducedSets::Verdict ReducedSets::rule(Location& location, std::size_t candidate,
                                       const ConcAbstractState& state,
                                       const GuardContext& context) {
    // Also makes the candidates known.
    const std::size_t count = location.candidates().size();
    assert(candidate < count);
    (void)count;
    Location::Guard& guard = location.guards_[candidate];
    // The guard is stored next to the candidate and shared by all abstract states at this
    // location; only the verdict depends on the state.
    build_guard(location, location.candidates_[candidate], guard, context.builder);
    return decide(guard, state, context, false);
}

// Asks whether a single enabled step is impossible in the abstract state. False also covers the
// undecided case, so it is no proof that the step can be taken.
bool ReducedSets::refuted(Location& location, std::size_t step, const ConcAbstractState& state,
                          const GuardContext& context) {
    assert(step < location.enabled_.size());
    // Sized on first use and unchanged afterwards, because the enabled steps of a location are
    // fixed; guards already built are kept.
    location.step_guards_.resize(location.enabled_.size());
    Location::Guard& guard = location.step_guards_[step];
    // The step is treated as a set with one member, so an interaction with several edge choices is
    // refuted only if all of them are.
    build_guard(location, members_t{step}, guard, context.builder);
    return decide(guard, state, context, true) == Verdict::REFUTED;
}

// Relates a guard to the regions of an abstract state. With refutation set, only REFUTED and
// UNDECIDED are possible; otherwise ENTAILED is tried first.
ReducedSets::Verdict ReducedSets::decide(const Location::Guard& guard,
                                         const ConcAbstractState& state,
                                         const GuardContext& context, bool refutation) {
    if (guard.unguarded) {
        // A guard that is true holds in each state, so it is entailed at once and can never be
        // refuted.
        return refutation ? Verdict::UNDECIDED : Verdict::ENTAILED;
    }
    const auto* pred_state = dynamic_cast<const ConcPredAbsState*>(&state);
    if (context.builder == nullptr || context.precision == nullptr || pred_state == nullptr ||
        pred_state->global_region() == nullptr) {
        // Without translated guards, a precision or predicate regions there is no formula to ask
        // about. This answer is not cached, so a later call with a full context can do better.
        return Verdict::UNDECIDED;
    }
    brannoc::Environment& env = context.builder->environment();

    // The regions the guards read: the global one and those of the members' components.
    std::vector<const brannoc::Expression*> regions{pred_state->global_region()};
    for (const Symbol* component : guard.components) {
        const PredAbsState* thread = component_state(*pred_state, *component);
        if (thread == nullptr || thread->region() == nullptr) {
            return Verdict::UNDECIDED;
        }
        regions.push_back(thread->region());
    }
    // The key combines the hashes of the guard and the global region with the id and region hash
    // of each component read. States that differ only in other components therefore share a
    // verdict.
    verdict_key_t key{guard.disjunction != nullptr ? guard.disjunction->hash_code() : 0, 0,
                      regions.front()->hash_code()};
    for (std::size_t i = 0; i < guard.components.size(); ++i) {
        key.push_back(static_cast<std::size_t>(guard.components[i]->id()));
        key.push_back(regions[i + 1]->hash_code());
    }
    // The two modes can answer differently for the same guard and regions, for instance ENTAILED
    // in one and UNDECIDED in the other, so they are stored apart.
    key.push_back(refutation ? 1 : 0);
    const auto cached = verdicts_.find(key);
    if (cached != verdicts_.end()) {
        ++cached_checks_;
        return cached->second;
    }

    // Stands when there is no disjunction, which at this point means that all choices turned out
    // false; no solver call is made.
    Verdict verdict = Verdict::REFUTED;
    if (guard.disjunction != nullptr) {
        // The concrete states of the regions: each abstraction variable equals its predicate.
        ExpressionPtr premise;
        for (const brannoc::Expression* region : regions) {
            premise = conjoin(env, std::move(premise), *region);
        }
        // Regions speak of abstraction variables and guards of program variables; without these
        // equivalences the solver would see no connection between the two.
        const auto add_meaning = [&](const Predicate& p) {
            ExpressionPtr meaning(
                builder().expression_iff(env, *p.abstraction_variable(), *p.expression()));
            premise = conjoin(env, std::move(premise), *meaning);
        };
        for (const Predicate* p : context.precision->global_predicates()) {
            add_meaning(*p);
        }
        for (const Symbol* component : guard.components) {
            if (const PredAbsPrecision* own = context.precision->thread_precision(*component)) {
                // Only the component's predicates in this range are given a meaning, and only for
                // components that the guard reads.
                for (auto it = own->global_begin(); it != own->global_end(); ++it) {
                    add_meaning(**it);
                }
            }
        }
        ++solver_checks_;
        ExpressionPtr negation(builder().expression_not(env, *guard.disjunction));
        // No state of the premise may violate the guard. With region b, where b means x > 0, the
        // guard x >= 0 is entailed, x < 0 is refuted, and x > 5 is undecided, since x = 1 fails it
        // and x = 6 meets it.
        ExpressionPtr counterexample(builder().expression_and(env, *premise, *negation));
        if (refutation) {
            ExpressionPtr firing(builder().expression_and(env, *premise, *guard.disjunction));
            verdict = unsatisfiable(env, *firing) ? Verdict::REFUTED : Verdict::UNDECIDED;
        } else if (unsatisfiable(env, *counterexample)) {
            verdict = Verdict::ENTAILED;
        } else if (!add_guard_predicates) {
            // Telling REFUTED from UNDECIDED costs a second solver call. The choice of a candidate
            // needs the distinction only to decide who gets predicates, so it is skipped when that
            // option is off.
            verdict = Verdict::UNDECIDED;
        } else {
            ExpressionPtr firing(builder().expression_and(env, *premise, *guard.disjunction));
            verdict = unsatisfiable(env, *firing) ? Verdict::REFUTED : Verdict::UNDECIDED;
        }
    }
    for (const brannoc::Expression* region : regions) {
        // Copies of the regions are kept for as long as the verdicts; forget_expressions drops
        // both together.
        regions_.emplace_back(region->clone());
    }
    verdicts_.emplace(std::move(key), verdict);
    return verdict;
}

// Returns the first candidate whose guards are entailed, which is the smallest such set, or null
// when none is proven. The pointer refers to the location's own list.
const ReducedSets::members_t* ReducedSets::choose(Location& location,
                                                  const ConcAbstractState& state,
                                                  const GuardContext& context) {
    std::vector<std::size_t> undecided;
    for (std::size_t c = 0; c < location.candidates().size(); ++c) {
        const Verdict verdict = rule(location, c, state, context);
        if (verdict == Verdict::ENTAILED) {
            return &location.candidates_[c];
        }
        if (verdict == Verdict::UNDECIDED) {
            // Refuted candidates are left out: none of their steps can be taken in this state, so
            // more predicates would not help to prove them.
            undecided.push_back(c);
        }
    }
    // Reached only if no candidate was entailed. The precision gains the guards' atoms, so that
    // regions computed later may decide what is open now; the present call still returns null.
    if (add_guard_predicates && context.builder != nullptr && context.precision != nullptr) {
        for (const std::size_t c : undecided) {
            give_guard_predicates(location, location.candidates_[c], context);
        }
    }
    return nullptr;
}

// Adds the atoms of the members' guards to the precision, at the component's present node if they
// speak of one component and globally otherwise.
void ReducedSets::give_guard_predicates(const Location& location, const members_t& members,
                                        const GuardContext& context) {
    brannoc::Environment& env = context.builder->environment();
    for (const std::size_t index : members) {
        const ReductionStep& step = location.enabled_[index];
        std::vector<std::vector<const CFAEdge*>> choices;
        if (step.interaction != nullptr) {
            choices = interaction_edge_choices(*step.interaction, location.location_);
        } else {
            choices.push_back({step.internal_edge});
        }
        // An edge occurs in several choices when another port has more than one edge; the set
        // makes sure its guard is translated once.
        std::set<const CFAEdge*> edges;
        for (const auto& choice : choices) {
            edges.insert(choice.begin(), choice.end());
        }
        for (const CFAEdge* edge : edges) {
            if (edge->guard() == nullptr) {
                continue;
            }
            // Here each edge is translated alone, unlike in build_guard, since predicates are
            // wanted atom by atom and not for the joint step.
            std::unique_ptr<Transition> transition(context.builder->build_transition(*edge));
            if (transition->guard() == nullptr) {
                continue;
            }
            std::vector<Predicate*> predicates;
            append_atom_predicates(env, *transition->guard(), predicates);
            for (Predicate* p : predicates) {
                const Symbol* component = single_component(env, *p->expression());
                const CFANode* node =
                    component != nullptr ? location.location_.location(*component) : nullptr;
                bool added = false;
                // Reached for atoms over global variables or several components, and for a
                // component that has no node in the location.
                if (node == nullptr) {
                    added = context.precision->add_global_predicate(p);
                } else {
                    // A wait step copies the region it leaves: the predicate goes in front of
                    // it too.
                    for (const CFAEdge* incoming : node->in_edges()) {
                        if (incoming->wait()) {
                            Predicate* copy = p->clone();
                            // A refused predicate is still ours to delete, an accepted one belongs
                            // to the precision. The copy in front of the wait step is not counted
                            // as an added predicate.
                            if (!context.precision->add_thread_predicate(*component,
                                                                         incoming->from(), copy)) {
                                delete copy;
                            }
                        }
                    }
                    added = context.precision->add_thread_predicate(*component, *node, p);
                }
                if (added) {
                    ++guard_predicates_added_;
                } else {
                    // The precision did not take the predicate, so it has to be freed here.
                    delete p;
                }
            }
        }
    }
}

} // namespace tarnwick
