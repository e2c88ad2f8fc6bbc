// Conversions and rounding modes that peers agree on, in every FP mode and
// bit-blast mode, each case asserted in a backtrack point, assumed through
// atoms of its own and, where it is made of literals, assumed directly:
// decimals that the format can't hold are rounded once, conversions to a
// machine integer of NaN, infinities and values out of range are values of
// a function of the mode and the argument, and a rounding-mode term that is
// none of the four named modes rounds to nearest with ties away from zero,
// which no model can name.
#include "tests/support/test_scale.h"
#include "tests/zentrov/theory/fp/fp_referee.h"
#include "zentrov/api/zentrov.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Case {
    std::vector<const char*> assertions;
    zent_result answer;
    // A conversion of a variable to an integer: an atom over floats and
    // bit-vectors together, which the interval solver (mode 2) refuses.
    bool mixed;
};

// x and y have format (3, 3): 1.0625 lies half-way between 1 and 1.125.
const Case conversion_cases[] = {
    {{"(fp.isNaN ((_ to_fp 5 11) RNE 7.000001))"}, ZENT_UNSAT, false},
    {{"(fp.isZero ((_ to_fp 3 4) RTZ 0.01))"}, ZENT_SAT, false},
    {{"(fp.isNaN ((_ to_fp 3 4) RNE 0.000085))"}, ZENT_UNSAT, false},
    {{"(fp.isNaN ((_ to_fp 5 11) RTP 1000000.000001))"}, ZENT_UNSAT, false},
    {{"(not (fp.isInfinite ((_ to_fp 5 11) RTP 1000000.000001)))"}, ZENT_UNSAT, false},
    {{"(fp.isNaN ((_ to_fp 3 4) RTP (- 10.000001)))"}, ZENT_UNSAT, false},
    {{"(not (= ((_ to_fp 3 4) RTP (- 10.000001)) (fp #b1 #b110 #b010)))"}, ZENT_UNSAT, false},
    {{"(not (= ((_ fp.to_sbv 4) RTP (_ +oo 4 6)) #b0000))"}, ZENT_SAT, false},
    {{"(not (= ((_ fp.to_sbv 4) RTP (_ +oo 4 6)) ((_ fp.to_sbv 4) RTP (_ -oo 4 6))))"},
     ZENT_SAT,
     false},
    {{"(not (= ((_ fp.to_sbv 4) RTZ (_ NaN 4 6)) ((_ fp.to_sbv 4) RTZ (fp.div RNE (fp #b0 #b0000 "
      "#b00000) "
      "(fp #b1 #b0000 #b00000)))))"},
     ZENT_UNSAT,
     false},
    {{"(fp.isNaN x)", "(fp.isNaN y)", "(not (= ((_ fp.to_sbv 4) RTZ x) ((_ fp.to_sbv 4) RTZ y)))"},
     ZENT_UNSAT,
     true},
    {{"(fp.isInfinite x)", "(not (= ((_ fp.to_sbv 4) r x) ((_ fp.to_sbv 4) RTN x)))", "(= r RTN)"},
     ZENT_UNSAT,
     true},
    {{"(fp.isNaN x)", "(not (= ((_ fp.to_sbv 4) RTZ x) ((_ fp.to_sbv 4) RNE x)))"}, ZENT_SAT, true},
    {{"(= x ((_ to_fp 3 4) RNE 7.5))", "(not (= ((_ fp.to_sbv 4) RTZ x) #b0111))"},
     ZENT_UNSAT,
     true},
    {{"(= x ((_ to_fp 3 4) RNE 7.5))", "(not (= ((_ fp.to_sbv 4) RNE x) #b1000))"}, ZENT_SAT, true},
    {{"(= x ((_ to_fp 3 4) RNE 7.5))", "(= ((_ fp.to_sbv 4) r x) #b0011)"}, ZENT_SAT, true},
    {{"(not (= ((_ fp.to_sbv 4) RNE ((_ to_fp 5 11) RNE (- 8.5))) #b1000))"}, ZENT_UNSAT, false},
    {{"(distinct r RNE RTP RTN RTZ)"}, ZENT_UNKNOWN, false},
    {{"(distinct r RNE RTP RTN)", "(not (= (fp.add r x y) (fp.add RTZ x y)))"},
     ZENT_UNKNOWN,
     false},
    {{"(distinct r RNE RTP RTN)", "(not (= (fp.add r x y) (fp.add r x y)))"}, ZENT_UNSAT, false},
    {{"(distinct r RNE RTP)", "(not (= (fp.add r x y) (fp.add RTZ x y)))"}, ZENT_SAT, false},
    // The fifth mode rounds a tie away from zero, and nothing else.
    {{"(distinct r RNE RTP RTN RTZ)", "(= x ((_ to_fp 3 4) RNE 1.0))",
      "(= y ((_ to_fp 3 4) RNE 0.0625))", "(not (= (fp.add r x y) ((_ to_fp 3 4) RNE 1.125)))"},
     ZENT_UNSAT,
     false},
    {{"(distinct r RNE RTP RTN RTZ)", "(= x ((_ to_fp 3 4) RNE (- 1.0)))",
      "(= y ((_ to_fp 3 4) RNE 0.0625))", "(not (= (fp.sub r x y) ((_ to_fp 3 4) RNE (- 1.125))))"},
     ZENT_UNSAT,
     false},
    {{"(distinct r RNE RTP RTN RTZ)", "(= x ((_ to_fp 3 4) RNE 1.0))",
      "(= y ((_ to_fp 3 4) RNE 0.03125))", "(not (= (fp.add r x y) ((_ to_fp 3 4) RNE 1.0)))"},
     ZENT_UNSAT,
     false},
    {{"(distinct r RNE RTP RTN RTZ)", "(= x ((_ to_fp 3 4) RNE 2.5))",
      "(not (= ((_ fp.to_sbv 4) r x) #b0011))"},
     ZENT_UNSAT,
     true},
    {{"(distinct r RNE RTP RTN RTZ)", "(= x ((_ to_fp 3 4) RNE (- 2.5)))",
      "(= ((_ fp.to_sbv 4) r x) #b1101)"},
     ZENT_UNKNOWN,
     true},
    {{"(distinct r RNE RTP RTN RTZ)", "(= x ((_ to_fp 3 4) RNE 7.75))",
      "(not (= ((_ fp.to_sbv 4) r x) ((_ fp.to_sbv 4) r x)))"},
     ZENT_UNSAT,
     true},
    // A function of the rounding mode may tell the fifth from the others:
    // unknown, never unsat.
    {{"(g r)", "(not (g RNE))", "(not (g RTZ))", "(not (g RTP))", "(not (g RTN))"},
     ZENT_UNKNOWN,
     false},
};

