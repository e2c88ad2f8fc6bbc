// The pieces of the interval solver on their own: search frames and the
// choice heuristic, decision order and decisions, the generator's draws,
// the engine's edge cases and the solver's fixed answers, rounding lemmas
// and conflicts, and its refusals.
#include "tests/zentrov/theory/fp/fp_testing.h"

#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/fp/acdcl.h"
#include "zentrov/theory/fp/fpacdclsolver.h"
#include "zentrov/theory/fp/fpboundstrail.h"
#include "zentrov/theory/fp/fpintervalabduction.h"
#include "zentrov/theory/fp/fpintervaldecision.h"
#include "zentrov/theory/fp/fpintervalsearch.h"
#include "zentrov/theory/fp/fpsolverinterface.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/logger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace fptesting;
using zent::Term;
using zent::TermManager;
using zent::TheoryLit;
using zent::TheorySolver;
using zent::fp::FpAcdclSolver;
using zent::fp::FpBoundsTrail;
using zent::fp::FpIntervalChoiceHeuristic;
using zent::fp::FpIntervalDomain;
using zent::fp::FpIntervalSearchFrame;

// Three exponent bits and four fraction bits make an 8-bit word with its sign. The exponent bias
// is 3, so the largest finite value is 15.5 and the smallest positive one is 1/64. The expected
// numbers in the tests below rest on this.
const IEEEFloat::format F34(3, 4);

// Integers from -15 to 15 are exact in F34. From 16 on they lie beyond 15.5 by more than half a
// step, so rounding to nearest yields an infinity rather than the number asked for.
IEEEFloat num(long v, const IEEEFloat::format& f = F34) {
    return IEEEFloat::from_number(QNumber(v), f, IEEEFloat::RNE);
}

// The constructor takes only the format and rounding mode, so the value has to be set by self_inf,
// where false selects the positive sign.
IEEEFloat plus_inf(const IEEEFloat::format& f = F34) {
    IEEEFloat v(f, IEEEFloat::RNE);
    v.self_inf(false);
    return v;
}

// Returns the message of a TheorySolver::error, or the empty string when f returns normally, so
// comparing with "" checks that nothing was refused. An exception of another type is not caught
// here and fails the calling test.
std::string solver_error(const std::function<void()>& f) {
    try {
        f();
    } catch (const TheorySolver::error& e) {
        return e.what();
    }
    return "";
}

// Matches keep their order in the text. As the log is written in sequence, a test can read the
// order of solver events from the indices of the result.
std::vector<std::string> lines_with(const std::string& text, const std::string& needle) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (l.find(needle) != std::string::npos)
            out.push_back(l);
    return out;
}

// A trail over x and y whose elements sit at the given positions.
struct TrailFixture {
    // The chooser and the trail work on the fixture's own domain and trail, so bounds pushed here
    // are the ones the chooser sees.
    TrailFixture() : domain(&tm), trail(domain), chooser(domain, trail) {
        x = fp_var(tm, "x", F34);
        y = fp_var(tm, "y", F34);
    }
    void push(const Term* t, bool lower, const IEEEFloat& v) {
        trail.push(domain.new_element(TheoryLit(t, lower), v));
    }
    // y's lower bound rises until the trail has n elements.
    void fill_to(std::size_t n) {
        // The value follows from the current size, for example -15 at size 5 and -10 at size 10,
        // so from there on each bound is tighter than the one before. At sizes 0 to 4 the numbers
        // -20 to -16 overflow F34 and become minus infinity.
        while (trail.elements.size() < n)
            push(y, true, num(static_cast<long>(trail.elements.size()) - 20));
    }
    // The map names the terms that frames are wanted for: with only t in it, bounds on the other
    // variable produce no frame. The map is local, and the returned reference is to the vector
    // that the chooser hands out, so copy it before reordering.
    std::vector<FpIntervalSearchFrame>& frames_of(const Term* t) {
        zent::fp::FpValueElement elem;
        elem[t].init(F34);
        return chooser.get_search_candidates(elem);
    }

    // The order of these members matters: the domain is built from tm, the trail from the domain,
    // and the chooser from both. Members are initialised in declaration order, whatever the
    // constructor's list says.
    TermManager tm;
    FpIntervalDomain domain;
    FpBoundsTrail trail;
    FpIntervalChoiceHeuristic chooser;
    const Term* x;
    const Term* y;
};

