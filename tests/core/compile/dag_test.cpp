// Shared subexpressions in dumps: counting, naming, reuse and the written definitions.

#include "core/compile/compile_dag.h"
#include "tests/core/compile/flatten_env.h"

#include <algorithm>
#include <regex>
#include <vector>

namespace {

// Both tables live for the whole test, so counts and names from one dump carry over into the next
// until the test clears them. A test calls dump first and defines afterwards, because the
// definitions are written from what the conversions left in defs.
class DagTest : public FlattenEnv {
protected:
    void SetUp() override {
        FlattenEnv::SetUp();
        for (const char* var : {"a", "b", "c", "d", "x", "y"}) {
            state_var(var, boolean());
        }
        info = new_assoc();
        defs = new_assoc();
        // One test compares the hit count with an exact number, so counting has to start from zero
        // here.
        dag_hits = 0;
    }
    void TearDown() override {
        // This call works on both tables, so it comes before they are freed, and the base class is
        // torn down last because env is still needed here.
        Compile_destroy_dag_info(env, info, defs);
        free_assoc(info);
        free_assoc(defs);
        FlattenEnv::TearDown();
    }
    // The expressions as a dump writes them: counted first, then converted.
    std::vector<std::string> dump(const std::vector<node_ptr>& exprs) {
        // Counting runs over all the expressions before any is converted. In a single loop the
        // first expression would be converted with only its own counts, and a subexpression
        // repeated later would stay written out in it.
        for (node_ptr expr : exprs) {
            Compile_make_dag_info(env, expr, info);
        }
        std::vector<std::string> written;
        for (node_ptr expr : exprs) {
            written.push_back(shown(Compile_convert_to_dag(env, st, expr, info, defs)));
        }
        return written;
    }
    std::string defines() {
        test_support::CapturedFile out;
        Compile_write_dag_defines(env, out.get(), defs);
        return out.text();
    }
    hash_ptr info = nullptr;
    hash_ptr defs = nullptr;
};

TEST_F(DagTest, AConjunctionWrittenThreeTimesBecomesOneDefine) {
    // The conjunction a & b occurs once in each of the three expressions, which makes three uses.
    std::vector<std::string> written =
        dump({flat("(a & b) | c"), flat("(a & b) -> d"), flat("!(a & b)")});
    std::smatch match;
    // The number in the name is not fixed by the test, so the name is captured here and the later
    // expectations are built from it. The assertion stops the test on a mismatch, as there would
    // be no name to go on with.
    ASSERT_TRUE(std::regex_match(written[0], match, std::regex(R"(\((__expr[0-9]+) \| c\))")))
        << written[0];
    std::string name = match[1];
    EXPECT_EQ("(" + name + " -> d)", written[1]);
    EXPECT_EQ("!" + name, written[2]);
    EXPECT_EQ("-- Symbols introduced by the dumper:\nDEFINE " + name + " := (a & b) ;\n\n",
              defines());
    // Three occurrences are expected to give two hits, one fewer than the uses.
    EXPECT_EQ(2, dag_hits);
}

TEST_F(DagTest, TwiceIsNamedOnlyWhenDeep) {
    // Two uses leave a & b in place under the default settings, while the deeper (a & b) | c
    // further down is named after the same number of uses.
    std::vector<std::string> shallow = dump({flat("(a & b) | c"), flat("(a & b) -> d")});
    EXPECT_EQ("((a & b) | c)", shallow[0]);
    EXPECT_EQ("", defines());
    // The entries are destroyed while the tables still hold them, and only then are the tables
    // cleared. Without the reset, (a & b) | c, already counted once above, would come to three
    // uses, and its naming would no longer show the effect of depth.
    Compile_destroy_dag_info(env, info, defs);
    clear_assoc(info);
    clear_assoc(defs);
    std::vector<std::string> deep = dump({flat("((a & b) | c) & x"), flat("((a & b) | c) & y")});
    EXPECT_TRUE(std::regex_match(deep[0], std::regex(R"(\(__expr[0-9]+ & x\))"))) << deep[0];
    // The body keeps a & b written out, so only the outer disjunction got a name.
    EXPECT_NE(std::string::npos, defines().find(" := ((a & b) | c) ;"));
    // The counter threshold decides how often is often.
    Compile_destroy_dag_info(env, info, defs);
    clear_assoc(info);
    clear_assoc(defs);
    // With the threshold at 2, c & d is named after two uses, although it has the same shape as
    // the a & b that two uses left in place above.
    set_option("daggifier_counter_threshold", "2");
    std::vector<std::string> low = dump({flat("(c & d) | x"), flat("(c & d) -> y")});
    EXPECT_TRUE(std::regex_match(low[0], std::regex(R"(\(__expr[0-9]+ \| x\))"))) << low[0];
}

TEST_F(DagTest, TemporalFormulasAreNeverNamedButTheirOperandsMayBe) {
    node_ptr g = Compile_FlattenSexp(st, parse_ctl("AG (x & y)"), nullptr);
    // The same AG node is dumped three times, as often as the conjunction that gets a name in the
    // first test, yet only x & y inside it is replaced.
    std::vector<std::string> written = dump({g, g, g, flat("(x & y) | a"), flat("(x & y) | b")});
    std::smatch match;
    ASSERT_TRUE(std::regex_match(written[0], match, std::regex(R"(AG (__expr[0-9]+))")))
        << written[0];
    EXPECT_EQ(written[0], written[2]);
    EXPECT_EQ("(" + std::string(match[1]) + " | a)", written[3]);
}

// The bounds of bounded operators are numbers the reader wants in place, however often they
// occur.
TEST_F(DagTest, BoundsOfBoundedOperatorsStayInPlace) {
    // Over the six rows the bounds 1 and 2 occur in ten operators, and the rows are dumped
    // together so that these uses add up.
    const struct {
        const char* text;
        bool ltl;
    } rows[] = {
        {"EBG 1..2 a & EBF 1..2 b", false}, {"ABG 1..2 a | ABF 1..2 b", false},
        {"E [ a BU 1..2 b ]", false},       {"A [ a BU 1..2 b ]", false},
        {"F [1,2] a & G [1,2] b", true},    {"O [1,2] a | H [1,2] b", true},
    };
    std::vector<node_ptr> exprs;
    for (const auto& row : rows) {
        node_ptr parsed = row.ltl ? parse_ltl(row.text) : parse_ctl(row.text);
        exprs.push_back(Compile_FlattenSexp(st, parsed, nullptr));
    }
    std::vector<std::string> written = dump(exprs);
    for (size_t k = 0; k < written.size(); ++k) {
        // The reference is the flattened expression's own text, so a name put in place of a bound
        // or an operand would show as a difference.
        EXPECT_EQ(shown(exprs[k]), written[k]) << rows[k].text;
    }
    EXPECT_EQ("", defines());
}

TEST_F(DagTest, EqualExpressionsBeforeNormalisationShareADefinition) {
    // NodeMgr_new_node makes a separate node, while find gives the shared one for the same
    // content. Counted by address, the conjunction would have two uses here and one there. Only
    // when the two are counted as equal does it reach three uses.
    node_ptr unshared = NodeMgr_new_node(nodes, AND, qname("a"), qname("b"));
    node_ptr shared = find(AND, qname("a"), qname("b"));
    std::vector<std::string> written =
        dump({NodeMgr_new_node(nodes, NOT, unshared, nullptr), find(NOT, shared),
              NodeMgr_new_node(nodes, OR, unshared, qname("c"))});
    std::string text = defines();
    // The first and last positions agree when DEFINE occurs once, but also when it does not occur
    // at all, so the next check is needed to rule out an empty result.
    EXPECT_EQ(text.find("DEFINE"), text.rfind("DEFINE")) << text;
    EXPECT_NE(std::string::npos, text.find("DEFINE")) << text;
    EXPECT_EQ(written[0], written[1]);
}

TEST_F(DagTest, WithoutMapsTheExpressionIsOnlyNormalised) {
    node_ptr unshared =
        NodeMgr_new_node(nodes, AND, NodeMgr_new_node(nodes, NOT, qname("a"), nullptr), qname("b"));
    node_ptr converted = Compile_convert_to_dag(env, st, unshared, nullptr, nullptr);
    // The nodes themselves are compared, not their text: the result has to be the shared node that
    // find returns.
    EXPECT_EQ(find(AND, find(NOT, qname("a")), qname("b")), converted);
    // Counted but with nowhere to record definitions: nothing is named.
    for (int i = 0; i < 3; ++i) {
        Compile_make_dag_info(env, unshared, info);
    }
    EXPECT_EQ(converted, Compile_convert_to_dag(env, st, unshared, info, nullptr));
    // Function calls stay as they are.
    node_ptr call = find(NFUNCTION, qname("f"), find(CONS, converted, nullptr));
    // Here both tables are given, and the call still comes back as the same node.
    EXPECT_EQ(call, Compile_convert_to_dag(env, st, call, info, defs));
}

TEST_F(DagTest, OccurrencesAreLoggedWithTheDefinitions) {
    dump({flat("!(a & b)"), flat("(a & b) | c"), flat("x -> (a & b)")});
    // The level is raised only around the writing of the definitions and put back afterwards. The
    // text returned by defines is dropped, as only the log matters here.
    set_option("verbose_level", "1");
    std::string log = logged([&] { defines(); });
    set_option("verbose_level", "0");
    // The use count (three) plus one.
    EXPECT_EQ("-- occurrences: 4\n", log);
}

} // namespace