// The FP mode and bit-blast mode, as failures name them.
std::string setting_name(int mode, int bit_blast) {
    return "mode " + std::to_string(mode) + ", bit-blast mode " + std::to_string(bit_blast);
}

class ConversionEnv {
public:
    ConversionEnv(int mode, int bit_blast_mode) {
        zent_config cfg = zent_create_config();
        EXPECT_EQ(0, zent_set_option(cfg, "model_generation", "true"));
        EXPECT_EQ(0, zent_set_option(cfg, "theory.fp.mode", std::to_string(mode).c_str()));
        EXPECT_EQ(0, zent_set_option(cfg, "theory.fp.bit_blast_mode",
                                     std::to_string(bit_blast_mode).c_str()));
        env = zent_create_env(cfg);
        zent_destroy_config(cfg);
        zent_type f = zent_get_fp_type(env, 3, 3);
        zent_declare_function(env, "x", f);
        zent_declare_function(env, "y", f);
        zent_declare_function(env, "r", zent_get_fp_roundingmode_type(env));
        zent_declare_function(env, "p", zent_get_bool_type(env));
        zent_type rm = zent_get_fp_roundingmode_type(env);
        zent_declare_function(env, "g",
                              zent_get_function_type(env, &rm, 1, zent_get_bool_type(env)));
    }
    ~ConversionEnv() { zent_destroy_env(env); }
    ConversionEnv(const ConversionEnv&) = delete;
    ConversionEnv& operator=(const ConversionEnv&) = delete;

    zent_term term(const char* text) {
        zent_term t = zent_from_string(env, text);
        EXPECT_FALSE(ZENT_ERROR_TERM(t)) << text << ": " << zent_last_error_message(env);
        return t;
    }

    zent_env env;
};

// Whether t is an atom or the negation of one.
bool is_literal(zent_env env, zent_term t) {
    if (zent_term_is_not(env, t) == 1) {
        t = zent_term_get_arg(t, 0);
    }
    return zent_term_is_atom(env, t) == 1;
}

