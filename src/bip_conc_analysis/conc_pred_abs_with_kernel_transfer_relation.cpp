/*
 * Computes the abstract successor of a state for one edge, for a list of edges that move together,
 * or for a connector edge with the component edges it joins. The global region and the regions of
 * the moving components are worked out separately, each from the old state, and one proved empty
 * makes the successor bottom. Both go through and_post_image, which caches its results. Wait edges
 * recompute no region: they put components to sleep. Each successor that is not bottom gets its
 * own kernel copy; after a connector step it holds a flag and the chosen edges, which later
 * component steps use.
 */
#include "src/bip_conc_analysis/conc_pred_abs_with_kernel_transfer_relation.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "expression_api/expression.h"
#include "expression_api/expression_builder.h"
#include "src/analysis/abstract_state.h"
#include "src/analysis/pred_abs_domain.h"
#include "src/analysis/pred_abs_state.h"
#include "src/analysis/undecided_answers.h"
#include "src/bip_conc_analysis/conc_pred_abs_state_with_kernel.h"
#include "src/bip_conc_analysis/conc_pred_abs_with_kernel_analysis.h"
#include "src/bip_kernel_new/bip_kernel_state_new.h"
#include "src/cfa/cfa.h"
#include "src/symexec/transition.h"
#include "src/symexec/transition_builder.h"
#include "src/utils/logger.h"
#include "src/utils/sw_options.h"
#include "src/utils/util.h"

