// The tableaux one operator at a time (constants, variables, inputs at the last time, loops),
// the past depth, the shared memo, the errors, and the tableau tests: their files read back by
// the model reader and every claim proved by the BDD LTL checker.

#include "core/bmc/bmc_conv.h"
#include "core/bmc/bmc_tableau.h"
#include "core/bmc/bmc_test.h"
#include "core/ltl/ltl.h"
#include "core/prop/PropDb.h"
#include "tests/core/bmc/bmc_env.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Calls the tableau builders directly on a small model and compares their result with an
// expression built by hand from at().
class BmcTableauTest : public BmcEnv {
public:
    // Gives the expression of a variable at time t, the leaf from which the expected tableaux are
    // built.
    be_ptr at(const char* name, int t) { return BeEnc_name_to_timed(be_enc, expanded(name), t); }
    std::string raised(const std::function<void()>& action) { return error_of(action); }
};

// The depth is the deepest nesting of past operators, not their number: Y p & H q has two side by
// side and gives 1, while p S (q S r) nests them and gives 2. Future operators add nothing, so X p
// gives 0 and p U Y q gives 1.
TEST_F(BmcTableauTest, PastDepth) {
    ASSERT_NO_FATAL_FAILURE(
        load_bmc_model("MODULE main\nVAR p : boolean; q : boolean; r : boolean;\n"));
    struct Case {
        const char* text;
        int tau;
    } cases[] = {{"p S (q S r)", 2}, {"Y p & H q", 1},   {"X p", 0},
                 {"p U Y q", 1},     {"Z (O (H p))", 3}, {"TRUE", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.tau, Bmc_TableauPLTL_tau(wff(c.text))) << c.text;
    }
    // One past operator at any depth, even below a future one, makes a formula no longer pure
    // future.
    EXPECT_TRUE(isPureFuture(wff("p U (X q V G r)")));
    EXPECT_FALSE(isPureFuture(wff("p U Y q")));
    EXPECT_FALSE(isPureFuture(wff("X (H p)")));
}

// EXPECT_EQ on a be_ptr compares handles, not meaning. An expected value must therefore be built
// into the very same node, which is why the nesting and order of the Be_Or and Be_And calls below
// matter.
TEST_F(BmcTableauTest, OperatorsAtTheEdgesOfThePath) {
    ASSERT_NO_FATAL_FAILURE(load_bmc_model("MODULE main\nVAR p : boolean; q : boolean;\n"
                                           "IVAR i : boolean;\n"));
    Be_Manager_ptr mgr = be_mgr();
    be_ptr no = Be_Falsity(mgr);
    int none = BMC_NO_LOOPBACK;
    // Loop-free paths.
    EXPECT_EQ(at("p", 0), BmcInt_Tableau_GetAtTime(be_enc, wff("F p"), 0, 0, none));
    // A finite path without a loop says nothing about the times after k, so G p can't be witnessed
    // and is false whatever p is.
    EXPECT_EQ(no, BmcInt_Tableau_GetAtTime(be_enc, wff("G p"), 0, 3, none));
    // Time 2 is the last one here and has no successor, so X p is false there.
    EXPECT_EQ(no, BmcInt_Tableau_GetAtTime(be_enc, wff("X p"), 2, 2, none));
    // An input belongs to the step leaving a state, and no step leaves the last time. Both i and
    // !i are false there, so the tableau of a negated input is not the negation of the input's
    // tableau.
    EXPECT_EQ(no, BmcInt_Tableau_GetAtTime(be_enc, wff("i"), 2, 2, none));
    EXPECT_EQ(no, BmcInt_Tableau_GetAtTime(be_enc, wff("!i"), 2, 2, none));
    // Time 1 still has a step to time 2, so the input is read as usual.
    EXPECT_EQ(at("i", 1), BmcInt_Tableau_GetAtTime(be_enc, wff("i"), 1, 2, none));
    // At the last time p U q can't be postponed any further and reduces to q.
    EXPECT_EQ(at("q", 2), BmcInt_Tableau_GetAtTime(be_enc, wff("p U q"), 2, 2, none));
    EXPECT_EQ(Be_Or(mgr, at("p", 1), at("p", 2)),
              BmcInt_Tableau_GetAtTime(be_enc, wff("F p"), 1, 2, none));
    // On a lasso the time after k - 1 is l.
    EXPECT_EQ(at("p", 1), BmcInt_Tableau_GetAtTime(be_enc, wff("X p"), 3, 4, 1));
    // The past tableau: H p at 0 is p at 0, O p at 2 is p at 2, 1 or 0.
    EXPECT_EQ(at("p", 0), Bmc_TableauPLTL_GetTableau(be_enc, wff("H p"), 3, none));
    // The two X move the evaluation from time 0 to time 2, and O p then looks back over times 2, 1
    // and 0, in the order the disjunction is nested.
    EXPECT_EQ(Be_Or(mgr, Be_Or(mgr, at("p", 2), at("p", 1)), at("p", 0)),
              Bmc_TableauPLTL_GetTableau(be_enc, wff("X X O p"), 3, none));
    // Time 0 has no predecessor: Y is false there and Z is true, the one point where the two
    // differ.
    EXPECT_EQ(no, Bmc_TableauPLTL_GetTableau(be_enc, wff("Y p"), 3, none));
    EXPECT_EQ(Be_Truth(mgr), Bmc_TableauPLTL_GetTableau(be_enc, wff("Z p"), 3, none));
    EXPECT_EQ(no, Bmc_TableauPLTL_GetTableau(be_enc, wff("G p"), 3, none));
    // k = 3, l = 1 and past depth 1: virtual time 4 reads time 2, virtual time 3 time 1.
    EXPECT_EQ(Be_And(mgr, at("p", 2), at("q", 1)),
              Bmc_TableauPLTL_GetTableau(be_enc, wff("X X X X (p & Y q)"), 3, 1));
    // All loopbacks at bound 0 is the loop-free tableau; a propositional formula without
    // justice builds no loop case when optimised.
    node_ptr f = wff("p U q");
    // A loopback must lie below the bound, so at bound 0 there is none to choose and only the
    // loop-free case is left.
    EXPECT_EQ(Bmc_Tableau_GetNoLoop(be_fsm(), f, 0),
              Bmc_Tableau_GetLtlTableau(be_fsm(), f, 0, BMC_ALL_LOOPBACKS));
    set_bmc_optimized_tableau(opts);
    node_ptr propositional = wff("p & !q");
    EXPECT_EQ(Bmc_Tableau_GetNoLoop(be_fsm(), propositional, 3),
              Bmc_Tableau_GetLtlTableau(be_fsm(), propositional, 3, BMC_ALL_LOOPBACKS));
    // The all-time tableau of a pure-future formula covers times 0 .. k - 1.
    EXPECT_EQ(Be_And(mgr, Be_And(mgr, Be_Truth(mgr), at("p", 0)), at("p", 1)),
              Bmc_TableauPLTL_GetAllTimeTableau(be_enc, wff("p"), 2));
}

