// Invariants by BDD reachability: forward, backward and alternating searches from the reachable
// layers cached in the machine, handing over to SAT-based checking when the BDDs grow, with a
// shortest counterexample built from the layers.

#include "core/bmc/bmc_conv.h"
#include "core/bmc/bmc_opt.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/FlatHierarchy.h"
#include "core/dd/dd.h"
#include "core/dd/dd_held.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/fsm/be/BeFsm.h"
#include "core/mc/mc.h"
#include "core/mc/mc_private.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/prop/prop_type.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/output_stream.h"
#include "core/utils/stream_mgr.h"
#include "core/wff/expr_mgr.h"
#include "core/wff/wff.h"

#include <cstring>

namespace {

// The values of a property's status: set_status writes them and print_result reads them back.
// STATUS_UNCHECKED together with a trace on the property stands for an induction that failed.
const int STATUS_UNCHECKED = 1;
const int STATUS_TRUE = 2;
const int STATUS_FALSE = 3;

// Strategies of option check_invar_strategy.
enum InvarStrategy { FORWARD = 0, BACKWARD = 1, FORWARD_BACKWARD = 2, BDD_BMC = 3 };

// What the heuristics look at: the bad frontier, the forward frontier, the reachable and the bad
// sets, and the turn.
struct Sets {
    bdd_ptr bad_frontier;
    bdd_ptr forward_frontier;
    bdd_ptr reachable;
    bdd_ptr bad;
    int turn;
};

// 0 a forward step, 1 a backward step.
typedef int (*DirectionHeuristic)(OptsHandler_ptr opts, DDMgr_ptr dd, const Sets& sets);
// 0 hands over to bounded model checking.
typedef int (*ContinueHeuristic)(OptsHandler_ptr opts, DDMgr_ptr dd, const Sets& sets);

int forward_heuristic(OptsHandler_ptr, DDMgr_ptr, const Sets&) {
    return 0;
}

int backward_heuristic(OptsHandler_ptr, DDMgr_ptr, const Sets&) {
    return 1;
}

int forward_backward_heuristic(OptsHandler_ptr opts, DDMgr_ptr dd, const Sets& sets) {
    switch (opt_check_invar_fb_heuristic(opts)) {
    case 0: // zigzag
        // Turns count from 0, so 0, 2 and 4 step forward and 1 and 3 backward.
        return sets.turn & 1;
    case 1: // smallest
        return bdd_size(dd, sets.reachable) <= bdd_size(dd, sets.bad) ? 1 : 0;
    default:
        error_unreachable_code();
    }
}

int never_stopping_heuristic(OptsHandler_ptr, DDMgr_ptr, const Sets&) {
    return 1;
}

int stopping_heuristic(OptsHandler_ptr opts, DDMgr_ptr dd, const Sets& sets) {
    int threshold = opt_check_invar_bddbmc_heuristic_threshold(opts);
    switch (opt_check_invar_bddbmc_heuristic(opts)) {
    case 0: // steps
        // Asked before the step of a turn: a threshold of 3 lets turns 0, 1 and 2 make a step and
        // hands over at turn 3. A threshold of 0 hands over with no step at all.
        return threshold > sets.turn ? 1 : 0;
    case 1: // size
        return bdd_size(dd, sets.reachable) + bdd_size(dd, sets.bad) < threshold ? 1 : 0;
    default:
        error_unreachable_code();
    }
}

// The rewriter of a check: the verdict goes back to the property on every way out, since the
// rewriter may not be destroyed before.
class RewriterHeld {
public:
    explicit RewriterHeld(Prop_Rewriter_ptr rewriter) : rewriter_(rewriter) {}
    // The update must come before the destruction, and the status must be set on the rewritten
    // property before this runs. As a destructor it also runs when an error is thrown out of the
    // check.
    ~RewriterHeld() {
        PropTraceEntryPoints& props = EntryPoints_prop_trace();
        ENTRY_POINT(props, Prop_Rewriter_update_original_property)(rewriter_);
        ENTRY_POINT(props, Prop_Rewriter_destroy)(rewriter_);
    }
    RewriterHeld(const RewriterHeld&) = delete;
    RewriterHeld& operator=(const RewriterHeld&) = delete;

private:
    Prop_Rewriter_ptr rewriter_;
};

// A trace that is destroyed unless it was taken.
class TraceHeld {
public:
    TraceHeld() = default;
    ~TraceHeld() {
        if (trace != nullptr) {
            ENTRY_POINT(EntryPoints_trace(), Trace_destroy)(trace);
        }
    }
    TraceHeld(const TraceHeld&) = delete;
    TraceHeld& operator=(const TraceHeld&) = delete;
    // Passes the trace on to the caller; clearing the member keeps the destructor from destroying
    // it too.
    Trace_ptr take() {
        Trace_ptr result = trace;
        trace = nullptr;
        return result;
    }

