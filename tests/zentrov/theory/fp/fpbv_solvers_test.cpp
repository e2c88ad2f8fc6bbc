// The floating-point front and its solvers by bit-vector encoding, driven
// directly: the fixed texts, the lazy solver's conflicts through interface
// equalities and their proofs, and the refusal of bit-vector leaves without
// the FP-BV combination.
#include "tests/zentrov/theory/fp/fp_referee.h"
#include "zentrov/api/zentrov.h"
#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/proof/eqitpmap.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/fp/fpbveagersolver.h"
#include "zentrov/theory/fp/fpbvlazysolver.h"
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

using zent::Term;
using zent::TheoryLit;
using zent::TheorySolver;

// The message of the TheorySolver::error that f raises; empty when none.
std::string error_of(const std::function<void()>& f) {
    // Only TheorySolver::error is turned into text. Another exception type passes through and
    // fails the calling test, so a refusal of the wrong kind can't be mistaken for the expected
    // one.
    try {
        f();
    } catch (const TheorySolver::error& e) {
        return e.what();
    }
    return "";
}

// State shared by the tests that build solvers directly. The solvers are handed pointers into
// config and tm, so the Fixture must outlive them, and a test selects options by writing to config
// before it constructs the solver concerned.
struct Fixture {
    Fixture() : dpll(&config.dpll, &tm) {
        // Three exponent bits and four significand bits without the hidden one: with the sign, 8
        // bits in all. The same format is written (3 5) in SMT-LIB text, where the hidden bit is
        // counted.
        f = tm.get_fp_type(3, 4);
        x = tm.make_constant(tm.make_symbol("x", f));
        y = tm.make_constant(tm.make_symbol("y", f));
        p = tm.make_constant(tm.make_symbol("p", tm.get_bool_type()));
        // The log goes to a string so that a test can compare whole lines. Nothing arrives until a
        // solver is given this logger through set_logger.
        logger.set_stream(log);
        logger.set_verbosity(4);
        logger.enable_section("FP");
    }
    // Splits everything logged so far. A last line without a newline still counts, and an empty
    // log gives an empty vector.
    std::vector<std::string> log_lines() {
        std::vector<std::string> lines;
        std::istringstream in(log.str());
        for (std::string l; std::getline(in, l);) {
            lines.push_back(l);
        }
        return lines;
    }

    // config and tm stand before dpll because members are constructed in declaration order and the
    // constructor passes both addresses to dpll.
    zent::Configuration config;
    zent::TermManager tm;
    zent::DpllSolver dpll;
    zent::Logger logger;
    std::ostringstream log;
    const zent::DataType* f;
    const Term* x;
    const Term* y;
    const Term* p;
};

// An equality whose explanation is one literal and, when asked, a proof.
class ExplainedEq : public zent::TheoryEq {
public:
    ExplainedEq(const Term* a, const Term* b, TheoryLit reason) : TheoryEq(a, b), reason_(reason) {}
    // Appends to out without clearing it, so reasons already collected there stay. The proof is an
    // empty shell allocated on request; that suffices because the test of the proof chain looks at
    // its length and root, not inside this object.
    bool explain(std::vector<TheoryLit>& out, zent::dpll::proof::TheoryProof** proof) override {
        out.push_back(reason_);
        if (proof) {
            *proof = new zent::dpll::proof::TheoryProof(nullptr, nullptr);
        }
        return true;
    }
    // The tests keep their equalities on the stack, so whoever needs one for longer takes this
    // heap copy, which carries the same sides and the same reason.
    TheoryEq* new_copy() const override { return new ExplainedEq(lhs, rhs, reason_); }

private:
    TheoryLit reason_;
};

