// The reduced sets both programs keep: the rule on hand-made regions, and a persistence oracle
// that checks every set kept in finished searches of random models against the explicit-state
// explorer.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "expression_api/constraint.h"
#include "src/analysis/predicate.h"
#include "src/bip_conc_analysis/art_with_kernel.h"
#include "src/bip_conc_analysis/reduced_sets.h"
#include "src/symexec/transition.h"
#include "tests/src/bip_conc_analysis/growth_models.h"
#include "tests/src/bip_conc_analysis/interaction_engine_fixture.h"
#include "tests/src/bip_kernel_new/kernel_run.h"
#include "tests/support/explorer/bip_explorer.h"
#include "tests/support/explorer/definition.h"
#include "tests/support/explorer/random_model.h"
#include "tests/support/explorer/semantics.h"
#include "tests/support/test_scale.h"

namespace tarnwick::testing {
namespace {

using ExpressionPtr = std::unique_ptr<brannoc::Expression>;

// Two independent workers: a's step needs x below 2 or equal to 5, b's step y to be 0; the
// target is on c.
const char* const rule_model = R"(package Rule
  port type Value_t()
  atom type A()
    data int x
    export port Value_t p()
    place a0, a1
    initial to a0 do { x = 0; }
    on p from a0 to a1 provided (x < 2)
    on p from a0 to a0 provided (x == 5)
  end
  atom type B()
    data int y
    export port Value_t q()
    place b0, b1
    initial to b0 do { y = 0; }
    on q from b0 to b1 provided (y == 0)
  end
  atom type C()
    export port Value_t r()
    place c0, c1
    initial to c0
    on r from c0 to c1
  end
  connector type Solo_t(Value_t p)
    define p
  end
  compound type Top()
    component A a()
    component B b()
    component C c()
    connector Solo_t pa(a.p)
    connector Solo_t qb(b.q)
    connector Solo_t rc(c.r)
  end
end
BIPTARGET (c.c1)
)";

class ReducedSetsRule : public InteractionEngineTest {
protected:
    void SetUp() override {
        InteractionEngineTest::SetUp();
        load(rule_model);
        prepare_run();
        sets = std::make_unique<ReducedSets>(model.interactions.get(), interference.get());
        context = GuardContext{builder.get(), &analysis->pred_abs_precision()};
        // The guards declare the variables.
        for (const auto& [component, from, to] :
             {std::tuple<std::string, std::string, std::string>{"a", "a0", "a1"},
              {"b", "b0", "b1"}}) {
            std::unique_ptr<Transition>(builder->build_transition(*edge(component, from, to)));
        }
    }
    void TearDown() override {
        sets.reset();
        InteractionEngineTest::TearDown();
    }

    // The predicate `variable == value` or `variable < value` of the component at its place.
    const Predicate& predicate(const std::string& component, const std::string& place_name,
                               const std::string& variable, bool equal, int value) {
        std::unique_ptr<brannoc::Declaration> declaration(api->declaration(variable));
        ExpressionPtr v(eb().expression_variable(*api, *declaration));
        ExpressionPtr n(eb().expression_number(*api, std::to_string(value)));
        auto* p = new Predicate(*api, equal ? eb().expression_equal(*api, *v, *n)
                                            : eb().expression_lt(*api, *v, *n));
        analysis->pred_abs_precision().add_thread_predicate(*Symbol::symbol(component),
                                                            *place(component, place_name), p);
        return *p;
    }

    // The state at (a0, b0, c0) whose component region of a is the given BDD literal.
    ConcAbstractState* state_with_a_region(const brannoc::Expression* region) const {
        auto* state =
            dynamic_cast<ConcPredAbsState*>(state_at({{"a", "a0"}, {"b", "b0"}, {"c", "c0"}}));
        if (region != nullptr) {
            state->add_thread_state(*Symbol::symbol("a"),
                                    new PredAbsState(place("a", "a0"), region->clone()));
        }
        return state;
    }