// Turns the limits into pairs of position and text, so that a whole list can be compared at once
// and a failed comparison prints readable values.
std::vector<std::pair<int, std::string>> limits_of(const FpIntervalSearchFrame& f) {
    std::vector<std::pair<int, std::string>> out;
    for (const auto& l : f.limits)
        out.emplace_back(l.first, l.second.to_str());
    return out;
}

// Bounds on x made at root level collapse into one starting limit, and each later tightening adds
// an entry. The case runs with and without a root bound, since without one the starting limit is
// plus infinity.
TEST(AcdclSearchFrames, BoundTightenedTwiceAboveTheRoot) {
    for (const bool with_root : {false, true}) {
        TrailFixture fx;
        if (with_root)
            fx.push(fx.x, false, num(12));
        fx.fill_to(2);
        // The first two elements now count as root. In the run with a root bound, x <= 12 sits at
        // index 0 and falls below this mark.
        fx.chooser.root_trail_size = 2;
        fx.fill_to(6);
        // This element lands at index 6 and the next bound on x at index 11. The limits record the
        // trail size just after each push, hence positions 7 and 12.
        fx.push(fx.x, false, num(10));
        fx.fill_to(11);
        fx.push(fx.x, false, num(5));
        std::vector<FpIntervalSearchFrame>& frames = fx.frames_of(fx.x);
        ASSERT_EQ(1u, frames.size());
        const FpIntervalSearchFrame& f = frames[0];
        const std::string m = with_root ? num(12).to_str() : plus_inf().to_str();
        EXPECT_EQ(num(5).to_str(), f.bound.value.to_str());
        EXPECT_EQ(m, f.max_limit.to_str());
        // Each entry pairs a position with the bound in force before that element was pushed. At 7
        // the bound was still m, and at 12 it was 10. The current bound, 5, is held in f.bound and
        // does not appear among the limits, and -1 marks the root entry.
        const std::vector<std::pair<int, std::string>> expected{
            {-1, m}, {7, m}, {12, num(10).to_str()}};
        EXPECT_EQ(expected, limits_of(f));
        EXPECT_EQ(12, f.back_position());
        EXPECT_EQ(!with_root, f.max_limit_inf());
    }
}

TEST(AcdclSearchFrames, RootOnlyBoundsAndBothDirections) {
    TrailFixture fx;
    fx.push(fx.x, true, num(-3));
    fx.push(fx.x, true, num(-2));
    fx.push(fx.x, false, num(7));
    fx.push(fx.y, false, num(1));
    // All four elements are root now, so neither frame of x gets an entry beyond the one at -1. Of
    // the two lower bounds, the later and tighter -2 is the one that counts.
    fx.chooser.root_trail_size = 4;
    // Taken as a copy, because the sort below would otherwise rearrange the chooser's own vector.
    std::vector<FpIntervalSearchFrame> frames = fx.frames_of(fx.x);
    ASSERT_EQ(2u, frames.size());
    // The order of the two directions is not assumed, so the lower-bound frame is moved to the
    // front before the frames are checked by index.
    std::sort(frames.begin(), frames.end(), [](const auto& a, const auto& b) {
        return a.is_lower() && !b.is_lower();
    });
    EXPECT_EQ((std::vector<std::pair<int, std::string>>{{-1, num(-2).to_str()}}),
              limits_of(frames[0]));
    EXPECT_EQ(num(-2).to_str(), frames[0].bound.value.to_str());
    EXPECT_FALSE(frames[0].max_limit_inf());
    EXPECT_EQ((std::vector<std::pair<int, std::string>>{{-1, num(7).to_str()}}),
              limits_of(frames[1]));
}