    Trace_ptr trace = nullptr;
};

// One check of one property. run fills the two lists of layers, newest first, and ends in
// bug_in_cached_states when the cached layers already meet a violation, in hand_over when the
// heuristic stops the BDD search, or with a verdict of its own. The object serves a single run,
// since the lists, step counts and machine are not reset.
class InvarCheck {
public:
    // nodes() reads env_, and paths_ and the two lists need dd_, so env_, enc_ and dd_ must stay
    // declared before them.
    InvarCheck(BrannocEnv_ptr env, BddFsm_ptr fsm, NodeList_ptr symbols)
        : env_(env), fsm_(fsm), symbols_(symbols), enc_(BddFsm_get_bdd_encoding(fsm)),
          dd_(BddEnc_get_dd_manager(enc_)), paths_(env, dd_),
          opts_((OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER)),
          logger_((Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER)), forward_(nodes(), dd_),
          backward_(nodes(), dd_) {}

    // 1 true, 0 false, 2 undecided; the status is set on the property.
    int run(Prop_ptr prop, DirectionHeuristic direction, ContinueHeuristic proceed,
            Trace_ptr* counterexample);

private:
    NodeMgr_ptr nodes() const { return (NodeMgr_ptr)BrannocEnv_get_value(env_, ENV_NODE_MGR); }
    void log(const char* fmt, int value) {
        if (opt_verbose_level_gt(opts_, 1)) {
            Logger_log(logger_, fmt, value);
        }
    }
    // The text goes through "%s", so a percent sign in it is not taken for a format.
    void log(const char* text) {
        if (opt_verbose_level_gt(opts_, 1)) {
            Logger_log(logger_, "%s", text);
        }
    }
    // A size worth a walk of the diagram only when it is printed.
    void log_size(const char* fmt, bdd_ptr f) {
        if (opt_verbose_level_gt(opts_, 1)) {
            Logger_log(logger_, fmt, bdd_size(dd_, f));
        }
    }
    bool counter_examples() const { return opt_counter_examples(opts_); }
    // Sets the status of the rewritten property, so run must have filled prop_; RewriterHeld
    // carries the verdict to the original.
    void set_status(int status) {
        ENTRY_POINT(EntryPoints_prop_trace(), Prop_set_status)(prop_, status);
    }
    // The nth element of a list, newest first.
    static bdd_ptr element(node_ptr list, int n) {
        for (; n > 0; --n) {
            list = cdr(list);
        }
        return (bdd_ptr)car(list);
    }

    int bug_in_cached_states(bdd_ptr init, bdd_ptr constraints, bdd_ptr bad, int cached,
                             Trace_ptr* counterexample);
    int hand_over(Trace_ptr* counterexample);
    int read_engine_result(int result, TraceHeld* bmc_trace, Trace_ptr* counterexample);
    void cache_forward_layers(bool complete);
    // Adds the image to the set, keeps what it added as the frontier and records the new set.
    void grow(DdHeld* set, DdHeld* frontier, bdd_ptr image, McBddList* sets) {
        // The old set must be subtracted before it is replaced. With set {a, b} and image {b, c}
        // the frontier becomes {c} and the set {a, b, c}. An image that adds nothing leaves an
        // empty frontier, and the same diagram is pushed again, which cache_forward_layers looks
        // for.
        DdHeld grown(dd_, bdd_or(dd_, set->get(), image));
        DdHeld outside(dd_, bdd_not(dd_, set->get()));
        frontier->reset(bdd_and(dd_, grown.get(), outside.get()));
        set->reset(grown.take());
        sets->push(bdd_dup(set->get()));
    }

    BrannocEnv_ptr env_;
    BddFsm_ptr fsm_;
    NodeList_ptr symbols_;
    BddEnc_ptr enc_;
    DDMgr_ptr dd_;
    McPaths paths_;
    OptsHandler_ptr opts_;
    Logger_ptr logger_;
    Prop_ptr prop_ = nullptr;
    BeFsm_ptr be_fsm_ = nullptr;
    BoolSexpFsm_ptr bool_fsm_ = nullptr;