TEST_F(BmcTableauTest, OneMemoForBothTableaux) {
    ASSERT_NO_FATAL_FAILURE(load_bmc_model("MODULE main\nVAR p : boolean; q : boolean;\n"));
    node_ptr f = wff("G (p -> F q)");
    // The negation normal form removes the implication, which the builders reject as an error.
    f = Wff2Nnf(env, f);
    be_ptr first = BmcInt_Tableau_GetAtTime(be_enc, f, 0, 3, 1);
    EXPECT_EQ(first, BmcInt_Tableau_GetAtTime(be_enc, f, 0, 3, 1));
    EXPECT_EQ(first, Bmc_TableauPLTL_GetTableau(be_enc, f, 3, 1));
    // The other way round from the case above: the past formula goes through the PLTL builder
    // first and through the general entry point second, and both must give one handle.
    node_ptr past = Wff2Nnf(env, wff("p U Y q"));
    be_ptr by_pltl = Bmc_TableauPLTL_GetTableau(be_enc, past, 3, BMC_NO_LOOPBACK);
    EXPECT_EQ(by_pltl, Bmc_Tableau_GetNoLoop(be_fsm(), past, 3));
}

// The bad nodes are put together with find, so they reach the builders without the normal form
// step, which would rewrite the implication. The last case negates x, whose range 0..3 isn't
// boolean.
TEST_F(BmcTableauTest, Errors) {
    ASSERT_NO_FATAL_FAILURE(load_bmc_model("MODULE main\nVAR p : boolean; x : 0..3;\n"));
    node_ptr p = expanded("p");
    struct Case {
        std::function<void()> action;
        const char* message;
    } cases[] = {
        {[&] { BmcInt_Tableau_GetAtTime(be_enc, find(EX, p), 0, 2, BMC_NO_LOOPBACK); },
         "Unexpected CTL operator, node type 170\n"},
        {[&] { BmcInt_Tableau_GetAtTime(be_enc, find(IMPLIES, p, p), 0, 2, BMC_NO_LOOPBACK); },
         "'Implies' should had been nnf-ed away!\n"},
        {[&] { Bmc_TableauPLTL_GetTableau(be_enc, find(EBF, p), 2, BMC_NO_LOOPBACK); },
         "Unexpected operator, node type 180"},
        {[&] { BmcInt_Tableau_GetAtTime(be_enc, find(NOT, expanded("x")), 0, 2, 0); },
         "Unexpected scalar or undefined node\n"},
    };
    for (const Case& c : cases) {
        // The message is searched for as a part of the error text, so other text may stand around
        // it.
        std::string error = raised(c.action);
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.message << ": " << error;
    }
}

