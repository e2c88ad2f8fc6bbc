// The bit literal's log form, the clause shorthands of every sink and the
// sink into the main engine.
#include "tests/zentrov/theory/bv/bv_testing.h"

#include "zentrov/theory/bv/bvlit.h"

#include <sstream>

namespace {

using namespace bvtesting;
using zent::bv::eager::EagerClauseSink;

std::string log_form(const BvLitList& bits) {
    std::ostringstream out;
    out << zent::bv::outbits{bits};
    return out.str();
}

// Index 0 of a list is the least significant bit, so {1, -3, 5} is printed from its end. Constants
// and the undefined literal appear as plain numbers, and an empty list keeps a single space
// between the brackets.
TEST(BvLit, LogFormListsTheMostSignificantBitFirst) {
    struct Case {
        BvLitList bits;
        const char* text;
    };
    const Case cases[] = {
        {{1, -3, 5}, "[ 5, -3, 1 ]"},
        {{-1}, "[ -1 ]"},
        {{}, "[ ]"},
        {{0, 12}, "[ 12, 0 ]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(log_form(c.bits), c.text);
    }
    // Negation is a sign change throughout the code, which works for constants because they are 1
    // and -1. The undefined literal 0 is its own negation, so it can't stand for a bit.
    EXPECT_EQ(l_true, 1);
    EXPECT_EQ(l_false, -1);
    EXPECT_EQ(l_undef, 0);
    EXPECT_EQ(-l_true, l_false);
}

TEST(ClauseSink, ShorthandsWriteTheLiteralsAsGiven) {
    RecordingSink sink;
    // Leftover literals are planted here to show that a shorthand starts its clause afresh: the
    // first recorded clause is {4, 4}, without 7, 8 or 9.
    sink.current_clause = {7, 8, 9};
    sink.clause(4, 4);
    // Constants, duplicates and complementary pairs all reach the recording sink unchanged;
    // dropping constants is left to the sink into the engine.
    sink.clause(-2, l_true, 2);
    sink.clause(l_false, 3, -3, 3);
    ASSERT_EQ(sink.clauses.size(), 3u);
    EXPECT_EQ(sink.clauses[0], (BvLitList{4, 4}));
    EXPECT_EQ(sink.clauses[1], (BvLitList{-2, l_true, 2}));
    EXPECT_EQ(sink.clauses[2], (BvLitList{l_false, 3, -3, 3}));
    EXPECT_TRUE(sink.current_clause.empty());
    // The base ignores a logger and a termination test.
    zent::Logger logger;
    zent::TerminationTest test;
    sink.set_logger(&logger);
    sink.set_termination_test(&test);
}

// The member order matters: the engine is built from the addresses of config and tm, and the sink
// from that of the engine.
struct CapturingFixture {
    CapturingFixture() : engine(&config.dpll, &tm), sink(&engine) {}
    zent::Configuration config;
    TermManager tm;
    CapturingEngine engine;
    EagerClauseSink sink;
};

TEST(EagerClauseSink, AtomsAreEngineVariablesShiftedByTwo) {
    CapturingFixture f;
    // Atoms start at 2 because 0 is the undefined literal and 1 is the true constant. Engine
    // variable 0 is therefore atom 2.
    EXPECT_EQ(f.sink.new_atom(), 2);
    EXPECT_EQ(f.sink.new_atom(), 3);
    EXPECT_EQ(f.engine.num_vars(), 2);
    while (f.engine.num_vars() < 10) {
        f.sink.new_atom();
    }
    // The constant false is dropped. Atom 7 is variable 5, whose positive engine literal is 2 * 5
    // = 10; -9 is variable 7 negated, giving 2 * 7 + 1 = 15.
    f.sink.current_clause = {l_false, 7, -9};
    f.sink.add_clause();
    ASSERT_EQ(f.engine.added.size(), 1u);
    EXPECT_EQ(f.engine.added[0], (std::vector<zent::dpll::Lit>{10, 15}));
    EXPECT_EQ(f.engine.flags[0], std::make_pair(false, true));
    EXPECT_TRUE(f.sink.current_clause.empty());
}

TEST(EagerClauseSink, FiltersConstantsOnly) {
    CapturingFixture f;
    while (f.engine.num_vars() < 4) {
        f.sink.new_atom();
    }
    // The four variables made above are atoms 2 to 5. A true constant at any position drops the
    // whole clause, while a clause of false constants alone still reaches the engine as the empty
    // clause. For {-5, l_false, 4}, variable 3 negated gives 7 and variable 2 gives 4.
    struct Case {
        BvLitList clause;
        bool reaches_engine;
        std::vector<zent::dpll::Lit> lits;
    };
    const Case cases[] = {
        {{2, l_true, 3}, false, {}},
        {{l_true}, false, {}},
        {{-2, -3, l_true}, false, {}},
        // Duplicates and complementary pairs pass as they are.
        {{2, 2, -2}, true, {0, 0, 1}},
        {{l_false, l_false}, true, {}},
        {{-5, l_false, 4}, true, {7, 4}},
    };
    for (const Case& c : cases) {
        // Cleared so that index 0 below is this case's clause, not an earlier one.
        f.engine.added.clear();
        f.sink.current_clause = c.clause;
        f.sink.add_clause();
        // The buffer is emptied even when the clause is dropped; otherwise its literals would run
        // into the next one.
        EXPECT_TRUE(f.sink.current_clause.empty());
        if (c.reaches_engine) {
            ASSERT_EQ(f.engine.added.size(), 1u);
            EXPECT_EQ(f.engine.added[0], c.lits);
        } else {
            EXPECT_TRUE(f.engine.added.empty());
        }
    }
}

TEST(EagerClauseSink, RefusesTheUndefinedLiteral) {
    CapturingFixture f;
    f.sink.new_atom();
    f.sink.current_clause = {2, l_undef};
    EXPECT_THROW(f.sink.add_clause(), zent::Exception);
    // The failing call also empties the buffer, and nothing of the clause is passed on, although
    // its first literal was valid.
    EXPECT_TRUE(f.sink.current_clause.empty());
    EXPECT_TRUE(f.engine.added.empty());
    // The sink stays usable.
    f.sink.clause(2, -2);
    EXPECT_EQ(f.engine.added.size(), 1u);
}

TEST(EagerClauseSink, ProxiesAreTheEnginesVariablesOfTerms) {
    CapturingFixture f;
    const Term* p = f.tm.make_constant(f.tm.make_symbol("p", f.tm.get_bool_type()));
    const Term* q = f.tm.make_constant(f.tm.make_symbol("q", f.tm.get_bool_type()));
    // Uses up variable 0, so p gets variable 1 and its literal is 1 + 2 = 3.
    f.sink.new_atom();
    BvLit lp = l_undef;
    ASSERT_TRUE(f.sink.get_proxy(p, &lp));
    EXPECT_EQ(lp, f.engine.proxy_for_term(p) + 2);
    EXPECT_EQ(lp, 3);
    BvLit again = l_undef;
    ASSERT_TRUE(f.sink.get_proxy(p, &again));
    EXPECT_EQ(again, lp);
    // With proxies off the call returns false, leaves the output argument at 42 and creates no
    // engine variable for q.
    f.sink.enable_proxy(false);
    BvLit lq = 42;
    EXPECT_FALSE(f.sink.get_proxy(q, &lq));
    EXPECT_EQ(lq, 42);
    EXPECT_EQ(f.engine.proxy_for_term(q), -1);
}

TEST(EagerClauseSink, ValuesComeFromTheModelOrTheAssignment) {
    CapturingFixture f;
    const BvLit a = f.sink.new_atom();
    const BvLit b = f.sink.new_atom();
    // Repeating the literal turns the binary shorthand into a unit clause: a is forced true here,
    // and b false below.
    f.sink.clause(a, a);
    f.sink.clause(-b, -b);
    ASSERT_TRUE(f.engine.solve(std::vector<zent::dpll::Lit>()));
    // value takes the engine's variable, not the atom, hence the subtraction of 2. The second
    // argument selects the model when true and the current assignment when false.
    EXPECT_EQ(f.sink.value(a - 2, true), zent::l_True);
    EXPECT_EQ(f.sink.value(b - 2, true), zent::l_False);
    // Units stay assigned at level 0 after the search.
    EXPECT_EQ(f.sink.value(a - 2, false), zent::l_True);
    // This atom is created after the search, so neither the model nor the assignment holds a value
    // for it.
    const BvLit late = f.sink.new_atom();
    EXPECT_EQ(f.sink.value(late - 2, true), zent::l_Undef);
    EXPECT_EQ(f.sink.value(late - 2, false), zent::l_Undef);
}

} // namespace
