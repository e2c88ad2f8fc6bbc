// Gates shared within one sink by the direct word clausifier, and the word
// forms that make equal circuits meet: a product against its shift-and-add
// sum, a quotient times its divisor, wide repetitions. Every circuit is also
// checked against the SMT-LIB semantics on all inputs by unit propagation.
#include "tests/zentrov/parser/parsertesting.h"
#include "tests/zentrov/theory/bv/bv_testing.h"

#include "zentrov/simplify/stdtermsimplifier.h"

#include <functional>
#include <string>

namespace {

using namespace bvtesting;
using std::uint64_t;
using zent::bv::WordClausifier;

struct SharedGates : ::testing::Test {
    SharedGates() : simplifier(&tm) {
        tm.set_simplifier(&simplifier);
        tm.enable_simplifications(true);
    }

    const Term* variable(const std::string& name, unsigned w) {
        return tm.make_constant(tm.make_symbol(name, tm.get_bv_type(w)));
    }

    // Sum over i of (ite (= bit i of `selector` #b1) (bvshl other i) 0),
    // added from i = 0 up, as the SMT-LIB reader builds it.
    const Term* shift_and_add(const Term* selector, const Term* other, unsigned w) {
        const Term* sum = nullptr;
        for (unsigned i = 0; i < w; ++i) {
            const Term* bit = tm.make_bv_extract(i, i, selector);
            const Term* row =
                tm.make_term_ite(tm.make_equal(bit, tm.make_bv_number(1, 1)),
                                 tm.make_bv_lshl(other, bv_number(tm, i, w)), bv_number(tm, 0, w));
            sum = sum ? tm.make_bv_add(sum, row) : row;
        }
        return sum;
    }

    // Every assignment of x and y gives t the value expected(a, b).
    void check_table(EngineFixture& f, const Term* t, const Term* x, const Term* y, unsigned w,
                     const std::function<uint64_t(uint64_t, uint64_t)>& expected) {
        const BvLitList out = f.bits(t);
        const BvLitList xb = f.bits(x);
        const BvLitList yb = f.bits(y);
        Propagator p(f.sink->clauses);
        for (uint64_t a = 0; a < (uint64_t(1) << w); ++a) {
            for (uint64_t b = 0; b < (uint64_t(1) << w); ++b) {
                BvLitList assumed;
                assume_value(assumed, xb, a);
                assume_value(assumed, yb, b);
                ASSERT_TRUE(p.run(assumed)) << a << " " << b;
                EXPECT_EQ(propagated_value(p, out), static_cast<std::int64_t>(expected(a, b)))
                    << t->to_str() << " at " << a << " " << b;
            }
        }
    }