// The tableau tests number their properties and append to their files across calls. The reset on
// both sides keeps one test's claims out of the next one's files and counts.
class BmcTableauFilesTest : public BmcFilesEnv {
protected:
    void SetUp() override {
        BmcFilesEnv::SetUp();
        Bmc_TestReset();
    }
    void TearDown() override {
        Bmc_TestReset();
        BmcFilesEnv::TearDown();
    }

public:
    // The formulas of the file's LTLSPECs.
    static std::vector<std::string> formulas(const std::string& text) {
        // The marker "LTLSPEC \n" is 9 characters long and the formula is the whole line after it.
        // In "LTLSPEC \nX(a)\n" the formula starts at 9, the newline is at 13, and 4 characters
        // are taken. Without a final newline substr stops at the end of the text.
        std::vector<std::string> result;
        for (size_t at = text.find("LTLSPEC \n"); at != std::string::npos;
             at = text.find("LTLSPEC \n", at + 1)) {
            size_t start = at + 9;
            result.push_back(text.substr(start, text.find('\n', start) - start));
        }
        return result;
    }
};

// No initial state or transition is constrained, so a claim proved on these variables holds on
// every path.
const char* const free_model = "MODULE main\nVAR a : boolean; b : boolean; c : boolean;\n";

TEST_F(BmcTableauFilesTest, EveryClaimOfTheNormalModeHolds) {
    ASSERT_NO_FATAL_FAILURE(load_bmc_model(free_model));
    // The fixed seed makes the random formulas repeat from run to run.
    std::srand(7);
    int written = 0;
    // Nine classes, three bounds and three loopbacks give 81 claims, and the fixed formula below
    // makes 82. For k = 1 the loopbacks 0 and k - 1 coincide, but each call still writes its own
    // claim.
    for (int wff_class = 0; wff_class <= 8; ++wff_class) {
        for (int k : {1, 2, 3}) {
            for (int l : {BMC_NO_LOOPBACK, 0, k - 1}) {
                // Classes 5 to 8 always allow past operators; the lower ones do so only when class
                // and bound have the same parity, so class 0 does at k = 2 alone. Bound 2 also
                // forces the PLTL tableau, so claims from both settings end up in the file.
                bool past = (wff_class + k) % 2 == 0 || wff_class >= 5;
                (k == 2) ? set_bmc_force_pltl_tableau(opts) : unset_bmc_force_pltl_tableau(opts);
                EXPECT_EQ(0,
                          Bmc_Test_test_tableau(env, nullptr, wff_class, 1, 2, past, false, k, l));
                ++written;
            }
        }
    }
    unset_bmc_force_pltl_tableau(opts);
    // A formula that is given, not null, is used in place of a generated one.
    EXPECT_EQ(0, Bmc_Test_test_tableau(env, Wff2Nnf(env, wff("X X a")), 0, 0, 0, false, false, 2,
                                       BMC_NO_LOOPBACK));
    ++written;
    std::string text = read(BMC_TEST_TABLEAU_FILE);
    // Position 0 means the file must begin with the declarations. The missing loopback is printed
    // as X.
    EXPECT_EQ(0u, text.find("MODULE main\nVAR\n" + p("a") + ": boolean;\n" + p("b") +
                            ": boolean;\n" + p("c") +
                            ": boolean;\n\n\n"
                            "-- Property 0 (k=1, l=X, max_depth=1, max_conns=2): \nLTLSPEC \n"))
        << text;
    EXPECT_NE(std::string::npos, text.find("-- Property 1 (k=1, l=0, max_depth=1, max_conns=2): "));
    // Two of the closing parentheses belong to the X operators; the third closes the claim around
    // the formula.
    EXPECT_NE(std::string::npos, text.find("X(X(" + p("a") + ")))\n"));
    std::vector<std::string> claims = formulas(text);
    // Checked before the proofs, since a claim missing from the file would otherwise go unnoticed.
    ASSERT_EQ((size_t)written, claims.size());
    // The file is a model of its own; the BDD checker proves every claim.
    ASSERT_NO_FATAL_FAILURE(load_bmc_model(text));
    int proved = 0;
    for (int i = 0; i < (int)claims.size(); ++i) {
        // Properties are stored in file order, so index i also picks the matching text in claims
        // for the failure message.
        Prop_ptr prop = PropDb_get_prop_at_index(db(), i);
        ASSERT_NE(nullptr, prop);
        EXPECT_EQ("no error", error_of([&] { Ltl_CheckLtlSpec(env, prop); })) << claims[(size_t)i];
        EXPECT_EQ(Prop_True, Prop_get_status(prop)) << claims[(size_t)i];
        proved += Prop_get_status(prop) == Prop_True;
    }
    EXPECT_EQ(written, proved);
}

