/*
 * Computes the abstract successors of interaction states, for one edge or for several edges taken
 * together. A step is turned into one transition; the global region and the region of each moving
 * component are then abstracted separately, both from the predecessor's regions, and the results
 * are put into a new state that shares the untouched components. Unless the transition is trivial,
 * both abstractions go through and_post_image, which answers from a cache where it can. A region
 * proved empty on the way makes the whole successor bottom.
 */
#include "src/bip_conc_analysis/conc_pred_abs_transfer_relation.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "expression_api/expression.h"
#include "expression_api/expression_builder.h"
#include "src/analysis/pred_abs_domain.h"
#include "src/analysis/pred_abs_state.h"
#include "src/analysis/undecided_answers.h"
#include "src/bip_conc_analysis/conc_pred_abs_analysis.h"
#include "src/cfa/cfa.h"
#include "src/symexec/transition.h"
#include "src/symexec/transition_builder.h"
#include "src/utils/logger.h"
#include "src/utils/sw_options.h"
#include "src/utils/util.h"

namespace tarnwick {

using vostrel::Logger;

namespace {

brannoc::ExpressionBuilder& builder() {
    return brannoc::ExpressionBuilder::get_instance();
}

// Compared as a signed number: -1 is below every level.
int verbosity_level() {
    const vostrel::Options& options = vostrel::Options::get_instance();
    return options.has_option("verbosity_level") ? options.get_int_option("verbosity_level") : 0;
}

// Throws std::bad_cast for a region that is not a BDD. The conversion to a scalar expression is
// done whatever the log level, so callers test the verbosity first.
void log_region(brannoc::Environment& env, const char* text, const brannoc::Expression& region) {
    const auto& bdd = dynamic_cast<const brannoc::BddExpression&>(region);
    std::unique_ptr<brannoc::ScalarExpression> scalar(bdd.to_scalar(env));
    Logger::log << Logger::level(3) << text << *scalar << Logger::end;
}

// Adds (abstraction variable, predicate) to the map and a clone of the predicate to the set.
template <class Iterator>
void add_predicates(Iterator begin, Iterator end, ConcPredAbsTransferRelation::pred_map_t& map,
                    HashableExprVector& set, std::string* text) {
    // The map borrows the predicate's expression, while the set owns a clone, because the set goes
    // into the cache key and may outlive the predicates. Of two predicates with the same
    // abstraction variable the map keeps the later one.
    for (Iterator it = begin; it != end; ++it) {
        const Predicate* predicate = *it;
        map[predicate->abstraction_variable()] = predicate->expression();
        set.insert(predicate->expression()->clone());
        if (text != nullptr) {
            *text += predicate->expression()->to_string() + "; ";
        }
    }
}

void log_predicates(const char* head, const char* tail, const std::string& list) {
    Logger::log << Logger::level(2) << head << tail << list << Logger::end;
}

// The transition has no effect: formula and guard are both the constant true.
bool is_trivial(brannoc::Environment& env, const Transition& transition) {
    // A missing guard counts as true. Only constants are recognised, so a step that happens to
    // change nothing but has a non-constant formula goes through the full abstraction.
    return builder().is_expression_true(env, *transition.formula()) &&
           (transition.guard() == nullptr ||
            builder().is_expression_true(env, *transition.guard()));
}

// The thread states a successor takes over unchanged must be predicate-abstraction states.
void check_copied_threads(const ConcAbstractState& state) {
#ifndef NDEBUG
    for (const auto& entry : state.thread_states()) {
        assert(dynamic_cast<const PredAbsState*>(entry.second) != nullptr && "t_state != 0");
    }
#else
    (void)state;
#endif
}

} // namespace

void ConcPredAbsTransferRelationStat::reset() {
    *this = ConcPredAbsTransferRelationStat();
}

void ConcPredAbsTransferRelationStat::print(std::ostream& out) const {
    // A ratio without any measurements prints as 0 instead of dividing by zero.
    const auto average = [](double total, std::uint64_t count) {
        return count == 0 ? 0 : total / static_cast<double>(count);
    };
    out << "Transfer relation : " << std::endl;
    out << "  Number of abstract post computation : " << num_posts << std::endl;
    out << "  Total time for abstract post computation : " << total_post_time << "s" << std::endl;
    out << "  Average time for abstract post computation : " << average(total_post_time, num_posts)
        << "s" << std::endl;
    out << "  Max time for abstract post computation : " << max_post_time << "s" << std::endl;
    out << "  Number of cache hits : " << num_cache_hits << std::endl;
    out << "  Average predicate reduction : " << average(total_reduction, num_reductions) << "%"
        << std::endl;
    out << "  Max predicate reduction : " << max_reduction << "%" << std::endl;
    out << "  Number of component transfers : " << num_component_transfers << std::endl;
    out << "  Number of global transfers : " << num_global_transfers << std::endl;
    out << "  Predicate filtration : " << std::endl;
    out << "    Average predicate filtration : " << average(total_filtration, num_filtrations)
        << "%" << std::endl;
    out << "    Average successful predicate filtration : "
        << average(total_successful_filtration, num_successful_filtrations) << "%" << std::endl;
    out << "    Max predicate filtration : " << max_filtration << "%" << std::endl;
}

ConcPredAbsTransferRelation::ConcPredAbsTransferRelation(TransitionBuilder& builder)
    : transition_builder_(builder) {}

ConcPredAbsAnalysis& ConcPredAbsTransferRelation::pred_abs_analysis() const {
    auto* analysis = dynamic_cast<ConcPredAbsAnalysis*>(this->analysis());
    assert(analysis != nullptr && "analysis != 0");
    return *analysis;
}

ConcAbstractState* ConcPredAbsTransferRelation::bottom() const {
    return pred_abs_analysis().domain()->bottom();
}

bool ConcPredAbsTransferRelation::is_empty_region(const brannoc::Expression& region) const {
    brannoc::Environment& env = transition_builder_.environment();
    // The constant tests settle the simple cases without a solver call; the solver is asked only
    // for the rest.
    if (builder().is_expression_false(env, region)) {
        return true;
    }
    if (builder().is_expression_true(env, region)) {
        return false;
    }
    // Only a proof empties a region; an undecided answer is noted and keeps it.
    return proved_unsatisfiable(env, region);
}

const Symbol& ConcPredAbsTransferRelation::find_running_thread(const CFAEdge& edge) {
    // The component is found through the automaton of the edge's source node, whose name also
    // gives the key of its thread state.
    const CFA* cfa = &edge.from().cfa();
    assert(cfa != nullptr && "cfa != 0");
    return *Symbol::symbol(cfa->name());
}

PredAbsKind ConcPredAbsTransferRelation::kind(const Symbol& component) const {
    const auto it = kinds_.find(&component);
    return it != kinds_.end() ? it->second : default_kind_;
}

// Abstracts the image of `first` and `second` under the transition over the predicates in `post`.
// The caller owns the returned region and gives up both sets, which become part of the cache key.
// The order is: look up the key, settle an empty `post` without an engine, and otherwise run the
// abstraction; both computed outcomes are stored for the next call.
brannoc::Expression* ConcPredAbsTransferRelation::and_post_image(
    const brannoc::Expression& first, const brannoc::Expression& second, const pred_map_t& pre,
    const Transition& transition, const pred_map_t& post, PredAbsKind kind,
    HashableExprVector* pre_set, HashableExprVector* post_set) const {
    pred_abs_analysis();
    brannoc::Environment& env = transition_builder_.environment();
    PredAbsTransferUtil util(env, true, false);
    std::unique_ptr<AbstractPostCacheKey> key(new AbstractPostCacheKey(
        first.clone(), second.clone(), util.transition_formula(transition), pre_set, post_set));

    // On a hit the new key is dropped, and the caller gets a clone because the cache keeps its own
    // region.
    if (const brannoc::Expression* cached = cache_.find(*key)) {
        ++stat_.num_cache_hits;
        return cached->clone();
    }
    // A guard such as x < 0 is not the constant false, so the result here is true even when the
    // incoming region says x > 0; a predicate at the target is needed before the step can be found
    // impossible.
    if (post.empty()) {
        // Without predicates only a step that no state can take is empty: a guard that is
        // false by itself (constants only) leaves no predicate for a refinement to find.
        const bool impossible = transition.guard() != nullptr &&
                                builder().is_expression_false(env, *transition.guard());
        brannoc::Expression* result =
            impossible ? builder().bdd_expression_false(env) : builder().bdd_expression_true(env);
        cache_.insert(key.release(), result->clone());
        return result;
    }

    // The maps are declared first and the cleaner next, before anything fills them: the cleaner's
    // destructor then runs while the maps still exist, and also frees the copies made before an
    // exception.
    pred_map_t pre2;
    pred_map_t post2;
    // The copies go however the post ends: the time limit may stop the abstraction.
    struct Copies {
        pred_map_t& pre;
        pred_map_t& post;
        ~Copies() {
            PredAbsTransferUtil::clean_predicates(pre);
            PredAbsTransferUtil::clean_predicates(post);
        }
    } copies{pre2, post2};
    std::unique_ptr<brannoc::Expression> formula(
        util.abstracted_transition_and_predicates(transition, pre, post, pre2, post2));
    Logger::log << Logger::level(3)
                << "TransferRelation: Compute abstract post of transition: " << *formula
                << Logger::end;
    const double reduction = util.predicate_reduction();
    // Cached calls and calls with no target predicates have returned by now, so the averages cover
    // only posts that went through the abstraction.
    ++stat_.num_reductions;
    stat_.total_reduction += reduction;
    if (reduction > stat_.max_reduction) {
        stat_.max_reduction = reduction;
    }

    std::unique_ptr<brannoc::Abstractor> engine = make_abstractor(kind == 5 ? 0 : kind);
    const double start = vostrel::get_cpu_time();
    brannoc::Expression* result =
        util.do_abstract_and_post(*engine, first, second, pre2, *formula, post2);
    const double elapsed = vostrel::get_cpu_time() - start;
    assert(result != nullptr && "succ_expr != 0");
    ++stat_.num_posts;
    stat_.total_post_time += elapsed;
    if (elapsed > stat_.max_post_time) {
        stat_.max_post_time = elapsed;
    }
    engine.reset();
    // The cache gets its own clone, since the caller owns and may delete the result.
    cache_.insert(key.release(), result->clone());
    return result;
}

// Computes the component's state after the step. Predicates of the source location and the global
// ones describe the incoming regions, and the predicates of the target location describe the new
// one. The result is owned by the caller and sits at edge.to(), or is the component domain's
// bottom when the new region is proved empty; callers test for that with PredAbsDomain::is_bottom.
PredAbsState* ConcPredAbsTransferRelation::thread_predicate_abstraction(
    const Symbol& component, const PredAbsState& state, const AbstractDataState& global,
    const Transition& transition, const CFAEdge& edge) const {
    ConcPredAbsAnalysis& analysis = pred_abs_analysis();
    brannoc::Expression* region = state.region();
    assert(region != nullptr && "region != 0");
    brannoc::Environment& env = transition_builder_.environment();
    const int verbosity = verbosity_level();
    ConcPredAbsPrecision& precision = analysis.pred_abs_precision();
    PredAbsPrecision* thread_precision = precision.thread_precision(component);
    assert(thread_precision != nullptr && "thread_precision != 0");

    std::unique_ptr<brannoc::Expression> successor;
    if (is_trivial(env, transition)) {
        Logger::log << Logger::level(2)
                    << "TransferRelation: Trivial transition, copy the local component region"
                    << Logger::end;
        // The region is taken over as it is and not tested for emptiness, which relies on the
        // incoming state having a non-empty region; only the location changes.
        successor.reset(region->clone());
    } else {
        pred_map_t pre;
        pred_map_t post;
        auto pre_set = std::make_unique<HashableExprVector>();
        auto post_set = std::make_unique<HashableExprVector>();
        std::string local_text;
        std::string global_text;
        std::string post_text;
        add_predicates(thread_precision->begin(edge.from()), thread_precision->end(edge.from()),
                       pre, *pre_set, &local_text);
        add_predicates(precision.global_predicates().begin(), precision.global_predicates().end(),
                       pre, *pre_set, &global_text);
        // Global predicates are left out of the post set: what holds for them after the step is
        // kept in the global region, which global_predicate_abstraction computes.
        add_predicates(thread_precision->begin(edge.to()), thread_precision->end(edge.to()), post,
                       *post_set, &post_text);
        log_predicates("TransferRelation: Local important (or relevant)", " pre predicates are ",
                       local_text);
        log_predicates("TransferRelation: Global important (or relevant)", " pre predicates are ",
                       global_text);
        log_predicates("TransferRelation: Local important (or relevant)", " post predicates are ",
                       post_text);
        if (verbosity > 2) {
            log_region(env, "TransferRelation: Component region expression ", *region);
            log_region(env, "TransferRelation: Global region expression ", *global.expression());
        }
        // Both regions take part, because the component's step may depend on what is known
        // globally. The sets are released here and must not be used afterwards.
        successor.reset(and_post_image(*global.expression(), *region, pre, transition, post,
                                       kind(component), pre_set.release(), post_set.release()));
        assert(successor != nullptr && "succ_expr != 0");
        if (verbosity > 2) {
            log_region(env, "TransferRelation: Successor component region expression ", *successor);
        }
        if (is_empty_region(*successor)) {
            return dynamic_cast<PredAbsState*>(analysis.component_analysis().domain()->bottom());
        }
    }
    return new PredAbsState(&edge.to(), successor.release());
}

// Computes the global region after the step, with the global predicates on both sides of the
// transition. In a component step the region and the predicates of the moving component, taken at
// its location before the step, sharpen the result. The returned state is owned by the caller and
// may have an empty region, which callers must test.
AbstractDataState* ConcPredAbsTransferRelation::global_predicate_abstraction(
    const Symbol& component, const AbstractDataState& global, const PredAbsState& state,
    const Transition& transition, bool in_component) const {
    ConcPredAbsAnalysis& analysis = pred_abs_analysis();
    brannoc::Environment& env = transition_builder_.environment();
    const int verbosity = verbosity_level();
    ConcPredAbsPrecision& precision = analysis.pred_abs_precision();

    std::unique_ptr<brannoc::Expression> true_region;
    const brannoc::Expression* component_region = nullptr;
    if (in_component) {
        component_region = state.region();
        assert(component_region != nullptr && "thread_region != 0");
    } else {
        // True is neutral in the conjunction, so an interaction step uses the global region alone
        // and never reads `state`.
        true_region.reset(builder().bdd_expression_true(env));
        component_region = true_region.get();
    }

    std::unique_ptr<brannoc::Expression> successor;
    if (is_trivial(env, transition)) {
        Logger::log << Logger::level(2)
                    << "TransferRelation: Trivial transition, copy the global region"
                    << Logger::end;
        successor.reset(global.expression()->clone());
    } else {
        pred_map_t pre;
        pred_map_t post;
        auto pre_set = std::make_unique<HashableExprVector>();
        auto post_set = std::make_unique<HashableExprVector>();
        // Kind 0 stays in force for interaction steps, since no single component's setting applies
        // to them.
        PredAbsKind engine_kind = 0;
        if (in_component) {
            PredAbsPrecision* thread_precision = precision.thread_precision(component);
            assert(thread_precision != nullptr && "thread_precision != 0");
            std::string local_text;
            add_predicates(thread_precision->begin(*state.node()),
                           thread_precision->end(*state.node()), pre, *pre_set, &local_text);
            log_predicates("TransferRelation: Local important (or relevant)",
                           " pre predicates are ", local_text);
            engine_kind = kind(component);
        }
        std::string global_text;
        add_predicates(precision.global_predicates().begin(), precision.global_predicates().end(),
                       pre, *pre_set, &global_text);
        add_predicates(precision.global_predicates().begin(), precision.global_predicates().end(),
                       post, *post_set, nullptr);
        log_predicates("TransferRelation: Global important (or relevant)", " predicates are ",
                       global_text);
        if (verbosity > 2) {
            log_region(env, "TransferRelation: Global region expression ", *global.expression());
        }
        successor.reset(and_post_image(*global.expression(), *component_region, pre, transition,
                                       post, engine_kind, pre_set.release(), post_set.release()));
        assert(successor != nullptr && "succ_expr != 0");
        if (verbosity > 2) {
            log_region(env, "TransferRelation: Successor global region expression ", *successor);
        }
    }
    return new AbstractDataState(successor.release());
}

// Runs the global part of an interaction step. Returns null when the region is proved empty,
// otherwise a state that has only a global region; the caller must add the thread states and owns
// the result.
ConcPredAbsState* ConcPredAbsTransferRelation::global_step(const AbstractDataState& global,
                                                           const Transition& transition) const {
    Logger::log << Logger::level(2) << "TransferRelation: Perform transfer relation in interaction"
                << " on the global state." << Logger::end;
    // Fills the parameter only: with in_component false, neither the symbol nor this state is
    // read.
    PredAbsState placeholder;
    std::unique_ptr<AbstractDataState> new_global(
        global_predicate_abstraction(*Symbol::symbol(""), global, placeholder, transition, false));
    ++stat_.num_global_transfers;
    if (is_empty_region(*new_global->expression())) {
        return nullptr;
    }
    auto* successor = new ConcPredAbsState();
    successor->set_global_state(new_global.release());
    return successor;
}

// Without in_component only the global region changes and the components stay at their locations.
// With it the component that owns the edge moves too: its new state is computed first, and a
// bottom there spares the global abstraction. Either way the caller owns the result, which is
// bottom when a new region is proved empty.
ConcAbstractState* ConcPredAbsTransferRelation::transfer(const ConcAbstractState& s,
                                                         const CFAEdge& edge,
                                                         bool in_component) const {
    const auto& state = dynamic_cast<const ConcPredAbsState&>(s);
    pred_abs_analysis();
    std::unique_ptr<Transition> transition(transition_builder_.build_transition(edge));
    const AbstractDataState* global = state.global_state();
    assert(global != nullptr && "global_state != 0");

    if (!in_component) {
        ConcPredAbsState* successor = global_step(*global, *transition);
        if (successor == nullptr) {
            return bottom();
        }
        Logger::log << Logger::level(2) << "TransferRelation: Copy states"
                    << " of components into the successor state." << Logger::end;
        check_copied_threads(state);
        successor->share_thread_states(state);
        return successor;
    }

    const Symbol& component = find_running_thread(edge);
    const auto* thread = dynamic_cast<const PredAbsState*>(state.thread_state(component));
    assert(thread != nullptr && "rt_state != 0");
    assert(edge.port() != nullptr && "edge label != 0");
    const std::string port = edge.port()->name() != nullptr ? edge.port()->name()->name() : "";
    Logger::log << Logger::level(2) << "TransferRelation: Perform transfer relation in component "
                << component << " on transition " << port << " on component state." << Logger::end;
    std::unique_ptr<PredAbsState> new_thread(
        thread_predicate_abstraction(component, *thread, *global, *transition, edge));
    ++stat_.num_component_transfers;
    if (PredAbsDomain::is_bottom(*new_thread)) {
        return bottom();
    }
    std::unique_ptr<ConcPredAbsState> successor(new ConcPredAbsState());
    // The old thread states come in first and then the moved one replaces its entry; the other way
    // round the old state could displace the new one.
    successor->share_thread_states(state);
    successor->add_thread_state(component, new_thread.release());
    Logger::log << Logger::level(2) << "TransferRelation: Perform transfer relation in component "
                << component << " on transition " << port << " on global state." << Logger::end;
    // Uses the old thread state, not the new one: the transition leads from the predecessor's
    // values, so both regions must describe the time before the step.
    std::unique_ptr<AbstractDataState> new_global(
        global_predicate_abstraction(component, *global, *thread, *transition, true));
    ++stat_.num_global_transfers;
    if (is_empty_region(*new_global->expression())) {
        return bottom();
    }
    successor->set_global_state(new_global.release());
    Logger::log << Logger::level(2) << "TransferRelation: Copy states"
                << " of other component into the successor state." << Logger::end;
    check_copied_threads(state);
    return successor.release();
}

// Treats the edges as one joint transition. The global region is done first, so an empty one ends
// the step before any component is touched. Each moving component is then abstracted with the
// whole transition from the predecessor's regions, so the resulting regions do not depend on the
// order of the components.
ConcAbstractState* ConcPredAbsTransferRelation::transfer(const ConcAbstractState& s,
                                                         edge_list_t& edges) const {
    const auto& state = dynamic_cast<const ConcPredAbsState&>(s);
    pred_abs_analysis();
    std::unique_ptr<Transition> transition(transition_builder_.build_transition(edges));
    const AbstractDataState* global = state.global_state();
    assert(global != nullptr && "global_state != 0");

    std::unique_ptr<ConcPredAbsState> successor(global_step(*global, *transition));
    if (successor == nullptr) {
        return bottom();
    }
    check_copied_threads(state);
    successor->share_thread_states(state);
    // The components that own an edge, each with its first edge, in the order the thread
    // states are visited.
    std::vector<std::pair<const Symbol*, const CFAEdge*>> moving;
    for (const CFAEdge* edge : edges) {
        if (edge == nullptr) {
            continue;
        }
        // An edge whose component has no thread state moves nothing, and of several edges of one
        // component only the first sets its target. For edges of B, A and B again, with both in
        // the state, `moving` becomes B with its first edge, then A; the sort puts A first if
        // LtSymbol orders it so.
        const Symbol* owner = &find_running_thread(*edge);
        if (state.thread_state(*owner) == nullptr ||
            std::any_of(moving.begin(), moving.end(),
                        [owner](const auto& entry) { return EqSymbol()(entry.first, owner); })) {
            continue;
        }
        moving.emplace_back(owner, edge);
    }
    // The sorted order fixes the sequence of log lines and cache entries, and which bottom ends
    // the step.
    std::sort(moving.begin(), moving.end(),
              [](const auto& a, const auto& b) { return LtSymbol()(a.first, b.first); });
    for (const auto& [owner, own_edge] : moving) {
        const Symbol& component = *owner;
        const auto* thread = dynamic_cast<const PredAbsState*>(state.thread_state(component));
        assert(thread != nullptr && "t_state != 0");
        Logger::log << Logger::level(2)
                    << "TransferRelation: Perform transfer relation in component " << component
                    << " on component state." << Logger::end;
        // The transition covers all edges, while own_edge only supplies the source and target
        // locations.
        std::unique_ptr<PredAbsState> new_thread(
            thread_predicate_abstraction(component, *thread, *global, *transition, *own_edge));
        ++stat_.num_component_transfers;
        if (PredAbsDomain::is_bottom(*new_thread)) {
            return bottom();
        }
        successor->add_thread_state(component, new_thread.release());
    }
    return successor.release();
}

ConcAbstractState* ConcPredAbsTransferRelation::transfer(const ConcAbstractState& state,
                                                         const CFAEdge& edge,
                                                         edge_list_t& edges) const {
    // The single edge goes in front of a copy, which leaves the caller's list alone. Being first
    // also makes it the edge that sets the target when the list has another edge of the same
    // component: with edges x and y the joint list is edge, x, y.
    edge_list_t all;
    all.reserve(edges.size() + 1);
    all.push_back(&edge);
    all.insert(all.end(), edges.begin(), edges.end());
    return transfer(state, all);
}

} // namespace tarnwick