TEST(FpBvSolvers, FixedTexts) {
    Fixture fx;
    zent::fp::FpBvEagerSolver eager(&fx.config.theory.fp, &fx.tm, &fx.dpll);
    zent::fp::FpBvLazySolver lazy(&fx.config.theory.fp, &fx.tm);
    zent::FPSolverInterface front(&fx.config.theory.fp, &fx.tm, &fx.dpll);
    EXPECT_STREQ("fp", front.get_name());
    // With the configuration untouched the front must hold an eager solver. The front's
    // interpolation row below depends on it, expecting the same text as the eager solver's own
    // row.
    ASSERT_NE(nullptr, dynamic_cast<zent::fp::FpBvEagerSolver*>(front.get_inner_solver()));
    // The lambdas capture by reference and run only in the loop below, in table order. That
    // matters for the last two rows, which overwrite the mode in the shared configuration.
    const struct {
        const char* what;
        std::function<void()> call;
        // The whole message, compared exactly: the leading colon and space of the interpolation
        // texts are part of it.
        const char* message;
    } errors[] = {
        {"eager interpolant", [&] { eager.get_theory_interpolant(nullptr, nullptr); },
         ": interpolation not supported"},
        {"front interpolant in mode 1", [&] { front.get_theory_interpolant(nullptr, nullptr); },
         ": interpolation not supported"},
        {"eager conflict proof", [&] { eager.get_conflict_proof(); }, "can't produce proofs"},
        {"eager lemma",
         [&] {
             std::vector<TheoryLit> out;
             eager.get_lemma(out);
         },
         "can't generate lemmas"},
        {"lazy proof splitting",
         [&] {
             zent::itp::EqItpMap map(&fx.tm);
             lazy.split_mixed_proof(nullptr, nullptr, map);
         },
         "FpBvLazySolver::split_mixed_proof unimplemented"},
        {"lazy explanation",
         [&] {
             std::vector<TheoryLit> out;
             lazy.get_explanation(TheoryLit(fx.p), true, out);
         },
         "can't explain"},
        {"mode outside 0 to 2",
         [&] {
             // The constructor itself must raise the error, so the mode is written first and the
             // object is never used.
             fx.config.theory.fp.mode = 3;
             zent::FPSolverInterface bad(&fx.config.theory.fp, &fx.tm, &fx.dpll);
         },
         "invalid value for option theory.fp.mode"},
        {"negative mode",
         [&] {
             // The mode stays at -1 after this row. The rest of the test therefore works with the
             // eager and lazy solvers built earlier and constructs no further front.
             fx.config.theory.fp.mode = -1;
             zent::FPSolverInterface bad(&fx.config.theory.fp, &fx.tm, &fx.dpll);
         },
         "invalid value for option theory.fp.mode"},
    };
    for (const auto& e : errors) {
        // A call that raises nothing yields the empty string, which matches no row, so a missing
        // error fails here too.
        EXPECT_EQ(e.message, error_of(e.call)) << e.what;
    }
    // No check has run on this solver yet, hence the call count of "0" in the first entry.
    const TheorySolver::Stats stats = lazy.get_stats();
    ASSERT_FALSE(stats.empty());
    EXPECT_EQ("fpbv calls", stats[0].first);
    EXPECT_EQ("0", stats[0].second);
    for (std::size_t i = 1; i < stats.size(); ++i) {
        // rfind with start position 0 can match only at the very beginning, so it returns 0
        // exactly when the name has the prefix, and npos otherwise.
        EXPECT_EQ(0u, stats[i].first.rfind("fpbv ", 0)) << stats[i].first;
    }

    // The log texts.
    eager.set_logger(&fx.logger);
    lazy.set_logger(&fx.logger);
    const zent::DataType* b8 = fx.tm.get_bv_type(8);
    const Term* bv_eq = fx.tm.make_equal(fx.tm.make_constant(fx.tm.make_symbol("v", b8)),
                                         fx.tm.make_constant(fx.tm.make_symbol("w", b8)));
    // Both solvers turn down an equality between bit-vectors, and each refusal logs one line to
    // the shared logger. That gives the count of 2 expected below.
    EXPECT_EQ(std::make_pair(false, false), eager.tell_atom(bv_eq));
    EXPECT_EQ(std::make_pair(false, false), lazy.tell_atom(bv_eq));
    const Term* lt = fx.tm.make_fp_lt(fx.x, fx.y);
    EXPECT_EQ(std::make_pair(true, true), lazy.tell_atom(lt));
    // The second argument negates the literal, which is where the "!" in the expected log line
    // comes from.
    EXPECT_TRUE(lazy.assume(TheoryLit(lt, true)));
    std::ostringstream type;
    // The logged type is the output type of the equality symbol, not the 8-bit type of its
    // arguments. Printing it through the stream operator avoids spelling it out here.
    type << bv_eq->get_symbol()->get_output_type();
    const std::vector<std::string> lines = fx.log_lines();
    const std::string refused = "FP:BV - don't have to handle this!: " + type.str();
    EXPECT_EQ(2, std::count(lines.begin(), lines.end(), refused)) << fx.log.str();
    const std::string assumed = "FP:BV - Assumming: (" + std::to_string(lt->get_id()) + ") !" +
                                fx.tm.to_shallow_str_literal(lt);
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), assumed)) << fx.log.str();
}

