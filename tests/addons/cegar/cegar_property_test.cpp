// The refinement loop's options and the abstraction of property formulas into the manager's
// predicates and mirrors.

#include "tests/addons/abstraction/abstraction_env.h"

#include "addons/src/addons/cegar/cegar.h"
#include "core/compile/PredicateNormaliser.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "quarl/mm.h"
#include "core/wff/expr_mgr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test builds this model, passes formulas parsed over it to abstract_property, and compares
// the outcome with the predicate and mirror lists of the shared abstraction manager or with the
// printed abstract formula. Predicates and mirrors accumulate in that manager for the length of a
// test, so the order of calls within a test matters. Error and output checks read captured text
// that each take call empties.
const char* const kCegarModel = "MODULE main\n"
                                "VAR\n"
                                "  x : 0..7;\n"
                                "  b : boolean;\n"
                                "  c : boolean;\n"
                                "ASSIGN\n"
                                "  init(x) := 0;\n"
                                "  next(x) := (x + 2) mod 8;\n";

class CegarPropertyTest : public AbstractionEnv {
protected:
    void SetUp() override {
        AbstractionEnv::SetUp();
        build(kCegarModel);
        // Created from st once the model is built, and destroyed in TearDown before the base
        // fixture is torn down.
        normaliser = PredicateNormaliser_create(st);
    }
    void TearDown() override {
        PredicateNormaliser_destroy(normaliser);
        AbstractionEnv::TearDown();
    }

public:
    node_ptr abstracted(node_ptr formula) { return abstract_property(mgr(), normaliser, formula); }
    node_ptr abstracted(const char* text) { return abstracted(expr(text)); }
    // A temporal operator over a state formula.
    node_ptr temporal(int type, const char* text) {
        // The right child stays null because the operators used here, AG, AF and G, are unary.
        auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
        return NodeMgr_find_node(nodes, type, expr(text), nullptr);
    }
    std::string abstract_text(node_ptr node) {
        // Abstract formulas are printed with the abstract environment's printer. The returned
        // buffer belongs to the caller, so it is copied into a string before being freed.
        char* printed = sprint_node((MasterPrinter_ptr)BrannocEnv_get_value(abs_env(), ENV_WFF_PRINTER), node);
        std::string result = printed;
        MMfree(printed);
        return result;
    }
    std::string var_text(const char* pred) {
        // Looks the variable up by its concrete predicate, so expectations need not spell out the
        // name it was given.
        return abstract_text(AbstractionMgr_get_abstract_variable(mgr(), expr(pred)));
    }
    PredicateNormaliser_ptr normaliser = nullptr;
};

TEST_F(CegarPropertyTest, AtomsBecomePredicatesAndMirrors) {
    struct Row {
        int op;
        const char* formula;
        int predicates;
        int mirrors;
    };
    // Cumulative: a predicate or mirror met again is not added twice.
    const Row rows[] = {
        {AG, "x < 4 -> b", 1, 1},
        {AG, "b | x < 4", 1, 1},
        {AF, "x = 2 & !c", 2, 2},
        {G, "b xor (x = 2)", 2, 2},
    };
    // Row one adds x < 4 as predicate and b as mirror, and row two reuses both. Row three adds x =
    // 2 and c, giving 2 and 2, and row four meets only known atoms.
    for (const Row& row : rows) {
        abstracted(temporal(row.op, row.formula));
        EXPECT_EQ(row.predicates, NodeList_get_length(abstractionmgr_get_predicates(mgr())))
            << row.formula;
        EXPECT_EQ(row.mirrors, NodeList_get_length(abstractionmgr_get_mirrors(mgr())))
            << row.formula;
    }
    // The operator and the connective survive; only the atom x < 4 changes its text, while the
    // mirror of b prints as b.
    node_ptr result = abstracted(temporal(AG, "x < 4 -> b"));
    EXPECT_EQ("AG (" + var_text("x < 4") + " -> b)", abstract_text(result));
}

TEST_F(CegarPropertyTest, CaseWithoutDefaultIsItsValue) {
    // Drops earlier messages so that the next check sees only those of this abstraction.
    take_errors();
    node_ptr result = abstracted("case b : x < 4; esac");
    EXPECT_NE(std::string::npos, take_errors().find("CASE has no explicit default condition\n"));
    // The condition b leaves no trace in the result, which is the abstract variable of the single
    // branch's value.
    EXPECT_EQ(var_text("x < 4"), abstract_text(result));
    // A TRUE condition counts as the explicit default, so no message is expected.
    abstracted("case TRUE : c; esac");
    EXPECT_EQ("", take_errors());
}

TEST_F(CegarPropertyTest, InvalidNodesAreInternalErrors) {
    NodeMgr_ptr nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    EXPECT_TRUE(raises([&] { cegar_arity(env, NFUNCTION); }));
    EXPECT_NE(std::string::npos, take_errors().find("reached invalid code"));
    node_ptr none[1] = {nullptr};
    EXPECT_TRUE(raises([&] { make_term(env, TRUE, none, 0); }));
    EXPECT_NE(std::string::npos, take_errors().find("reached invalid code"));
    // A list of Boolean formulas has no abstraction.
    node_ptr list = NodeMgr_cons(nodes, expr("b"), NodeMgr_cons(nodes, expr("c"), nullptr));
    EXPECT_TRUE(raises([&] { abstract_property(mgr(), normaliser, list); }));
    EXPECT_NE(std::string::npos, take_errors().find("reached invalid code"));
}

TEST_F(CegarPropertyTest, OptionsAndSupportPrinting) {
    CegarOpts defaults = Cegar_get_default(opts);
    EXPECT_EQ(CEGAR_REFINEMENT_ITP, defaults.method);
    set_option(CEGAR_REFINEMENT, "uc");
    EXPECT_EQ(CEGAR_REFINEMENT_UC, Cegar_get_opts(opts).method);
    // Empties the captured output, so the empty string expected next shows that a null BDD prints
    // nothing.
    take_output();
    debug_print_bdd_support(env, nullptr);
    EXPECT_EQ("", take_output());
    auto enc = (BddEnc_ptr)BrannocEnv_get_value(env, ENV_BDD_ENCODER);
    auto dd = (DDMgr_ptr)BrannocEnv_get_value(env, ENV_DD_MGR);
    // The test owns this BDD and frees it after printing. Support ignores polarity, so b & !c is
    // listed as b & c.
    bdd_ptr f = BddEnc_expr_to_bdd(enc, expr("b & !c"), nullptr);
    debug_print_bdd_support(env, f);
    bdd_free(dd, f);
    EXPECT_EQ("bdd support = (b & c)\n", take_output());
}

} // namespace
