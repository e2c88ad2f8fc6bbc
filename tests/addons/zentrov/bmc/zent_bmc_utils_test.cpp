/*
 * Checks the bounded model checking helpers on a few variables declared by each test: the
 * pure-future test, the layers a new encoder takes, the lemma listing and the negation normal
 * form. Results are compared with answers written out by hand, and expressions and listings are
 * compared as text.
 */
#include "tests/addons/zentrov/enc/zent_enc_env.h"

#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ZentBmc = ZentEncEnv;

TEST_F(ZentBmc, PureFuture) {
    state_var("p", boolean());
    state_var("q", boolean());
    // A single past operator at any depth makes the formula impure, even under a future one as in
    // X (Y p).
    struct Case {
        const char* ltl;
        bool pure;
    } cases[] = {
        {"G (p -> F q)", true}, {"X (p U q)", true}, {"p S q", false},
        {"Y p", false},         {"X (Y p)", false},  {"G (q -> O p)", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.pure, Zent_Bmc_Utils_is_pure_future(parse_ltl(c.ltl))) << c.ltl;
    }
}

TEST_F(ZentBmc, NewEncoderTakesTheNonBooleanLayers) {
    state_var("s", symbols({"sa", "sb", "sc"}));
    commit();
    SymbLayer_ptr det = SymbTable_create_layer(st, "det", SYMB_LAYER_POS_DEFAULT);
    SymbLayer_declare_state_var(det, qname("d"), boolean());
    BaseEnc_commit_layer(BASE_ENC(bool_enc), "det");
    std::vector<std::string> bool_layers;
    array_t* names = BaseEnc_get_committed_layer_names(BASE_ENC(bool_enc));
    for (int i = 0; i < array_n(names); ++i) {
        bool_layers.emplace_back(array_fetch(const char*, names, i));
    }
    EXPECT_EQ((std::vector<std::string>{"model", "model_bool", "det", "det_bool"}), bool_layers);
    ZentEnc_ptr enc = zent_bmc_new_encoder(bdd_enc);
    encoders.push_back(enc);
    std::vector<std::string> layers;
    names = BaseEnc_get_committed_layer_names(BASE_ENC(enc));
    for (int i = 0; i < array_n(names); ++i) {
        layers.emplace_back(array_fetch(const char*, names, i));
    }
    // The new encoder keeps the order of the layers of bool_enc but drops the two with the _bool
    // suffix.
    EXPECT_EQ((std::vector<std::string>{"model", "det"}), layers);
    EXPECT_TRUE(ZentEnc_get_frozen_var_optimization(enc));
}

TEST_F(ZentBmc, LemmaListing) {
    state_var("x", boolean());
    state_var("y", boolean());
    zent_bmc_print_theory_lemmas(st, nullptr, 1);
    EXPECT_EQ("(no theory lemma available)\n", take_output());

    auto at = [&](const char* v, int t) { return ExprMgr_attime(exprs, qname(v), t, st); };
    node_ptr lemmas[] = {
        ExprMgr_or(exprs, at("x", 3), at("y", 0)), // span 3
        ExprMgr_or(exprs, at("x", 2), at("y", 2)), // span 0 at 2
        ExprMgr_or(exprs, at("x", 1), at("y", 2)), // span 1
        ExprMgr_or(exprs, at("x", 0), at("y", 0)), // span 0 at 0
    };
    node_ptr list = nullptr;
    // Consing puts each lemma in front, so going backwards leaves the list in array order.
    for (int i = 3; i >= 0; --i) {
        list = NodeMgr_cons(nodes, lemmas[i], list);
    }
    zent_bmc_print_theory_lemmas(st, list, 1);
    // The span is the distance between the earliest and latest time in a lemma. With the limit 1,
    // spans 0 and 1 are printed and span 3 is only counted. Within span 0 the lemma at time 0
    // comes before the one at time 2, although it is last in the list.
    std::string expected = "-- dumping 2 lemmas with timespan = 0\n1: " + shown(lemmas[3]) +
                           "\n2: " + shown(lemmas[1]) +
                           "\n-- dumping 1 lemmas with timespan = 1\n1: " + shown(lemmas[2]) +
                           "\n-- skipping 1 lemmas with timespan = 3\n";
    EXPECT_EQ(expected, take_output());
}

TEST_F(ZentBmc, NegationNormalForm) {
    state_var("p", boolean());
    state_var("q", boolean());
    EXPECT_EQ(shown(parse("!p | q")), shown(zent_bmc_make_nnf(st, parse("!(p & !q)"))));
}

} // namespace
