// The fixpoint operators of CTL over fair paths, their bounded forms and the MIN and MAX
// distances. Loops stop when a diagram is unchanged, a pointer comparison on canonical diagrams.

#include "core/mc/mc.h"
#include "core/mc/mc_private.h"

#include "core/dd/dd.h"
#include "core/dd/dd_held.h"
#include "core/opt/opt.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/stream_mgr.h"

namespace {

// What every operator takes from the machine and the environment.
class Fixpoint {
public:
    // The members are initialised in the order of their declarations below: dd is read from enc
    // and the three handlers from env, so enc must stay declared before dd and env before opts.
    explicit Fixpoint(BddFsm_ptr fsm)
        : fsm(fsm), enc(BddFsm_get_bdd_encoding(fsm)), dd(BddEnc_get_dd_manager(enc)),
          env(mc_fsm_environment(fsm)), opts(mc_env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER)),
          logger(mc_env_value<Logger_ptr>(env, ENV_LOGGER)),
          errors(mc_env_value<ErrorMgr_ptr>(env, ENV_ERROR_MANAGER)) {}

    bool verbose(int level) const { return opt_verbose_level_gt(opts, level); }
    bool use_reachable() const { return opt_use_reachable_states(opts); }

    // The set within the fair states.
    bdd_ptr fair(bdd_ptr set) const {
        DdHeld fair_states(dd, BddFsm_get_fair_states(fsm));
        return bdd_and(dd, set, fair_states.get());
    }
    // The set within the reachable states when the option says so.
    bdd_ptr reach(bdd_ptr set) const {
        if (!use_reachable()) {
            return bdd_dup(set);
        }
        return reachable(set);
    }
    // Applies the reachable states whatever the option says. minu needs this, as it counts
    // distances from reachable states even when the option is off.
    bdd_ptr reachable(bdd_ptr set) const {
        DdHeld states(dd, BddFsm_get_reachable_states(fsm));
        return bdd_and(dd, set, states.get());
    }
    bdd_ptr fair_reach(bdd_ptr set) const {
        DdHeld fair_set(dd, fair(set));
        return reach(fair_set.get());
    }
    bdd_ptr complement(bdd_ptr set) const { return bdd_not(dd, set); }

    // Logs the "%N" line naming the error manager's current node.
    void log_start(const char* format) const {
        MasterPrinter_ptr printer = mc_env_value<MasterPrinter_ptr>(env, ENV_WFF_PRINTER);
        Logger_nlog(logger, printer, format, ErrorMgr_get_the_node(errors));
    }
    void log_states(const char* name, int index, bdd_ptr set) const {
        Logger_log(logger, "size of %s%d = %g states, %d BDD nodes\n", name, index,
                   BddEnc_count_states_of_bdd(enc, set), bdd_size(dd, set));
    }

    BddFsm_ptr fsm;
    BddEnc_ptr enc;
    DDMgr_ptr dd;
    BrannocEnv_ptr env;
    OptsHandler_ptr opts;
    Logger_ptr logger;
    ErrorMgr_ptr errors;
};

// The states all of whose fair successors lie in the set.
bdd_ptr ax(BddFsm_ptr fsm, bdd_ptr set) {
    // Computed as the complement of ex on the complement. A state without fair successors
    // therefore belongs to the result, and with the reachable option on so does an unreachable
    // state, because ex leaves it out before the last negation.
    DDMgr_ptr dd = BddEnc_get_dd_manager(BddFsm_get_bdd_encoding(fsm));
    DdHeld outside(dd, bdd_not(dd, set));
    DdHeld escaping(dd, ex(fsm, outside.get()));
    return bdd_not(dd, escaping.get());
}

typedef bdd_ptr (*StepFun)(BddFsm_ptr fsm, bdd_ptr set);