    std::unique_ptr<ReducedSets> sets;
    GuardContext context;
};

// The candidates at (a0, b0, c0) are {pa} and {qb} (rc moves the target component). A set
// passes when the regions entail its guards; the verdict of a region is computed once.
TEST_F(ReducedSetsRule, RegionsMustEntailThatAMemberCanComplete) {
    ReducedSets::Location& at = sets->at(ConcLoc(
        *std::unique_ptr<ConcAbstractState>(state_at({{"a", "a0"}, {"b", "b0"}, {"c", "c0"}}))));
    ASSERT_EQ(at.candidates().size(), 2u);
    ASSERT_EQ(at.enabled()[at.candidates()[0].front()].interaction, interaction("pa"));
    sets->add_guard_predicates = false;

    const Predicate& low = predicate("a", "a0", "x$a", false, 2);
    std::unique_ptr<brannoc::BddExpression> low_bdd(
        dynamic_cast<brannoc::ScalarExpression&>(*low.abstraction_variable()).to_bdd(*api));
    ExpressionPtr not_low(eb().expression_not(*api, *low_bdd));
    struct Case {
        const brannoc::Expression* a_region;
        ReducedSets::Verdict verdict;
    };
    const Case cases[] = {
        {nullptr, ReducedSets::Verdict::UNDECIDED},       // x unknown
        {low_bdd.get(), ReducedSets::Verdict::ENTAILED},  // x < 2
        {not_low.get(), ReducedSets::Verdict::UNDECIDED}, // x == 5 may hold
    };
    for (const Case& c : cases) {
        std::unique_ptr<ConcAbstractState> state(state_with_a_region(c.a_region));
        EXPECT_EQ(sets->rule(at, 0, *state, context), c.verdict);
    }
    const std::uint64_t checks = sets->solver_checks();
    for (const Case& c : cases) {
        std::unique_ptr<ConcAbstractState> state(state_with_a_region(c.a_region));
        EXPECT_EQ(sets->rule(at, 0, *state, context), c.verdict);
    }
    EXPECT_EQ(sets->solver_checks(), checks);
    EXPECT_EQ(sets->cached_checks(), 3u);

    // Without an analysis only an unguarded member passes; qb's guard is no exception.
    std::unique_ptr<ConcAbstractState> state(state_with_a_region(low_bdd.get()));
    EXPECT_EQ(sets->rule(at, 0, *state, GuardContext()), ReducedSets::Verdict::UNDECIDED);
    EXPECT_EQ(sets->choose(at, *state, context), &at.candidates()[0]);
}

// A guard the regions decide false refutes the set; one they leave open gives its atoms to the
// precision of the component at its place, so that later regions can decide it.
TEST_F(ReducedSetsRule, GuardsTheRegionsLeaveOpenBecomePredicates) {
    ReducedSets::Location& at = sets->at(ConcLoc(
        *std::unique_ptr<ConcAbstractState>(state_at({{"a", "a0"}, {"b", "b0"}, {"c", "c0"}}))));
    const PredAbsPrecision& b_precision =
        *analysis->pred_abs_precision().thread_precision(*Symbol::symbol("b"));
    std::unique_ptr<ConcAbstractState> open(state_with_a_region(nullptr));
    EXPECT_EQ(sets->choose(at, *open, context), nullptr);
    EXPECT_EQ(sets->guard_predicates_added(), 3u) << "x < 2, x == 5 and y == 0";
    EXPECT_EQ(std::distance(b_precision.global_begin(), b_precision.global_end()), 1);

    // a's region says x is 3: pa cannot fire, whatever the region of b.
    const Predicate& three = predicate("a", "a0", "x$a", true, 3);
    std::unique_ptr<brannoc::BddExpression> three_bdd(
        dynamic_cast<brannoc::ScalarExpression&>(*three.abstraction_variable()).to_bdd(*api));
    std::unique_ptr<ConcAbstractState> decided(state_with_a_region(three_bdd.get()));
    EXPECT_EQ(sets->rule(at, 0, *decided, context), ReducedSets::Verdict::REFUTED);
}

// Only c, which holds the target, matters for it: a and b share no interaction with it. A step
// is refuted only where the regions prove that it cannot complete.
TEST_F(ReducedSetsRule, RelevanceAndRefutationOfSteps) {
    std::unique_ptr<ConcAbstractState> open(state_with_a_region(nullptr));
    const ConcLoc location(*open);
    ReducedSets::Location& at = sets->at(location);
    const auto index = [&](const char* name) {
        for (std::size_t i = 0; i < at.enabled().size(); ++i) {
            if (at.enabled()[i].interaction == interaction(name)) {
                return i;
            }
        }
        ADD_FAILURE() << name;
        return std::size_t{0};
    };
    EXPECT_FALSE(sets->relevant(at.enabled()[index("pa")], location));
    EXPECT_FALSE(sets->relevant(at.enabled()[index("qb")], location));
    EXPECT_TRUE(sets->relevant(at.enabled()[index("rc")], location));

    sets->add_guard_predicates = false;
    const Predicate& three = predicate("a", "a0", "x$a", true, 3);
    std::unique_ptr<brannoc::BddExpression> three_bdd(
        dynamic_cast<brannoc::ScalarExpression&>(*three.abstraction_variable()).to_bdd(*api));
    ExpressionPtr not_three(eb().expression_not(*api, *three_bdd));
    struct Case {
        const brannoc::Expression* a_region;
        bool refuted;
    };
    const Case cases[] = {
        {nullptr, false},         // x unknown
        {three_bdd.get(), true},  // x == 3: neither x < 2 nor x == 5
        {not_three.get(), false}, // x < 2 may hold
    };
    for (const Case& c : cases) {
        std::unique_ptr<ConcAbstractState> state(state_with_a_region(c.a_region));
        EXPECT_EQ(sets->refuted(at, index("pa"), *state, context), c.refuted);
        // An unguarded step is never refuted.
        EXPECT_FALSE(sets->refuted(at, index("rc"), *state, context));
    }
}

// The persistence oracle.

struct OracleCounts {
    std::size_t kept_sets = 0;
    std::size_t concrete_states = 0;
};

// The explorer's view of the model: every reachable state (up to a bound) by the places of the
// components, and how the checker's variables and steps name the explorer's.
class ConcreteStates {
public:
    ConcreteStates(const explorer::Model& model, std::size_t limit)
        : definition_(model.definition()), semantics_(definition_) {
        explorer::StateSet seen(semantics_.width());
        std::vector<explorer::State> pending{semantics_.initial()};
        seen.insert(pending.front());
        while (!pending.empty() && seen.size() <= limit) {
            const explorer::State state = pending.back();
            pending.pop_back();
            by_places_[places_of(state)].push_back(state);
            semantics_.successors(state,
                                  [&](const explorer::StepChoice&, const explorer::State& next) {
                                      if (seen.insert(next).second) {
                                          pending.push_back(next);
                                      }
                                  });
        }
        complete_ = pending.empty();
    }

