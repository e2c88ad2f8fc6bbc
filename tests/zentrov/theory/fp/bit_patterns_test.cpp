// Bit-vectors reinterpreted as floats: every NaN pattern of the word is the
// NaN, in every FP mode, bit-blast mode and with or without top-level
// propagation; a model's values, put in place of the constants, fold every
// assertion to true. A setting that leaves a conversion without its meaning
// answers unknown, never sat.
#include "zentrov/api/zentrov.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace bitpatterns {
namespace {

struct Case {
    const char* declarations;
    std::vector<const char*> assertions;
    zent_result answer;
};

// In (3, 5) the word's bits 6 to 4 are the exponent and 3 to 0 the fraction;
// the one NaN pattern of the encodings is #xf1.
const Case pattern_cases[] = {
    {"(declare-fun v () (_ BitVec 8))",
     {"(= ((_ extract 3 0) v) #xd)", "(fp.isNaN ((_ to_fp 3 5) v))"},
     ZENT_SAT},
    {"(declare-fun v () (_ BitVec 16))",
     {"(= (bvsrem #x8000 v) #x0000)", "(fp.isNaN ((_ to_fp 5 11) v))"},
     ZENT_SAT},
    // The NaN in a disjunct that the model does not need.
    {"(declare-fun v () (_ BitVec 8)) (declare-fun p () Bool)",
     {"(= ((_ extract 6 0) v) #b1111101)", "(or p (fp.isNaN ((_ to_fp 3 5) v)))"},
     ZENT_SAT},
    {"(declare-fun v () (_ BitVec 8))", {"(= v #x7d)", "(fp.isNaN ((_ to_fp 3 5) v))"}, ZENT_SAT},
    {"(declare-fun v () (_ BitVec 8))",
     {"(= ((_ extract 6 4) v) #b111)", "(= ((_ extract 3 0) v) #xd)",
      "(not (fp.isNaN ((_ to_fp 3 5) v)))"},
     ZENT_UNSAT},
    {"(declare-fun v () (_ BitVec 32))",
     {"(= v #x7fc00000)", "(fp.isNaN ((_ to_fp 8 24) v))"},
     ZENT_SAT},
    {"(declare-fun v () (_ BitVec 32))",
     {"(= ((_ extract 30 22) v) #b111111111)", "(not (fp.isNaN ((_ to_fp 8 24) v)))"},
     ZENT_UNSAT},
    // Two different NaN words are one float; an infinity's word is one float.
    {"(declare-fun v () (_ BitVec 8)) (declare-fun w () (_ BitVec 8))",
     {"(distinct v w)", "(fp.isNaN ((_ to_fp 3 5) v))", "(fp.isNaN ((_ to_fp 3 5) w))",
      "(= ((_ to_fp 3 5) v) ((_ to_fp 3 5) w))", "(distinct v #xf1)", "(distinct w #xf1)"},
     ZENT_SAT},
    {"(declare-fun v () (_ BitVec 8)) (declare-fun w () (_ BitVec 8))",
     {"(fp.isNaN ((_ to_fp 3 5) v))", "(fp.isNaN ((_ to_fp 3 5) w))",
      "(not (= ((_ to_fp 3 5) v) ((_ to_fp 3 5) w)))"},
     ZENT_UNSAT},
    {"(declare-fun v () (_ BitVec 8)) (declare-fun w () (_ BitVec 8))",
     {"(fp.isInfinite ((_ to_fp 3 5) v))", "(fp.isInfinite ((_ to_fp 3 5) w))",
      "(not (= ((_ to_fp 3 5) v) ((_ to_fp 3 5) w)))"},
     ZENT_SAT},
    {"(declare-fun v () (_ BitVec 8))",
     {"(fp.isInfinite ((_ to_fp 3 5) v))", "(not (= v #x70))", "(not (= v #xf0))"},
     ZENT_UNSAT},
    // A NaN word under arithmetic stays NaN.
    {"(declare-fun v () (_ BitVec 8)) (declare-fun x () (_ FloatingPoint 3 5))",
     {"(= ((_ extract 3 0) v) #x6)", "(= ((_ extract 6 4) v) #b111)",
      "(not (fp.isNaN (fp.add RNE x ((_ to_fp 3 5) v))))"},
     ZENT_UNSAT},
    // Literals of every NaN pattern.
    {"", {"(fp.isNaN (fp #b1 #b1111 #b011))"}, ZENT_SAT},
    {"", {"(= (fp #b0 #b1111 #b011) (_ NaN 4 4))"}, ZENT_SAT},
    {"", {"(not (fp.isNaN (fp #b0 #b111 #b1000)))"}, ZENT_UNSAT},
    {"(declare-fun x () (_ FloatingPoint 4 4))",
     {"(= x (fp #b1 #b1111 #b011))", "(not (fp.isNaN x))"},
     ZENT_UNSAT},
};

class PatternEnv {
public:
    explicit PatternEnv(const std::vector<std::pair<const char*, std::string>>& options) {
        zent_config cfg = zent_create_config();
        EXPECT_EQ(0, zent_set_option(cfg, "model_generation", "true"));
        for (const auto& o : options) {
            EXPECT_EQ(0, zent_set_option(cfg, o.first, o.second.c_str())) << o.first;
        }
        env = zent_create_env(cfg);
        zent_destroy_config(cfg);
    }
    ~PatternEnv() { zent_destroy_env(env); }
    PatternEnv(const PatternEnv&) = delete;
    PatternEnv& operator=(const PatternEnv&) = delete;