// The window and prefix phases of the bounded until with the given successor operator.
bdd_ptr bounded_until(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g, int inf, int sup, StepFun step,
                      const char* message) {
    // The window runs sup - inf rounds, the prefix inf rounds. For bounds 2 and 5 the first loop
    // takes three rounds and leaves the states that meet g within 0 to 3 steps, with f holding
    // before it; the second takes two rounds, each demanding f and one more step, which shifts the
    // range to 2 to 5. An empty range has no step at which g could hold, hence false.
    Fixpoint fp(fsm);
    DDMgr_ptr dd = fp.dd;
    if (inf < 0 || sup < inf) {
        return bdd_false(dd);
    }
    DdHeld y(dd, fp.fair_reach(g));
    if (fp.verbose(1)) {
        fp.log_start(message);
    }
    int counter = 1;
    for (int k = 0; k < sup - inf; ++k) {
        if (fp.verbose(1)) {
            fp.log_states("Y", counter++, y.get());
        }
        DdHeld stepped(dd, step(fsm, y.get()));
        DdHeld guarded(dd, bdd_and(dd, f, stepped.get()));
        DdHeld grown(dd, bdd_or(dd, y.get(), guarded.get()));
        // Compared before y is overwritten. The next set depends on y alone, so once it repeats
        // the remaining rounds would change nothing.
        bool unchanged = grown.get() == y.get();
        y.reset(grown.take());
        if (unchanged) {
            break;
        }
    }
    for (int k = 0; k < inf; ++k) {
        if (fp.verbose(1)) {
            fp.log_states("Y", counter++, y.get());
        }
        // Unlike the window, this phase does not keep the old y: a state that has g now but cannot
        // first take the required steps must drop out.
        DdHeld stepped(dd, step(fsm, y.get()));
        DdHeld next(dd, bdd_and(dd, f, stepped.get()));
        bool unchanged = next.get() == y.get();
        y.reset(next.take());
        if (unchanged) {
            break;
        }
    }
    return y.take();
}

// EG over the pairs of g under justice and compassion: the pairs of g that reach, within g, a
// core of pairs with a successor in the core that reach every justice set within it and, when
// they meet p, the q of their compassion pair (see the fair states of the machine).
bdd_ptr eg_si_compassion(BddFsm_ptr fsm, bdd_ptr g) {
    // Works by removal: core starts as g and each filter below keeps a subset of it, until a full
    // round changes nothing. Starting old at false makes an empty g skip the loop and give the
    // empty set.
    Fixpoint fp(fsm);
    DDMgr_ptr dd = fp.dd;
    JusticeList_ptr justice = BddFsm_get_justice(fsm);
    CompassionList_ptr compassion = BddFsm_get_compassion(fsm);
    DdHeld core(dd, bdd_dup(g));
    DdHeld old(dd, bdd_false(dd));
    int i = 0;
    while (core.get() != old.get()) {
        if (fp.verbose(1)) {
            Logger_log(fp.logger, "  size of res%d = %g <states>x<input>, %d BDD nodes\n", i,
                       BddEnc_count_states_inputs_of_bdd(fp.enc, core.get()),
                       bdd_size(dd, core.get()));
        }
        ++i;
        old.reset(bdd_dup(core.get()));
        DdHeld continued(dd, ex_si(fsm, core.get()));
        core.reset(bdd_and(dd, core.get(), continued.get()));
        for (FairnessListIterator_ptr iter = FairnessList_begin(justice);
             !FairnessListIterator_is_end(iter); iter = FairnessListIterator_next(iter)) {
            DdHeld p(dd, JusticeList_get_p(justice, iter));
            // core is narrowed at once, so each later constraint is tested against what the
            // earlier ones left. Their order can change the number of rounds but not the final
            // set.
            DdHeld visits(dd, bdd_and(dd, core.get(), p.get()));
            core.reset(eu_si(fsm, core.get(), visits.get()));
        }
        for (FairnessListIterator_ptr iter = FairnessList_begin(compassion);
             !FairnessListIterator_is_end(iter); iter = FairnessListIterator_next(iter)) {
            DdHeld p(dd, CompassionList_get_p(compassion, iter));
            DdHeld q(dd, CompassionList_get_q(compassion, iter));
            DdHeld visits(dd, bdd_and(dd, core.get(), q.get()));
            DdHeld reaching(dd, eu_si(fsm, core.get(), visits.get()));
            DdHeld not_p(dd, bdd_not(dd, p.get()));
            DdHeld avoiding(dd, bdd_and(dd, core.get(), not_p.get()));
            // A pair outside p passes this filter as it is; one that meets p passes only by
            // reaching q inside core.
            core.reset(bdd_or(dd, avoiding.get(), reaching.get()));
        }
    }
    // Fairness concerns the endless tail of a path, so a finite lead-in through g may use pairs
    // that were filtered out of core. This last search brings those back.
    return eu_si(fsm, g, core.get());
}

} // namespace

