// Conversions between floats and words under the engine's preprocessor: the
// bits that the two solvers share stay in the search, so that neither
// solver picks their values alone. Each script runs in every value of the
// options of floats and words, one option at a time, crossed with the
// preprocessor modes and both bit-vector solvers; a sat answer's model is
// checked, and z3 and cvc5, where installed, referee the expected answers.
#include "tests/support/run_program.h"
#include "tests/support/test_scale.h"
#include "tests/zentrov/differential/options.h"
#include "tests/zentrov/theory/fp/fp_referee.h"
#include "tests/zentrov/theory/fp/fpbv_peers.h"
#include "zentrov/api/zentrov.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Setting = std::vector<std::pair<std::string, std::string>>;

// A half-precision (or single-precision) point between 0 and 1 whose
// conversion toward zero to an 8-bit integer is -127: unsat.
struct SharedBitsScript {
    const char* file;
    const char* variable; // the one declared variable, pinned to its model value
};

const SharedBitsScript shared_bits_scripts[] = {
    {"bvfp_to_sbv_preprocessor.smt2", "y"},
    // The point converted from a 4-bit word.
    {"bvfp_to_sbv_preprocessor_to_fp.smt2", "x"},
    {"bvfp_to_sbv_preprocessor_float32.smt2", "y"},
};

// The default setting, then each option of floats and words given each of
// its other values in turn: those of the random option table, and every
// level of the preprocessor's simplification.
std::vector<Setting> single_option_settings() {
    std::vector<Setting> settings = {{}};
    std::vector<differential::OptionValues> rows = {
        {"preprocessor.simplification", {"0", "2", "3", "4", "5", "6", "7"}}};
    for (const differential::OptionValues& o : differential::theory_options()) {
        const std::string name = o.name;
        if (name == "theory.fp.mode" || name == "theory.fp.bit_blast_mode" ||
            name == "theory.bv.bit_blast_mode") {
            rows.push_back(o);
        }
    }
    for (const differential::OptionValues& o : rows) {
        for (const char* value : o.others) {
            settings.push_back({{o.name, value}});
        }
    }
    return settings;
}

std::string setting_text(const Setting& setting) {
    std::string text;
    for (const auto& o : setting) {
        text += " " + o.first + "=" + o.second;
    }
    return text;
}

// The answer of the script in the setting; after a sat the model must hold
// the assertions, by a second environment of the default setting.
zent_result answer_and_check_model(const std::string& script, const char* variable,
                                   const Setting& setting, const std::string& what) {
    zent_config cfg = zent_create_config();
    EXPECT_EQ(0, zent_set_option(cfg, "model_generation", "true"));
    for (const auto& o : setting) {
        EXPECT_EQ(0, zent_set_option(cfg, o.first.c_str(), o.second.c_str())) << o.first;
    }
    zent_env env = zent_create_env(cfg);
    zent_destroy_config(cfg);
    const zent_term formula = zent_from_smtlib2(env, script.c_str());
    EXPECT_FALSE(ZENT_ERROR_TERM(formula)) << what << ": " << zent_last_error_message(env);
    EXPECT_EQ(0, zent_assert_formula(env, formula)) << what;
    const zent_result r = zent_solve(env);
    if (r == ZENT_SAT) {
        const zent_term t = zent_from_string(env, variable);
        const zent_term v = zent_get_model_value(env, t);
        EXPECT_FALSE(ZENT_ERROR_TERM(v)) << what << ": no value of " << variable;
        if (!ZENT_ERROR_TERM(v)) {
            char* repr = zent_term_repr(v);
            EXPECT_EQ(ZENT_SAT,
                      fpreferee::mode1_verdict(env, {formula}, {zent_make_equal(env, t, v)}))
                << what << ": the model " << variable << " = " << repr
                << " falsifies the assertions";
            zent_free(repr);
        }
    }
    zent_destroy_env(env);
    return r;
}

// The suite runs one in three of the settings of each script, turning
// through them so that the three scripts share out every setting, each
// under one of the four pairs of a preprocessor mode and a bit-vector
// solver; TARNWICK_FULL_TESTS runs every setting under every pair, and
// without a preprocessor too.
TEST(FpBvSharedBitsPreprocessed, ConversionsAreUnsatInEverySetting) {
    const std::vector<fpscripts::Peer> peers = fpscripts::installed_peers();
    fpscripts::ScriptFile file;
    const std::vector<Setting> settings = single_option_settings();
    std::size_t index = 0;
    for (const SharedBitsScript& s : shared_bits_scripts) {
        const std::string script =
            test_support::read_text_file(std::string(TARNWICK_TEST_DATA) + "/zentrov/fp/" + s.file);
        ASSERT_FALSE(script.empty()) << s.file;
        for (const fpscripts::Peer& peer : peers) {
            const std::vector<std::string> theirs = fpscripts::run_peer(peer, file, script);
            if (!theirs.empty() && fpscripts::is_verdict(theirs[0])) {
                EXPECT_EQ("unsat", theirs[0]) << peer.name << ", " << s.file;
            }
        }
        for (const Setting& setting : settings) {
            // The interval solver declines atoms over floats and words.
            const bool declines = !setting.empty() && setting[0].first == "theory.fp.mode" &&
                                  setting[0].second == "2";
            const std::size_t run = index++;
            if (!test_support::sampled(run, 3)) {
                continue;
            }
            for (int pair = 0; pair < 6; ++pair) {
                const bool preprocessed = pair < 4;
                if (!test_support::full_tests() &&
                    (!preprocessed || pair != static_cast<int>(run / 3 % 4))) {
                    continue;
                }
                Setting full = setting;
                full.emplace_back("dpll.preprocessor.mode",
                                  preprocessed ? std::to_string(1 + pair / 2) : "0");
                full.emplace_back("theory.bv.eager", pair % 2 == 0 ? "false" : "true");
                const std::string what = std::string(s.file) + setting_text(full);
                const zent_result r = answer_and_check_model(script, s.variable, full, what);
                if (declines && r == ZENT_UNKNOWN) {
                    continue;
                }
                EXPECT_EQ(ZENT_UNSAT, r) << what;
            }
        }
    }
}

} // namespace
