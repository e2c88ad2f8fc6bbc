// Conversions that peers agree on, in every FP mode and bit-blast mode,
// each case asserted in a backtrack point and assumed: decimals that the
// format can't hold are rounded once, conversions to a machine integer of
// NaN, infinities and values out of range are values of a function of the
// mode and the argument, and a rounding-mode term forced away from the four
// named modes is never answered unsat.
#include "tests/support/test_scale.h"
#include "zentrov/api/zentrov.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    std::vector<const char*> assertions;
    zent_result answer;
    // The unspecified values are applications of functions over floats.
    bool over_functions;
};

const Case conversion_cases[] = {
    {{"(fp.isNaN ((_ to_fp 5 11) RNE 7.000001))"}, ZENT_UNSAT, false},
    {{"(fp.isZero ((_ to_fp 3 4) RTZ 0.01))"}, ZENT_SAT, false},
    {{"(fp.isNaN ((_ to_fp 3 4) RNE 0.000085))"}, ZENT_UNSAT, false},
    {{"(not (fp.isInfinite ((_ to_fp 5 11) RTP 1000000.000001)))"}, ZENT_UNSAT, false},
    {{"(not (= ((_ to_fp 3 4) RTP (- 10.000001)) (fp #b1 #b110 #b010)))"}, ZENT_UNSAT, false},
    {{"(not (= ((_ fp.to_sbv 4) RTP (_ +oo 4 6)) #b0000))"}, ZENT_SAT, true},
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
};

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

TEST(FpConversions, EveryModeAnswersAsThePeers) {
    for (int mode = 0; mode < 3; ++mode) {
        for (int bit_blast = 0; bit_blast < 3; ++bit_blast) {
            // The sample: one bit-blast mode for each FP mode.
            if (!test_support::sampled(static_cast<std::size_t>(3 + bit_blast - mode), 3))
                continue;
            ConversionEnv run(mode, bit_blast);
            const std::string what =
                "mode " + std::to_string(mode) + ", bit-blast mode " + std::to_string(bit_blast);
            // A satisfiable assertion below every case's backtrack point.
            zent_assert_formula(run.env, run.term("(or p (not p))"));
            for (const Case& c : conversion_cases) {
                const std::string text = c.assertions[0];
                zent_push_backtrack_point(run.env);
                for (const char* a : c.assertions) {
                    ASSERT_EQ(0, zent_assert_formula(run.env, run.term(a)));
                }
                const zent_result asserted = zent_solve(run.env);
                // The interval solver refuses functions over floats.
                if (!(c.over_functions && mode == 2 && asserted == ZENT_UNKNOWN))
                    EXPECT_EQ(c.answer, asserted)
                        << what << ": " << text << " answered " << asserted << " "
                        << zent_last_error_message(run.env);
                zent_pop_backtrack_point(run.env);
                if (c.over_functions && mode == 2)
                    continue;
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
                    << what << ", assumed: " << text;
                zent_pop_backtrack_point(run.env);
            }
            EXPECT_EQ(ZENT_SAT, zent_solve(run.env)) << what;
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
            const std::string what =
                "mode " + std::to_string(mode) + ", bit-blast mode " + std::to_string(bit_blast);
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

} // namespace