// In this mode each call writes one claim to the BMC file and one to the BDD file, and the two are
// compared as text.
TEST_F(BmcTableauFilesTest, CrossComparisonFilesAndGeneratedShapes) {
    ASSERT_NO_FATAL_FAILURE(load_bmc_model(free_model));
    std::srand(11);
    EXPECT_EQ(0, Bmc_Test_test_tableau(env, nullptr, 0, 2, 2, true, true, 3, 1));
    EXPECT_EQ(0, Bmc_Test_test_tableau(env, nullptr, 3, 2, 2, true, true, 2, BMC_NO_LOOPBACK));
    std::string bmc = read(BMC_TEST_TABLEAU_BMC_FILE);
    std::string bdd = read(BMC_TEST_TABLEAU_BDD_FILE);
    std::vector<std::string> bmc_claims = formulas(bmc);
    std::vector<std::string> bdd_claims = formulas(bdd);
    ASSERT_EQ(2u, bmc_claims.size());
    ASSERT_EQ(2u, bdd_claims.size());
    // With k = 3 and l = 1 the loop is k - l = 2 steps long, so on it a variable equals its own
    // value two steps later. The leading X below starts this condition at time 1, where the loop
    // begins.
    auto same = [&](const char* v) { return "(" + p(v) + " <-> X(X(" + p(v) + ")))"; };
    EXPECT_EQ("(X(G(((" + same("a") + " & " + same("b") + ") & " + same("c") + "))) -> " +
                  bmc_claims[0] + ")",
              bdd_claims[0]);
    // Without a loopback there is no loop condition to assume, so both files carry the same claim.
    EXPECT_EQ(bmc_claims[1], bdd_claims[1]);
    EXPECT_NE(std::string::npos, bdd.find("-- Property 1 (k=2, l=X, max_depth=2, max_conns=2)"));
    // A reset starts the files anew.
    Bmc_TestReset();
    EXPECT_EQ(0, Bmc_Test_test_tableau(env, nullptr, 0, 1, 1, false, true, 1, 0));
    EXPECT_EQ(1u, formulas(read(BMC_TEST_TABLEAU_BMC_FILE)).size());

    // Without past operators none appears; with max_depth and max_conns 0 at most one operator.
    for (int round = 0; round < 200; ++round) {
        std::string text = bmc_test_bexpr_output(be_enc, bmc_test_gen_wff(be_enc, 3, 3, false));
        // Unary operators are printed as a letter and a parenthesis, binary ones between spaces,
        // hence the two forms of search text.
        for (const char* op : {"Y(", "O(", "H(", " S ", " T "}) {
            EXPECT_EQ(std::string::npos, text.find(op)) << text;
        }
        std::string small = bmc_test_bexpr_output(be_enc, bmc_test_gen_wff(be_enc, 0, 0, true));
        // The operators are counted by their opening parentheses: (a & b) and X(a) each have one,
        // a plain variable none.
        int operators = 0;
        for (char c : small) {
            operators += c == '(';
        }
        EXPECT_LE(operators, 1) << small;
    }
}

TEST_F(BmcTableauFilesTest, AFileThatCannotBeOpenedIsAnError) {
    ASSERT_NO_FATAL_FAILURE(load_bmc_model(free_model));
    // A directory in place of the file makes opening it for writing fail whatever the user's
    // permissions are, so the test also works for root.
    ASSERT_EQ(0, mkdir(BMC_TEST_TABLEAU_FILE, 0700));
    std::string error =
        error_of([&] { Bmc_Test_test_tableau(env, nullptr, 1, 1, 1, false, false, 1, 0); });
    EXPECT_NE(std::string::npos, error.find("\"Bmc_TestTableau.smv\" (Is a directory)")) << error;
}

} // namespace
