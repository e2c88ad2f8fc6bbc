// Truth tables of every operator of the word clausifier: each circuit is
// bit-blasted into a fresh engine, and for every input assignment its result
// bits are forced (unit propagation over the clauses decides them) to the
// value of the SMT-LIB semantics, which the engine's model confirms. The
// host semantics are checked against the term manager's folding.
#include "tests/zentrov/theory/bv/bv_testing.h"

#include "zentrov/simplify/stdtermsimplifier.h"

#include <functional>
#include <random>
#include <string>

namespace {

using namespace bvtesting;
using std::uint64_t;

// The value of the term's result: a numeral, or true or false.
bool folded_value(TermManager& tm, const Term* t, uint64_t& out) {
    // Terms are compared by pointer, so this works only for the manager that built t. Truth values
    // become 1 and 0, which lets predicates and words share one numeric comparison with Op::eval.
    if (t == tm.make_true() || t == tm.make_false()) {
        out = t == tm.make_true();
        return true;
    }
    zent::QNumber v;
    // Any other term, such as an application the simplifier left unfolded, makes the function
    // return false with out untouched.
    if (!tm.is_number(t->get_symbol(), &v)) {
        return false;
    }
    out = 0;
    // The value is rebuilt from bit 0 upwards: for the numeral 5, bits 0 and 2 are set, so out
    // becomes 1 + 4. Bits from 64 up would be ignored; the widths used here stay far below that.
    for (unsigned i = 0; i < 64; ++i) {
        if (zent::BVNumber::test_bit(v, i)) {
            out |= uint64_t(1) << i;
        }
    }
    return true;
}

// The manager is declared before the simplifier because the simplifier is built on its address; it
// is also destroyed after it. Tests share terms through tm but take a new EngineFixture for each
// circuit or width.
struct TruthTables : ::testing::Test {
    TruthTables() : simplifier(&tm) { tm.set_simplifier(&simplifier); }

    const Term* variable(const std::string& name, unsigned w) {
        return tm.make_constant(tm.make_symbol(name, tm.get_bv_type(w)));
    }

    // Builds the operator once over x and y and checks every assignment.
    void check(const Op& op, unsigned w, const Term* x, const Term* y) {
        SCOPED_TRACE(op.name + " at width " + std::to_string(w));
        EngineFixture f(tm);
        const Term* t = op.make(tm, x, y);
        // The circuit has to exist before any bits are read: this call gives bits to t and, on the
        // way, to the arguments x and y.
        f.clausifier->bit_blast(t, *f.sink);
        const BvLitList out = f.bits(t);
        const BvLitList xb = f.bits(x);
        const BvLitList yb = op.arity == 2 ? f.bits(y) : BvLitList();
        // Built only after the circuit is complete, so that propagation works on all of its
        // clauses.
        Propagator p(f.sink->clauses);
        const uint64_t n = uint64_t(1) << w;
        for (uint64_t a = 0; a < n; ++a) {
            // A unary operator runs this loop once, with b = 0 and no bits in yb. At width 4 that
            // makes 16 assignments, against 256 for a binary operator.
            for (uint64_t b = 0; b < (op.arity == 2 ? n : 1); ++b) {
                const uint64_t expected = op.eval(a, b);
                BvLitList assumed;
                assume_value(assumed, xb, a);
                assume_value(assumed, yb, b);
                ASSERT_TRUE(p.run(assumed)) << a << " " << b;
                // This asks for more than a correct model: propagation from the inputs has to fix
                // each result bit without any search. The cast matches the signed return type of
                // propagated_value.
                EXPECT_EQ(propagated_value(p, out), static_cast<std::int64_t>(expected))
                    << a << " " << b;
                // The model is read only after this call succeeds. The input bits are passed as
                // assumptions, not added as clauses, so the same engine can serve the next
                // assignment.
                ASSERT_TRUE(f.solve(assumed)) << a << " " << b;
                EXPECT_EQ(f.model_value(out), expected) << a << " " << b;
            }
        }
    }