// x < y with the interface equality x = y (implied by p): the lazy solver's
// conflict is {x < y, p}; its proof is a chain of one link whose root keeps
// the equality literal; the proof is handed out once.
TEST(FpBvSolvers, LazyConflictThroughAnInterfaceEquality) {
    for (bool proofs : {false, true}) {
        Fixture fx;
        // Set before the solver is built. Every round has its own Fixture and solver, so the call
        // count starts from zero each time.
        fx.config.proof_generation = proofs;
        zent::fp::FpBvLazySolver lazy(&fx.config.theory.fp, &fx.tm);
        const Term* lt = fx.tm.make_fp_lt(fx.x, fx.y);
        lazy.tell_atom(lt);
        // Both sides are announced before the equality is assumed. The test of the trivially false
        // equality shows that one assumed before any announcement raises no conflict.
        lazy.notify_interface_term(fx.x);
        lazy.notify_interface_term(fx.y);
        EXPECT_TRUE(lazy.check(true));
        // The comparison and the equality are both assumed above this level, so the
        // cancel_until(0) at the end undoes them together.
        lazy.new_decision_level();
        EXPECT_TRUE(lazy.assume(TheoryLit(lt)));
        ExplainedEq eq(fx.x, fx.y, TheoryLit(fx.p));
        // Accepted although it contradicts x < y: two variables are not different at sight, so
        // only the complete check can find the conflict.
        EXPECT_TRUE(lazy.assume(&eq));
        EXPECT_TRUE(lazy.check(true)) << "a partial check decides nothing";
        EXPECT_FALSE(lazy.check(false));
        std::vector<TheoryLit> out;
        lazy.get_conflict(out);
        // The order of literals in a conflict is not part of what is tested, so both lists are
        // sorted by term id before they are compared.
        std::sort(out.begin(), out.end(), [](TheoryLit a, TheoryLit b) {
            return a.get_term()->get_id() < b.get_term()->get_id();
        });
        std::vector<TheoryLit> expected{TheoryLit(lt), TheoryLit(fx.p)};
        std::sort(expected.begin(), expected.end(), [](TheoryLit a, TheoryLit b) {
            return a.get_term()->get_id() < b.get_term()->get_id();
        });
        EXPECT_EQ(expected, out);
        // Two partial checks and one complete check have run, and only the complete one is
        // counted.
        EXPECT_EQ("1", lazy.get_stats()[0].second);
        zent::proof::Proof* p = lazy.get_conflict_proof();
        // The first request takes the proof away. With proof generation off both requests give
        // null.
        EXPECT_EQ(nullptr, lazy.get_conflict_proof());
        if (!proofs) {
            EXPECT_EQ(nullptr, p);
            // The chain and the backtracking below are exercised only in the round with proofs.
            continue;
        }
        auto* chain = dynamic_cast<zent::proof::TheoryCombinationChain*>(p);
        ASSERT_NE(nullptr, chain);
        EXPECT_EQ(1u, chain->chain.size());
        EXPECT_EQ(&lazy, chain->root->origin_solver);
        auto* fp_proof = dynamic_cast<zent::fp::FpBvProof*>(chain->root->solver_proof);
        ASSERT_NE(nullptr, fp_proof);
        // In the conflict the equality was replaced by its reason p, but the root proof must still
        // mention the equality itself. The lookup relies on the manager returning the same term
        // for the same pair of sides.
        const Term* q = zent::make_interface_equality(&fx.tm, fx.x, fx.y);
        EXPECT_NE(std::find(fp_proof->lits.begin(), fp_proof->lits.end(), TheoryLit(q)),
                  fp_proof->lits.end());
        // Gives back the reference obtained from get_conflict_proof. The chain and the root proof
        // were reached through it and must not be used afterwards.
        p->unref();

        // Backtracking drops the equality: the atom alone is consistent.
        lazy.cancel_until(0);
        EXPECT_TRUE(lazy.check(false));
    }
}