bdd_ptr ex(BddFsm_ptr fsm, bdd_ptr g) {
    Fixpoint fp(fsm);
    DdHeld target(fp.dd, fp.fair_reach(g));
    DdHeld result(fp.dd, BddFsm_get_backward_image(fsm, target.get()));
    return fp.reach(result.get());
}

bdd_ptr eu(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g) {
    Fixpoint fp(fsm);
    DDMgr_ptr dd = fp.dd;
    DdHeld y(dd, fp.fair_reach(g));
    if (fp.verbose(1)) {
        fp.log_start("eu: computing fixed point approximations for %N ...\n");
    }
    // Stepping back from the states added in the last round is enough, because the predecessors of
    // a union are the union of the predecessors. On a chain s1, s2, s3 with g at s3 and f at the
    // others, the frontier is s3, then s2, then s1, then empty.
    DdHeld frontier(dd, bdd_dup(y.get()));
    int i = 1;
    while (!bdd_is_false(dd, frontier.get())) {
        if (fp.verbose(1)) {
            fp.log_states("Y", i, y.get());
        }
        ++i;
        DdHeld old(dd, bdd_dup(y.get()));
        DdHeld stepped(dd, ex(fsm, frontier.get()));
        DdHeld guarded(dd, bdd_and(dd, f, stepped.get()));
        y.reset(bdd_or(dd, y.get(), guarded.get()));
        DdHeld known(dd, bdd_not(dd, old.get()));
        frontier.reset(bdd_and(dd, y.get(), known.get()));
    }
    return y.take();
}

bdd_ptr ef(BddFsm_ptr fsm, bdd_ptr g) {
    DDMgr_ptr dd = BddEnc_get_dd_manager(BddFsm_get_bdd_encoding(fsm));
    DdHeld all(dd, bdd_true(dd));
    return eu(fsm, all.get(), g);
}

// A path breaks "f until g" in one of two ways: it reaches a state with neither f nor g before any
// g, or it avoids g forever. The result is the complement of the states with a fair path of either
// kind, so a state with no fair path belongs to it.
bdd_ptr au(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g) {
    DDMgr_ptr dd = BddEnc_get_dd_manager(BddFsm_get_bdd_encoding(fsm));
    DdHeld not_f(dd, bdd_not(dd, f));
    DdHeld not_g(dd, bdd_not(dd, g));
    DdHeld neither(dd, bdd_and(dd, not_f.get(), not_g.get()));
    DdHeld until(dd, eu(fsm, not_g.get(), neither.get()));
    DdHeld forever(dd, eg(fsm, not_g.get()));
    DdHeld either(dd, bdd_or(dd, until.get(), forever.get()));
    return bdd_not(dd, either.get());
}

bdd_ptr eg(BddFsm_ptr fsm, bdd_ptr g) {
    DDMgr_ptr dd = BddEnc_get_dd_manager(BddFsm_get_bdd_encoding(fsm));
    // Each fair state starts an endless fair path and a true g excludes none, so the fixpoint is
    // not needed.
    if (bdd_is_true(dd, g)) {
        return BddFsm_get_fair_states(fsm);
    }
    DdHeld fair_pairs(dd, BddFsm_get_fair_states_inputs(fsm));
    // g is a set of states, so the conjunction keeps the fair pairs whose state lies in g,
    // whatever their input. Fairness has to enter here, because ex_si and eu_si do not restrict to
    // fair states on their own.
    DdHeld si(dd, bdd_and(dd, fair_pairs.get(), g));
    DdHeld pairs(dd, eg_si(fsm, si.get()));
    return BddFsm_states_inputs_to_states(fsm, pairs.get());
}