// frame_lt ranks frames by their last position, so the heap yields the frame whose bound was
// tightened latest. With last positions 12, 9 and none pushed, a comes out first and b second.
TEST(AcdclSearchFrames, HeapOrderAndText) {
    FpIntervalSearchFrame a(false, nullptr, num(1));
    FpIntervalSearchFrame b(false, nullptr, num(1));
    EXPECT_EQ("S[MI(<NULL> <= " + num(1).to_str() + "), 0, 0]", a.to_str());
    a.push_limit(12, num(3));
    b.push_limit(9, num(3));
    FpIntervalSearchFrame c(true, nullptr, num(1));
    // No limit was pushed to this frame before the call. It must still rank below a and b, and its
    // largest limit must count as infinite.
    c.fix_limits();
    std::vector<FpIntervalSearchFrame> heap{c, b, a};
    std::make_heap(heap.begin(), heap.end(), zent::fp::frame_lt);
    EXPECT_EQ(12, heap.front().back_position());
    // pop_heap only moves the top frame to the end of the vector. The pop_back that follows
    // removes it, and both are needed before the front is read again.
    std::pop_heap(heap.begin(), heap.end(), zent::fp::frame_lt);
    heap.pop_back();
    EXPECT_EQ(9, heap.front().back_position());
    EXPECT_TRUE(c.max_limit_inf());
}

// ---- Decisions -------------------------------------------------------------

struct DecisionFixture {
    DecisionFixture() : deps(&tm), domain(&tm), trail(domain), decider(domain, trail, deps) {
        x = fp_var(tm, "x", F34);
        y = fp_var(tm, "y", F34);
        z = fp_var(tm, "z", F34);
        rm = tm.make_constant(tm.make_symbol("rm", tm.get_fprounding_type()));
    }
    // The rounding mode is the constant RNE, so the sum brings no symbolic rounding into the order
    // of terms.
    const Term* add(const Term* a, const Term* b) {
        return tm.make_term(tm.make_fp_add_symbol(3, 4), {tm.make_fprounding_even(), a, b});
    }

    // Declaration order is again a dependency order: the decider comes after the manager,
    // dependencies, domain and trail that it is built from.
    TermManager tm;
    zent::fp::FpDecDepManager deps;
    FpIntervalDomain domain;
    FpBoundsTrail trail;
    zent::fp::FpIntervalDecisionHeuristic decider;
    const Term* x;
    const Term* y;
    const Term* z;
    const Term* rm;
};

// Two consecutive draws pin both the starting state and the step of the generator. A changed seed,
// or an extra draw during construction, shifts the sequence and with it the decisions that use it.
// The second value does not fit in a signed 32-bit integer.
TEST(AcdclDecisions, FirstDrawsFromSeed42) {
    DecisionFixture fx;
    EXPECT_EQ(16159453u, fx.decider.next_draw());
    EXPECT_EQ(3013487599u, fx.decider.next_draw());
}

TEST(AcdclDecisions, DefinitionsOrderTerms) {
    DecisionFixture fx;
    const Term* vars_eq = fx.tm.make_equal(fx.x, fx.y);
    fx.deps.tell_atom(vars_eq);
    // An equality between two variables defines neither of them, so no dependency is recorded.
    EXPECT_TRUE(fx.deps.deps.empty());
    const Term* def = fx.tm.make_equal(fx.z, fx.add(fx.x, fx.y));
    fx.deps.tell_atom(def);
    // The definition has to be active for depends_on to follow it. Once the set is cleared, the
    // same query below answers false without another compute_order.
    fx.deps.active_lits.insert(TheoryLit(def));
    fx.deps.compute_order();
    EXPECT_EQ((std::vector<const Term*>{fx.x, fx.y, fx.z}), fx.deps.order);
    // x and y are independent and come first in the order, while z, which is defined through them,
    // comes last.
    EXPECT_EQ(2u, fx.deps.num_independent);
    EXPECT_TRUE(fx.deps.depends_on(fx.z, fx.x));
    fx.deps.active_lits.clear();
    EXPECT_FALSE(fx.deps.depends_on(fx.z, fx.x));

    // A definition through itself is dropped; the term stays defined.
    const Term* self = fx.tm.make_equal(fx.y, fx.add(fx.y, fx.x));
    fx.deps.tell_atom(self);
    ASSERT_NE(fx.deps.deps.end(), fx.deps.deps.find(fx.y));
    EXPECT_TRUE(fx.deps.deps.find(fx.y)->second.empty());
    fx.deps.compute_order();
    // Only x is left as independent: z keeps its definition by the sum, and y counts as defined
    // although its own dependency list is empty. No literal is active at this point, so the count
    // does not hinge on active_lits.
    EXPECT_EQ(1u, fx.deps.num_independent);

    // Rounding-mode equalities add no term.
    zent::fp::FpDecDepManager other(&fx.tm);
    other.tell_atom(fx.tm.make_equal(fx.rm, fx.tm.make_fprounding_zero()));
    EXPECT_TRUE(other.terms.empty());
}