// An interface equality that is false at once (two different numerals) is a
// conflict of its reasons alone.
TEST(FpBvSolvers, TriviallyFalseInterfaceEquality) {
    Fixture fx;
    zent::fp::FpBvEagerSolver eager(&fx.config.theory.fp, &fx.tm, &fx.dpll);
    zent::fp::FpBvLazySolver lazy(&fx.config.theory.fp, &fx.tm);
    // The pattern 0x30 is 0 011 0000: exponent field 3 with bias 3, so 1.0. The pattern 0x40 is 0
    // 100 0000, one exponent higher, so 2.0.
    const Term* one = fx.tm.make_fp_bits_number(zent::QNumber(0x30), 3, 4);
    const Term* two = fx.tm.make_fp_bits_number(zent::QNumber(0x40), 3, 4);
    // This atom is told to the solvers but never assumed, so it can't contribute to a conflict. It
    // only brings x in as a term that can be announced.
    const Term* atom = fx.tm.make_fp_le(fx.x, one);
    for (TheorySolver* s :
         {static_cast<TheorySolver*>(&eager), static_cast<TheorySolver*>(&lazy)}) {
        ExplainedEq eq(one, two, TheoryLit(fx.p));
        EXPECT_TRUE(s->assume(&eq)) << "no interface term announced yet";
        s->tell_atom(atom);
        s->notify_interface_term(fx.x);
        // The same equality now fails inside assume, without a check. Announcing x was enough,
        // although x is neither of its sides.
        EXPECT_FALSE(s->assume(&eq));
        EXPECT_FALSE(s->check(false));
        std::vector<TheoryLit> out;
        s->get_conflict(out);
        EXPECT_EQ(std::vector<TheoryLit>{TheoryLit(fx.p)}, out);
        // Fetching the conflict used it up: the solver is consistent again without any
        // backtracking.
        EXPECT_TRUE(s->check(false));
    }
    // Assumed above the level or inside the backtrack point that a backtrack
    // leaves before any check, the equality conflicts no more.
    for (const bool by_pop : {false, true}) {
        SCOPED_TRACE(by_pop ? "pop" : "backjump");
        zent::fp::FpBvLazySolver lazy(&fx.config.theory.fp, &fx.tm);
        lazy.tell_atom(atom);
        lazy.notify_interface_term(fx.x);
        ExplainedEq eq(one, two, TheoryLit(fx.p));
        if (by_pop) {
            lazy.push_backtrack_point();
        } else {
            lazy.new_decision_level();
        }
        // Neither check nor get_conflict follows, so the conflict is still pending when the scope
        // is left. Undoing the scope has to clear it, or the final check would fail.
        EXPECT_FALSE(lazy.assume(&eq));
        if (by_pop) {
            lazy.pop_backtrack_point();
        } else {
            lazy.cancel_until(0);
        }
        EXPECT_TRUE(lazy.check(false));
    }
}

// Without the FP-BV combination a bit-vector leaf in a floating-point atom
// would be tied to nothing: the atom is refused, naming the option.
TEST(FpBvSolvers, BitVectorLeavesWithoutCombinationAreRefused) {
    for (const char* mode : {"0", "1"}) {
        for (const char* option : {"theory.fp.bv_combination_enabled", "theory.bv.enabled"}) {
            zent_config cfg = zent_create_config();
            ASSERT_EQ(0, zent_set_option(cfg, "theory.fp.mode", mode));
            ASSERT_EQ(0, zent_set_option(cfg, option, "false"));
            zent_env env = zent_create_env(cfg);
            zent_destroy_config(cfg);
            zent_declare_function(env, "b", zent_get_bv_type(env, 4));
            zent_declare_function(env, "z", zent_get_fp_type(env, 3, 4));
            // b = 3 and z = b as a float: consistent with the tie, but z = 5
            // is not.
            zent_term t = zent_from_string(
                env, "(and (= b #b0011) (fp.eq z ((_ to_fp 3 5) RNE b)) (fp.eq z ((_ to_fp 3 5) "
                     "RNE #b0101)))");
            ASSERT_FALSE(ZENT_ERROR_TERM(t)) << zent_last_error_message(env);
            // The refusal may come from the assertion or from solving. A failed assertion counts
            // as unknown, and the solver is not called.
            const int asserted = zent_assert_formula(env, t);
            const zent_result r = asserted == 0 ? zent_solve(env) : ZENT_UNKNOWN;
            // The formula needs z to be both 3 and 5, each exact in this format, so sat would mean
            // that b had lost its link to z. Unsat is accepted; unknown must come with the message
            // below.
            EXPECT_NE(ZENT_SAT, r) << mode << ", " << option;
            if (r == ZENT_UNKNOWN) {
                const std::string msg = zent_last_error_message(env);
                // The combination option is named even when it was theory.bv.enabled that was
                // switched off.
                EXPECT_NE(std::string::npos, msg.find("theory.fp.bv_combination_enabled")) << msg;
            }
            zent_destroy_env(env);
        }
    }
}