bdd_ptr ex_si(BddFsm_ptr fsm, bdd_ptr g_si) {
    Fixpoint fp(fsm);
    // The inputs of g_si are projected away first, as a step leads to a state and not to a pair;
    // the inputs in the result belong to the step into that state.
    DdHeld states(fp.dd, BddFsm_states_inputs_to_states(fsm, g_si));
    DdHeld pairs(fp.dd, BddFsm_get_weak_backward_image(fsm, states.get()));
    return fp.reach(pairs.get());
}

bdd_ptr eu_si(BddFsm_ptr fsm, bdd_ptr f_si, bdd_ptr g_si) {
    Fixpoint fp(fsm);
    DDMgr_ptr dd = fp.dd;
    // The pairs of g_si enter without a test of f_si, which the loop applies to the pairs added in
    // front of them.
    DdHeld y(dd, fp.reach(g_si));
    DdHeld frontier(dd, bdd_dup(y.get()));
    int i = 0;
    while (!bdd_is_false(dd, frontier.get())) {
        if (fp.verbose(5)) {
            Logger_log(fp.logger, "    size of Y%d = %g <states>x<inputs>, %d BDD nodes\n", i,
                       BddEnc_count_states_inputs_of_bdd(fp.enc, y.get()), bdd_size(dd, y.get()));
        }
        ++i;
        DdHeld old(dd, bdd_dup(y.get()));
        DdHeld stepped(dd, ex_si(fsm, frontier.get()));
        DdHeld guarded(dd, bdd_and(dd, stepped.get(), f_si));
        y.reset(bdd_or(dd, y.get(), guarded.get()));
        DdHeld known(dd, bdd_not(dd, old.get()));
        frontier.reset(bdd_and(dd, y.get(), known.get()));
    }
    return y.take();
}

bdd_ptr eg_si(BddFsm_ptr fsm, bdd_ptr g_si) {
    Fixpoint fp(fsm);
    DDMgr_ptr dd = fp.dd;
    // The pairs with a successor: a state that no transition enters, such as an initial state
    // never re-entered, keeps its pairs.
    DdHeld constraints(dd, BddFsm_get_states_inputs_constraints(fsm, false));
    DdHeld within(dd, bdd_and(dd, constraints.get(), g_si));
    DdHeld g(dd, fp.reach(within.get()));
    if (!FairnessList_is_empty(FAIRNESS_LIST(BddFsm_get_compassion(fsm)))) {
        return eg_si_compassion(fsm, g.get());
    }
    // z starts as everything and shrinks: a round keeps the pairs of g with a successor from which
    // each justice set can be reached, within g, at a pair still in z. old starts as false so that
    // the first round runs.
    DdHeld z(dd, bdd_true(dd));
    DdHeld old(dd, bdd_false(dd));
    JusticeList_ptr justice = BddFsm_get_justice(fsm);
    int i = 0;
    while (z.get() != old.get()) {
        if (fp.verbose(1)) {
            Logger_log(fp.logger, "  size of res%d = %g <states>x<input>, %d BDD nodes\n", i,
                       BddEnc_count_states_inputs_of_bdd(fp.enc, z.get()), bdd_size(dd, z.get()));
        }
        ++i;
        old.reset(bdd_dup(z.get()));
        // Without justice sets this copy of z goes straight to ex_si, and the loop computes plain
        // EG.
        DdHeld all(dd, bdd_dup(z.get()));
        for (FairnessListIterator_ptr iter = FairnessList_begin(justice);
             !FairnessListIterator_is_end(iter); iter = FairnessListIterator_next(iter)) {
            DdHeld p(dd, JusticeList_get_p(justice, iter));
            // Uses z, not all: each justice set is tested against the set at the start of the
            // round, so their order does not matter.
            DdHeld visits(dd, bdd_and(dd, z.get(), p.get()));
            DdHeld reaching(dd, eu_si(fsm, g.get(), visits.get()));
            all.reset(bdd_and(dd, all.get(), reaching.get()));
        }
        DdHeld continued(dd, ex_si(fsm, all.get()));
        z.reset(bdd_and(dd, z.get(), continued.get()));
        z.reset(bdd_and(dd, z.get(), g.get()));
    }
    return z.take();
}