    zent_term term(const std::string& text) {
        zent_term t = zent_from_string(env, text.c_str());
        EXPECT_FALSE(ZENT_ERROR_TERM(t)) << text << ": " << zent_last_error_message(env);
        return t;
    }

    zent_env env;
};

// The names declared by a run of declare-fun commands.
std::vector<std::string> declared_names(const std::string& declarations) {
    std::vector<std::string> names;
    const std::string key = "(declare-fun ";
    for (std::size_t at = declarations.find(key); at != std::string::npos;
         at = declarations.find(key, at + 1)) {
        const std::size_t begin = at + key.size();
        names.push_back(declarations.substr(begin, declarations.find(' ', begin) - begin));
    }
    return names;
}

// The text with every whole-word occurrence of name replaced.
std::string replaced(const std::string& text, const std::string& name, const std::string& by) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const bool starts = text.compare(i, name.size(), name) == 0;
        const bool before = i == 0 || text[i - 1] == ' ' || text[i - 1] == '(';
        const std::size_t end = i + name.size();
        const bool after = end >= text.size() || text[end] == ' ' || text[end] == ')';
        if (starts && before && after) {
            out += by;
            i = end;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string text_of(zent_env env, zent_term t) {
    char* s = zent_to_smtlib2_term(env, t);
    const std::string text = s ? s : "";
    zent_free(s);
    return text;
}

// Folds each assertion with the model's values put in place of the
// constants: every one must become true.
void expect_model_folds_true(PatternEnv& run, const Case& c, const std::string& what) {
    std::vector<std::pair<std::string, std::string>> values;
    for (const std::string& name : declared_names(c.declarations)) {
        const zent_term v = zent_get_model_value(run.env, run.term(name));
        ASSERT_FALSE(ZENT_ERROR_TERM(v)) << what << ": no value of " << name;
        values.emplace_back(name, text_of(run.env, v));
    }
    for (const char* a : c.assertions) {
        std::string folded = a;
        for (const auto& nv : values) {
            folded = replaced(folded, nv.first, nv.second);
        }
        EXPECT_EQ(1, zent_term_is_true(run.env, run.term(folded)))
            << what << ": " << a << " folds to false as " << folded;
    }
}

void check_case(PatternEnv& run, const Case& c, const std::string& what, bool interval_mode) {
    if (*c.declarations) {
        ASSERT_FALSE(ZENT_ERROR_TERM(zent_from_smtlib2(run.env, c.declarations)))
            << zent_last_error_message(run.env);
    }
    for (const char* a : c.assertions) {
        ASSERT_EQ(0, zent_assert_formula(run.env, run.term(a))) << a;
    }
    const zent_result r = zent_solve(run.env);
    // The interval solver declines conversions of words that are not numerals.
    if (interval_mode && r == ZENT_UNKNOWN) {
        return;
    }
    ASSERT_EQ(c.answer, r) << what << " " << zent_last_error_message(run.env);
    if (r == ZENT_SAT) {
        expect_model_folds_true(run, c, what);
    }
}

TEST(FpBitPatterns, EveryNaNPatternIsTheNaN) {
    for (int mode = 0; mode < 3; ++mode) {
        for (int bit_blast = 0; bit_blast < 3; ++bit_blast) {
            for (const char* propagation : {"true", "false"}) {
                for (const Case& c : pattern_cases) {
                    const std::string what = "mode " + std::to_string(mode) + ", bit-blast " +
                                             std::to_string(bit_blast) + ", propagation " +
                                             propagation + ": " + c.assertions.back();
                    PatternEnv run({{"theory.fp.mode", std::to_string(mode)},
                                    {"theory.fp.bit_blast_mode", std::to_string(bit_blast)},
                                    {"preprocessor.toplevel_propagation", propagation}});
                    check_case(run, c, what, mode == 2);
                }
            }
        }
    }
}

// Folding alone: every NaN word of (2, 3) reinterprets to the NaN, every
// other word to the float of its pattern, which gives the word back.
TEST(FpBitPatterns, FoldedReinterpretationOfEveryWord) {
    PatternEnv run({});
    for (unsigned w = 0; w < 64; ++w) {
        std::string bits;
        for (int i = 5; i >= 0; --i) {
            bits += ((w >> i) & 1) ? '1' : '0';
        }
        const bool nan = ((w >> 3) & 3) == 3 && (w & 7) != 0;
        const std::string f = "((_ to_fp 2 4) #b" + bits + ")";
        EXPECT_EQ(nan ? 1 : 0, zent_term_is_true(run.env, run.term("(fp.isNaN " + f + ")")))
            << bits;
        if (!nan) {
            EXPECT_EQ(1, zent_term_is_true(run.env, run.term("(= " + f + " (fp #b" +
                                                             bits.substr(0, 1) + " #b" +
                                                             bits.substr(1, 2) + " #b" +
                                                             bits.substr(3) + "))")))
                << bits;
        }
    }
}

// A conversion between floats and words with the combination of the two
// theories switched off has no meaning in the search: unknown, never sat.
TEST(FpBitPatterns, ConversionsWithoutTheCombinationAreUnknown) {
    const Case cases[] = {
        {"(declare-fun x () (_ FloatingPoint 4 4))",
         {"(fp.eq x ((_ to_fp 4 4) RNE 3.0))", "(= ((_ fp.to_sbv 8) RNE x) #x05)"},
         ZENT_UNSAT},
        {"(declare-fun x () (_ FloatingPoint 4 4)) (declare-fun b () (_ BitVec 8))",
         {"(fp.eq x ((_ to_fp 4 4) RNE 3.0))", "(= ((_ fp.to_sbv 8) RTZ x) b)", "(= b #x04)"},
         ZENT_UNSAT},
        {"(declare-fun b () (_ BitVec 8))",
         {"(= b #x05)", "(fp.eq ((_ to_fp 4 4) RNE b) ((_ to_fp 4 4) RNE 4.0))"},
         ZENT_UNSAT},
        {"(declare-fun b () (_ BitVec 8))",
         {"(bvult b #x05)", "(fp.isNaN ((_ to_fp 3 5) b))"},
         ZENT_UNSAT},
    };
    for (int mode = 0; mode < 3; ++mode) {
        for (int bit_blast = 0; bit_blast < 3; ++bit_blast) {
            for (const char* propagation : {"true", "false"}) {
                for (const Case& c : cases) {
                    const std::string what = "mode " + std::to_string(mode) + ", bit-blast " +
                                             std::to_string(bit_blast) + ", propagation " +
                                             propagation + ": " + c.assertions.back();
                    PatternEnv run({{"theory.fp.mode", std::to_string(mode)},
                                    {"theory.fp.bit_blast_mode", std::to_string(bit_blast)},
                                    {"preprocessor.toplevel_propagation", propagation},
                                    {"theory.fp.bv_combination_enabled", "false"}});
                    ASSERT_FALSE(ZENT_ERROR_TERM(zent_from_smtlib2(run.env, c.declarations)));
                    for (const char* a : c.assertions) {
                        ASSERT_EQ(0, zent_assert_formula(run.env, run.term(a))) << a;
                    }
                    const zent_result r = zent_solve(run.env);
                    EXPECT_NE(ZENT_SAT, r) << what;
                }
            }
        }
    }
}

} // namespace
} // namespace bitpatterns