    bool complete() const { return complete_; }
    const explorer::Definition& definition() const { return definition_; }
    const explorer::Semantics& semantics() const { return semantics_; }

    std::vector<std::string> places_of(const explorer::State& state) const {
        std::vector<std::string> places;
        for (std::size_t c = 0; c < definition_.components.size(); ++c) {
            places.push_back(definition_.components[c].places[static_cast<std::size_t>(state[c])]);
        }
        return places;
    }

    // The states whose components sit at the checker's location; the wait locations of the
    // first program stand for the places they wait at.
    const std::vector<explorer::State>* at(const ConcLoc& location) const {
        std::vector<std::string> places;
        for (const explorer::Component& component : definition_.components) {
            const CFANode* node = location.location(*Symbol::symbol(component.name));
            if (node == nullptr || node == node->cfa().entry()) {
                return nullptr;
            }
            places.push_back(node->wait_location() ? node->name().substr(2) : node->name());
        }
        const auto found = by_places_.find(places);
        return found != by_places_.end() ? &found->second : nullptr;
    }

    // The explorer's slot of a variable of the logic ("x$c" or "x_global_c"), or -1.
    long slot_of(const std::string& logic_name) const {
        std::string variable;
        std::string component;
        const std::size_t dollar = logic_name.find('$');
        const std::size_t global = logic_name.find("_global_");
        if (dollar != std::string::npos) {
            variable = logic_name.substr(0, dollar);
            component = logic_name.substr(dollar + 1);
        } else if (global != std::string::npos) {
            variable = logic_name.substr(0, global);
            component = logic_name.substr(global + 8);
        }
        for (std::size_t slot = 0; slot < definition_.variables.size(); ++slot) {
            const explorer::Variable& v = definition_.variables[slot];
            if (v.component == component && v.name == variable) {
                return static_cast<long>(slot);
            }
        }
        return -1;
    }