namespace tarnwick {

namespace {

using ExpressionPtr = std::unique_ptr<brannoc::Expression>;
using vostrel::Logger;

const brannoc::ExpressionBuilder& builder() {
    return brannoc::ExpressionBuilder::get_instance();
}

// The verbosity option as a signed number.
int verbosity_level() {
    const vostrel::Options& options = vostrel::Options::get_instance();
    return options.has_option("verbosity_level") ? options.get_int_option("verbosity_level") : 0;
}

const std::string& port_name(const CFAEdge& edge) {
    // The name is returned by reference, so the empty one has to outlive the call. It serves edges
    // without a port and ports without a name.
    static const std::string none;
    return edge.port() != nullptr && edge.port()->name() != nullptr ? edge.port()->name()->name()
                                                                    : none;
}

// A count of zero gives 0, so the statistics can be printed before anything was counted.
double average(double total, std::uint64_t count) {
    return count == 0 ? 0 : total / static_cast<double>(count);
}

void raise_max(double& max, double value) {
    if (value > max) {
        max = value;
    }
}

// Logs the region in its scalar form; a region that is not a BDD raises std::bad_cast.
void log_region(brannoc::Environment& env, const char* text, const brannoc::Expression& region) {
    // The scalar form is built for the log alone, so the callers come here only at a verbosity
    // above 2.
    const auto& bdd = dynamic_cast<const brannoc::BddExpression&>(region);
    std::unique_ptr<brannoc::ScalarExpression> scalar(bdd.to_scalar(env));
    Logger::log << Logger::level(3) << text << *scalar << Logger::end;
}

// Adds the predicates to the map (borrowed) and clones of their expressions to the set, and
// writes each after the message started by the caller.
template <class Iterator>
void add_predicates(Iterator begin, Iterator end, PredAbsTransferUtil::pred_map_t& map,
                    HashableExprVector& set) {
    // The map serves the current post only, while the set goes into the cache key, which stays in
    // the cache after the call; hence the clones. Both are filled in one pass, so the key names
    // the predicates the post is computed with.
    for (Iterator it = begin; it != end; ++it) {
        const Predicate& p = **it;
        map.emplace(p.abstraction_variable(), p.expression());
        set.insert(p.expression()->clone());
        Logger::log << *p.expression() << "; ";
    }
}

// A missing expression counts as true, so a transition with neither formula nor guard is trivial.
bool is_true(brannoc::Environment& env, const brannoc::Expression* expression) {
    return expression == nullptr || builder().is_expression_true(env, *expression);
}

// Guard and update both the constant true.
bool trivial(brannoc::Environment& env, const Transition& transition) {
    return is_true(env, transition.formula()) && is_true(env, transition.guard());
}

const PredAbsState& pred_abs_state(const AbstractState* state) {
    const auto* t_state = dynamic_cast<const PredAbsState*>(state);
    assert(t_state != nullptr && "t_state != 0");
    return *t_state;
}

// The thread states a successor takes over unchanged must be predicate-abstraction states.
void check_copied_threads(const ConcAbstractState& state) {
#ifndef NDEBUG
    for (const auto& entry : state.thread_states()) {
        pred_abs_state(entry.second);
    }
#else
    (void)state;
#endif
}

// The components that own the edges, ordered as the thread states are visited, each with the
// first of the edges that is its own; components without a thread state in the state are left
// out.
std::vector<std::pair<const Symbol*, const CFAEdge*>>
own_edges(const ConcAbstractState& state, const std::vector<const CFAEdge*>& edges,
          const ConcPredAbsWithKernelTransferRelation& relation) {
    std::vector<std::pair<const Symbol*, const CFAEdge*>> result;
    // Edges whose component has no thread state are dropped here, which lets the callers
    // dereference the thread state of each pair they get back.
    for (const CFAEdge* edge : edges) {
        const Symbol* component = relation.find_running_thread(*edge);
        if (component == nullptr || state.thread_state(*component) == nullptr) {
            continue;
        }
        result.emplace_back(component, edge);
    }
    // Stable: each component keeps the first of its edges.
    std::stable_sort(result.begin(), result.end(),
                     [](const auto& a, const auto& b) { return LtSymbol()(a.first, b.first); });
    // std::unique drops only equal neighbours, so it depends on the sort above. With edges B1, A1,
    // B2 and A ordered before B, the sort gives A1, B1, B2 and the erase leaves A1, B1.
    result.erase(std::unique(result.begin(), result.end(),
                             [](const auto& a, const auto& b) {
                                 return EqSymbol()(a.first, b.first);
                             }),
                 result.end());
    return result;
}

} // namespace

// Assigning a new object gives each field its initial value again, so a counter added with an
// initialiser needs no line here.
void ConcPredAbsWithKernelTransferRelationStat::reset() {
    *this = ConcPredAbsWithKernelTransferRelationStat();
}

void ConcPredAbsWithKernelTransferRelationStat::print(std::ostream& out) const {
    out << "Transfer relation : " << std::endl;
    out << "  Number of abstract post computation : " << num_posts << std::endl;
    out << "  Total time for abstract post computation : " << total_post_time << "s" << std::endl;
    // Only posts that ran an abstractor are in this average; cache hits and posts without
    // predicates add neither time nor count.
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

ConcPredAbsWithKernelTransferRelation::ConcPredAbsWithKernelTransferRelation(
    TransitionBuilder& builder)
    : transition_builder_(builder) {}

ConcPredAbsWithKernelTransferRelation::~ConcPredAbsWithKernelTransferRelation() = default;

brannoc::Environment& ConcPredAbsWithKernelTransferRelation::environment() const {
    return transition_builder_.environment();
}

// A component carries the name of its CFA, so the edge alone tells which thread moves. The thread
// states and the kernel are both looked up by this symbol.
const Symbol*
ConcPredAbsWithKernelTransferRelation::find_running_thread(const CFAEdge& edge) const {
    return Symbol::symbol(edge.from().cfa().name());
}

// A component without an entry of its own gets the default kind.
ConcPredAbsWithKernelTransferRelation::PredAbsKind
ConcPredAbsWithKernelTransferRelation::kind(const Symbol& component) const {
    auto found = kinds_.find(&component);
    return found != kinds_.end() ? found->second : default_kind_;
}

// The two constant tests come first because they settle the plain cases without a satisfiability
// query. Callers turn a true answer into bottom, which cuts the path, so a wrong true would lose
// reachable states, while a wrong false only costs further exploration.
bool ConcPredAbsWithKernelTransferRelation::is_empty(const brannoc::Expression& region) const {
    brannoc::Environment& env = environment();
    if (builder().is_expression_false(env, region)) {
        return true;
    }
    if (builder().is_expression_true(env, region)) {
        return false;
    }
    // Only a proof empties a region: an undecided answer keeps it.
    return proved_unsatisfiable(env, region);
}

ConcAbstractState* ConcPredAbsWithKernelTransferRelation::bottom() const {
    const ConcProgramAnalysis* pa = analysis();
    assert(pa != nullptr && "analysis != 0");
    return pa->domain()->bottom();
}

// Computes the image of first and second taken together under the transition, expressed over the
// post predicates. Both callers pass the global region first and the component region, or true,
// second. The two sets become part of the cache key and belong to this function from the call on;
// the predicate maps stay with the caller. The result is a new expression owned by the caller.
brannoc::Expression* ConcPredAbsWithKernelTransferRelation::and_post_image(
    const brannoc::Expression& first, const brannoc::Expression& second, const pred_map_t& pre,
    const Transition& transition, const pred_map_t& post, PredAbsKind kind,
    HashableExprVector* pre_set, HashableExprVector* post_set) const {
    assert(dynamic_cast<const ConcPredAbsWithKernelAnalysis*>(analysis()) != nullptr &&
           "analysis != 0");
    brannoc::Environment& env = environment();
    PredAbsTransferUtil util(env, true, false);
    // The key is built from clones of both regions, the transition formula and the predicate sets.
    // A refinement that adds a predicate changes a set, so results computed with the coarser
    // precision are not found for the finer one. On a hit the key is destroyed on return, together
    // with what it owns.
    auto key = std::make_unique<AbstractPostCacheKey>(
        first.clone(), second.clone(), util.transition_formula(transition), pre_set, post_set);
    if (const brannoc::Expression* cached = cache_.find(*key)) {
        ++stat_.num_cache_hits;
        // The cache keeps its expression and the caller gets a clone, because callers put the
        // result into a state that owns it.
        return cached->clone();
    }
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
    // These receive the predicates as rewritten for the abstracted formula. They are declared
    // before the formula, the abstractor and the result, so they are cleaned only after those are
    // gone.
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
    ExpressionPtr formula(
        util.abstracted_transition_and_predicates(transition, pre, post, pre2, post2));
    Logger::log << Logger::level(3)
                << "TransferRelation: Compute abstract post of transition: " << *formula
                << Logger::end;
    // The reduction is known only once the formula above has been built, so this cannot move
    // before that call.
    const double reduction = util.predicate_reduction();
    ++stat_.num_reductions;
    stat_.total_reduction += reduction;
    raise_max(stat_.max_reduction, reduction);
    // Kind 5 is run as kind 0, so make_abstractor sees only the values 0 to 4 that the assertion
    // allows.
    if (kind == 5) {
        kind = 0;
    }
    assert(kind >= 0 && kind <= 4 && "false");
    std::unique_ptr<brannoc::Abstractor> engine = make_abstractor(kind);
    // The clock covers the abstraction alone, not the building of the formula or the abstractor.
    // If the abstraction throws, no post is counted and nothing enters the cache, since the key is
    // still held by its unique_ptr; a later call with the same input computes it again.
    const double start = vostrel::get_cpu_time();
    ExpressionPtr result(util.do_abstract_and_post(*engine, first, second, pre2, *formula, post2));
    const double elapsed = vostrel::get_cpu_time() - start;
    assert(result != nullptr && "succ_expr != 0");
    ++stat_.num_posts;
    stat_.total_post_time += elapsed;
    raise_max(stat_.max_post_time, elapsed);
    // The abstractor is released as soon as the result exists, before the cache and the caller get
    // their copies.
    engine.reset();
    // Ownership of the key passes to the cache together with a clone, while the original goes to
    // the caller. Inserting the result itself would leave it with two owners.
    cache_.insert(key.release(), result->clone());
    return result.release();
}

// Gives the new state of one component: its region after the transition, at the edge's target when
// to_target is true and still at its source otherwise. The old global region is conjoined, because
// guards and updates may read global variables. The caller owns the returned state and has to test
// it for bottom, which stands for a step that the component cannot take.
AbstractState* ConcPredAbsWithKernelTransferRelation::thread_predicate_abstraction(
    const Symbol& component, const PredAbsState& state, const AbstractDataState& global,
    const Transition& transition, const CFAEdge& edge, bool to_target) const {
    const auto* analysis = dynamic_cast<const ConcPredAbsWithKernelAnalysis*>(this->analysis());
    assert(analysis != nullptr && "analysis != 0");
    const brannoc::Expression* region = state.region();
    assert(region != nullptr && "region != 0");
    const int verbosity = verbosity_level();
    const auto& precision = dynamic_cast<const ConcPredAbsPrecision&>(*analysis->precision());
    const PredAbsPrecision* thread_precision = precision.thread_precision(component);
    assert(thread_precision != nullptr && "thread_precision != 0");
    brannoc::Environment& env = environment();

    ExpressionPtr successor;
    if (trivial(env, transition)) {
        Logger::log << Logger::level(2)
                    << "TransferRelation: Trivial transition, copy the local component region"
                    << Logger::end;
        // The clone spares an abstraction but still speaks of the predicates the region already
        // had, not of those at the edge's target. It skips the emptiness test below as well, so a
        // trivial step never turns a component into bottom here.
        successor.reset(region->clone());
    } else {
        pred_map_t pre;
        pred_map_t post;
        auto pre_set = std::make_unique<HashableExprVector>();
        auto post_set = std::make_unique<HashableExprVector>();
        Logger::log << Logger::level(2)
                    << "TransferRelation: Local important (or relevant) pre predicates are ";
        // begin before end: some kinds fill the set that end refers to.
        auto pre_begin = thread_precision->begin(edge.from());
        add_predicates(pre_begin, thread_precision->end(edge.from()), pre, *pre_set);
        Logger::log << Logger::end;
        Logger::log << Logger::level(2)
                    << "TransferRelation: Global important (or relevant) pre predicates are ";
        // Global predicates join the pre side only. What holds of them after the step is tracked
        // by global_predicate_abstraction, so the component's own region is expressed over its
        // local predicates.
        add_predicates(precision.global_predicates().begin(), precision.global_predicates().end(),
                       pre, *pre_set);
        Logger::log << Logger::end;
        Logger::log << Logger::level(2)
                    << "TransferRelation: Local important (or relevant) post predicates are ";
        // begin before end: some kinds fill the set that end refers to.
        auto post_begin = thread_precision->begin(edge.to());
        add_predicates(post_begin, thread_precision->end(edge.to()), post, *post_set);
        Logger::log << Logger::end;
        if (verbosity > 2) {
            log_region(env, "TransferRelation: Component region expression ", *region);
            log_region(env, "TransferRelation: Global region expression ", *global.expression());
        }
        // release() hands both sets over for the cache key, so neither may be read after this
        // call. The maps still point to expressions of the precision, which must stay unchanged
        // until the call returns.
        successor.reset(and_post_image(*global.expression(), *region, pre, transition, post,
                                       kind(component), pre_set.release(), post_set.release()));
        assert(successor != nullptr && "succ_expr != 0");
        if (verbosity > 2) {
            log_region(env, "TransferRelation: Successor component region expression ", *successor);
        }
        // The component's bottom comes from the domain of the component analysis, not from the
        // concurrent one: the callers recognise it with PredAbsDomain::is_bottom and then return
        // their own bottom for the whole state.
        if (is_empty(*successor)) {
            return analysis->component_analysis().domain()->bottom();
        }
    }
    // A data transfer passes false and keeps the component in front of its edge, so that the edge
    // can still be taken as a step of its own.
    return new PredAbsState(to_target ? &edge.to() : &edge.from(), successor.release());
}

// Gives the new global region. With in_component set, the component's region and its local
// predicates take part in the pre side; otherwise the component and its state are not read, and
// callers pass placeholders. The result is not tested for emptiness here: each caller does that
// with is_empty before it builds a successor.
AbstractDataState* ConcPredAbsWithKernelTransferRelation::global_predicate_abstraction(
    const Symbol& component, const AbstractDataState& global, const PredAbsState& state,
    const Transition& transition, bool in_component) const {
    const auto* analysis = dynamic_cast<const ConcPredAbsWithKernelAnalysis*>(this->analysis());
    assert(analysis != nullptr && "analysis != 0");
    const int verbosity = verbosity_level();
    const auto& precision = dynamic_cast<const ConcPredAbsPrecision&>(*analysis->precision());
    brannoc::Environment& env = environment();
    const brannoc::Expression* global_region = global.expression();

    // Declared out here so that the region lives until the end of the function, because
    // thread_region only borrows it. True is the neutral choice for a conjunction: it adds no
    // constraint.
    ExpressionPtr temporary_true;
    const brannoc::Expression* thread_region = nullptr;
    if (in_component) {
        // With the region y = 2 and the update x := y, the predicate x = 2 can be proved after the
        // step only because this region is conjoined. With true in its place nothing would be
        // known of y, and so nothing of x.
        thread_region = state.region();
        assert(thread_region != nullptr && "thread_region != 0");
    } else {
        temporary_true.reset(builder().bdd_expression_true(env));
        thread_region = temporary_true.get();
    }

    ExpressionPtr successor;
    if (trivial(env, transition)) {
        Logger::log << Logger::level(2)
                    << "TransferRelation: Trivial transition, copy the global region"
                    << Logger::end;
        successor.reset(global_region->clone());
    } else {
        pred_map_t pre;
        pred_map_t post;
        auto pre_set = std::make_unique<HashableExprVector>();
        auto post_set = std::make_unique<HashableExprVector>();
        // A step outside the components has no component to look a kind up for, so it stays at
        // kind 0, whatever the default kind is.
        PredAbsKind abstraction_kind = 0;
        if (in_component) {
            const PredAbsPrecision* thread_precision = precision.thread_precision(component);
            assert(thread_precision != nullptr && "thread_precision != 0");
            Logger::log << Logger::level(2) << "TransferRelation: Local important (or relevant)"
                        << " pre predicates are ";
            // The predicates are those of the location the component leaves, since its region
            // describes the state before the step.
            const CFANode& location = *state.node();
            auto pre_begin = thread_precision->begin(location);
            add_predicates(pre_begin, thread_precision->end(location), pre, *pre_set);
            Logger::log << Logger::end;
            abstraction_kind = kind(component);
        }
        Logger::log << Logger::level(2) << "TransferRelation: Global important (or relevant)"
                    << " predicates are ";
        add_predicates(precision.global_predicates().begin(), precision.global_predicates().end(),
                       pre, *pre_set);
        // The global predicates are on both sides: the region is read over them and written over
        // them again. The loop fills the post side without add_predicates, which would log each
        // one a second time. The set needs clones of its own, as the two sets are handed over
        // separately.
        for (const Predicate* p : precision.global_predicates()) {
            post.emplace(p->abstraction_variable(), p->expression());
            post_set->insert(p->expression()->clone());
        }
        Logger::log << Logger::end;
        if (verbosity > 2) {
            log_region(env, "TransferRelation: Global region expression ", *global_region);
        }
        successor.reset(and_post_image(*global_region, *thread_region, pre, transition, post,
                                       abstraction_kind, pre_set.release(), post_set.release()));
        assert(successor != nullptr && "succ_expr != 0");
    }
    if (verbosity > 2) {
        log_region(env, "TransferRelation: Successor global region expression ", *successor);
    }
    return new AbstractDataState(successor.release());
}

// The thread has to be asleep before the kernel is asked for runnable threads, or it would count
// itself. With two runnable components, the first call leaves the running interaction in place and
// the second one clears it. The kernel is changed in place, so callers pass a copy and not the
// kernel of the old state.
void ConcPredAbsWithKernelTransferRelation::put_to_sleep(BIPKernelStateNew& kernel,
                                                         const Symbol& component) {
    kernel.update_thread_state(component, new BIPThreadState(BIPThreadState::SLEEP));
    if (!kernel.exists_runnable_threads()) {
        kernel.set_running_interaction(nullptr);
    }
}

// A wait edge changes control only: the component falls asleep and moves to the edge's target with
// its region cloned, while the global state is shared with the old state. No abstraction runs, so
// this step cannot give bottom.
ConcAbstractState*
ConcPredAbsWithKernelTransferRelation::wait_step(const ConcPredAbsStateWithKernel& state,
                                                 const CFAEdge& edge) const {
    assert(analysis() != nullptr && "analysis != 0");
    auto kernel = std::make_unique<BIPKernelStateNew>(*state.kernel_state());
    const Symbol* component = find_running_thread(edge);
    put_to_sleep(*kernel, *component);
    auto successor = std::make_unique<ConcPredAbsStateWithKernel>();
    successor->share_global_state(state);
    successor->set_kernel_state(kernel.release());
    // Sharing comes first and the moved component is added after it, so that the component's new
    // state stands in place of the old one.
    successor->share_thread_states(state);
    if (const AbstractState* thread = state.thread_state(*component)) {
        const PredAbsState& moved = pred_abs_state(thread);
        brannoc::Expression* region = moved.region() != nullptr ? moved.region()->clone() : nullptr;
        successor->add_thread_state(*component, new PredAbsState(&edge.to(), region));
    }
    return successor.release();
}

// Takes one component over an edge that does not wait. The component region and the global region
// are computed one after the other, but both from the old global state and the old component
// state. Feeding the first result into the second would apply the transition to values it has
// already changed.
ConcAbstractState*
ConcPredAbsWithKernelTransferRelation::component_step(const ConcPredAbsStateWithKernel& state,
                                                      const CFAEdge& edge) const {
    assert(analysis() != nullptr && "analysis != 0");
    std::unique_ptr<Transition> transition(transition_builder_.build_transition(edge));
    const AbstractDataState* global_state = state.global_state();
    assert(global_state != nullptr && "global_state != 0");
    const Symbol* component = find_running_thread(edge);
    const auto* rt_state = dynamic_cast<const PredAbsState*>(state.thread_state(*component));
    assert(rt_state != nullptr && "rt_state != 0");

    auto kernel = std::make_unique<BIPKernelStateNew>(*state.kernel_state());
    // The data transfer checked this edge's guard over the values before the transfer; read
    // after it, the guard could fail where the step is allowed.
    if (kernel->data_transfer_done()) {
        // Take the guard x < 5, with x = 4 before a transfer that writes 7 to x. The transfer
        // tested 4 < 5 and let the component go on; tested again here it would read 7 < 5 and
        // wrongly give bottom. A null guard counts as true from here on, also in the test for a
        // trivial transition.
        transition->set_guard(nullptr);
    }
    // The edge chosen by the data transfer is used up by this step; left in place, it would still
    // bind the component at its next location.
    kernel->clear_chosen_edge(*component);
    // A location without outgoing edges offers no further step, so the component sleeps at once,
    // without a wait edge.
    if (edge.to().out_degree() == 0) {
        put_to_sleep(*kernel, *component);
    }
    Logger::log << Logger::level(2) << "TransferRelation: Perform transfer relation in component "
                << *component << " on transition " << port_name(edge) << " on component state."
                << Logger::end;
    std::unique_ptr<AbstractState> moved(thread_predicate_abstraction(
        *component, *rt_state, *global_state, *transition, edge, true));
    ++stat_.num_component_transfers;
    // When the component cannot take the step, the global abstraction is skipped and is not
    // counted as a transfer either.
    if (PredAbsDomain::is_bottom(*moved)) {
        return bottom();
    }
    auto successor = std::make_unique<ConcPredAbsStateWithKernel>();
    successor->share_thread_states(state);
    successor->add_thread_state(*component, moved.release());
    Logger::log << Logger::level(2) << "TransferRelation: Perform transfer relation in component "
                << *component << " on transition " << port_name(edge) << " on global state."
                << Logger::end;
    // This reads rt_state and not the moved state: the component region belongs to the same moment
    // as the global region it is conjoined with.
    std::unique_ptr<AbstractDataState> global(
        global_predicate_abstraction(*component, *global_state, *rt_state, *transition, true));
    ++stat_.num_global_transfers;
    // The component may have passed while this fails, since each image is abstracted over its own
    // predicates. One empty image is enough to rule out the successor.
    if (is_empty(*global->expression())) {
        return bottom();
    }
    successor->set_global_state(global.release());
    successor->set_kernel_state(kernel.release());
    Logger::log << Logger::level(2) << "TransferRelation: Copy states"
                << " of other component into the successor state." << Logger::end;
    check_copied_threads(state);
    return successor.release();
}

// Runs an edge that belongs to no component. Only the global region changes: the kernel is copied
// as it is and the thread states are shared. The guard stays in the transition, so an interaction
// whose guard contradicts the global region gives bottom.
ConcAbstractState*
ConcPredAbsWithKernelTransferRelation::interaction_step(const ConcPredAbsStateWithKernel& state,
                                                        const CFAEdge& edge) const {
    assert(analysis() != nullptr && "analysis != 0");
    std::unique_ptr<Transition> transition(transition_builder_.build_transition(edge));
    const AbstractDataState* global_state = state.global_state();
    assert(global_state != nullptr && "global_state != 0");
    Logger::log << Logger::level(2) << "TransferRelation: Perform transfer relation in interaction"
                << " on the global state." << Logger::end;
    // Only fills the parameter: with in_component false, neither this state nor the empty symbol
    // is read.
    const PredAbsState placeholder;
    std::unique_ptr<AbstractDataState> global(global_predicate_abstraction(
        *Symbol::symbol(""), *global_state, placeholder, *transition, false));
    ++stat_.num_global_transfers;
    if (is_empty(*global->expression())) {
        return bottom();
    }
    auto successor = std::make_unique<ConcPredAbsStateWithKernel>();
    successor->set_global_state(global.release());
    successor->set_kernel_state(new BIPKernelStateNew(*state.kernel_state()));
    Logger::log << Logger::level(2) << "TransferRelation: Copy states"
                << " of components into the successor state." << Logger::end;
    check_copied_threads(state);
    successor->share_thread_states(state);
    return successor.release();
}

// Single edges are sorted here. Outside a component the wait flag of the edge is not looked at;
// inside one it decides between falling asleep and a real step. A state of another class raises
// std::bad_cast.
ConcAbstractState* ConcPredAbsWithKernelTransferRelation::transfer(const ConcAbstractState& state,
                                                                   const CFAEdge& edge,
                                                                   bool in_component) const {
    const auto& with_kernel = dynamic_cast<const ConcPredAbsStateWithKernel&>(state);
    if (!in_component) {
        return interaction_step(with_kernel, edge);
    }
    return edge.wait() ? wait_step(with_kernel, edge) : component_step(with_kernel, edge);
}

// Moves several components in one step. The edges form one combined transition, which is applied
// once to the global region and once to each component that moves, so every component sees the
// guards and updates of all the others. Applying the edges in turn would let a later one read
// values written by an earlier one.
ConcAbstractState* ConcPredAbsWithKernelTransferRelation::transfer(const ConcAbstractState& state,
                                                                   edge_list_t& edges) const {
    const auto& with_kernel = dynamic_cast<const ConcPredAbsStateWithKernel&>(state);
    assert(analysis() != nullptr && "analysis != 0");
    bool waits = false;
    for (const CFAEdge* edge : edges) {
        if (edge->wait()) {
            waits = true;
        } else if (waits) {
            assert(false && "false");
        }
    }
    // The wait path builds no transition at all, so it returns before the code below asks the
    // builder for one.
    if (waits) {
        auto kernel = std::make_unique<BIPKernelStateNew>(*with_kernel.kernel_state());
        auto successor = std::make_unique<ConcPredAbsStateWithKernel>();
        successor->share_thread_states(with_kernel);
        // Each component appears once in this list, even with several edges, so it is put to sleep
        // and moved exactly once.
        for (const auto& [component, edge] : own_edges(with_kernel, edges, *this)) {
            kernel->update_thread_state(*component, new BIPThreadState(BIPThreadState::SLEEP));
            const PredAbsState& moved = pred_abs_state(with_kernel.thread_state(*component));
            brannoc::Expression* region =
                moved.region() != nullptr ? moved.region()->clone() : nullptr;
            successor->add_thread_state(*component, new PredAbsState(&edge->to(), region));
        }
        // Cleared once after the loop and without asking for runnable threads, unlike in
        // put_to_sleep, which handles a single component.
        kernel->set_running_interaction(nullptr);
        successor->set_kernel_state(kernel.release());
        successor->share_global_state(with_kernel);
        return successor.release();
    }

    std::unique_ptr<Transition> transition(transition_builder_.build_transition(edges));
    const AbstractDataState* global_state = with_kernel.global_state();
    assert(global_state != nullptr && "global_state != 0");
    auto kernel = std::make_unique<BIPKernelStateNew>(*with_kernel.kernel_state());
    Logger::log << Logger::level(2) << "TransferRelation: Perform transfer relations"
                << " on the global state." << Logger::end;
    const PredAbsState placeholder;
    // No component region is conjoined here, since several components move and the abstraction
    // takes only one. The global region can only get larger by this, so no reachable state is
    // lost.
    std::unique_ptr<AbstractDataState> global(global_predicate_abstraction(
        *Symbol::symbol(""), *global_state, placeholder, *transition, false));
    ++stat_.num_global_transfers;
    if (is_empty(*global->expression())) {
        return bottom();
    }
    auto successor = std::make_unique<ConcPredAbsStateWithKernel>();
    successor->set_global_state(global.release());
    check_copied_threads(with_kernel);
    // All thread states are shared first; the loop then adds the moved ones, and components
    // without an edge in the list keep their old state.
    successor->share_thread_states(with_kernel);
    for (const auto& [component, edge] : own_edges(with_kernel, edges, *this)) {
        const PredAbsState& t_state = pred_abs_state(with_kernel.thread_state(*component));
        Logger::log << Logger::level(2)
                    << "TransferRelation: Perform transfer relation in component " << *component
                    << " on component state." << Logger::end;
        // The old global state is passed on every round, not the region computed above, which
        // already describes the values after the step.
        std::unique_ptr<AbstractState> moved(thread_predicate_abstraction(
            *component, t_state, *global_state, *transition, *edge, true));
        ++stat_.num_component_transfers;
        // One component that cannot move stops the whole step. The unique_ptrs free the half-built
        // successor and the kernel copy.
        if (PredAbsDomain::is_bottom(*moved)) {
            return bottom();
        }
        successor->add_thread_state(*component, moved.release());
        // These changes go to the copy, which reaches the successor only after the last component
        // has passed.
        kernel->clear_chosen_edge(*component);
        if (edge->to().out_degree() == 0) {
            kernel->update_thread_state(*component, new BIPThreadState(BIPThreadState::SLEEP));
        }
    }
    successor->set_kernel_state(kernel.release());
    return successor.release();
}

// Performs the data transfer of a connector before its components move. The connector's update
// runs under its own guard and those of the component edges, but the updates of the component
// edges are left out: each follows later, when component_step takes the edge. The components
// therefore stay at their locations, though their regions are recomputed, because the transfer may
// change variables their predicates speak of.
ConcAbstractState* ConcPredAbsWithKernelTransferRelation::transfer(const ConcAbstractState& state,
                                                                   const CFAEdge& edge,
                                                                   edge_list_t& edges) const {
    const auto& with_kernel = dynamic_cast<const ConcPredAbsStateWithKernel&>(state);
    assert(analysis() != nullptr && "analysis != 0");
    brannoc::Environment& env = environment();
    std::unique_ptr<Transition> connector(transition_builder_.build_transition(edge));
    std::unique_ptr<Transition> components(transition_builder_.build_transition(edges));
    // The connector's update under every guard, each read before the transfer.
    if (components->guard() != nullptr) {
        if (connector->guard() != nullptr) {
            connector->set_guard(
                builder().expression_and(env, *connector->guard(), *components->guard()));
        } else {
            connector->set_guard(components->guard()->clone());
        }
    }
    const AbstractDataState* global_state = with_kernel.global_state();
    assert(global_state != nullptr && "global_state != 0");
    auto kernel = std::make_unique<BIPKernelStateNew>(*with_kernel.kernel_state());
    // Tells the later component steps that their guards have been tested, so that component_step
    // drops them. The flag must go with the guards conjoined above: set without them, no step
    // would ever test them.
    kernel->set_data_transfer_done(true);
    Logger::log << Logger::level(2) << "TransferRelation: Perform transfer relations"
                << " on the global state." << Logger::end;
    const PredAbsState placeholder;
    std::unique_ptr<AbstractDataState> global(global_predicate_abstraction(
        *Symbol::symbol(""), *global_state, placeholder, *connector, false));
    ++stat_.num_global_transfers;
    // Empty here means that some guard contradicts the global region or the guards contradict each
    // other, so the interaction cannot happen from this state.
    if (is_empty(*global->expression())) {
        return bottom();
    }
    auto successor = std::make_unique<ConcPredAbsStateWithKernel>();
    successor->set_global_state(global.release());
    check_copied_threads(with_kernel);
    successor->share_thread_states(with_kernel);
    for (const auto& [component, own] : own_edges(with_kernel, edges, *this)) {
        const PredAbsState& t_state = pred_abs_state(with_kernel.thread_state(*component));
        // The false keeps the component at the source of its edge. The guards reach its region as
        // well, since the connector's transition now contains them, so a component whose region
        // contradicts its own guard gives bottom already here.
        std::unique_ptr<AbstractState> moved(thread_predicate_abstraction(
            *component, t_state, *global_state, *connector, *own, false));
        ++stat_.num_component_transfers;
        if (PredAbsDomain::is_bottom(*moved)) {
            return bottom();
        }
        successor->add_thread_state(*component, moved.release());
        // The component takes this edge and no other: its guard is the one just checked.
        kernel->set_chosen_edge(*component, own);
    }
    // The kernel joins the successor last, when the chosen edge of every moving component is
    // recorded. An early return leaves the old state's kernel as it was, because only the copy was
    // written to.
    successor->set_kernel_state(kernel.release());
    return successor.release();
}

} // namespace tarnwick