TEST(FpConversions, EveryModeAnswersAsThePeers) {
    for (int mode = 0; mode < 3; ++mode) {
        for (int bit_blast = 0; bit_blast < 3; ++bit_blast) {
            // The sample: one bit-blast mode for each FP mode.
            if (!test_support::sampled(static_cast<std::size_t>(3 + bit_blast - mode), 3))
                continue;
            ConversionEnv run(mode, bit_blast);
            const std::string what = setting_name(mode, bit_blast);
            // A satisfiable assertion below every case's backtrack point.
            zent_assert_formula(run.env, run.term("(or p (not p))"));
            for (const Case& c : conversion_cases) {
                const std::string text = c.assertions[0];
                const bool refused = c.mixed && mode == 2;
                zent_push_backtrack_point(run.env);
                for (const char* a : c.assertions) {
                    ASSERT_EQ(0, zent_assert_formula(run.env, run.term(a)));
                }
                const zent_result asserted = zent_solve(run.env);
                // Refused, unless substitution leaves constants to convert.
                if (!refused || asserted != ZENT_UNKNOWN) {
                    EXPECT_EQ(c.answer, asserted)
                        << what << ": " << text << " " << zent_last_error_message(run.env);
                }
                zent_pop_backtrack_point(run.env);
                if (refused) {
                    continue;
                }
                // The same as assumptions: each assertion through an atom of its own.
                std::vector<zent_term> atoms;
                zent_push_backtrack_point(run.env);
                for (std::size_t i = 0; i < c.assertions.size(); ++i) {
                    const std::string name = "a" + std::to_string(i);
                    zent_decl d =
                        zent_declare_function(run.env, name.c_str(), zent_get_bool_type(run.env));
                    zent_term atom = zent_make_constant(run.env, d);
                    zent_assert_formula(run.env,
                                        zent_make_iff(run.env, atom, run.term(c.assertions[i])));
                    atoms.push_back(atom);
                }
                EXPECT_EQ(c.answer,
                          zent_solve_with_assumptions(run.env, atoms.data(), atoms.size()))
                    << what << ", assumed through atoms: " << text;
                zent_pop_backtrack_point(run.env);
                // And the literals themselves assumed.
                std::vector<zent_term> lits;
                bool literals = true;
                for (const char* a : c.assertions) {
                    lits.push_back(run.term(a));
                    literals = literals && is_literal(run.env, lits.back());
                }
                if (!literals)
                    continue;
                const zent_result assumed =
                    zent_solve_with_assumptions(run.env, lits.data(), lits.size());
                EXPECT_EQ(c.answer, assumed)
                    << what << ", assumed: " << text << " " << zent_last_error_message(run.env);
                if (assumed == ZENT_UNSAT) {
                    // The unsat assumptions are among the literals.
                    std::size_t n = 0;
                    zent_term* core = zent_get_unsat_assumptions(run.env, &n);
                    ASSERT_NE(nullptr, core);
                    for (std::size_t i = 0; i < n; ++i) {
                        bool found = false;
                        for (zent_term l : lits) {
                            found = found || l.repr == core[i].repr;
                        }
                        EXPECT_TRUE(found) << what << ", assumed: " << text;
                    }
                    zent_free(core);
                }
            }
            EXPECT_EQ(ZENT_SAT, zent_solve(run.env)) << what;
        }
    }
}

// The model's value of a conversion whose atom the Boolean structure leaves
// free is the value the conversion has at the model's argument: with the
// argument fixed at that value, the conversion can have no other.
TEST(FpConversions, ModelValuesOfConversionsFollowTheirArguments) {
    // 2 or 2.25, 0.4375, 1 or 0.5: every result is specified.
    const char* arguments[] = {"(or (= c #b0100000) (= c #b0100001))", "(= c #b0010110)",
                               "(or (= c #b0011000) (= c #b0010000))"};
    const char* conversions[] = {"((_ fp.to_sbv 4) RNE ((_ to_fp 3 4) c))",
                                 "((_ fp.to_sbv 4) RTP ((_ to_fp 3 4) c))",
                                 "((_ to_fp 3 4) RTP ((_ fp.to_sbv 4) RTN ((_ to_fp 3 4) c)))"};
    for (int mode = 0; mode < 2; ++mode) {
        for (int bit_blast = 0; bit_blast < 3; ++bit_blast) {
            const std::string what = setting_name(mode, bit_blast);
            for (const char* argument : arguments) {
                for (const char* conversion : conversions) {
                    ConversionEnv run(mode, bit_blast);
                    zent_declare_function(run.env, "c", zent_get_bv_type(run.env, 7));
                    zent_declare_function(run.env, "b", zent_get_bv_type(run.env, 4));
                    zent_declare_function(run.env, "z", zent_get_fp_type(run.env, 3, 3));
                    const zent_term t = run.term(conversion);
                    const std::string free_atom = std::string("(or p (= ") +
                                                  (conversion[4] == 't' ? "z " : "b ") +
                                                  conversion + "))";
                    ASSERT_EQ(0, zent_assert_formula(run.env, run.term(argument)));
                    ASSERT_EQ(0, zent_assert_formula(run.env, run.term(free_atom.c_str())));
                    ASSERT_EQ(ZENT_SAT, zent_solve(run.env)) << what << ": " << conversion;
                    const zent_term c = run.term("c");
                    const zent_term cv = zent_get_model_value(run.env, c);
                    const zent_term tv = zent_get_model_value(run.env, t);
                    ASSERT_FALSE(ZENT_ERROR_TERM(cv) || ZENT_ERROR_TERM(tv)) << what;
                    zent_assert_formula(run.env, zent_make_equal(run.env, c, cv));
                    zent_assert_formula(run.env,
                                        zent_make_not(run.env, zent_make_equal(run.env, t, tv)));
                    EXPECT_EQ(ZENT_UNSAT, zent_solve(run.env))
                        << what << ": " << argument << ", " << conversion;
                }
            }
        }
    }
}