    TermManager tm;
    zent::StdTermSimplifier simplifier;
};

TEST_F(TruthTables, EveryOperatorAtWidthsOneToFour) {
    for (unsigned w = 1; w <= 4; ++w) {
        // The width is part of the name because all four widths declare their variables in the
        // same term manager.
        const Term* x = variable("x" + std::to_string(w), w);
        const Term* y = variable("y" + std::to_string(w), w);
        for (const Op& op : operators(w)) {
            check(op, w, x, y);
        }
    }
}

// The host semantics above equal the term manager's folding over numerals.
TEST_F(TruthTables, HostSemanticsAgreeWithTheTermManagersFolding) {
    // The check needs folding: an operator applied to numerals must come back as a numeral, true
    // or false, or folded_value fails.
    tm.enable_simplifications(true);
    for (unsigned w = 1; w <= 4; ++w) {
        for (const Op& op : operators(w)) {
            for (uint64_t a = 0; a < (uint64_t(1) << w); ++a) {
                // For a unary operator b is only ever 0, and op.make still receives a numeral for
                // it.
                for (uint64_t b = 0; b < (op.arity == 2 ? uint64_t(1) << w : 1); ++b) {
                    const Term* t = op.make(tm, bv_number(tm, a, w), bv_number(tm, b, w));
                    uint64_t folded = 0;
                    ASSERT_TRUE(folded_value(tm, t, folded)) << op.name << " " << t->to_str();
                    EXPECT_EQ(folded, op.eval(a, b))
                        << op.name << " w" << w << " " << a << " " << b;
                }
            }
        }
    }
}

TEST_F(TruthTables, BooleanConnectives) {
    using T = const Term*;
    const T p = tm.make_constant(tm.make_symbol("p", tm.get_bool_type()));
    const T q = tm.make_constant(tm.make_symbol("q", tm.get_bool_type()));
    struct Connective {
        const char* name;
        std::function<T(TermManager&)> make;
        std::function<bool(bool, bool)> eval;
    };
    // "and" and "or" each negate one argument, which makes their tables asymmetric: p && !q holds
    // only for p = 1, q = 0. A circuit that swapped its inputs would therefore fail.
    const Connective connectives[] = {
        {"true", [](TermManager& m) { return m.make_true(); }, [](bool, bool) { return true; }},
        {"false", [](TermManager& m) { return m.make_false(); }, [](bool, bool) { return false; }},
        {"not", [p](TermManager& m) { return m.make_not(p); }, [](bool a, bool) { return !a; }},
        {"and", [p, q](TermManager& m) { return m.make_and(p, m.make_not(q)); },
         [](bool a, bool b) { return a && !b; }},
        {"or", [p, q](TermManager& m) { return m.make_or(m.make_not(p), q); },
         [](bool a, bool b) { return !a || b; }},
        {"iff", [p, q](TermManager& m) { return m.make_iff(p, q); },
         [](bool a, bool b) { return a == b; }},
    };
    for (const Connective& c : connectives) {
        SCOPED_TRACE(c.name);
        EngineFixture f(tm);
        const T t = c.make(tm);
        const BvLit lit = f.clausifier->bit_blast(t, *f.sink);
        // A Boolean term has exactly one bit, and it is the literal that bit_blast returned.
        EXPECT_EQ(f.bits(t), BvLitList{lit});
        // "true" and "false" do not mention p or q, so both are given literals here. This must
        // precede the Propagator, whose clauses should cover them too.
        const BvLit lp = f.clausifier->bit_blast(p, *f.sink);
        const BvLit lq = f.clausifier->bit_blast(q, *f.sink);
        Propagator prop(f.sink->clauses);
        for (int a = 0; a < 4; ++a) {
            // Bit 0 of a is the value of p and bit 1 that of q: a = 2 assumes -lp and lq.
            const bool va = a & 1, vb = (a >> 1) & 1;
            const BvLitList assumed = {va ? lp : -lp, vb ? lq : -lq};
            ASSERT_TRUE(prop.run(assumed));
            EXPECT_EQ(prop.value(lit), c.eval(va, vb) ? 1 : -1) << a;
            ASSERT_TRUE(f.solve(assumed));
            EXPECT_EQ(f.model_bit(lit), c.eval(va, vb)) << a;
        }
    }
}

// Terms share one clausifier per width, so later terms reuse cached parts.
TEST_F(TruthTables, RandomNestedTermsAtWidthsOneToSix) {
    // The fixed seed repeats the same sequence on every run, so a failing term can be reproduced.
    std::mt19937 rng(60);
    for (unsigned w = 1; w <= 6; ++w) {
        SCOPED_TRACE("width " + std::to_string(w));
        // Even widths get two variables and odd widths three.
        const unsigned nvars = 2 + w % 2;
        std::vector<const Term*> vars;
        for (unsigned i = 0; i < nvars; ++i) {
            vars.push_back(variable("r" + std::to_string(w) + "_" + std::to_string(i), w));
        }
        RandomTerms gen(tm, w, vars, rng);
        // One engine serves all ten rounds of a width, so its clauses pile up and cached subterms
        // are met again.
        EngineFixture f(tm);
        for (int round = 0; round < 10; ++round) {
            RandomTerms::Node node = round % 3 == 0 ? gen.atom(2) : gen.word(3);
            SCOPED_TRACE(node.term->to_str());
            f.clausifier->bit_blast(node.term, *f.sink);
            const BvLitList out = f.bits(node.term);
            std::vector<BvLitList> var_bits;
            for (const Term* v : vars) {
                // A random term need not contain every variable. This call gives bits to those it
                // lacks, so that f.bits can be read for all of them.
                f.clausifier->notify_interface_term(v, *f.sink);
                var_bits.push_back(f.bits(v));
            }
            // Rebuilt in each round because the new term may have added clauses.
            Propagator p(f.sink->clauses);
            const unsigned total = w * nvars;
            // Small input spaces are covered in full: 3 bits at width 1 give 8 assignments and 4
            // bits at width 2 give 16. From width 3 on there are at least 8 input bits, and 24
            // random samples are taken instead.
            const uint64_t count = total <= 6 ? uint64_t(1) << total : 24;
            for (uint64_t k = 0; k < count; ++k) {
                std::vector<uint64_t> values;
                BvLitList assumed;
                for (unsigned i = 0; i < nvars; ++i) {
                    // In the full case k packs the variables side by side, w bits each. At width
                    // 2, k = 13 (binary 1101) gives 1 to variable 0 and 3 to variable 1.
                    const uint64_t v = total <= 6 ? (k >> (i * w)) & mask(w) : gen.pick(1u << w);
                    values.push_back(v);
                    assume_value(assumed, var_bits[i], v);
                }
                // The values stand in the order of vars, the same order the generator was given.
                const uint64_t expected = node.eval(values);
                ASSERT_TRUE(p.run(assumed));
                EXPECT_EQ(propagated_value(p, out), static_cast<std::int64_t>(expected));
                ASSERT_TRUE(f.solve(assumed));
                EXPECT_EQ(f.model_value(out), expected);
            }
        }
    }
}

} // namespace