TEST(AcdclDecisions, NanThenInfinitiesThenSplits) {
    DecisionFixture fx;
    EXPECT_EQ(&fx.domain.top, fx.decider.decide()); // no term at all
    fx.deps.tell_atom(fx.tm.make_equal(fx.x, fx.y));
    fx.deps.compute_order();
    std::vector<std::string> seen;
    for (int i = 0; i < 8; ++i) {
        const zent::fp::FpBoundElement* d = fx.decider.decide();
        // The address of domain.top is the answer for "nothing to decide". It is compared as a
        // pointer, so another element with equal content would not pass for it.
        ASSERT_NE(&fx.domain.top, d);
        seen.push_back(d->to_str());
        // A decision takes effect only when it is on the trail. Without this push the next call
        // would see the same bounds as before.
        fx.trail.push(d);
    }
    // One step up from minus infinity gives -15.5, and one step down from plus infinity gives
    // 15.5. These are the tightest bounds that drop the infinities and keep all finite values.
    IEEEFloat min_finite = IEEEFloat::minus_inf(F34);
    min_finite.packed_next(true);
    IEEEFloat max_finite = plus_inf();
    max_finite.packed_next(false);
    const std::string minus_inf = IEEEFloat::minus_inf(F34).to_str();
    // A lower bound of minus infinity excludes no number. What it rules out is NaN, which is why
    // it comes before the bounds that cut off the infinities.
    EXPECT_EQ("MI(x >= " + minus_inf + ")", seen[0]);
    EXPECT_EQ("MI(y >= " + minus_inf + ")", seen[1]);
    EXPECT_EQ("MI(x >= " + min_finite.to_str() + ")", seen[2]);
    EXPECT_EQ("MI(x <= " + max_finite.to_str() + ")", seen[3]);
    EXPECT_EQ("MI(y >= " + min_finite.to_str() + ")", seen[4]);
    EXPECT_EQ("MI(y <= " + max_finite.to_str() + ")", seen[5]);
    // Splits: the last decision was on y, so x comes next, then y again.
    EXPECT_EQ(0u, seen[6].find("MI(x "));
    // Only the start of the text is compared, so the direction and value of a split are left open.
    EXPECT_EQ(0u, seen[7].find("MI(y "));
}

// ---- The solver --------------------------------------------------------------

struct SolverFixture {
    // The logger is set up before the solver exists. Several tests read the log as evidence of
    // what the solver did, so both sections and the verbosity are part of what they rely on.
    SolverFixture() {
        logger.set_stream(log);
        logger.set_verbosity(4);
        logger.enable_section("ACDCL");
        logger.enable_section("FP");
        f = tm.get_fp_type(3, 4);
        x = tm.make_constant(tm.make_symbol("x", f));
        y = tm.make_constant(tm.make_symbol("y", f));
        r = tm.make_constant(tm.make_symbol("r", tm.get_fprounding_type()));
        rne = tm.make_fprounding_even();
        rtz = tm.make_fprounding_zero();
    }
    // Built on first use, so a test can still change config beforehand, as the restart test does.
    // Later calls return the same solver with its levels and atoms.
    FpAcdclSolver& solver() {
        if (!solver_) {
            solver_.reset(new FpAcdclSolver(&config.theory.fp, &tm));
            solver_->set_logger(&logger);
        }
        return *solver_;
    }
    const Term* pred(const zent::Symbol* s, const Term* a, const Term* b = nullptr) {
        return b ? tm.make_term(s, {a, b}) : tm.make_term(s, {a});
    }
    // The atom is told before its literal is assumed, also when the literal is negated. The tests
    // call this for atoms that were told earlier too, so repeated telling has to be harmless.
    void add(TheoryLit l) {
        solver().tell_atom(l.get_term());
        solver().assume(l);
    }
    // Starts from an empty vector, so an empty result means that the solver reported no conflict.
    std::vector<TheoryLit> conflict() {
        std::vector<TheoryLit> out;
        solver().get_conflict(out);
        return out;
    }