bdd_ptr ebu(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g, int inf, int sup) {
    return bounded_until(fsm, f, g, inf, sup, ex,
                         "ebu: computing fixed point approximations for  %N ...\n");
}

bdd_ptr abu(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g, int inf, int sup) {
    return bounded_until(fsm, f, g, inf, sup, ax,
                         "abu: computing fixed point approximations for %N ...\n");
}

bdd_ptr ebf(BddFsm_ptr fsm, bdd_ptr g, int inf, int sup) {
    DDMgr_ptr dd = BddEnc_get_dd_manager(BddFsm_get_bdd_encoding(fsm));
    DdHeld all(dd, bdd_true(dd));
    return ebu(fsm, all.get(), g, inf, sup);
}

bdd_ptr ebg(BddFsm_ptr fsm, bdd_ptr g, int inf, int sup) {
    Fixpoint fp(fsm);
    DDMgr_ptr dd = fp.dd;
    // No position falls in an empty range, so g fails at none and the result is true, where
    // bounded_until gives false.
    if (inf < 0 || sup < inf) {
        return bdd_true(dd);
    }
    DdHeld y(dd, fp.fair_reach(g));
    if (fp.verbose(1)) {
        fp.log_start("ebg: computing fixed point approximations for %N ...\n");
    }
    int counter = 1;
    for (int k = 0; k < sup - inf; ++k) {
        if (fp.verbose(1)) {
            fp.log_states("Y", counter++, y.get());
        }
        // Each round lengthens the run of g by one state. For bounds 1 and 3, two rounds leave the
        // states starting a path of three g states; the single round of the next loop then steps
        // back once without asking for g, as positions before inf are free.
        DdHeld stepped(dd, ex(fsm, y.get()));
        DdHeld next(dd, bdd_and(dd, y.get(), stepped.get()));
        bool unchanged = next.get() == y.get();
        y.reset(next.take());
        if (unchanged) {
            break;
        }
    }
    for (int k = 0; k < inf; ++k) {
        if (fp.verbose(1)) {
            fp.log_states("Y", counter++, y.get());
        }
        DdHeld next(dd, ex(fsm, y.get()));
        bool unchanged = next.get() == y.get();
        y.reset(next.take());
        if (unchanged) {
            break;
        }
    }
    return y.take();
}

// A breadth-first search forward from the states of f: reached holds what lies within distance
// steps, so the first meeting with the goal gives the smallest number. On a chain s0, s1, s2 with
// f at s0 and g at s2 the set grows twice and 2 is returned; an f state in g gives 0. f restricts
// the start, not the states on the way.
int minu(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g) {
    Fixpoint fp(fsm);
    DDMgr_ptr dd = fp.dd;
    DdHeld fair_states(dd, BddFsm_get_fair_states(fsm));
    DdHeld fair_f(dd, fp.fair(f));
    DdHeld start(dd, fp.reachable(fair_f.get()));
    DdHeld fair_g(dd, fp.fair(g));
    DdHeld goal(dd, fp.reachable(fair_g.get()));
    DdHeld constraints(dd, BddFsm_get_state_constraints(fsm));
    DdHeld reached(dd, bdd_and(dd, start.get(), constraints.get()));
    if (fp.verbose(1)) {
        fp.log_start("minu: computing fixed point approximations for %N ...\n");
    }
    int distance = 0;
    int counter = 1;
    while (true) {
        if (fp.verbose(1)) {
            fp.log_states("Rp", counter++, reached.get());
        }
        if (bdd_intersected(dd, reached.get(), goal.get())) {
            return distance;
        }
        DdHeld image(dd, BddFsm_get_forward_image(fsm, reached.get()));
        DdHeld fair_image(dd, bdd_and(dd, image.get(), fair_states.get()));
        DdHeld grown(dd, bdd_or(dd, reached.get(), fair_image.get()));
        ++distance;
        // A set that stops growing can no longer meet the goal: -1 means that g cannot be reached,
        // which also covers an empty start or goal.
        bool unchanged = grown.get() == reached.get();
        reached.reset(grown.take());
        if (unchanged) {
            return -1;
        }
    }
}

