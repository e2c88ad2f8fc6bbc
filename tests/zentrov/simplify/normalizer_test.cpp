// The rules of the preprocessing normaliser.
#include "zentrov/simplify/normalizer.h"

#include "tests/zentrov/simplify/simplifytesting.h"

#include <algorithm>

namespace {

using namespace simplifytesting;
using zent::TermNormalizer;
namespace T = zent::SymbolTag;

// The rules the environment registers for a value of
// preprocessor.simplification; none without bit 1 or bit 2.
bool register_for(TermNormalizer& n, long option, zent::RewriteStack* rewrites) {
    bool bv_rules = (option & 2) != 0;
    bool array_rules = (option & 4) != 0;
    // Returns before touching n, so false means that no rule was registered, the global one
    // included.
    if (!bv_rules && !array_rules) {
        return false;
    }
    zent::register_preprocessing_normalizations(&n, bv_rules, array_rules, rewrites);
    return true;
}

// Holds a normaliser with both rule groups registered and the stack that receives its rewrite
// steps. Tests apply norm to a term, compare the result by pointer, and read the recorded steps
// through steps().
class Preprocessing : public Simplifying {
protected:
    Preprocessing()
        : I(tm.get_integer_type()), A(tm.get_array_type(I, I)), norm(&tm), a(var("a", A)),
          b(var("b", A)), x(int_var("x")), y(int_var("y")), j(int_var("j")), k(int_var("k")),
          c(bool_var("c")) {
        register_for(norm, 6, &rewrites);
    }
    const Term* read(const Term* arr, const Term* i) { return tm.make_array_read(arr, i); }
    const Term* write(const Term* arr, const Term* i, const Term* v) {
        return tm.make_array_write(arr, i, v);
    }
    std::vector<std::pair<const Term*, const Term*>> steps() const {
        std::vector<std::pair<const Term*, const Term*>> out;
        for (auto it = rewrites.begin(); it != rewrites.end(); ++it) {
            out.emplace_back((*it)->src(), (*it)->dst());
        }
        return out;
    }