    zent::Configuration config;
    TermManager tm;
    zent::Logger logger;
    std::ostringstream log;
    const zent::DataType* f;
    const Term* x;
    const Term* y;
    const Term* r;
    const Term* rne;
    const Term* rtz;
    // Declared last and therefore destroyed first, while the configuration, term manager and
    // logger it was given pointers to are still alive.
    std::unique_ptr<FpAcdclSolver> solver_;
};

TEST(AcdclSolver, LiteralsReachTheEngineInRankOrder) {
    SolverFixture fx;
    const Term* eq = fx.tm.make_equal(fx.x, fx.y);
    const Term* nan = fx.pred(fx.tm.make_fp_isnan_symbol(3, 4), fx.x);
    const Term* lt = fx.pred(fx.tm.make_fp_lt_symbol(3, 4), fx.x, fx.y);
    const Term* feq = fx.pred(fx.tm.make_fp_equal_symbol(3, 4), fx.y, fx.x);
    // The literals are assumed in the reverse of the expected order, so an engine that simply kept
    // the order of arrival would fail.
    fx.add(TheoryLit(feq, true));
    fx.add(TheoryLit(lt));
    fx.add(TheoryLit(nan, true));
    fx.add(TheoryLit(eq));
    // x = y contradicts x < y. All four constraints must still be logged, so the conflict may not
    // cut the adding short.
    EXPECT_FALSE(fx.solver().check(false));
    const std::vector<std::string> added = lines_with(fx.log.str(), "ACDCL - added constraint: ");
    ASSERT_EQ(4u, added.size());
    const std::string ids[] = {std::to_string(eq->get_id()), std::to_string(nan->get_id()),
                               std::to_string(lt->get_id()), std::to_string(feq->get_id())};
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(std::string::npos, added[i].find("{" + ids[i] + "}")) << added[i];
    // The NaN test was assumed negated, and the logged constraint has to show that sign.
    EXPECT_NE(std::string::npos, added[1].find("C[ !"));
}

TEST(AcdclSolver, ChecksAndLevels) {
    {
        // Nothing told, nothing assumed: consistent with an empty model.
        SolverFixture empty;
        EXPECT_TRUE(empty.solver().check(false));
        EXPECT_TRUE(empty.solver().model.empty());
    }
    SolverFixture fx;
    const Term* lt = fx.pred(fx.tm.make_fp_lt_symbol(3, 4), fx.x, fx.y);
    const Term* gt = fx.pred(fx.tm.make_fp_lt_symbol(3, 4), fx.y, fx.x);
    fx.solver().tell_atom(lt);
    fx.solver().tell_atom(gt);
    // Told but not assumed: the search still gives the terms values.
    EXPECT_TRUE(fx.solver().check(false));
    EXPECT_NE(nullptr, fx.solver().get_model_value(fx.x));
    EXPECT_NE(nullptr, fx.solver().get_model_value(fx.y));
    fx.solver().assume(TheoryLit(lt));
    // From here lt belongs to level 0, gt to level 1, and level 2 stays empty. The cancel_until
    // calls below depend on this layout.
    fx.solver().new_decision_level();
    fx.solver().assume(TheoryLit(gt));
    fx.solver().new_decision_level();
    EXPECT_TRUE(fx.solver().check(true)); // approximate checks decide nothing
    EXPECT_FALSE(fx.solver().check(false));
    // x < y and y < x are both needed, so the conflict cannot be smaller.
    EXPECT_EQ(2u, fx.conflict().size());
    const std::uint64_t conflicts = fx.solver().cdcl_stats.conflicts;
    // An unchanged log length and conflict count show that the second check did no search, since a
    // new run would write to the log at this verbosity.
    std::size_t size = fx.log.str().size();
    EXPECT_FALSE(fx.solver().check(false)); // cached: nothing is built again
    EXPECT_EQ(size, fx.log.str().size());
    EXPECT_EQ(conflicts, fx.solver().cdcl_stats.conflicts);
    fx.solver().cancel_until(5); // not below the current level: nothing
    fx.solver().cancel_until(1); // an empty level: the result stays
    EXPECT_EQ(zent::l_False, fx.solver().last_result);
    EXPECT_EQ(2u, fx.conflict().size());
    // Removes gt, one of the two literals of the conflict. The stored result and conflict no
    // longer hold and must both be gone.
    fx.solver().cancel_until(0);
    EXPECT_EQ(zent::l_Undef, fx.solver().last_result);
    EXPECT_TRUE(fx.conflict().empty());
    EXPECT_TRUE(fx.solver().check(false));
    // A term of another sort has no value.
    EXPECT_EQ(nullptr, fx.solver().get_model_value(fx.r));
    // An FP term with no value of its own is evaluated.
    const Term* neg = fx.tm.make_term(fx.tm.make_fp_neg_symbol(3, 4), {fx.x});
    EXPECT_NE(nullptr, fx.solver().get_model_value(neg));
}