    std::int64_t value(const explorer::State& state, std::size_t slot) const {
        return state[definition_.components.size() + slot];
    }

private:
    const explorer::Definition& definition_;
    explorer::Semantics semantics_;
    std::map<std::vector<std::string>, std::vector<explorer::State>> by_places_;
    bool complete_ = false;
};

// One set kept at a node: its steps, named as the explorer names them.
struct KeptMembers {
    std::set<std::string> connectors;
    // (component, from place, to place) of each internal step.
    std::set<std::vector<std::string>> internal_steps;
    std::set<std::string> components;
};

KeptMembers kept_members(const ReducedSets::Location& at, const ReducedSets::members_t& members) {
    KeptMembers kept;
    const auto place_name = [](const CFANode& node) {
        return node.wait_location() ? node.name().substr(2) : node.name();
    };
    for (const std::size_t index : members) {
        const ReductionStep& step = at.enabled()[index];
        if (step.interaction != nullptr) {
            kept.connectors.insert(step.interaction->name());
            for (const auto& pair : step.interaction->ports()) {
                kept.components.insert(pair->component_name());
            }
        } else {
            const CFAEdge& edge = *step.internal_edge;
            kept.internal_steps.insert(
                {edge.from().cfa().name(), place_name(edge.from()), place_name(edge.to())});
            kept.components.insert(edge.from().cfa().name());
        }
    }
    return kept;
}

// Whether a step of the explorer is a member of a kept set, and whether it touches a member's
// component.
struct KeptSteps {
    const explorer::Definition& definition;
    KeptMembers kept;

    bool is_member(const explorer::StepChoice& choice) const {
        if (choice.connector != nullptr) {
            return kept.connectors.count(choice.connector->name) != 0;
        }
        const explorer::Component& component = definition.components[choice.component];
        const explorer::Transition& t = component.transitions[choice.transitions->front()];
        return kept.internal_steps.count(
                   {component.name, component.places[t.from], component.places[t.to]}) != 0;
    }
    bool touches(const explorer::StepChoice& choice) const {
        if (choice.connector == nullptr) {
            return kept.components.count(definition.components[choice.component].name) != 0;
        }
        for (const explorer::Participant& participant : choice.connector->participants) {
            if (kept.components.count(definition.components[participant.component].name) != 0) {
                return true;
            }
        }
        return false;
    }
};

class PersistenceOracle : public InteractionEngineTest {
protected:
    // Whether the concrete state lies in the state's regions: the regions, the meaning of every
    // predicate and the state's values are satisfiable together.
    bool in_regions(const ConcPredAbsState& state, const ConcPredAbsPrecision& precision,
                    const ConcreteStates& concrete, const explorer::State& values) const {
        brannoc::Environment& env = *api;
        ExpressionPtr formula(state.global_region()->clone());
        const auto conjoin = [&](const brannoc::Expression& e) {
            formula.reset(eb().expression_and(env, *formula, e));
        };
        for (const auto& entry : state.thread_states()) {
            const auto* thread = dynamic_cast<const PredAbsState*>(entry.second);
            if (thread != nullptr && thread->region() != nullptr) {
                conjoin(*thread->region());
            }
        }
        std::vector<const Predicate*> predicates(precision.global_predicates().begin(),
                                                 precision.global_predicates().end());
        for (const auto& entry : precision.thread_precisions()) {
            predicates.insert(predicates.end(), entry.second->global_begin(),
                              entry.second->global_end());
        }
        std::set<std::string> fixed;
        for (const Predicate* p : predicates) {
            ExpressionPtr meaning(
                eb().expression_iff(env, *p->abstraction_variable(), *p->expression()));
            conjoin(*meaning);
            std::unique_ptr<std::set<brannoc::Expression*>> variables(
                eb().all_variables(env, *p->expression()));
            for (brannoc::Expression* variable : *variables) {
                const std::string name = variable->to_string();
                const long slot = concrete.slot_of(name);
                if (slot >= 0 && fixed.insert(name).second) {
                    ExpressionPtr number(eb().expression_number(
                        env,
                        std::to_string(concrete.value(values, static_cast<std::size_t>(slot)))));
                    ExpressionPtr equal(eb().expression_equal(env, *variable, *number));
                    conjoin(*equal);
                }
                delete variable;
            }
        }
        std::unique_ptr<brannoc::SolverResult> result(brannoc::Constraint::solve(env, *formula));
        return result->result_kind() == brannoc::SolverResult::SATISFIABLE;
    }

