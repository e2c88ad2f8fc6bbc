#ifndef TARNWICK_BIP_CONC_ANALYSIS_REDUCED_SETS_H
#define TARNWICK_BIP_CONC_ANALYSIS_REDUCED_SETS_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "src/bip_conc_analysis/bucket_table.h"
#include "src/bip_conc_analysis/conc_abstract_state.h"
#include "src/cfa/cfa.h"
#include "src/cfa/interaction.h"

namespace brannoc {
class Expression;
}

namespace tarnwick {

class BIPInterferenceRelation;
class ConcPredAbsPrecision;
class InteractionModel;
class TransitionBuilder;

// A step a reduced set may hold: an interaction of the model, or an internal transition of one
// component leaving the component's location (never an initialisation).
struct ReductionStep {
    BIPInteraction* interaction = nullptr;
    const CFAEdge* internal_edge = nullptr;

    bool operator==(const ReductionStep& other) const {
        return interaction == other.interaction && internal_edge == other.internal_edge;
    }
};

// What the soundness rule reads of an analysis: the transition builder for the guards, the
// precision for the meaning of the regions (and, on request, for new guard predicates). Without
// a builder only sets with an unguarded member pass.
struct GuardContext {
    TransitionBuilder* builder = nullptr;
    ConcPredAbsPrecision* precision = nullptr;
};

// The reduced sets of both verifier programs.
//
// Per concurrent location (computed once): the steps whose ports every component offers (the
// interactions, in model order, then the internal transitions, components in location order),
// and, when a reduction first asks for them, the candidate sets: for each enabled step, its
// closure under
//  - an enabled interaction: every interaction interfering with it that may move a shared
//    component from its location (its port there offered, or the component in front of a wait
//    step), and the internal steps of its components at their locations;
//  - an enabled internal step: every interaction of its component that may move it from its
//    location, and the component's internal steps at its location;
//  - a disabled interaction: for one of its ports that the component does not offer (the one
//    with the fewest such steps), the steps that bring the component into a location offering
//    the port (through wait steps, to the steps before them);
//  - a disabled internal step: the steps that bring its component to the step's source.
// An interaction left out may move a shared component only after a step of the closure did.
// A closure holding a visible step (one that moves a component onto or off a target location)
// is no candidate, nor one holding every enabled step; the others are kept smallest first (seed
// order among equals), each once. No path of steps outside a candidate touches a component of its
// enabled members.
//
// Per node, the rule: a candidate replaces the full set only when in every concrete state of the
// node's regions some enabled member can complete, that is the regions entail the disjunction
// over the enabled members of the guards of their choices of edges (the connector's guard
// included). The entailment is one solver call, cached by the guards and the regions it reads
// (so by location and regions); an answer other than unsatisfiable counts as not entailed. The
// first candidate that passes is kept; none passing, the node expands fully.
class ReducedSets {
public:
    using steps_t = std::vector<ReductionStep>;
    // Indexes into the location's enabled steps, ascending.
    using members_t = std::vector<std::size_t>;

    // What the rule concluded for one candidate and one set of regions.
    enum class Verdict : std::int8_t {
        // Some member can complete in every concrete state.
        ENTAILED,
        // No member can complete in any concrete state: the regions decide the guards.
        REFUTED,
        // Neither proved: the regions do not decide the guards.
        UNDECIDED
    };

    class Location {
    public:
        // The sets outlive the location.
        Location(const ReducedSets& sets, const ConcLoc& location);
        Location(const Location&) = delete;
        Location& operator=(const Location&) = delete;
        ~Location();

        const ConcLoc& location() const { return location_; }
        const steps_t& enabled() const { return enabled_; }
        // Smallest first; computed on the first request, since only a reduction reads them.
        const std::vector<members_t>& candidates() const;
        // The initialisation edges leaving the location.
        const std::vector<const CFAEdge*>& initializations() const { return initializations_; }
        // The index of a step among the enabled ones; false when it is not enabled.
        bool position(const BIPInteraction& interaction, std::size_t& index) const;
        bool position(const CFAEdge& internal_step, std::size_t& index) const;