TEST(AcdclSolver, RestartsFollowTheSchedule) {
    SolverFixture fx;
    // Has to come before the first call of solver(), which hands the configuration over.
    fx.config.theory.fp.acdcl_conflict_generalization = 0;
    fx.logger.set_verbosity(2);
    // No square in the format rounds to 1.5.
    const Term* square = fx.tm.make_term(fx.tm.make_fp_mul_symbol(3, 4), {fx.rne, fx.x, fx.x});
    // 3 is 1.5 times 2, with the bits 0 100 1000, or 72. Subtracting 16 lowers the exponent field
    // by one and gives 56, which is 1.5. The neighbours 1.1875 and 1.25 square to about 1.41 and
    // 1.5625, which round to 1.4375 and 1.5625, so 1.5 is skipped.
    const Term* c = fx.tm.make_fp_bits_number(num(3).get_bits() - QNumber(16), 3, 4);
    fx.add(TheoryLit(fx.pred(fx.tm.make_fp_equal_symbol(3, 4), square, c)));
    EXPECT_FALSE(fx.solver().check(false));
    EXPECT_GE(fx.solver().cdcl_stats.conflicts, 10u);
    const std::vector<std::string> restarts = lines_with(fx.log.str(), "ACDCL - restarting after ");
    ASSERT_FALSE(restarts.empty());
    EXPECT_EQ("ACDCL - restarting after 10 conflicts", restarts[0]);
    // The test does not fix how many conflicts the refutation takes, so the second message is
    // checked only if the search got that far.
    if (restarts.size() > 1) {
        EXPECT_EQ("ACDCL - restarting after 25 conflicts", restarts[1]);
    }
}