int maxu(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g) {
    Fixpoint fp(fsm);
    DDMgr_ptr dd = fp.dd;
    StreamMgr_ptr streams = mc_env_value<StreamMgr_ptr>(fp.env, ENV_STREAM_MANAGER);
    DdHeld constraints(dd, BddFsm_get_state_constraints(fsm));
    DdHeld fair_states(dd, BddFsm_get_fair_states(fsm));
    DdHeld reachable(dd, BddFsm_get_reachable_states(fsm));
    // With no reachable fair state fairness is left out of every step, after the warning. The
    // fair states are those within the reachable ones, whether or not the machine's own fair
    // states were computed within them.
    bool fairness = bdd_intersected(dd, fair_states.get(), reachable.get());
    if (!fairness) {
        StreamMgr_print_error(
            streams, "Warning: fair states are empty. Check FSM totality with check_fsm.\n");
        fair_states.reset(bdd_true(dd));
    }
    // Both ends are checked before the search, so that -2 for an empty start or goal stays
    // distinct from the -1 of the loop below.
    DdHeld allowed(dd, bdd_and(dd, constraints.get(), reachable.get()));
    allowed.reset(bdd_and(dd, allowed.get(), fair_states.get()));
    DdHeld start(dd, bdd_and(dd, f, allowed.get()));
    if (bdd_is_false(dd, start.get())) {
        StreamMgr_print_error(streams, "Warning: in COMPUTE initial state is empty\n");
        return -2;
    }
    DdHeld goal(dd, bdd_and(dd, g, allowed.get()));
    if (bdd_is_false(dd, goal.get())) {
        StreamMgr_print_error(streams, "Warning: in COMPUTE final state is empty\n");
        return -2;
    }
    if (fp.verbose(1)) {
        fp.log_start("maxu: computing fixed point approximations for %N ...\n");
    }
    DdHeld not_g(dd, bdd_not(dd, g));
    DdHeld avoiding(dd, bdd_and(dd, not_g.get(), constraints.get()));
    avoiding.reset(bdd_and(dd, avoiding.get(), fair_states.get()));
    DdHeld within(dd, bdd_and(dd, reachable.get(), fair_states.get()));
    within.reset(bdd_and(dd, within.get(), avoiding.get()));
    // After count rounds r holds the states from which a path can stay off g for count further
    // steps. On a chain s0, s1, s2 with f at s0 and g at s2, r is s0 and s1, then s0, then empty,
    // and 2 is returned.
    DdHeld r(dd, bdd_dup(within.get()));
    int count = 0;
    int counter = 1;
    while (true) {
        if (fp.verbose(1)) {
            fp.log_states("Rp", counter++, r.get());
        }
        if (!bdd_intersected(dd, r.get(), f)) {
            return count;
        }
        DdHeld image(dd, BddFsm_get_backward_image(fsm, r.get()));
        DdHeld next(dd, bdd_and(dd, image.get(), within.get()));
        ++count;
        // This point is reached with r still meeting f, so when r repeats, some state of f has an
        // endless path that avoids g and no largest distance exists: -1.
        bool unchanged = next.get() == r.get();
        r.reset(next.take());
        if (unchanged) {
            return -1;
        }
    }
}