    private:
        friend class ReducedSets;
        struct Guard {
            bool built = false;
            // The guards were translated: `disjunction` is known.
            bool translated = false;
            // Some member has a choice without guard.
            bool unguarded = false;
            // The disjunction of the members' guards, owned; null when nothing can complete.
            brannoc::Expression* disjunction = nullptr;
            // The components whose regions the guards read, by name.
            std::vector<const Symbol*> components;
        };
        const ReducedSets& sets_;
        ConcLoc location_;
        steps_t enabled_;
        std::unordered_map<const BIPInteraction*, std::size_t> interaction_positions_;
        std::unordered_map<const CFAEdge*, std::size_t> edge_positions_;
        mutable bool candidates_known_ = false;
        mutable std::vector<members_t> candidates_;
        std::vector<const CFAEdge*> initializations_;
        // One per candidate, once they are known.
        mutable std::vector<Guard> guards_;
        // Per enabled step, for `refuted`.
        std::vector<Guard> step_guards_;
    };

    // Neither the model nor the relation is owned; a null model has no interactions, a null
    // relation makes interactions interfere when they share a component.
    ReducedSets(const InteractionModel* model, const BIPInterferenceRelation* interference);
    ReducedSets(const ReducedSets&) = delete;
    ReducedSets& operator=(const ReducedSets&) = delete;
    ~ReducedSets();

    // The location's steps and candidates, computed on the first request for an equal location
    // (`computed` then set) and kept for the life of this object.
    Location& at(const ConcLoc& location, bool* computed = nullptr);
    // The steps and candidates of a location, computed afresh and kept by the caller.
    std::unique_ptr<Location> compute(const ConcLoc& location) const;
    // The target closure of the location, when it leaves some enabled step out: over the
    // components with target locations not at one, the smallest closure of the steps that take
    // the component onto a target location. Every path to the target holds one of those steps,
    // and its first step in the closure is enabled where the path starts: the closure needs
    // neither the regions' rule nor invisibility. The first disabled seed may take the enablers
    // of any of its missing ports: each is tried, the smallest closure is kept. Null when there
    // is none.
    std::optional<members_t> progress_set(const Location& location) const;

    // The first candidate the rule keeps at the state (a ConcPredAbsState over the location), or
    // null for the full set. With `add_guard_predicates`, a candidate whose guards the regions do
    // not decide gives its guards' atoms to the precision as predicates of their components at
    // their locations (and before a wait step), or as global predicates when they read more
    // than one component, when no candidate passes.
    const members_t* choose(Location& location, const ConcAbstractState& state,
                            const GuardContext& context);
    // The enabled steps (ascending indexes) of the closure of the given steps under the rules
    // above; the seeds need not be enabled, and the closure may hold visible steps.
    members_t closure(const Location& location, const steps_t& seeds) const;
    // The rule for one candidate.
    Verdict rule(Location& location, std::size_t candidate, const ConcAbstractState& state,
                 const GuardContext& context);
    // Whether no concrete state of the regions lets the enabled step (an index into the
    // location's enabled steps) complete: proved unsatisfiable; any other answer is no.
    bool refuted(Location& location, std::size_t step, const ConcAbstractState& state,
                 const GuardContext& context);

    // Frees every expression the rule keeps (guards, verdicts and the regions behind them):
    // before the expression library ends, or when the analysis changes.
    void forget_expressions();

    // Every interaction of the model that interferes with the given one, itself included, in
    // model order.
    void interact_with_interaction(const BIPInteraction& interaction,
                                   std::vector<BIPInteraction*>& out) const;
    // Appends the interactions S of the model for which the relation holds for (S, interaction),
    // in increasing id order: those a step of the interaction wakes from a sleep set. False,
    // with nothing appended, when the interaction is not one of the model's.
    bool interfering_sleepers(const BIPInteraction& interaction,
                              std::vector<const BIPInteraction*>& out) const;
    // The positions J, ascending, with the relation holding for (I, J), I at `position`: found
    // through the components I shares, so it costs what they are in.
    void interfering_positions(std::size_t position, std::vector<std::size_t>& out) const;
    // The steps that bring the pair's component into a location of its automaton offering the
    // pair's port (through wait steps, to the steps before them), found once per pair.
    const steps_t& port_enablers(const BIPPort& pair, const CFA& cfa) const;
    // Whether the step moves a component with target locations.
    static bool visible(const ReductionStep& step);
    // Whether the step, taken at the location, moves a component onto or off one of its target
    // locations: only such a step changes whether the target holds.
    static bool visible(const ReductionStep& step, const ConcLoc& location);
    // Whether the step, taken at the location, leaves no component with target locations off
    // one (some component being off one before): the step completes the target.
    static bool completes_target(const BIPInteraction& interaction, const ConcLoc& location);
    static bool completes_target(const CFAEdge& internal_step, const ConcLoc& location);
    // Whether the step moves a component linked to a component with target locations through
    // interactions, directly or over other components. A step that is not cannot change what
    // any step that is does, nor the target: a search may leave it out for good.
    bool relevant(const ReductionStep& step, const ConcLoc& location);
    // An internal transition the reduction schedules: neither an initialisation nor a wait step.
    static bool is_internal_step(const CFAEdge& edge);
    static bool is_initialization(const CFAEdge& edge);
    // Every choice of edges by which the interaction leaves the location: one edge on its port
    // per (port, component) pair, the message edge of its connector first when it has one.
    // Empty when some component does not offer its port.
    static std::vector<std::vector<const CFAEdge*>>
    interaction_edge_choices(const BIPInteraction& interaction, const ConcLoc& location);