TEST(AcdclSolver, RoundingLemmaAndConflicts) {
    SolverFixture fx;
    const Term* sum = fx.tm.make_term(fx.tm.make_fp_add_symbol(3, 4), {fx.r, fx.x, fx.y});
    const Term* atom = fx.pred(fx.tm.make_fp_lt_symbol(3, 4), sum, fx.x);
    const Term* plain = fx.pred(fx.tm.make_fp_lt_symbol(3, 4), fx.y, fx.x);
    fx.solver().tell_atom(plain);
    EXPECT_FALSE(fx.solver().has_lemmas()); // no symbolic rounding
    // The sum uses the variable r as its rounding mode, so telling this atom queues a lemma that
    // splits r over four modes. Fetching it empties the queue.
    fx.solver().tell_atom(atom);
    ASSERT_TRUE(fx.solver().has_lemmas());
    std::vector<TheoryLit> lemma;
    const TheorySolver::LemmaResult res = fx.solver().get_lemma(lemma);
    EXPECT_FALSE(fx.solver().has_lemmas());
    const std::vector<TheoryLit> expected{
        TheoryLit(fx.tm.make_equal(fx.r, fx.rne)), TheoryLit(fx.tm.make_equal(fx.r, fx.rtz)),
        TheoryLit(fx.tm.make_equal(fx.r, fx.tm.make_fprounding_plus_inf())),
        TheoryLit(fx.tm.make_equal(fx.r, fx.tm.make_fprounding_minus_inf()))};
    EXPECT_EQ(expected, lemma);
    EXPECT_EQ(fx.r, res.handle);
    EXPECT_EQ(41, res.flags);
    EXPECT_EQ(nullptr, res.term);

    // Two modes at once: the conflict is the two equalities, without the
    // built-in disequality of the constants.
    const TheoryLit is_rne(fx.tm.make_equal(fx.r, fx.rne));
    const TheoryLit is_rtz(fx.tm.make_equal(fx.r, fx.rtz));
    fx.add(is_rne);
    fx.solver().new_decision_level();
    fx.add(is_rtz);
    EXPECT_FALSE(fx.solver().check(false));
    // The order of the literals in this conflict is left open, so both sides are sorted by literal
    // word before they are compared.
    std::vector<TheoryLit> c = fx.conflict();
    std::sort(c.begin(), c.end(),
              [](TheoryLit a, TheoryLit b) { return a.get_word() < b.get_word(); });
    std::vector<TheoryLit> both{is_rne, is_rtz};
    std::sort(both.begin(), both.end(),
              [](TheoryLit a, TheoryLit b) { return a.get_word() < b.get_word(); });
    EXPECT_EQ(both, c);
    // The clash was found among the rounding literals alone. Unlike an interval conflict, it
    // leaves last_result undefined although check returned false.
    EXPECT_EQ(zent::l_Undef, fx.solver().last_result);
    fx.solver().cancel_until(0);

    // A negated equality fixes no mode; the interval conflict of an atom with
    // a fixed symbolic rounding carries the fixing equality last.
    fx.add(TheoryLit(fx.tm.make_equal(fx.r, fx.rtz), true));
    EXPECT_TRUE(fx.solver().check(false));
    // Checked before the lookup below, because indexing with a missing key could add an entry and
    // change the size.
    ASSERT_EQ(1u, fx.solver().rounding_lit.size()); // only the level-0 equality
    EXPECT_EQ(is_rne, fx.solver().rounding_lit[fx.r]);
    const Term* pos = fx.pred(fx.tm.make_fp_lt_symbol(3, 4),
                              fx.tm.make_fp_rat_number(QNumber(0), 3, 4, fx.rne), fx.y);
    fx.add(TheoryLit(pos));
    // With y > 0 the exact sum lies above x, and rounding cannot take it below x because x itself
    // is representable. For instance 8 + 0.125 rounds back to 8, which is not less than 8.
    fx.add(TheoryLit(atom)); // x + y < x with y > 0 and RNE
    EXPECT_FALSE(fx.solver().check(false));
    c = fx.conflict();
    ASSERT_GE(c.size(), 3u);
    EXPECT_EQ(is_rne, c.back());
    EXPECT_NE(c.end(), std::find(c.begin(), c.end(), TheoryLit(atom)));
}

TEST(AcdclSolver, ConstantRoundingLiteralsDecideThemselves) {
    SolverFixture fx;
    // Keeps an equality of two constants as a term instead of folding it to true or false. The
    // assertion on the EQ tag confirms this, as the test would otherwise have no literal to
    // assume.
    fx.tm.enable_simplifications(false);
    const Term* same = fx.tm.make_equal(fx.rne, fx.rne);
    const Term* differ = fx.tm.make_equal(fx.rne, fx.rtz);
    ASSERT_EQ(zent::SymbolTag::EQ, fx.tm.get_tag(differ->get_symbol()));
    fx.add(TheoryLit(same));
    fx.add(TheoryLit(differ, true));
    EXPECT_TRUE(fx.solver().check(false));
    fx.solver().new_decision_level();
    fx.add(TheoryLit(differ));
    EXPECT_FALSE(fx.solver().check(false));
    // The negation of this literal is still assumed at level 0, yet the conflict names only the
    // literal itself, since two different constants cannot be equal.
    EXPECT_EQ((std::vector<TheoryLit>{TheoryLit(differ)}), fx.conflict());
    fx.solver().cancel_until(0);
    fx.solver().new_decision_level();
    fx.add(TheoryLit(same, true));
    EXPECT_FALSE(fx.solver().check(false));
    EXPECT_EQ((std::vector<TheoryLit>{TheoryLit(same, true)}), fx.conflict());
    // The same with a symbolic rounding known, so that a rounding solver exists.
    fx.solver().cancel_until(0);
    // Telling the equality is enough here. It is not assumed, so r stays free and cannot be part
    // of the conflict.
    fx.solver().tell_atom(fx.tm.make_equal(fx.r, fx.rne));
    fx.solver().new_decision_level();
    fx.add(TheoryLit(differ));
    EXPECT_FALSE(fx.solver().check(false));
    EXPECT_EQ((std::vector<TheoryLit>{TheoryLit(differ)}), fx.conflict());
}