// Fixed problems in both modes and every bit-blast mode. A rounding-mode
// variable inside a conversion to a bit-vector shares its two bits with
// floating point; fp.min and fp.max of a NaN and a number give the number.
TEST(FpBvSolvers, FixedProblemsInEveryMode) {
    // In the first two rows x is 1.25 * 2 = 2.5. Toward zero or downward it converts to 2, so 3 is
    // impossible; upward gives 3. The equality row is sat through zeros of opposite sign, equal
    // under fp.eq but different under =. In the last row adding a zero leaves x at 2.0 in every
    // rounding mode, so x can't differ from it.
    const struct {
        const char* formula;
        zent_result answer;
    } cases[] = {
        {"(and (or (= r RTZ) (= r RTN)) (fp.eq x (fp #b0 #b100 #b0100)) "
         "(= ((_ fp.to_sbv 4) r x) #b0011))",
         ZENT_UNSAT},
        {"(and (or (= r RTP) (= r RTN)) (fp.eq x (fp #b0 #b100 #b0100)) "
         "(= ((_ fp.to_sbv 4) r x) #b0011))",
         ZENT_SAT},
        {"(fp.isNaN (fp.min (fp #b0 #b011 #b0000) (_ NaN 3 5)))", ZENT_UNSAT},
        {"(fp.isNaN (fp.max (_ NaN 3 5) x))", ZENT_SAT},
        {"(and (not (fp.isNaN x)) (fp.isNaN (fp.max (_ NaN 3 5) x)))", ZENT_UNSAT},
        {"(and (fp.lt x y) (fp.lt y x))", ZENT_UNSAT},
        {"(and (fp.eq x y) (not (= x y)))", ZENT_SAT},
        {"(and (= (fp.add r x y) (fp #b0 #b100 #b0000)) (fp.isZero y) (not (= x (fp #b0 #b100 "
         "#b0000))))",
         ZENT_UNSAT},
    };
    for (const char* mode : {"0", "1"}) {
        for (const char* blast : {"0", "1", "2"}) {
            for (const auto& c : cases) {
                // A new environment for every combination, so no assertion or option carries over.
                // Options go into the configuration before the environment is created from it, and
                // the configuration can be destroyed straight after.
                zent_config cfg = zent_create_config();
                ASSERT_EQ(0, zent_set_option(cfg, "theory.fp.mode", mode));
                ASSERT_EQ(0, zent_set_option(cfg, "theory.fp.bit_blast_mode", blast));
                zent_env env = zent_create_env(cfg);
                zent_destroy_config(cfg);
                // All three names are declared for every row, though some formulas use only a few
                // of them.
                zent_declare_function(env, "x", zent_get_fp_type(env, 3, 4));
                zent_declare_function(env, "y", zent_get_fp_type(env, 3, 4));
                zent_declare_function(env, "r", zent_get_fp_roundingmode_type(env));
                zent_term t = zent_from_string(env, c.formula);
                ASSERT_FALSE(ZENT_ERROR_TERM(t)) << zent_last_error_message(env);
                ASSERT_EQ(0, zent_assert_formula(env, t));
                EXPECT_EQ(c.answer, zent_solve(env))
                    << c.formula << ", mode " << mode << ", bit-blast mode " << blast;
                zent_destroy_env(env);
            }
        }
    }
}