    // From the state, every path of steps outside the set: none touches a member's component,
    // and, when `target_too`, none reaches the target.
    void check_paths_outside(const explorer::State& start, const KeptSteps& steps,
                             const ConcreteStates& concrete, const std::string& where,
                             bool target_too) const {
        explorer::StateSet seen(concrete.semantics().width());
        seen.insert(start);
        std::vector<explorer::State> pending{start};
        while (!pending.empty()) {
            const explorer::State from = pending.back();
            pending.pop_back();
            ASSERT_FALSE(target_too && concrete.semantics().is_target(from))
                << where << ": the target is reached outside the target closure";
            bool touched = false;
            concrete.semantics().successors(
                from, [&](const explorer::StepChoice& choice, const explorer::State& next) {
                    if (steps.is_member(choice)) {
                        return;
                    }
                    touched = touched || steps.touches(choice);
                    if (seen.insert(next).second) {
                        pending.push_back(next);
                    }
                });
            ASSERT_FALSE(touched) << where << ": a step outside the set touches its components";
        }
    }

    // In every concrete state of the node's regions that the explorer reaches, some member can
    // fire, and no path of steps outside the set touches a member's component.
    void check_kept_set(const ConcPredAbsState& state, const ReducedSets::Location& at,
                        const ReducedSets::members_t& members,
                        const ConcPredAbsPrecision& precision, const ConcreteStates& concrete,
                        const std::string& text, OracleCounts& counts) const {
        const std::vector<explorer::State>* candidates = concrete.at(at.location());
        if (candidates == nullptr) {
            return;
        }
        ++counts.kept_sets;
        const KeptSteps steps{concrete.definition(), kept_members(at, members)};
        const std::string where = text + "\nat " + at.location().to_string();
        for (const explorer::State& start : *candidates) {
            if (!in_regions(state, precision, concrete, start)) {
                continue;
            }
            ++counts.concrete_states;
            bool member_fires = false;
            concrete.semantics().successors(
                start, [&](const explorer::StepChoice& choice, const explorer::State&) {
                    member_fires = member_fires || steps.is_member(choice);
                });
            ASSERT_TRUE(member_fires) << where;
            check_paths_outside(start, steps, concrete, where, false);
        }
    }

    // A target closure needs no rule: from every concrete state the explorer reaches at its
    // location, no path of steps outside it reaches the target, and none touches a component of
    // its members.
    void check_target_closure(const ReducedSets::Location& at,
                              const ReducedSets::members_t& members, const ConcreteStates& concrete,
                              const std::string& text, OracleCounts& counts) const {
        const std::vector<explorer::State>* starts = concrete.at(at.location());
        if (starts == nullptr) {
            return;
        }
        ++counts.kept_sets;
        const KeptSteps steps{concrete.definition(), kept_members(at, members)};
        const std::string where = text + "\nat " + at.location().to_string();
        for (const explorer::State& start : *starts) {
            ++counts.concrete_states;
            check_paths_outside(start, steps, concrete, where, true);
        }
    }