    // A is initialised from I, and a and b from A, so these declarations must keep their order.
    const DataType* I;
    const DataType* A;
    // Declared ahead of norm so that the stack, whose address is handed over at registration, is
    // destroyed after the normaliser.
    zent::RewriteStack rewrites;
    TermNormalizer norm;
    const Term* a;
    const Term* b;
    const Term* x;
    const Term* y;
    const Term* j;
    const Term* k;
    const Term* c;
};

TEST_F(Preprocessing, TheOptionSelectsTheGroups) {
    struct Row {
        long option;
        bool exists;
        bool array_rules;
    };
    for (const Row& row :
         {Row{1, false, false}, Row{2, true, false}, Row{4, true, true}, Row{6, true, true}}) {
        // A new normaliser for each row keeps the rule counts from adding up across options.
        TermNormalizer n(&tm);
        ASSERT_EQ(register_for(n, row.option, nullptr), row.exists) << row.option;
        if (!row.exists) {
            continue;
        }
        // The contradiction rule comes with either group, so options 2, 4 and 6 each expect
        // exactly one global rule.
        EXPECT_EQ(n.get_global_rules().size(), 1u);
        EXPECT_EQ(n.get_rules(T::ARRAY_READ).size(), row.array_rules ? 1u : 0u) << row.option;
        EXPECT_EQ(n.get_rules(T::UNKNOWN).size(), row.array_rules ? 1u : 0u) << row.option;
    }
}

TEST_F(Preprocessing, RuleTexts) {
    const std::string chain = "(store (store a i v) ...) >> (store a i v)";
    const std::pair<T::tag, std::string> rows[] = {
        {T::UNKNOWN, chain},
        {T::ARRAY_READ, "(select (store a i v) ...) >> (select a i)"},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(norm.get_rules(row.first).size(), 1u);
        EXPECT_EQ(norm.get_rules(row.first)[0]->get_signature(), row.second);
    }
    // Equality and if-then-else are checked through back(), so the chain rule must be the last one
    // listed for these tags, whatever comes before it.
    EXPECT_EQ(norm.get_rules(T::EQ).back()->get_signature(), chain);
    EXPECT_EQ(norm.get_rules(T::ITE).back()->get_signature(), chain);
    EXPECT_EQ(norm.get_global_rules()[0]->get_signature(), "(and ... t ... (not t)) >> false");
}

TEST_F(Preprocessing, WriteChainsAreShortened) {
    const DataType* F = tm.get_function_type({A}, I);
    const zent::Symbol* f = tm.make_symbol("f", F);
    const Term* one = num(1);
    // Built as written: construction would already collapse the chains.
    const Term* chain = raw([&] { return write(write(a, one, x), one, y); });
    // The second write at index 1 hides the first, so y is the element that survives.
    const Term* short_chain = write(a, one, y);
    struct Case {
        const char* what;
        const Term* input;
        const Term* expected;
    };
    // Writes of x and y to the same array at the same index are equal exactly when x = y, so the
    // arrays drop out. In the last case j and k may or may not be equal, so neither write can be
    // removed; its expected term is built through raw as well.
    const Case cases[] = {
        {"in an equality", raw([&] { return tm.make_equal(chain, b); }),
         tm.make_equal(short_chain, b)},
        {"equal arrays and indices",
         raw([&] { return tm.make_equal(write(a, j, x), write(a, j, y)); }), tm.make_equal(x, y)},
        {"in an if-then-else", raw([&] { return tm.make_term_ite(c, chain, b); }),
         tm.make_term_ite(c, short_chain, b)},
        {"as a function argument", raw([&] { return tm.make_uninterpreted_function(f, {chain}); }),
         tm.make_uninterpreted_function(f, {short_chain})},
        {"at distinct variables kept",
         raw([&] { return tm.make_equal(write(write(a, j, x), k, y), b); }),
         raw([&] { return tm.make_equal(write(write(a, j, x), k, y), b); })},
    };
    for (const Case& cs : cases) {
        EXPECT_EQ(norm(cs.input), cs.expected)
            << cs.what << ": got " << text(norm(cs.input)) << ", expected " << text(cs.expected);
    }
}

TEST_F(Preprocessing, ReadsOverWritesAreEliminated) {
    const Term* one = num(1);
    const Term* two = num(2);
    // Elements are arrays themselves, so a read that hits its write must return the whole array a.
    const DataType* AA = tm.get_array_type(I, A);
    const Term* m = var("m", AA);
    struct Case {
        const char* what;
        const Term* input;
        const Term* expected;
    };
    // In the first case index 1 differs from the outer write's 2 and matches the inner write's 1,
    // giving x. With the variable k it is open whether the write is hit, so the result tests k = 1
    // and otherwise reads a.
    const Case cases[] = {
        {"provably equal index", read(write(write(a, one, x), two, y), one), x},
        {"variable index", read(write(a, one, x), k),
         tm.make_term_ite(tm.make_equal(k, one), x, read(a, k))},
        {"if-then-else of arrays", read(tm.make_term_ite(c, write(a, one, x), b), one),
         tm.make_term_ite(c, x, read(b, one))},
        {"array elements", read(write(m, one, a), one), a},
    };
    for (const Case& cs : cases) {
        std::size_t before = steps().size();
        const Term* got = norm(cs.input);
        EXPECT_EQ(got, cs.expected) << cs.what << ": got " << text(got);
        // One read gives one recorded step even if, as in the first case, two writes are passed on
        // the way.
        EXPECT_EQ(steps().size(), before + 1) << cs.what;
        // Memoised: no new step for a read already rewritten.
        norm(cs.input);
        EXPECT_EQ(steps().size(), before + 1) << cs.what;
    }
}

TEST_F(Preprocessing, EachRewrittenReadLeavesOneStep) {
    const Term* one = num(1);
    const Term* r1 = read(write(a, one, x), one);
    const Term* r2 = read(write(a, one, x), k);
    // Written at j and read at k, both variables: this read must stay and leave no step, while r2,
    // written at the numeral 1, turns into an if-then-else.
    const Term* kept = read(write(a, j, x), k);
    const Term* f = tm.make_and(tm.make_leq(r1, r2), tm.make_leq(kept, x));
    const Term* r2_value = tm.make_term_ite(tm.make_equal(k, one), x, read(a, k));
    EXPECT_EQ(norm(f), tm.make_and(tm.make_leq(x, r2_value), tm.make_leq(kept, x)));
    std::vector<std::pair<const Term*, const Term*>> expected{{r2, r2_value}, {r1, x}};
    std::vector<std::pair<const Term*, const Term*>> got = steps();
    // Both lists are sorted so that the comparison does not depend on the order in which the reads
    // were rewritten.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    for (auto it = rewrites.begin(); it != rewrites.end(); ++it) {
        EXPECT_FALSE((*it)->is_adhoc());
        EXPECT_TRUE((*it)->is_active());
    }
}

TEST_F(Preprocessing, ContradictoryConjunctions) {
    const Term* p = bool_var("p");
    const Term* q = bool_var("q");
    const Term* r = bool_var("r");
    // With simplification on, make_and would fold p and not p to false and make_not would drop
    // double negations, so the rule would never see these shapes.
    tm.enable_simplifications(false);
    auto no = [&](const Term* t) { return tm.make_not(t); };
    auto both = [&](const Term* s, const Term* t) { return tm.make_and(s, t); };
    struct Case {
        const char* what;
        const Term* formula;
        bool contradiction;
    };
    // The rule looks through nested conjunctions but not below a negation. Order matters for a
    // negated conjunction: not (q and r) followed by q and r is found, while the reverse order is
    // not.
    const Case cases[] = {
        {"p and not p", both(p, no(p)), true},
        {"nested", both(p, both(q, no(p))), true},
        {"double negation", both(no(no(p)), both(q, no(p))), true},
        {"p and q", both(p, q), false},
        {"under a negation", no(both(p, no(p))), false},
        {"negated conjunction met first", both(no(both(q, r)), both(q, r)), true},
        {"conjunction met first", both(both(q, r), no(both(q, r))), false},
    };
    const TermNormalizer::global_norm_fun& rule = *norm.get_global_rules()[0];
    for (const Case& cs : cases) {
        // q serves as a marker: the rule must leave out alone when it returns false and set it to
        // false when it reports a contradiction.
        const Term* out = q;
        EXPECT_EQ(rule(&tm, cs.formula, &out), cs.contradiction) << cs.what;
        EXPECT_EQ(out, cs.contradiction ? tm.make_false() : q) << cs.what;
    }
    tm.enable_simplifications(true);
    // Index 1 is the "nested" row, so that row must keep its place in the table. Here the rule
    // runs as part of norm instead of being called directly.
    EXPECT_EQ(norm(cases[1].formula), tm.make_false());
}

} // namespace