// A conversion of a conversion that no assertion holds, asked before the
// inner one: the inner result is an unspecified point (x is infinite) that an
// assertion names but leaves free, and the outer value follows the value the
// model then gives the inner one.
TEST(FpConversions, ModelValuesOfConversionsOfUnspecifiedPoints) {
    const char* inner = "((_ fp.to_sbv 4) r x)";
    const char* outers[] = {"((_ fp.to_sbv 4) RNE ((_ to_fp 3 4) RNE ((_ fp.to_sbv 4) r x)))",
                            "((_ fp.to_sbv 4) RTP ((_ to_fp 3 4) RTZ ((_ fp.to_sbv 4) r x)))"};
    for (int mode = 0; mode < 3; ++mode) {
        for (int bit_blast = 0; bit_blast < 3; ++bit_blast) {
            const std::string what = setting_name(mode, bit_blast);
            for (const char* outer : outers) {
                ConversionEnv run(mode, bit_blast);
                ASSERT_EQ(0, zent_assert_formula(run.env, run.term("p")));
                ASSERT_EQ(0, zent_assert_formula(
                                 run.env, run.term("(or p (= ((_ fp.to_sbv 4) r x) #b1000))")));
                ASSERT_EQ(0, zent_assert_formula(run.env, run.term("(fp.isInfinite x)")));
                ASSERT_EQ(ZENT_SAT, zent_solve(run.env)) << what;
                const zent_term o = run.term(outer);
                const zent_term i = run.term(inner);
                const zent_term ov = zent_get_model_value(run.env, o);
                const zent_term iv = zent_get_model_value(run.env, i);
                ASSERT_FALSE(ZENT_ERROR_TERM(ov) || ZENT_ERROR_TERM(iv)) << what;
                // The outer conversion applied to the inner value.
                const zent_term cast = zent_term_get_arg(o, 1);
                zent_term cast_args[] = {zent_term_get_arg(cast, 0), iv};
                zent_term outer_args[] = {
                    zent_term_get_arg(o, 0),
                    zent_make_term(run.env, zent_term_get_decl(cast), cast_args)};
                const zent_term direct = zent_get_model_value(
                    run.env, zent_make_term(run.env, zent_term_get_decl(o), outer_args));
                ASSERT_FALSE(ZENT_ERROR_TERM(direct)) << what;
                EXPECT_EQ(zent_term_id(direct), zent_term_id(ov)) << what << ": " << outer;
            }
        }
    }
}

// Each case in a backtrack point, then again at the top after the pop: the
// encodings made in the point, and the side constraints and shared bits that
// went with it, are made anew.
TEST(FpConversions, AnsweredAgainAfterAPop) {
    for (int mode = 0; mode < 2; ++mode) {
        for (int bit_blast = 0; bit_blast < 3; ++bit_blast) {
            if (!test_support::sampled(static_cast<std::size_t>(bit_blast + mode), 3))
                continue;
            const std::string what = setting_name(mode, bit_blast);
            for (const Case& c : conversion_cases) {
                ConversionEnv run(mode, bit_blast);
                for (int top = 0; top < 2; ++top) {
                    if (!top)
                        zent_push_backtrack_point(run.env);
                    for (const char* a : c.assertions) {
                        ASSERT_EQ(0, zent_assert_formula(run.env, run.term(a)));
                    }
                    EXPECT_EQ(c.answer, zent_solve(run.env))
                        << what << (top ? ", after the pop: " : ": ") << c.assertions[0] << " "
                        << zent_last_error_message(run.env);
                    if (!top)
                        zent_pop_backtrack_point(run.env);
                }
            }
        }
    }
}

// Scripts over floats and bit-vectors, each run in modes 0 and 1 under every
// bit-blast mode. Every sat model is checked by a second environment in mode
// 1 over the same terms: the active assertions together with the model's
// values of the variables and of the listed conversions must be satisfiable.
struct ScriptCase {
    const char* name;
    // "(assert F)", "(assume F)" (an atom of its own, defined as F and
    // assumed at each check while its point is open), "(push)", "(pop)",
    // "(check-sat)".
    std::vector<const char*> commands;
    std::vector<zent_result> answers;
    // Terms whose model values the check pins besides the variables.
    std::vector<const char*> pinned;
};