    // The second program's search with the reduction, then every node where it keeps a set.
    void check_interaction_engine(const std::string& text, const ConcreteStates& concrete,
                                  OracleCounts& counts, OracleCounts& target_counts) {
        load(text);
        RunSettings settings;
        settings.por = true;
        settings.time_limit = 0.5;
        run(settings);
        ReducedSets& sets = engine->reduction().reduced_sets();
        const GuardContext context = InteractionReduction::guard_context(analysis.get());
        std::vector<const ART::ARTNode*> nodes{result->art->root()};
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            for (const auto& entry : nodes[i]->children()) {
                nodes.push_back(entry.second);
            }
            const auto* state = dynamic_cast<const ConcPredAbsState*>(nodes[i]->state());
            const ConcLoc* location = ART::location_of(nodes[i]->state());
            if (state == nullptr || location == nullptr) {
                continue;
            }
            ReducedSets::Location& at = sets.at(*location);
            const ReducedSets::members_t* kept = sets.choose(at, *state, context);
            if (kept != nullptr) {
                check_kept_set(*state, at, *kept, analysis->pred_abs_precision(), concrete, text,
                               counts);
            }
            if (const std::optional<ReducedSets::members_t> target = sets.progress_set(at)) {
                check_target_closure(at, *target, concrete, text, target_counts);
            }
        }
    }

    // The same for the first program at its scheduling points.
    void check_kernel_engine(const std::string& text, const ConcreteStates& concrete,
                             OracleCounts& counts, OracleCounts& target_counts) {
        KernelRun kernel_run(*api, text, true, false);
        kernel_run.engine->set_time_limit(0.5);
        const ConcCEGARWithKernelResult& outcome = kernel_run.reach(*api);
        BIPKernelNew& kernel = *kernel_run.kernel;
        const GuardContext context = kernel.guard_context();
        std::vector<const ARTWithKernel::ARTNode*> nodes{outcome.art->root()};
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            for (const auto& entry : nodes[i]->children()) {
                nodes.push_back(entry.second);
            }
            const auto* state = dynamic_cast<const ConcPredAbsStateWithKernel*>(nodes[i]->state());
            if (state == nullptr || state->kernel_state() == nullptr ||
                state->kernel_state()->exists_runnable_threads()) {
                continue;
            }
            ReducedSets::Location& at = kernel.reduced_sets().at(state->conc_location());
            const ReducedSets::members_t* kept = kernel.reduced_sets().choose(at, *state, context);
            if (kept != nullptr) {
                check_kept_set(*state, at, *kept, kernel_run.analysis->conc_precision(), concrete,
                               text, counts);
            }
            if (const std::optional<ReducedSets::members_t> target =
                    kernel.reduced_sets().progress_set(at)) {
                check_target_closure(at, *target, concrete, text, target_counts);
            }
        }
    }
};

// Random models with guards over their components' data, shared and independent components and
// targets on one or two components, with the fixture whose guards decide which member fires and
// the philosophers whose deadlock monitor needs them all stuck. Each search stops after half a
// CPU-second: the sets and target closures its tree keeps are checked all the same.
TEST_F(PersistenceOracle, KeptSetsAreSoundInBothPrograms) {
    explorer::RandomModelParameters parameters;
    parameters.max_components = 4;
    parameters.max_variables = 2;
    parameters.max_places = 3;
    parameters.max_extra_transitions = 3;
    parameters.max_constant = 3;
    parameters.value_bound = 4;
    parameters.max_multi_port_connectors = 2;
    std::vector<std::string> texts{model_file("guards_decide_member"),
                                   philosophers_with_monitor(4)};
    const std::size_t sample = test_support::sample_size<std::size_t>(17, 33);
    for (std::uint64_t seed = 1; texts.size() < sample && seed < 200; ++seed) {
        texts.push_back(explorer::random_model(seed, parameters));
    }
    OracleCounts interaction_counts;
    OracleCounts kernel_counts;
    OracleCounts interaction_targets;
    OracleCounts kernel_targets;
    for (const std::string& text : texts) {
        const explorer::Model model = explorer::Model::from_text(text);
        const ConcreteStates concrete(model, 3000);
        if (!concrete.complete()) {
            continue;
        }
        check_interaction_engine(text, concrete, interaction_counts, interaction_targets);
        check_kernel_engine(text, concrete, kernel_counts, kernel_targets);
        if (HasFatalFailure()) {
            return;
        }
    }
    EXPECT_GT(interaction_counts.concrete_states, 0u);
    EXPECT_GT(kernel_counts.concrete_states, 0u);
    EXPECT_GT(interaction_targets.concrete_states, 0u);
    EXPECT_GT(kernel_targets.concrete_states, 0u);
}

} // namespace
} // namespace tarnwick::testing