    // The cumulative forward and backward sets, newest first, and the counts of steps.
    McBddList forward_;
    McBddList backward_;
    // During the search this is one less than the length of forward_, also after a start from
    // cached layers: three of them give 2. It so counts the steps from the initial states, not
    // those made in this run.
    int forward_steps_ = 0;
    int backward_steps_ = 0;
    int cached_diameter_ = 0;
    bool cached_complete_ = false;
    // Both frontiers are borrowed from the holders in run and set just before hand_over, which
    // reads them.
    bdd_ptr frontier_ = nullptr; // the forward frontier
    bdd_ptr bad_frontier_ = nullptr;
};

// Stores the forward layers in the machine when a forward step was made and they know more than
// its cache: more layers, or completeness. A complete search ends with a layer that repeats the one
// before, which goes first, so that the diameter is that of plain reachability.
void InvarCheck::cache_forward_layers(bool complete) {
    // If the second step from a fresh start adds nothing, forward_steps_ is 2 and layers 3; the
    // newest two diagrams are equal, so one is dropped and 2 is stored.
    int layers = forward_steps_ + 1;
    if (complete && forward_.length() > 1 &&
        element(forward_.get(), 0) == element(forward_.get(), 1)) {
        forward_.drop_newest();
        --layers;
    }
    bool knows_more = layers > cached_diameter_ || (complete && !cached_complete_);
    if (forward_steps_ > 0 && knows_more) {
        // take empties forward_, so a counterexample must have been built before this function is
        // called.
        BddFsm_update_cached_reachable_states(fsm_, forward_.take(), layers, complete);
    }
}

int InvarCheck::bug_in_cached_states(bdd_ptr init, bdd_ptr constraints, bdd_ptr bad, int cached,
                                     Trace_ptr* counterexample) {
    log("Bug found in initial state or in cached states\n");
    DdHeld initial(dd_, bdd_and(dd_, init, constraints));
    DdHeld initial_bad(dd_, bdd_and(dd_, initial.get(), bad));
    // A violation among the initial states is a counterexample of one state, so a list with just
    // the initial layer is enough for it. The state is passed as both ends of the path.
    if (!bdd_is_false(dd_, initial_bad.get())) {
        log("Bug found in initial state, terminating analysis.\n");
        McBddList first(nodes(), dd_);
        first.push(bdd_dup(initial.get()));
        if (counter_examples()) {
            DdHeld c(dd_, BddEnc_pick_one_state(enc_, initial_bad.get()));
            *counterexample = paths_.complete_path(fsm_, c.get(), c.get(), first.get(), nullptr,
                                                   symbols_, nullptr);
        }
        set_status(STATUS_FALSE);
        // This comes after the path was built, because take empties first. A machine with cached
        // layers keeps them.
        if (cached < 1) {
            BddFsm_update_cached_reachable_states(fsm_, first.take(), 1, false);
        }
        return 0;
    }
    log("The bug is not in the initial state.\n");
    if (counter_examples()) {
        log("Starting the binary search to fin the shortest counterexample.\n");
        bdd_ptr* layers;
        int count;
        BddFsm_get_cached_reachable_states(fsm_, &layers, &count);
        // The layers are cumulative, so once one meets the bad set the later ones do too, and
        // halving finds the first. Layer -1 counts as not meeting, which lets layer 0 qualify. run
        // has seen the last layer meet the bad set, so the search ends.
        auto meets = [&](int k) { return k >= 0 && bdd_intersected(dd_, layers[k], bad) != 0; };
        int low = 0, high = count - 1, k = -1;
        while (k < 0) {
            // With 6 layers and the first violation in layer 4, low and high go 0 and 5, 2 and 5,
            // 3 and 5, and the middle is 2, 3, then 4, which meets while 3 does not. Taking high
            // once the two are adjacent avoids trying low again and again.
            int middle = high - low < 2 ? high : (low + high) / 2;
            if (meets(middle) && !meets(middle - 1)) {
                k = middle;
            } else if (meets(middle)) {
                high = middle;
            } else {
                low = middle;
            }
        }
        if (opt_verbose_level_gt(opts_, 1)) {
            Logger_log(logger_, "Found that state %d is safe and state %d is buggy.\n", k - 1, k);
        }
        // Leaves layer k as the newest, so that the path is built from the first layer with a
        // violation and stays the shortest.
        for (int drop = count - 1; drop > k; --drop) {
            forward_.drop_newest();
        }
        DdHeld buggy(dd_, bdd_and(dd_, layers[k], bad));
        DdHeld c(dd_, BddEnc_pick_one_state(enc_, buggy.get()));
        *counterexample = paths_.complete_path(fsm_, c.get(), c.get(), forward_.get(), nullptr,
                                               symbols_, nullptr);
    }
    set_status(STATUS_FALSE);
    return 0;
}

int InvarCheck::hand_over(Trace_ptr* counterexample) {
    ExprMgr_ptr exprs = (ExprMgr_ptr)BrannocEnv_get_value(env_, ENV_EXPR_MANAGER);
    BeEnc_ptr be_enc = BeFsm_get_be_encoding(be_fsm_);
    Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
    // The layer before the newest is excluded, not the newest itself, which contains the frontier
    // that the engine starts from. With fewer than two steps false takes its place and nothing is
    // excluded.
    node_ptr previous_reachable = forward_steps_ >= 2
                                      ? BddEnc_bdd_to_expr(enc_, element(forward_.get(), 1))
                                      : ExprMgr_false(exprs);
    node_ptr previous_bad = backward_steps_ >= 2
                                ? BddEnc_bdd_to_expr(enc_, element(backward_.get(), 1))
                                : ExprMgr_false(exprs);
    // The states outside what either search met, under the machine's invariant.
    be_ptr outside = Be_And(mgr,
                            Be_And(mgr, Be_Not(mgr, Bmc_Conv_Bexp2Be(be_enc, previous_reachable)),
                                   Be_Not(mgr, Bmc_Conv_Bexp2Be(be_enc, previous_bad))),
                            BeFsm_get_invar(be_fsm_));
    be_ptr init =
        Be_And(mgr, outside, Bmc_Conv_Bexp2Be(be_enc, BddEnc_bdd_to_expr(enc_, frontier_)));
    // The restricted machine starts in the forward frontier and stays outside the excluded layers
    // by its invariant; transitions and fairness are those of be_fsm_. It is destroyed on both
    // ways out of the engine call below.
    BeFsm_ptr restricted = BeFsm_create(be_enc, init, outside, BeFsm_get_trans(be_fsm_),
                                        BeFsm_get_fairness_list(be_fsm_));
    // From the forward frontier the new bad frontier must stay out of reach.
    node_ptr property = Wff2Nnf(env_, ExprMgr_not(exprs, BddEnc_bdd_to_expr(enc_, bad_frontier_)));

    const char* algorithm = get_bmc_invar_alg(opts_);
    SatBmcEntryPoints& bmc = EntryPoints_sat_bmc();
    TraceHeld bmc_trace;
    int result;
    try {
        // The option picks the engine. An unknown or missing name is reported and becomes code 3,
        // which read_engine_result turns into an error, so no verdict is set.
        if (algorithm != nullptr && std::strcmp(algorithm, "classic") == 0) {
            result = ENTRY_POINT(bmc, Bmc_induction_algorithm)(env_, restricted, property,
                                                               &bmc_trace.trace, symbols_);
        } else if (algorithm != nullptr && std::strcmp(algorithm, "een-sorensson") == 0) {
            result = ENTRY_POINT(bmc, Bmc_een_sorensson_algorithm_without_dump)(
                env_, restricted, bool_fsm_, property, get_bmc_pb_length(opts_), false,
                &bmc_trace.trace);
        } else {
            StreamMgr_ptr streams = (StreamMgr_ptr)BrannocEnv_get_value(env_, ENV_STREAM_MANAGER);
            StreamMgr_print_error(streams, "'%s' is an invalid algorithm for BDD-BMC approach.\n",
                                  algorithm != nullptr ? algorithm : "");
            StreamMgr_print_error(streams, "Valid names are '%s' and '%s'.\n", "classic",
                                  "een-sorensson");
            result = 3;
        }
    } catch (...) {
        BeFsm_destroy(restricted);
        throw;
    }
    BeFsm_destroy(restricted);

    int verdict = read_engine_result(result, &bmc_trace, counterexample);
    // Not complete, as the hand-over happens with states left in the frontier. The order matters:
    // read_engine_result may still need forward_ for the counterexample.
    cache_forward_layers(false);
    return verdict;
}

// The engines' codes: 0 holds, 1 violated, 2 undecided (a failed induction step comes with its
// trace), 3 no SAT solver.
int InvarCheck::read_engine_result(int result, TraceHeld* bmc_trace, Trace_ptr* counterexample) {
    ErrorMgr_ptr errors = (ErrorMgr_ptr)BrannocEnv_get_value(env_, ENV_ERROR_MANAGER);
    switch (result) {
    case 0:
        set_status(STATUS_TRUE);
        return 1;
    case 1:
        set_status(STATUS_FALSE);
        if (counter_examples() && bmc_trace->trace != nullptr) {
            TraceEntryPoints& traces = EntryPoints_trace();
            Trace_ptr middle = bmc_trace->trace;
            // The engine's trace runs from the forward frontier to the bad frontier. Its first and
            // last states are the joints where complete_path adds the way from an initial state,
            // through the forward layers, and the way to a violation, through the backward ones.
            DdHeld first(dd_, ENTRY_POINT(traces, TraceUtils_fetch_as_bdd)(
                                  middle, ENTRY_POINT(traces, Trace_first_iter)(middle), 6, enc_));
            DdHeld last(dd_, ENTRY_POINT(traces, TraceUtils_fetch_as_bdd)(
                                 middle, ENTRY_POINT(traces, Trace_last_iter)(middle), 6, enc_));
            *counterexample = paths_.complete_path(fsm_, first.get(), last.get(), forward_.get(),
                                                   backward_.get(), symbols_, bmc_trace->take());
        }
        return 0;
    case 2:
        if (counter_examples() && bmc_trace->trace != nullptr) {
            auto manager = (TraceMgr_ptr)BrannocEnv_get_value(env_, ENV_TRACE_MGR);
            // The property's trace number is the index plus one, so that 0 can mean no trace:
            // index 0 is stored as 1. The counterexample pointer stays null, so the caller of run
            // registers nothing more.
            int index = ENTRY_POINT(EntryPoints_trace(),
                                    TraceMgr_register_trace)(manager, bmc_trace->take());
            ENTRY_POINT(EntryPoints_prop_trace(), Prop_set_trace)(prop_, index + 1);
        }
        set_status(STATUS_UNCHECKED);
        return 2;
    case 3:
        ErrorMgr_rpterr(errors, "Error in BMC check!");
    default:
        ErrorMgr_rpterr(errors, "Unexpected result in BMC check!");
    }
}

int InvarCheck::run(Prop_ptr prop, DirectionHeuristic direction, ContinueHeuristic proceed,
                    Trace_ptr* counterexample) {
    PropTraceEntryPoints& props = EntryPoints_prop_trace();
    // The function pointer itself tells the mixed strategy apart, so another heuristic that can
    // return 0 would have to be named here too, or hand_over might lack the machine it reads.
    bool bdd_bmc = proceed == stopping_heuristic;
    if (bdd_bmc) {
        ENTRY_POINT(props, Prop_compute_ground_be_fsm)(env_, prop);
    }
    Prop_Rewriter_ptr rewriter = ENTRY_POINT(props, Prop_Rewriter_create)(
        env_, prop, 1, 0, bdd_bmc ? 12 : 4, BddFsm_get_bdd_encoding(fsm_));
    // Declared before the holders of diagrams and so destroyed after them; each return below comes
    // after a status was set.
    RewriterHeld held(rewriter);
    prop_ = ENTRY_POINT(props, Prop_Rewriter_rewrite)(rewriter);
    // From here on the machine, encoding and manager are those of the rewritten property. paths_
    // and the lists keep the manager given to the constructor, so both machines must share it.
    fsm_ = ENTRY_POINT(props, Prop_get_bdd_fsm)(prop_);
    be_fsm_ = ENTRY_POINT(props, Prop_get_be_fsm)(prop_);
    bool_fsm_ = ENTRY_POINT(props, Prop_get_bool_sexp_fsm)(prop_);
    node_ptr formula = ENTRY_POINT(props, Prop_get_expr_core)(prop_);
    enc_ = BddFsm_get_bdd_encoding(fsm_);
    dd_ = BddEnc_get_dd_manager(enc_);

    DdHeld constraints(dd_, BddFsm_get_state_constraints(fsm_));
    DdHeld init(dd_, BddFsm_get_init(fsm_));
    bdd_ptr* layers;
    int cached;
    // The array and its diagrams stay with the machine, so the layers are duplicated before they
    // go into the list.
    cached_complete_ = BddFsm_get_cached_reachable_states(fsm_, &layers, &cached);
    cached_diameter_ = cached > 0 ? cached : 0;
    DdHeld reachable(dd_, nullptr);
    DdHeld frontier(dd_, nullptr);
    if (cached < 1) {
        reachable.reset(bdd_and(dd_, init.get(), constraints.get()));
        frontier.reset(bdd_dup(reachable.get()));
        forward_.push(bdd_dup(reachable.get()));
        forward_steps_ = 0;
        log("No cached information found.\n");
        log_size("Size of initial forward frontier states: %d bdd nodes\n", frontier.get());
    } else {
        // Pushed oldest first, which leaves the last layer at the head, as element expects.
        for (int k = 0; k < cached; ++k) {
            forward_.push(bdd_dup(layers[k]));
        }
        forward_steps_ = cached - 1;
        reachable.reset(bdd_dup(layers[cached - 1]));
        if (cached > 1) {
            DdHeld older(dd_, bdd_not(dd_, layers[cached - 2]));
            // The states new in the last layer are the ones that need another forward step; the
            // successors of the older ones are already in reachable.
            frontier.reset(bdd_and(dd_, reachable.get(), older.get()));
        } else {
            frontier.reset(bdd_dup(reachable.get()));
        }
        log("Cached information found\n");
        log_size("Size of current forward frontier states: %d bdd nodes\n", frontier.get());
        log("Cached diameter: %d\n", cached);
    }

    DdHeld holds(dd_, BddEnc_expr_to_bdd(enc_, formula, nullptr));
    DdHeld violates(dd_, bdd_not(dd_, holds.get()));
    DdHeld bad(dd_, bdd_and(dd_, violates.get(), constraints.get()));
    DdHeld bad_frontier(dd_, bdd_dup(bad.get()));
    backward_.push(bdd_dup(bad.get()));
    backward_steps_ = 0;
    log_size("Size of bad states: %d bdd nodes\n", bad.get());
    DdHeld meet(dd_, bdd_and(dd_, bad.get(), reachable.get()));

    // This test has to come before the one for a complete cache: a complete cache proves the
    // invariant only when no cached state is bad.
    if (!bdd_is_false(dd_, meet.get())) {
        return bug_in_cached_states(init.get(), constraints.get(), bad.get(), cached,
                                    counterexample);
    }
    if (cached_complete_) {
        log("Cached analysis is complete, and there is no intersection with buggy states.\n");
        set_status(STATUS_TRUE);
        return 1;
    }
    log("Starting forward-backward reachability analysis.\n");
    // An empty forward frontier means that the reachable set is closed, an empty bad frontier that
    // no further state leads to a violation. In both cases disjoint sets prove the invariant, so
    // either search may finish for the other.
    for (int turn = 0; !bdd_is_false(dd_, bad_frontier.get()) &&
                       !bdd_is_false(dd_, frontier.get()) && bdd_is_false(dd_, meet.get());
         ++turn) {
        log("Begin of turn %d.\n", turn);
        Sets sets{bad_frontier.get(), frontier.get(), reachable.get(), bad.get(), turn};
        if (proceed(opts_, dd_, sets) == 0) {
            frontier_ = frontier.get();
            bad_frontier_ = bad_frontier.get();
            return hand_over(counterexample);
        }
        // On a chain s0, s1, s2, s3 with s3 bad and alternating turns, the forward step adds s1,
        // the backward step adds s2, and the next forward step reaches s2, where the sets meet:
        // three turns, and s2 becomes the joint of the counterexample.
        if (direction(opts_, dd_, sets) == 0) {
            DdHeld image(dd_, BddFsm_get_forward_image(fsm_, frontier.get()));
            grow(&reachable, &frontier, image.get(), &forward_);
            // The frontier is enough here, since the older reachable states were found outside bad
            // before this step.
            meet.reset(bdd_and(dd_, bad.get(), frontier.get()));
            ++forward_steps_;
            log("Performed forward step.\n");
            log("New diameter: %d.\n", forward_steps_);
            log_size("New frontier size: %d.\n", frontier.get());
        } else {
            DdHeld image(dd_, BddFsm_get_backward_image(fsm_, bad_frontier.get()));
            grow(&bad, &bad_frontier, image.get(), &backward_);
            meet.reset(bdd_and(dd_, bad.get(), reachable.get()));
            ++backward_steps_;
            log("Performed backward step.\n");
            log("New bug diameter: %d.\n", backward_steps_);
            log_size("New bug frontier size: %d.\n", bad_frontier.get());
        }
    }
    int result;
    if (!bdd_is_false(dd_, meet.get())) {
        set_status(STATUS_FALSE);
        result = 0;
        if (counter_examples()) {
            // The chosen state serves as first and last state of the middle part: the forward
            // layers lead back from it to an initial state, the backward layers on to a violation.
            DdHeld c(dd_, BddEnc_pick_one_state(enc_, meet.get()));
            *counterexample = paths_.complete_path(fsm_, c.get(), c.get(), forward_.get(),
                                                   backward_.get(), symbols_, nullptr);
        }
    } else {
        set_status(STATUS_TRUE);
        result = 1;
    }
    // Complete only if the forward search ran dry; a proof by the backward search alone leaves
    // forward states unexplored. The counterexample has been built from forward_ by now, so the
    // list may be emptied.
    cache_forward_layers(bdd_is_false(dd_, frontier.get()));
    return result;
}

OptsHandler_ptr options(BrannocEnv_ptr env) {
    return (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
}

// Sets an option for the duration of a scope.
class CounterExamplesOff {
public:
    // saved_ is read in the initialiser list, before the body clears the option; an option that
    // was off already stays off at the end.
    explicit CounterExamplesOff(OptsHandler_ptr opts)
        : opts_(opts), saved_(opt_counter_examples(opts)) {
        unset_counter_examples(opts_);
    }
    ~CounterExamplesOff() {
        if (saved_) {
            set_counter_examples(opts_);
        }
    }
    CounterExamplesOff(const CounterExamplesOff&) = delete;
    CounterExamplesOff& operator=(const CounterExamplesOff&) = delete;

private:
    OptsHandler_ptr opts_;
    bool saved_;
};

} // namespace

void print_invar(OStream_ptr stream, Prop_ptr prop, int print_method) {
    OStream_printf(stream, "invariant ");
    ENTRY_POINT(EntryPoints_prop_trace(), Prop_print)(prop, stream, print_method);
}

void print_result(BrannocEnv_ptr env, Prop_ptr prop) {
    OptsHandler_ptr opts = options(env);
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    OStream_ptr out = StreamMgr_get_output_ostream(streams);
    PropTraceEntryPoints& props = EntryPoints_prop_trace();
    int method = get_prop_print_method(opts);
    int status = ENTRY_POINT(props, Prop_get_status)(prop);
    // Counts from 1, with smaller values for no trace; the index in the trace manager is one less,
    // so 3 stands for index 2.
    int trace = ENTRY_POINT(props, Prop_get_trace)(prop);
    OStream_printf(out, "-- ");
    print_invar(out, prop, method);
    if (status == STATUS_FALSE) {
        OStream_printf(out, " is false\n");
        if (!opt_counter_examples(opts)) {
            return;
        }
        // A false verdict without a trace arises when just the set of reachable states was known,
        // see Mc_CheckInvar_With_Strategy_And_Symbols.
        if (trace < 1) {
            OStream_printf(out, "-- Cannot build counter-example. Layers informations are not "
                                "available\n");
            return;
        }
    } else if (status == STATUS_TRUE) {
        OStream_printf(out, " is true\n");
        return;
    } else if (status == STATUS_UNCHECKED && trace >= 1) {
        OStream_printf(out, "-- cannot prove the ");
        print_invar(out, prop, method);
        OStream_printf(out, " is true or false : the induction fails\n");
        if (!opt_counter_examples(opts)) {
            return;
        }
    } else {
        ErrorMgr_rpterr((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                        "Unknown property state!");
    }
    OStream_printf(out, "-- as demonstrated by the following execution sequence\n");
    // A trace that cannot be printed fails the check; the printing has reported why.
    if (ENTRY_POINT(EntryPoints_trace(), TraceMgr_execute_plugin)(
            (TraceMgr_ptr)BrannocEnv_get_value(env, ENV_TRACE_MGR), nullptr, -1, trace - 1) != 0) {
        ErrorMgr_long_jmp((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER));
    }
}

void McCheckInvarOpts_init(McCheckInvarOpts* options, BrannocEnv_ptr env) {
    // The parameter hides the function of the same name, hence the qualified call.
    OptsHandler_ptr opts = ::options(env);
    options->strategy = opt_check_invar_strategy(opts);
    options->fb_heuristic = opt_check_invar_fb_heuristic(opts);
    options->bddbmc_heuristic = opt_check_invar_bddbmc_heuristic(opts);
    options->bddbmc_threshold = opt_check_invar_bddbmc_heuristic_threshold(opts);
    options->bmc_length = get_bmc_pb_length(opts);
}

void McCheckInvarOpts_init_invalid(McCheckInvarOpts* options) {
    // -1 marks a field as not given; McCheckInvarOpts_is_valid looks for this mark alone and
    // checks no ranges.
    options->strategy = -1;
    options->fb_heuristic = -1;
    options->bddbmc_heuristic = -1;
    options->bddbmc_threshold = -1;
    options->bmc_length = -1;
}

bool McCheckInvarOpts_is_valid(const McCheckInvarOpts* options) {
    return options->strategy != -1 && options->fb_heuristic != -1 &&
           options->bddbmc_heuristic != -1 && options->bddbmc_threshold != -1 &&
           options->bmc_length != -1;
}

void Mc_CheckInvar(BrannocEnv_ptr env, Prop_ptr prop) {
    Mc_CheckInvar_With_Strategy(env, prop, opt_check_invar_strategy(options(env)), nullptr, false);
}

void Mc_CheckInvarSilently(BrannocEnv_ptr env, Prop_ptr prop, Trace_ptr* trace_out) {
    int strategy = opt_check_invar_strategy(options(env));
    // The caller's pointer is written only when a counterexample was built, so the caller has to
    // set it to null first to tell the cases apart. A trace written there belongs to the caller.
    if (trace_out != nullptr) {
        Mc_CheckInvar_With_Strategy(env, prop, strategy, trace_out, true);
        return;
    }
    // Nobody would receive a trace here, so building one is switched off for the call; the
    // destructor restores the option on an error as well.
    CounterExamplesOff off(options(env));
    Mc_CheckInvar_With_Strategy(env, prop, strategy, nullptr, true);
}

void Mc_CheckInvar_With_Strategy(BrannocEnv_ptr env, Prop_ptr prop, int strategy,
                                 Trace_ptr* trace_out, bool silent) {
    PropTraceEntryPoints& props = EntryPoints_prop_trace();
    bool cone = opt_cone_of_influence(options(env));
    if (cone) {
        // With the cone option the property's own machine is computed first, so that its symbols
        // can be asked for; the machine of the environment is a fallback only without the cone.
        ENTRY_POINT(props, Prop_compute_ground_bdd_fsm)(env, prop);
    }
    SexpFsm_ptr sexp = ENTRY_POINT(props, Prop_get_scalar_sexp_fsm)(prop);
    if (sexp == nullptr && !cone) {
        sexp = (SexpFsm_ptr)BrannocEnv_get_value(env, ENV_SEXP_FSM);
    }
    NodeList_ptr symbols = sexp != nullptr ? SexpFsm_get_symbols_list(sexp) : nullptr;
    Mc_CheckInvar_With_Strategy_And_Symbols(env, prop, strategy, trace_out, silent, symbols);
}

void Mc_CheckInvar_With_Strategy_And_Symbols(BrannocEnv_ptr env, Prop_ptr prop, int strategy,
                                             Trace_ptr* trace_out, bool silent,
                                             NodeList_ptr symbols) {
    OptsHandler_ptr opts = options(env);
    PropTraceEntryPoints& props = EntryPoints_prop_trace();
    if (opt_verbose_level_gt(opts, 0)) {
        auto logger = (Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER);
        Logger_log(logger, "evaluating ");
        print_invar(Logger_get_ostream(logger), prop, get_prop_print_method(opts));
        Logger_log(logger, "\n");
    }
    BddFsm_ptr fsm = ENTRY_POINT(props, Prop_compute_ground_bdd_fsm)(env, prop);
    if (BddFsm_has_cached_reachable_states(fsm) && !BddFsm_reachable_states_computed(fsm)) {
        // Only the set of reachable states is known: no layers, no counterexample.
        BddEnc_ptr enc = BddFsm_get_bdd_encoding(fsm);
        DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
        DdHeld p(dd,
                 BddEnc_expr_to_bdd(enc, ENTRY_POINT(props, Prop_get_expr_core)(prop), nullptr));
        DdHeld reachable(dd, BddFsm_get_reachable_states(fsm));
        bool holds;
        if (ENTRY_POINT(props, Prop_invariant_reads_transitions)(prop, enc)) {
            // The legal states with a legal transition that violates p.
            DdHeld violations(dd, bdd_not(dd, p.get()));
            DdHeld all(dd, bdd_true(dd));
            // With true as the target set, the backward image collects the states with some
            // transition inside the violations, wherever it leads. The invariant holds when no
            // reachable state is among them.
            DdHeld sources(dd,
                           BddFsm_get_constrained_backward_image(fsm, all.get(), violations.get()));
            holds = bdd_intersected(dd, reachable.get(), sources.get()) == 0;
        } else {
            holds = bdd_entailed(dd, reachable.get(), p.get()) != 0;
        }
        ENTRY_POINT(props, Prop_set_status)(prop, holds ? STATUS_TRUE : STATUS_FALSE);
    } else {
        DirectionHeuristic direction;
        ContinueHeuristic proceed = never_stopping_heuristic;
        switch (strategy) {
        case FORWARD:
            direction = forward_heuristic;
            break;
        case BACKWARD:
            direction = backward_heuristic;
            break;
        case FORWARD_BACKWARD:
            direction = forward_backward_heuristic;
            break;
        case BDD_BMC:
            direction = forward_backward_heuristic;
            proceed = stopping_heuristic;
            break;
        default:
            error_unreachable_code();
        }
        Trace_ptr counterexample = nullptr;
        InvarCheck(env, fsm, symbols).run(prop, direction, proceed, &counterexample);
        // The trace gets exactly one owner: it is destroyed when counterexamples are off, given to
        // the caller through trace_out, or registered with the trace manager, whose index plus one
        // is stored on the property.
        if (counterexample != nullptr) {
            if (!opt_counter_examples(opts)) {
                ENTRY_POINT(EntryPoints_trace(), Trace_destroy)(counterexample);
            } else if (trace_out != nullptr) {
                *trace_out = counterexample;
            } else {
                auto manager = (TraceMgr_ptr)BrannocEnv_get_value(env, ENV_TRACE_MGR);
                int index = ENTRY_POINT(EntryPoints_trace(),
                                        TraceMgr_register_trace)(manager, counterexample);
                ENTRY_POINT(props, Prop_set_trace)(prop, index + 1);
            }
        }
    }
    if (!silent) {
        print_result(env, prop);
    }
}

int Mc_check_invar(BrannocEnv_ptr env, Prop_ptr prop, const McCheckInvarOpts* options) {
    OptsHandler_ptr opts = ::options(env);
    McCheckInvarOpts saved;
    McCheckInvarOpts_init(&saved, env);
    auto apply = [opts](const McCheckInvarOpts& values) {
        set_check_invar_strategy(opts, values.strategy);
        set_check_invar_fb_heuristic(opts, values.fb_heuristic);
        set_check_invar_bddbmc_heuristic(opts, values.bddbmc_heuristic);
        set_check_invar_bddbmc_heuristic_threshold(opts, values.bddbmc_threshold);
        set_bmc_pb_length(opts, values.bmc_length);
    };
    // All five values are written, so options has to be completely filled, as
    // McCheckInvarOpts_is_valid tests. The snapshot in saved must be taken before this.
    apply(*options);
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    PropTraceEntryPoints& props = EntryPoints_prop_trace();
    int result = 0;
    ErrorMgr_new_long_jmp(errors);
    try {
        if (prop != nullptr) {
            ENTRY_POINT(props, Prop_verify)(prop);
        } else {
            auto db = (PropDb_ptr)BrannocEnv_get_value(env, ENV_PROP_DB);
            if (opt_use_coi_size_sorting(opts)) {
                ENTRY_POINT(props, PropDb_ordered_verify_all_type)
                (db, (FlatHierarchy_ptr)BrannocEnv_get_value(env, ENV_FLAT_HIERARCHY), Prop_Invar);
            } else {
                ENTRY_POINT(props, PropDb_verify_all_type)(db, Prop_Invar);
            }
        }
        // Withdraws the handler set above on the normal way out; the last catch does the same for
        // exceptions other than BrannocError.
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
        // An error of the checker becomes the return value 1 and the options are still restored
        // below, while other exceptions go on to the caller after their own restore.
        result = 1;
    } catch (...) {
        ErrorMgr_cancel_long_jmp(errors);
        apply(saved);
        throw;
    }
    apply(saved);
    return result;
}