// Satisfiable problems over products and quotients where a search that
// decides the floating-point atoms by arbitrary phases meets a trail that is
// hard to refute. Each model is checked in mode 1 over the same terms.
TEST(FpBvSolvers, ProductsAndQuotientsWithHardTrails) {
    const struct {
        // The widths of the format, the significand's without its hidden bit.
        int exponent;
        int significand;
        // In each case the first half of the last assertion can't hold, since a zero is not less
        // than -0, so x2 must be negative. The bound in the second assertion then holds by itself,
        // and the work left is the product and quotient that define x0.
        std::vector<const char*> assertions;
    } cases[] = {
        {5,
         10,
         {"(fp.eq x0 (fp.div RTN (fp.mul RTZ x2 x1) x1))",
          "(or (fp.leq x2 (fp #b0 #b11101 #b1010101000)) (fp.leq x2 x0))",
          "(or (and (fp.lt x1 (fp #b1 #b00000 #b0000000000)) (fp.isZero x1)) "
          "(and (fp.isSignMinus x2) true))"}},
        {5,
         10,
         {"(= x0 (fp.div RTN (fp.mul RTZ x2 x1) x1))",
          "(or (fp.leq x2 (fp #b0 #b11110 #b1010101010)) (fp.leq x2 x0))",
          "(or (and (fp.lt x1 (fp #b1 #b00000 #b0000000000)) (fp.isZero x1)) "
          "(fp.isSignMinus x2))"}},
        {3,
         4,
         {"(fp.eq x0 (fp.div r0 (fp.mul r0 x2 x1) x1))",
          "(or (fp.leq x2 (fp #b0 #b110 #b1010)) (fp.leq x2 x0))",
          "(or (and (fp.lt x1 (fp #b1 #b000 #b0000)) (fp.isZero x1)) (fp.isSignMinus x2))"}},
    };
    for (const char* blast : {"0", "1", "2"}) {
        for (const auto& c : cases) {
            const std::string what = std::string(c.assertions[0]) + ", bit-blast mode " + blast;
            zent_config cfg = zent_create_config();
            ASSERT_EQ(0, zent_set_option(cfg, "theory.fp.mode", "0"));
            ASSERT_EQ(0, zent_set_option(cfg, "theory.fp.bit_blast_mode", blast));
            ASSERT_EQ(0, zent_set_option(cfg, "model_generation", "true"));
            zent_env env = zent_create_env(cfg);
            zent_destroy_config(cfg);
            const zent_type f = zent_get_fp_type(env, c.exponent, c.significand);
            const char* const names[] = {"x0", "x1", "x2", "r0"};
            std::vector<zent_term> vars;
            for (const char* name : names) {
                // Names starting with r become rounding modes, the others floats of the case's
                // format. The variable r0 is declared even where the formulas name constant modes,
                // and it still has to receive a model value.
                const zent_type t = name[0] == 'r' ? zent_get_fp_roundingmode_type(env) : f;
                vars.push_back(zent_make_constant(env, zent_declare_function(env, name, t)));
            }
            std::vector<zent_term> formulas;
            for (const char* a : c.assertions) {
                const zent_term t = zent_from_string(env, a);
                ASSERT_FALSE(ZENT_ERROR_TERM(t)) << a << ": " << zent_last_error_message(env);
                formulas.push_back(t);
                ASSERT_EQ(0, zent_assert_formula(env, t));
            }
            // ASSERT, because model values are read next and exist only after a sat answer.
            ASSERT_EQ(ZENT_SAT, zent_solve(env)) << what << ": " << zent_last_error_message(env);
            std::vector<zent_term> pins;
            for (zent_term v : vars) {
                const zent_term value = zent_get_model_value(env, v);
                ASSERT_FALSE(ZENT_ERROR_TERM(value)) << what << ": " << zent_last_error_message(env);
                // The pin uses = and not fp.eq: it also holds for a NaN value and keeps +0 apart
                // from -0, so exactly the reported value is fixed.
                pins.push_back(zent_make_equal(env, v, value));
            }
            // With every variable pinned, sat means that the values satisfy all the assertions,
            // and unsat that the mode 0 model is wrong.
            EXPECT_EQ(ZENT_SAT, fpreferee::mode1_verdict(env, formulas, pins))
                << what << ": the model falsifies it";
            zent_destroy_env(env);
        }
    }
}

} // namespace