const ScriptCase script_cases[] = {
    {"unspecified conversions under a rounding-mode variable",
     {"(assert (distinct r0 RNE))", "(assert (= ((_ fp.to_sbv 4) r0 (_ +oo 3 5)) b0))",
      "(assert (= ((_ fp.to_sbv 4) r0 (_ NaN 3 5)) b1))", "(check-sat)"},
     {ZENT_SAT},
     {"((_ fp.to_sbv 4) r0 (_ +oo 3 5))", "((_ fp.to_sbv 4) r0 (_ NaN 3 5))"}},
    {"an unspecified conversion assumed in a point",
     {"(assert (distinct r0 RNE))", "(push)", "(assume (= ((_ fp.to_sbv 4) r0 (_ +oo 3 5)) b0))",
      "(check-sat)", "(pop)", "(check-sat)"},
     {ZENT_SAT, ZENT_SAT},
     {"((_ fp.to_sbv 4) r0 (_ +oo 3 5))"}},
    {"a float of a bit-vector sum, asserted again after a pop",
     {"(assert (fp.eq ((_ to_fp 3 5) RTN (bvadd b0 #b0100)) x1))", "(push)", "(check-sat)", "(pop)",
      "(push)", "(assert (fp.gt x1 x2))", "(check-sat)"},
     {ZENT_SAT, ZENT_SAT},
     {}},
    {"a float of a bit-vector sum, refuted after a pop",
     {"(assert (fp.eq ((_ to_fp 3 5) RTN (bvadd b0 #b0100)) x1))", "(push)", "(check-sat)", "(pop)",
      "(push)", "(assert (bvult b0 #b0001))", "(assert (fp.lt x1 (fp #b0 #b101 #b0000)))",
      "(check-sat)"},
     {ZENT_SAT, ZENT_UNSAT},
     {}},
    // 1.0 and 12.0: the condition compares 1 with an unspecified result.
    {"a conversion under an if-then-else that an unspecified result decides",
     {"(assert (= x0 (fp #b0 #b011 #b0000)))", "(assert (= x1 (fp #b0 #b110 #b1000)))",
      "(assert (= x2 (fp #b0 #b010 #b0000)))", "(assert (not p0))",
      "(assert (=> p0 (= ((_ fp.to_sbv 4) RTZ x1) ((_ fp.to_sbv 4) RNE (ite (= ((_ fp.to_sbv 4) "
      "RTP x0) ((_ fp.to_sbv 4) RTP (fp.neg x1))) x2 x0)))))",
      "(check-sat)"},
     {ZENT_SAT},
     {"((_ fp.to_sbv 4) RNE (ite (= ((_ fp.to_sbv 4) RTP x0) ((_ fp.to_sbv 4) RTP (fp.neg x1))) "
      "x2 x0))",
      "((_ fp.to_sbv 4) RTP (fp.neg x1))"}},
    // x1 is -oo and x0 -4.0: the if-then-else is x0 whatever the unspecified
    // result of x1's conversion, once that has a value.
    {"a conversion of an if-then-else valued before its condition",
     {"(assert (=> (and (fp.leq (fp #b1 #b101 #b1100) ((_ to_fp 3 5) RTZ ((_ to_fp 2 4) RTN (fp.min "
      "x0 (fp #b0 #b111 #b0000))))) (fp.leq ((_ to_fp 3 5) RTZ ((_ to_fp 2 4) RTN (fp.min x0 (fp "
      "#b0 #b111 #b0000)))) (fp #b0 #b101 #b1100))) (= ((_ fp.to_sbv 4) RTN ((_ to_fp 3 5) RTZ ((_ "
      "to_fp 2 4) RTN (fp.min x0 (fp #b0 #b111 #b0000))))) b1)))",
      "(check-sat)", "(check-sat)", "(check-sat)",
      "(assert (fp.lt x2 (fp.abs (fp.sub r0 x1 x0))))",
      "(assert (or (=> (and (fp.leq (fp #b1 #b101 #b1100) (fp.div RTN x0 (fp #b0 #b111 #b0000))) "
      "(fp.leq (fp.div RTN x0 (fp #b0 #b111 #b0000)) (fp #b0 #b101 #b1100))) (= ((_ fp.to_sbv 4) r0 "
      "(fp.div RTN x0 (fp #b0 #b111 #b0000))) ((_ fp.to_sbv 4) RTP (ite (= ((_ fp.to_sbv 4) RTP x1) "
      "#b0010) x1 x0)))) (=> (fp.gt x0 (fp #b0 #b011 #b0011)) (=> (and (fp.leq (fp #b1 #b101 "
      "#b1100) (fp #b1 #b110 #b1001)) (fp.leq (fp #b1 #b110 #b1001) (fp #b0 #b101 #b1100))) (= ((_ "
      "fp.to_sbv 4) RTZ (fp #b1 #b110 #b1001)) #b1111)))))",
      "(assert (not (fp.leq (fp.min x2 (fp #b0 #b011 #b1001)) x0)))", "(check-sat)",
      "(assert (fp.leq (fp.div RNE (ite (= ((_ fp.to_sbv 4) RTN x0) (bvadd b0 #b0001)) x0 x1) "
      "(fp.add RTP x0 (fp #b0 #b000 #b0000))) (fp.div RTZ (fp.abs x0) (fp.div RTP x0 x0))))",
      "(check-sat)", "(check-sat)"},
     {ZENT_SAT, ZENT_SAT, ZENT_SAT, ZENT_SAT, ZENT_SAT, ZENT_SAT},
     {"((_ fp.to_sbv 4) RTP (ite (= ((_ fp.to_sbv 4) RTP x1) #b0010) x1 x0))",
      "((_ fp.to_sbv 4) RTP x1)", "((_ fp.to_sbv 4) RTN x0)"}},
    // b0 goes for its definition; x2 - x1 = -11, outside the range of the
    // inner conversion.
    {"a variable defined by a conversion of an unspecified result",
     {"(check-sat)",
      "(assert (=> (or (= r0 RTN) p0) (or (fp.geq x0 x2) (fp.geq (fp #b1 #b000 #b1011) "
      "(_ NaN 3 5)))))",
      "(assert (= ((_ fp.to_sbv 4) RTZ ((_ to_fp_unsigned 3 5) RTZ ((_ fp.to_sbv 4) r0 (fp.sub RTN "
      "x2 x1)))) b0))",
      "(assert (or (not (fp.isSubnormal x2)) (=> (fp.isInfinite x1) (fp.geq x0 x0))))",
      "(assert (not (distinct r0 RNE RTZ RTP RTN)))", "(assume (= r0 RTP))", "(check-sat)",
      "(assume (not (= ((_ fp.to_sbv 4) RTZ (fp.neg x2)) ((_ fp.to_sbv 4) r1 ((_ to_fp 3 5) r0 "
      "b1)))))",
      "(assert p0)", "(check-sat)", "(check-sat)"},
     {ZENT_SAT, ZENT_SAT, ZENT_SAT, ZENT_SAT},
     {}},
    {"conversions of NaN and quotients in a popped point",
     {"(assert (fp.geq ((_ to_fp 3 5) RTN b0) (ite (=> (=> (and (fp.leq (fp #b1 #b101 #b1100) x0) "
      "(fp.leq x0 (fp #b0 #b101 #b1100))) (= ((_ fp.to_sbv 4) r1 x0) ((_ fp.to_sbv 4) RTP (fp.div "
      "RTZ x1 (fp #b1 #b101 #b1000))))) (= ((_ fp.to_sbv 4) RTZ (_ NaN 3 5)) b0)) "
      "(fp.max x0 (_ NaN 3 5)) x0)))",
      "(push)", "(assert (or (=> (fp.isNaN x2) (fp.leq x0 x2)) (or p0 p0)))",
      "(assert (= x2 (ite p0 ((_ to_fp 3 5) c0) (ite (fp.isNormal x2) x1 x0))))", "(check-sat)",
      "(assert (= ((_ fp.to_sbv 4) RTZ (fp.div RTZ x2 ((_ to_fp 3 5) RTZ ((_ to_fp 2 4) r0 (_ NaN "
      "3 5))))) (bvadd b0 #b1010)))",
      "(check-sat)",
      "(assert (or (=> (and (fp.leq (fp #b1 #b101 #b1100) (fp.min x1 (fp #b0 #b011 #b0011))) "
      "(fp.leq (fp.min x1 (fp #b0 #b011 #b0011)) (fp #b0 #b101 #b1100))) (= ((_ fp.to_sbv 4) RNE "
      "(fp.min x1 (fp #b0 #b011 #b0011))) ((_ fp.to_sbv 4) r1 (fp.abs x0)))) (= (fp #b0 #b000 "
      "#b0000) (fp.div r1 (fp #b1 #b100 #b0010) x1))))",
      "(pop)", "(check-sat)", "(check-sat)"},
     {ZENT_SAT, ZENT_SAT, ZENT_SAT, ZENT_SAT},
     {"((_ fp.to_sbv 4) RTZ (_ NaN 3 5))", "((_ fp.to_sbv 4) r1 x0)"}},
    // The unspecified result, eliminated with b0 and valued while the model
    // is made, is a point of the function that later evaluations meet again.
    {"an eliminated variable equal to an unspecified conversion",
     {"(assert (= b1 #b1000))",
      "(assert (= ((_ fp.to_sbv 4) RNE (fp.neg ((_ to_fp 3 5) r0 b1))) b0))", "(check-sat)",
      "(assert (= r0 RNE))", "(check-sat)"},
     {ZENT_SAT, ZENT_SAT},
     {"((_ fp.to_sbv 4) RNE (fp.neg ((_ to_fp 3 5) r0 b1)))"}},
    {"an eliminated variable equal to a conversion of a product",
     {"(assert (= ((_ fp.to_sbv 4) r0 x1) ((_ fp.to_sbv 4) r1 x2)))",
      "(assert (= ((_ fp.to_sbv 4) RTN (fp.mul r0 x1 ((_ to_fp 3 5) r1 #b1110))) b0))",
      "(check-sat)"},
     {ZENT_SAT},
     {"((_ fp.to_sbv 4) RTN (fp.mul r0 x1 ((_ to_fp 3 5) r1 #b1110)))"}},
    // The popped point's atoms share encodings with those below it (false,
    // the classes of x0): the pop leaves those encodings in place.
    {"floats classified below a popped point",
     {"(assert (or (and (fp.lt x1 (_ NaN 3 5)) (fp.isNormal x0)) (not (fp.isSubnormal x2))))",
      "(check-sat)", "(push)",
      "(assert (and (=> (distinct r1 RNE RTZ RTP RTN) (fp.leq (fp #b0 #b000 #b0000) x0)) (=> "
      "(fp.eq x1 x1) (= x1 (_ NaN 3 5)))))",
      "(check-sat)", "(check-sat)", "(pop)", "(assert (and p0 (not (fp.geq x0 x2))))",
      "(check-sat)"},
     {ZENT_SAT, ZENT_SAT, ZENT_SAT, ZENT_SAT},
     {}},
    // The shared bits of b0 and of a conversion went with the point; their
    // variables are then the atoms of the sign of x1 in (fp.abs x1).
    {"an absolute value asserted after a pop that took shared bits",
     {"(assert (fp.geq ((_ to_fp_unsigned 3 5) RTP b0) ((_ to_fp 3 5) RTP ((_ fp.to_sbv 4) RTZ "
      "((_ to_fp 3 5) c0)))))",
      "(push)", "(check-sat)", "(check-sat)", "(pop)",
      "(assert (and (=> (= ((_ fp.to_sbv 4) RTZ (_ NaN 3 5)) ((_ fp.to_sbv 4) RTZ ((_ to_fp 3 5) "
      "RTN (fp #b1 #b00 #b000)))) (fp.eq x0 x0)) (and (fp.gt x2 (fp #b1 #b000 #b0000)) p0)))",
      "(assert (fp.geq x2 (fp.div r0 (fp.abs x1) (fp.mul RTP x0 x0))))", "(check-sat)"},
     {ZENT_SAT, ZENT_SAT, ZENT_SAT},
     {"((_ fp.to_sbv 4) RTZ ((_ to_fp 3 5) c0))", "((_ fp.to_sbv 4) RTZ (_ NaN 3 5))",
      "((_ fp.to_sbv 4) RTZ ((_ to_fp 3 5) RTN (fp #b1 #b00 #b000)))"}},
};