    using positions_t = std::vector<std::size_t>;
    // The model's interactions looked up by what a step touches, built on first use (the model
    // and the relation do not change afterwards).
    struct ModelIndex {
        // Non-null interactions in model order, and the position of each.
        std::vector<BIPInteraction*> interactions;
        std::unordered_map<const BIPInteraction*, std::size_t> positions;
        // The interactions (positions, ascending) with a pair of the component, and with the
        // pair of the component and a port.
        std::unordered_map<const Symbol*, positions_t> by_component;
        std::unordered_map<const Symbol*, std::unordered_map<std::string, positions_t>> by_pair;
        // The positions of the interactions of each name.
        std::unordered_map<const Symbol*, positions_t> by_name;
    };
    const ModelIndex& model_index() const;

    // Guards the regions do not decide become predicates (see `choose`).
    bool add_guard_predicates = true;
    const InteractionModel* model() const { return model_; }
    const BIPInterferenceRelation* interference() const { return interference_; }
    // Predicates given to precisions by the rule.
    std::uint64_t guard_predicates_added() const { return guard_predicates_added_; }
    // Rule checks that needed the solver, and those answered from the cache.
    std::uint64_t solver_checks() const { return solver_checks_; }
    std::uint64_t cached_checks() const { return cached_checks_; }

private:
    friend class Location;
    using cache_t = BucketMap<const ConcLoc*, Location*, HashConcLoc, EqConcLoc>;
    // A rule check: the id of the guard disjunction, then each region's component (0 for the
    // global region) and id. Equal guards of different locations share their verdicts.
    using verdict_key_t = std::vector<std::size_t>;

    // The candidates of the location (see the class comment).
    void compute_candidates(const Location& location) const;
    void build_guard(Location& location, const members_t& members, Location::Guard& guard,
                     TransitionBuilder* builder) const;
    // With `refutation`, REFUTED when no member can complete and UNDECIDED otherwise; without,
    // the rule's verdict.
    Verdict decide(const Location::Guard& guard, const ConcAbstractState& state,
                   const GuardContext& context, bool refutation);
    void give_guard_predicates(const Location& location, const members_t& members,
                               const GuardContext& context);

    // The components of the location linked to a component with target locations.
    void compute_relevance(const ConcLoc& location);
    // `interfering_positions` computed afresh.
    void find_interfering_positions(std::size_t position, positions_t& out) const;

    const InteractionModel* model_;
    const BIPInterferenceRelation* interference_;
    mutable std::unique_ptr<ModelIndex> index_;
    // `interfering_positions` of each interaction of the index, once known.
    mutable std::vector<positions_t> interfering_;
    mutable std::vector<bool> interfering_known_;
    mutable std::unordered_map<const BIPPort*, steps_t> port_enablers_;
    cache_t cache_;
    bool relevance_known_ = false;
    std::set<const Symbol*> relevant_components_;
    std::map<verdict_key_t, Verdict> verdicts_;
    // Copies of the regions verdicts were decided for: they keep the regions' ids alive, so
    // that an equal region met again finds its verdict.
    std::vector<std::unique_ptr<brannoc::Expression>> regions_;
    std::uint64_t guard_predicates_added_ = 0;
    std::uint64_t solver_checks_ = 0;
    std::uint64_t cached_checks_ = 0;
};

} // namespace tarnwick

#endif
