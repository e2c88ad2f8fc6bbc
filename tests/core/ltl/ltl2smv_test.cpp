// The tableau modules of LTL formulas: names, definitions, constraints and justice.

#include "core/ltl/ltl2smv/ltl2smv.h"
#include "tests/core/compile/flatten_env.h"

#include <string>
#include <vector>

namespace {

// Checks modules as printed text: a test hands a formula to ltl2smv, and statements() turns the
// returned MODULE node into lines that are compared whole, or counted with count() and declared().
class Ltl2SmvTest : public FlattenEnv {
public:
    // The module's statements, one line each: the kind, then the declarations or the expression.
    std::vector<std::string> statements(node_ptr module) {
        std::vector<std::string> lines;
        EXPECT_EQ(MODULE, node_get_type(module));
        for (node_ptr body = cdr(module); body != nullptr; body = cdr(body)) {
            node_ptr s = car(body);
            switch (node_get_type(s)) {
            case VAR: {
                std::string line = "VAR";
                // The declarations of one VAR statement share a line, so a statement with two
                // variables yields a single "VAR" line. That is why declared() counts variables
                // and not lines.
                for (node_ptr d = car(s); d != nullptr; d = cdr(d)) {
                    EXPECT_EQ(BOOLEAN, node_get_type(cdr(car(d))));
                    line += " " + shown(car(car(d))) + " : boolean;";
                }
                lines.push_back(line);
                break;
            }
            case DEFINE: {
                std::string line = "DEFINE";
                for (node_ptr d = car(s); d != nullptr; d = cdr(d)) {
                    line += " " + shown(car(car(d))) + " := " + shown(cdr(car(d))) + ";";
                }
                lines.push_back(line);
                break;
            }
            case INIT:
                lines.push_back("INIT " + shown(car(s)));
                break;
            case TRANS:
                lines.push_back("TRANS " + shown(car(s)));
                break;
            case JUSTICE:
                lines.push_back("JUSTICE " + shown(car(s)));
                break;
            default:
                // An unexpected statement fails the test and adds no line; the walk goes on to the
                // next one.
                ADD_FAILURE() << "statement of type " << node_get_type(s);
            }
        }
        return lines;
    }
    std::string module_name(node_ptr module) { return shown(car(car(module))); }
    int count(const std::vector<std::string>& lines, const std::string& prefix) {
        int n = 0;
        for (const std::string& line : lines) {
            // rfind with position 0 can match only at the start of the line, so this is a prefix
            // test.
            n += line.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return n;
    }
    int declared(const std::vector<std::string>& lines) {
        int n = 0;
        for (const std::string& line : lines) {
            if (line.rfind("VAR", 0) == 0) {
                for (char c : line) {
                    // There is one colon per declaration. DEFINE lines have colons in their ":="
                    // as well, which is why the VAR check comes first.
                    n += c == ':' ? 1 : 0;
                }
            }
        }
        return n;
    }
    // True if one of these translation entries is still in the environment. Both a finished
    // translation and a refused one must remove them.
    bool keys_left() {
        for (const char* key : {"l2sDefDecl", "l2sTraDecl", "l2sIniDecl", "l2sJusDecl",
                                "l2sVarDecl", "l2sE2N", "l2sUPN", "l2sSN"}) {
            if (BrannocEnv_has_value(env, key)) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(Ltl2SmvTest, EventuallyGivesTheUntilAndItsNext) {
    node_ptr module = ltl2smv(env, 0, parse_ltl("F p"));
    EXPECT_EQ("ltl_spec_0", module_name(module));
    // F p means p now or F p in the next state. Name 0 is the formula and variable 1 its value in
    // the next state, which TRANS enforces. JUSTICE rules out a run that keeps promising p and
    // never reaches it.
    std::vector<std::string> expected = {
        "VAR LTL_0_SPECF_1 : boolean;",
        "DEFINE LTL_0_SPECF_0 := (p | LTL_0_SPECF_1);",
        "TRANS next(LTL_0_SPECF_0) = LTL_0_SPECF_1",
        "JUSTICE (!LTL_0_SPECF_0 | p)",
        "INIT LTL_0_SPECF_0",
    };
    EXPECT_EQ(expected, statements(module));
    EXPECT_FALSE(keys_left());
    EXPECT_EQ("ltl_spec_7", module_name(ltl2smv(env, 7, parse_ltl("F p"))));
}

TEST_F(Ltl2SmvTest, PastOperatorsStartFalse) {
    std::vector<std::string> lines = statements(ltl2smv(env, 2, parse_ltl("O p")));
    // Here variable 1 says that O p held one state earlier, so TRANS carries name 0 forward into
    // it. The first state has no past, hence the INIT to FALSE, and nothing is left to be
    // fulfilled later, hence no JUSTICE.
    std::vector<std::string> expected = {
        "VAR LTL_2_SPECF_1 : boolean;",
        "DEFINE LTL_2_SPECF_0 := (p | LTL_2_SPECF_1);",
        "TRANS LTL_2_SPECF_0 = next(LTL_2_SPECF_1)",
        "INIT LTL_2_SPECF_1 = FALSE",
        "INIT LTL_2_SPECF_0",
    };
    EXPECT_EQ(expected, lines);
}

TEST_F(Ltl2SmvTest, NegatedUntilHasNoJustice) {
    std::vector<std::string> lines = statements(ltl2smv(env, 0, parse_ltl("!(p U q)")));
    // A justice constraint forces a promised q to arrive. Under the negation the until is not
    // promised, so there is nothing to force.
    EXPECT_EQ(0, count(lines, "JUSTICE"));
    EXPECT_EQ(1, count(lines, "DEFINE"));
    EXPECT_EQ("INIT !LTL_0_SPECF_0", lines.back());
}

TEST_F(Ltl2SmvTest, RepeatedSubformulasShareOneName) {
    std::vector<std::string> once = statements(ltl2smv(env, 0, parse_ltl("p U q")));
    std::vector<std::string> twice =
        statements(ltl2smv(env, 0, parse_ltl("(p U q) & (r | (p U q))")));
    EXPECT_EQ(declared(once), declared(twice));
    EXPECT_EQ(count(once, "JUSTICE"), count(twice, "JUSTICE"));
    EXPECT_EQ(count(once, "TRANS"), count(twice, "TRANS"));
    // X (p U q) is the until's own next variable. The left operand is named first, so the
    // next node takes 0 and the until 1.
    std::vector<std::string> next =
        statements(ltl2smv(env, 0, parse_ltl("X (p U q) | (p U q)")));
    EXPECT_EQ(1, declared(next));
    EXPECT_EQ("VAR LTL_0_SPECF_0 : boolean;", next.front());
    std::vector<std::string> swapped =
        statements(ltl2smv(env, 0, parse_ltl("(p U q) | X (p U q)")));
    // Now the until is named first and takes 0, which leaves 1 for the next node.
    EXPECT_EQ(1, declared(swapped));
    EXPECT_EQ("VAR LTL_0_SPECF_1 : boolean;", swapped.front());
}

TEST_F(Ltl2SmvTest, SingleJusticeFoldsTheEventualities) {
    std::vector<std::string> lines =
        statements(ltl2smv_single_justice(env, 0, parse_ltl("F p & F q")));
    EXPECT_EQ(1, count(lines, "JUSTICE"));
    EXPECT_EQ(1, count(lines, "JUSTICE LTL_0_SPECF__one_fairness"));
    // Names 0 to 3 go to the two formulas and their next variables, so the two variables added for
    // the fold are 4 and 5.
    EXPECT_EQ(1, count(lines,
                       "DEFINE LTL_0_SPECF__one_fairness := (LTL_0_SPECF_4 & LTL_0_SPECF_5);"));
    std::vector<std::string> plain = statements(ltl2smv(env, 0, parse_ltl("F p & F q")));
    EXPECT_EQ(2, count(plain, "JUSTICE"));
    EXPECT_EQ(declared(plain) + 2, declared(lines));
    EXPECT_FALSE(keys_left());
}

// V and T reach the translator only when built by hand (the reader rewrites them): they are
// refused through the error manager, naming the operator, and leave no translation state.
TEST_F(Ltl2SmvTest, ReleasesAndTriggeredAreRefused) {
    node_ptr p = atom("p");
    node_ptr q = atom("q");
    std::string released = error_of([&] { ltl2smv(env, 0, find(V, p, q)); });
    EXPECT_NE(std::string::npos, released.find("the LTL operator V (releases) is not supported"))
        << released;
    // The operator sits below a negation, so the refusal has to work for an operand as well as for
    // the whole formula.
    std::string triggered = error_of([&] { ltl2smv(env, 0, find(NOT, find(T, p, q))); });
    EXPECT_NE(std::string::npos, triggered.find("the LTL operator T (triggered) is not supported"))
        << triggered;
    EXPECT_FALSE(keys_left());
}

} // namespace