    TermManager tm;
    zent::StdTermSimplifier simplifier;
};

// The multiplier takes the rows of the sum selected by its first operand's
// bits: the two words are the same literals, so their equality is true
// without search. Selected by the other operand's bits the sum is the same
// product and takes the same literals.
TEST_F(SharedGates, ProductIsItsShiftAndAddSumLiteralForLiteral) {
    for (unsigned w = 1; w <= 8; ++w) {
        SCOPED_TRACE("width " + std::to_string(w));
        const Term* a = variable("a" + std::to_string(w), w);
        const Term* b = variable("b" + std::to_string(w), w);
        const Term* product = tm.make_bv_mul(a, b);
        const Term* sum = shift_and_add(a, b, w);
        const Term* swapped = shift_and_add(b, a, w);
        EngineFixture f(tm);
        f.clausifier->bit_blast(tm.make_equal(product, sum), *f.sink);
        f.clausifier->bit_blast(swapped, *f.sink);
        EXPECT_EQ(f.bits(product), f.bits(sum));
        EXPECT_EQ(f.bits(product), f.bits(swapped));
        if (w <= 4) {
            const auto times = [w](uint64_t x, uint64_t y) { return (x * y) & mask(w); };
            check_table(f, product, a, b, w, times);
            check_table(f, swapped, a, b, w, times);
        }
    }
}

// ite(t = k, x, 0) and ite(t = k, 0, x) over a one-bit t become masks; the
// circuit keeps the value of the branch on every input.
TEST_F(SharedGates, BitTestedItesAgainstZeroKeepTheirValues) {
    for (unsigned w = 1; w <= 4; ++w) {
        const Term* x = variable("x" + std::to_string(w), w);
        const Term* y = variable("y" + std::to_string(w), w);
        const Term* t = tm.make_bv_extract(0, 0, y);
        const Term* zero = bv_number(tm, 0, w);
        for (int k = 0; k <= 1; ++k) {
            const Term* k_term = tm.make_bv_number(k, 1);
            for (bool numeral_first : {false, true}) {
                const Term* c = numeral_first ? tm.make_equal(k_term, t) : tm.make_equal(t, k_term);
                for (bool zero_then : {false, true}) {
                    const Term* ite =
                        zero_then ? tm.make_term_ite(c, zero, x) : tm.make_term_ite(c, x, zero);
                    EXPECT_FALSE(tm.is_term_ite(ite->get_symbol(), nullptr)) << ite->to_str();
                    EngineFixture f(tm);
                    f.clausifier->bit_blast(ite, *f.sink);
                    f.clausifier->bit_blast(y, *f.sink);
                    check_table(f, ite, x, y, w, [k, zero_then](uint64_t a, uint64_t b) {
                        const bool holds = static_cast<int>(b & 1) == k;
                        return holds != zero_then ? a : 0;
                    });
                }
            }
        }
    }
}

// (x udiv y) * y is x - (x urem y) for every y, 0 included, in either
// operand order; the quotient and the remainder come from one divider.
TEST_F(SharedGates, QuotientTimesDivisorOnEveryInput) {
    for (unsigned w = 1; w <= 4; ++w) {
        SCOPED_TRACE("width " + std::to_string(w));
        const Term* x = variable("x" + std::to_string(w), w);
        const Term* y = variable("y" + std::to_string(w), w);
        const Term* q = tm.make_bv_udiv(x, y);
        const Term* r = tm.make_bv_urem(x, y);
        const Term* products[] = {tm.make_bv_mul(q, y), tm.make_bv_mul(y, q)};
        EngineFixture f(tm);
        f.clausifier->bit_blast(tm.make_equal(q, r), *f.sink);
        const std::size_t one_divider = f.sink->clauses.size();
        for (const Term* p : products) {
            f.clausifier->bit_blast(p, *f.sink);
        }
        f.clausifier->bit_blast(tm.make_equal(tm.make_bv_udiv(x, y), tm.make_bv_urem(x, y)),
                                *f.sink);
        EngineFixture g(tm);
        g.clausifier->bit_blast(q, *g.sink);
        EXPECT_LT(g.sink->clauses.size(), one_divider);
        EXPECT_GT(2 * g.sink->clauses.size(), one_divider);
        for (const Term* p : products) {
            check_table(f, p, x, y, w,
                        [w](uint64_t a, uint64_t b) { return (host_udiv(w, a, b) * b) & mask(w); });
        }
        check_table(f, q, x, y, w, [w](uint64_t a, uint64_t b) { return host_udiv(w, a, b); });
        check_table(f, r, x, y, w, [w](uint64_t a, uint64_t b) { return host_urem(w, a, b); });
    }
}

// A gate is shared only while its clauses stand in the same sink: after a
// pop, a retraction or with another sink it is made again with its clauses.
TEST_F(SharedGates, GatesAreForgottenWhereTheirClausesMayBeGone) {
    const Term* v = variable("v", 4);
    struct Case {
        const char* what;
        std::function<void(WordClausifier&)> between;
    };
    const Case cases[] = {
        {"nothing", [](WordClausifier&) {}},
        {"a pop", [](WordClausifier& c) { c.pop_backtrack_point(); }},
        {"a retraction", [v](WordClausifier& c) { c.retract_upto(v); }},
    };
    for (const Case& k : cases) {
        WordClausifier c(&tm);
        RecordingSink sink;
        c.push_backtrack_point();
        c.bit_blast(v, sink);
        const BvLit first = c.bit_xor(sink, 2, -3);
        const std::size_t clauses = sink.clauses.size();
        k.between(c);
        const BvLit again = c.bit_xor(sink, -2, 3);
        if (std::string(k.what) == "nothing") {
            EXPECT_EQ(again, first);
            EXPECT_EQ(sink.clauses.size(), clauses);
        } else {
            EXPECT_NE(again, first) << k.what;
            EXPECT_GT(sink.clauses.size(), clauses) << k.what;
        }
        RecordingSink other;
        other.next_atom = sink.next_atom;
        EXPECT_NE(c.bit_xor(other, 2, -3), first) << k.what;
        EXPECT_FALSE(other.clauses.empty()) << k.what;
    }
}

// Words made of repeated pairs of bits: each distinct pair is compared
// once, a pair and its swapped or negated form are the same pair, and a
// pair against its complement still makes the words unequal.
TEST_F(SharedGates, EqualityOfWordsWithRepeatedPairs) {
    struct Case {
        BvLitList x, y;
    };
    const Case cases[] = {
        {{2, 3, 2, 3, 2, 3}, {4, 5, 4, 5, 4, 5}}, {{2, 4, -2}, {4, 2, -4}}, {{2, 2}, {3, -3}},
        {{2, l_true, 2, 3}, {l_true, 2, 4, 4}},   {{2, 3, 4}, {2, 3, -4}},
    };
    for (const Case& k : cases) {
        WordClausifier c(&tm);
        RecordingSink sink;
        sink.next_atom = 6;
        const BvLit e = c.word_equal(sink, k.x, k.y, l_undef);
        Propagator p(sink.clauses);
        for (int m = 0; m < 16; ++m) {
            const auto value = [m](BvLit b) {
                if (b == l_true || b == l_false) {
                    return b == l_true;
                }
                const bool v = (m >> (std::abs(b) - 2)) & 1;
                return b < 0 ? !v : v;
            };
            bool equal = true;
            for (std::size_t i = 0; i < k.x.size(); ++i) {
                equal = equal && value(k.x[i]) == value(k.y[i]);
            }
            BvLitList assumed;
            for (BvLit b = 2; b <= 5; ++b) {
                assumed.push_back(m >> (b - 2) & 1 ? b : -b);
            }
            ASSERT_TRUE(p.run(assumed));
            EXPECT_EQ(p.value(e), equal ? 1 : -1) << m;
        }
    }
}

// ((_ repeat n) s) is n copies of s: 8n bits wide, and each byte of it is s,
// as the simplifier finds from the reader's term.
TEST_F(SharedGates, RepetitionsHoldTheirCopies) {
    for (unsigned n : {2u, 3u, 4u, 5u, 7u, 8u, 9u, 16u, 31u, 100u}) {
        const std::string repeat = "((_ repeat " + std::to_string(n) + ") s)";
        const auto holds = [&](const std::string& formula) {
            return parsertesting::read2(tm, "(declare-fun s () (_ BitVec 8))(assert " + formula +
                                                ")") == tm.make_true();
        };
        EXPECT_TRUE(holds("(= ((_ extract " + std::to_string(8 * n - 1) + " 0) " + repeat + ") " +
                          repeat + ")"))
            << n;
        for (unsigned k = 0; k < n; ++k) {
            EXPECT_TRUE(holds("(= ((_ extract " + std::to_string(8 * k + 7) + " " +
                              std::to_string(8 * k) + ") " + repeat + ") s)"))
                << n << " " << k;
        }
    }
}

} // namespace