// The names of the variables that a formula's text mentions.
std::set<std::string> names_in(const std::string& text) {
    std::set<std::string> names;
    std::string word;
    for (char c : text + " ") {
        if (c == ' ' || c == '(' || c == ')') {
            names.insert(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return names;
}

// A script case in one mode, with the further options; fails the test where
// an answer or a model is wrong.
void run_script_case(const ScriptCase& c, int mode, int bit_blast,
                     const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    std::string what = std::string(c.name) + ", mode " + std::to_string(mode) +
                       ", bit-blast mode " + std::to_string(bit_blast);
    zent_config cfg = zent_create_config();
    zent_set_option(cfg, "model_generation", "true");
    zent_set_option(cfg, "theory.fp.mode", std::to_string(mode).c_str());
    zent_set_option(cfg, "theory.fp.bit_blast_mode", std::to_string(bit_blast).c_str());
    for (const auto& option : extra) {
        EXPECT_EQ(0, zent_set_option(cfg, option.first.c_str(), option.second.c_str()));
        what += " " + option.first + "=" + option.second;
    }
    zent_env env = zent_create_env(cfg);
    zent_destroy_config(cfg);
    const char* const variables[] = {"x0", "x1", "x2", "r0", "r1", "p0", "b0", "b1", "c0"};
    const zent_type f = zent_get_fp_type(env, 3, 4);
    const zent_type types[] = {f,
                               f,
                               f,
                               zent_get_fp_roundingmode_type(env),
                               zent_get_fp_roundingmode_type(env),
                               zent_get_bool_type(env),
                               zent_get_bv_type(env, 4),
                               zent_get_bv_type(env, 4),
                               zent_get_bv_type(env, 8)};
    for (int i = 0; i < 9; ++i) {
        zent_declare_function(env, variables[i], types[i]);
    }
    auto term = [&](const std::string& text) {
        zent_term t = zent_from_string(env, text.c_str());
        EXPECT_FALSE(ZENT_ERROR_TERM(t)) << text << ": " << zent_last_error_message(env);
        return t;
    };
    // Per open point: the formulas in force and the atoms assumed.
    std::vector<std::vector<zent_term>> formulas(1);
    std::vector<std::vector<zent_term>> assumed(1);
    std::vector<std::string> texts;
    std::size_t checks = 0;
    int next_atom = 0;
    for (const std::string command : c.commands) {
        const std::string body = command.size() > 9 ? command.substr(8, command.size() - 9) : "";
        if (command.rfind("(assert ", 0) == 0) {
            const zent_term t = term(body);
            formulas.back().push_back(t);
            texts.push_back(body);
            ASSERT_EQ(0, zent_assert_formula(env, t)) << what;
        } else if (command.rfind("(assume ", 0) == 0) {
            const zent_term t = term(body);
            const std::string name = "a" + std::to_string(next_atom++);
            const zent_term atom = zent_make_constant(
                env, zent_declare_function(env, name.c_str(), zent_get_bool_type(env)));
            ASSERT_EQ(0, zent_assert_formula(env, zent_make_iff(env, atom, t))) << what;
            formulas.back().push_back(t);
            texts.push_back(body);
            assumed.back().push_back(atom);
        } else if (command == "(push)") {
            zent_push_backtrack_point(env);
            formulas.emplace_back();
            assumed.emplace_back();
        } else if (command == "(pop)") {
            zent_pop_backtrack_point(env);
            formulas.pop_back();
            assumed.pop_back();
        } else {
            std::vector<zent_term> atoms;
            std::vector<zent_term> active;
            for (std::size_t i = 0; i < formulas.size(); ++i) {
                atoms.insert(atoms.end(), assumed[i].begin(), assumed[i].end());
                active.insert(active.end(), formulas[i].begin(), formulas[i].end());
            }
            const zent_result r =
                atoms.empty() ? zent_solve(env)
                              : zent_solve_with_assumptions(env, atoms.data(), atoms.size());
            ASSERT_LT(checks, c.answers.size()) << what;
            EXPECT_EQ(c.answers[checks], r)
                << what << ", check " << checks << ": " << zent_last_error_message(env);
            ++checks;
            if (r != ZENT_SAT) {
                continue;
            }
            std::set<std::string> mentioned;
            for (const std::string& text : texts) {
                const std::set<std::string> names = names_in(text);
                mentioned.insert(names.begin(), names.end());
            }
            std::vector<zent_term> pins;
            std::string model;
            auto pin = [&](const std::string& text, bool required) {
                const zent_term t = term(text);
                const zent_term v = zent_get_model_value(env, t);
                if (ZENT_ERROR_TERM(v)) {
                    EXPECT_FALSE(required)
                        << what << ": no value of " << text << ", " << zent_last_error_message(env);
                    return;
                }
                char* repr = zent_term_repr(v);
                model += " " + text + " = " + repr;
                zent_free(repr);
                pins.push_back(text == "p0" ? zent_make_iff(env, t, v)
                                            : zent_make_equal(env, t, v));
            };
            for (const char* p : c.pinned) {
                pin(p, true);
            }
            for (const char* v : variables) {
                pin(v, mentioned.count(v) > 0);
            }
            int refused = 0;
            EXPECT_EQ(ZENT_SAT, fpreferee::mode1_verdict(env, active, pins, &refused))
                << what << ", check " << checks - 1
                << ": the model falsifies the assertions:" << model;
            EXPECT_EQ(0, refused) << what << ": " << model;
        }
    }
    EXPECT_EQ(c.answers.size(), checks) << what;
    zent_destroy_env(env);
}

TEST(FpConversions, ModelsOfScriptsMixingBitVectors) {
    for (const ScriptCase& c : script_cases) {
        for (int mode = 0; mode < 2; ++mode) {
            for (int bit_blast = 0; bit_blast < 3; ++bit_blast) {
                run_script_case(c, mode, bit_blast);
            }
        }
    }
}

// The sum's word outlives the first point; the pop hands the sum over
// again, the second point shares it on bits of its own, and its pop takes
// them: the sum is handed over again once more, for the conversion after.
std::vector<const char*> after_two_popped_points(const char* last) {
    return {"(push)",
            "(assert (fp.lt x0 ((_ to_fp 3 5) RTP ((_ fp.to_sbv 4) r1 (fp.add RTZ x1 x1)))))",
            "(check-sat)",
            "(pop)",
            "(push)",
            "(assert (fp.lt x0 ((_ to_fp_unsigned 3 5) RNE b1)))",
            "(check-sat)",
            "(pop)",
            "(assert (fp.eq x1 (fp #b0 #b100 #b0000)))",
            last,
            "(check-sat)"};
}

const ScriptCase shared_again_cases[] = {
    {"a conversion of a sum shared in two popped points",
     after_two_popped_points("(assert (= ((_ fp.to_sbv 4) RNE (fp.add RTZ x1 x1)) #b1100))"),
     {ZENT_SAT, ZENT_SAT, ZENT_UNSAT},
     {}},
    {"a free conversion of a sum shared in two popped points",
     after_two_popped_points(
         "(assert (or p0 (= ((_ fp.to_sbv 4) RNE (fp.add RTZ x1 x1)) #b1100)))"),
     {ZENT_SAT, ZENT_SAT, ZENT_SAT},
     {"((_ fp.to_sbv 4) RNE (fp.add RTZ x1 x1))"}},
};

// Under each bit-vector solver and clausifier; mode 2 answers unknown with
// bit-vectors.
TEST(FpConversions, FloatsSharedAgainAfterTwoPops) {
    for (const ScriptCase& c : shared_again_cases) {
        for (int mode = 0; mode < 2; ++mode) {
            for (int bit_blast = 0; bit_blast < 3; ++bit_blast) {
                for (const char* eager : {"true", "false"}) {
                    for (const char* bv_bit_blast : {"0", "2"}) {
                        run_script_case(c, mode, bit_blast,
                                        {{"theory.bv.eager", eager},
                                         {"theory.bv.bit_blast_mode", bv_bit_blast}});
                    }
                }
            }
        }
    }
}

} // namespace