TEST(AcdclSolver, RefusalsAndUnsupportedOperations) {
    SolverFixture fx;
    FpAcdclSolver& s = fx.solver();
    EXPECT_EQ("fp", std::string(s.get_name()));
    EXPECT_EQ("unimplemented", solver_error([&] { s.notify_interface_term(fx.x); }));
    EXPECT_EQ("unimplemented", solver_error([&] { s.retract_interface_term(fx.x); }));
    // An interface term of rounding sort is accepted, while the floating-point term x above is
    // refused.
    EXPECT_EQ("", solver_error([&] { s.notify_interface_term(fx.r); }));
    zent::FpBvCombListener& listener = s;
    std::vector<zent::lbool> bits;
    EXPECT_EQ("unimplemented", solver_error([&] { listener.set_fp_bv_combination(nullptr); }));
    EXPECT_EQ("unimplemented", solver_error([&] { listener.fp_bv_comb_notify_tell(fx.x); }));
    EXPECT_EQ("unimplemented",
              solver_error([&] { listener.fp_bv_comb_get_bits_value(fx.x, bits); }));
    // Boolean atoms are declined.
    const Term* p = fx.tm.make_constant(fx.tm.make_symbol("p", fx.tm.get_bool_type()));
    EXPECT_EQ(std::make_pair(false, false), s.tell_atom(p));
}

TEST(AcdclSolver, ConversionsFromBitVectorsAreRefused) {
    SolverFixture fx;
    const zent::DataType* bv8 = fx.tm.get_bv_type(8);
    const Term* b = fx.tm.make_constant(fx.tm.make_symbol("b", bv8));
    const Term* conv = fx.tm.make_term(fx.tm.make_fp_from_sbv_symbol(8, 3, 4), {fx.rne, b});
    const Term* atom = fx.pred(fx.tm.make_fp_isnan_symbol(3, 4), conv);
    // Telling and assuming must not throw, as this call is not wrapped. The refusal is due only
    // when check runs.
    fx.add(TheoryLit(atom));
    EXPECT_EQ("unimplemented", solver_error([&] { fx.solver().check(false); }));
    // A numeral argument is fine: the conversion is a constant.
    SolverFixture other;
    // A second fixture is used because the first still holds the refused atom at level 0. Terms
    // belong to their manager, so they are built anew from other.tm.
    const Term* k = other.tm.make_bv_number(QNumber(5), 8);
    const Term* c5 = other.tm.make_term(other.tm.make_fp_from_sbv_symbol(8, 3, 4), {other.rne, k});
    other.add(TheoryLit(other.pred(other.tm.make_fp_isnan_symbol(3, 4), c5), true));
    EXPECT_EQ("", solver_error([&] { other.solver().check(false); }));
}

TEST(AcdclSolver, FrontBuildsTheIntervalSolverInMode2) {
    zent::Configuration config;
    TermManager tm;
    // Set before the front is constructed, since that is when the inner solver is chosen.
    config.theory.fp.mode = 2;
    zent::FPSolverInterface front(&config.theory.fp, &tm, nullptr);
    EXPECT_NE(nullptr, dynamic_cast<FpAcdclSolver*>(front.get_inner_solver()));
    // The combination never reaches the solver's listener.
    std::vector<zent::lbool> bits{zent::l_True};
    EXPECT_EQ("", solver_error([&] { front.set_fp_bv_combination(nullptr); }));
    // The inner solver answers this kind of call with an error, as the refusal test shows. Here
    // the front returns normally and leaves the vector at its one entry.
    front.fp_bv_comb_get_bits_value(nullptr, bits);
    EXPECT_EQ(1u, bits.size());
}

} // namespace
