// The documented figures of the bit-blasting layer, one case each: the
// sink's literal translation and log form, the folding that makes some
// circuits wiring only, the proxy as an atom's literal, division by zero and
// signed division, constant shifts and rotations, the cache's behaviour and
// the model evaluator's answers.
#include "tests/zentrov/theory/bv/bv_testing.h"

#include "zentrov/simplify/stdtermsimplifier.h"
#include "zentrov/theory/bv/eagerbvmodelevaluator.h"

#include <functional>
#include <sstream>

namespace {

using namespace bvtesting;
using zent::QNumber;
using zent::bv::WordClausifier;
using zent::bv::eager::EagerBVModelEvaluator;

// A term manager that folds when asked, with a clausifier over a recording
// sink; proxies are on.
struct Bench {
    // The simplifier is installed but not switched on here, so the circuits are built from the
    // terms as the checks write them.
    Bench() : simplifier(&tm), clausifier(&tm) {
        tm.set_simplifier(&simplifier);
        // With proxies on, the sink notes the literal it hands out for an atom in proxy_of, where
        // the proxy check looks it up.
        sink.proxies = true;
    }
    const Term* bv(const std::string& name, unsigned w) {
        return tm.make_constant(tm.make_symbol(name, tm.get_bv_type(w)));
    }
    const Term* boolean(const std::string& name) {
        return tm.make_constant(tm.make_symbol(name, tm.get_bool_type()));
    }
    const Term* num(long v, unsigned w) { return tm.make_bv_number(QNumber(v), w); }
    // Looks t up in the cache, so t must have been bit-blasted before; the bits come least
    // significant first. A miss is reported by EXPECT_TRUE, since a function that returns a value
    // cannot use ASSERT_TRUE, and the caller then gets an empty vector.
    BvLitList bits(const Term* t) {
        BvLitList out;
        EXPECT_TRUE(clausifier.get_bits(t, out));
        return out;
    }
    // The bits of t, bit-blasted after x, checked to need no atom and no
    // clause of their own.
    BvLitList wiring_only(const Term* t, const Term* x) {
        // x goes first so that its fresh atoms are in the count taken next; otherwise the 8 atoms
        // of an 8-bit x would be charged to t. The clause check has no such baseline and needs the
        // sink to be empty of clauses altogether.
        clausifier.bit_blast(x, sink);
        const int atoms = sink.num_atoms();
        clausifier.bit_blast(t, sink);
        EXPECT_EQ(sink.num_atoms(), atoms);
        EXPECT_TRUE(sink.clauses.empty());
        return bits(t);
    }
    // The value propagation gives t when x takes the value a.
    std::int64_t value_under(const Term* t, const Term* x, std::uint64_t a) {
        // The propagator works on the clauses recorded up to now, so both t and x must be
        // bit-blasted before the call.
        Propagator p(sink.clauses);
        BvLitList assumed;
        assume_value(assumed, bits(x), a);
        EXPECT_TRUE(p.run(assumed));
        return propagated_value(p, bits(t));
    }

    // The simplifier and the clausifier are constructed with the address of tm, so tm is declared
    // first; it is then also destroyed after them.
    TermManager tm;
    zent::StdTermSimplifier simplifier;
    RecordingSink sink;
    WordClausifier clausifier;
};

// One documented figure: the name labels a failure, and check builds what it needs and tests it.
struct Figure {
    const char* name;
    std::function<void()> check;
};

// The checks capture nothing and each builds its own term manager, so they share no state and
// their order does not matter.
const Figure figures[] = {
    {"the clause (false, 7, -9) reaches the engine as the literals 10 and 15",
     [] {
         zent::Configuration config;
         TermManager tm;
         CapturingEngine engine(&config.dpll, &tm);
         zent::bv::eager::EagerClauseSink sink(&engine);
         // The clause names variables up to index 7, so eight must exist first. An atom n becomes
         // engine variable n - 2, doubled, plus one if negated: 7 gives 2 * 5 = 10 and -9 gives 2
         // * 7 + 1 = 15. The false literal adds nothing to the clause and is dropped.
         while (engine.num_vars() < 8) {
             sink.new_atom();
         }
         sink.clause(l_false, 7, -9);
         ASSERT_EQ(engine.added.size(), 1u);
         EXPECT_EQ(engine.added[0], (std::vector<zent::dpll::Lit>{10, 15}));
     }},
    {"the bits 1, -3, 5 log as [ 5, -3, 1 ]",
     [] {
         std::ostringstream out;
         const BvLitList bits = {1, -3, 5};
         // A bit list starts with the least significant bit while the log starts with the most
         // significant one, so the printed order is reversed.
         out << zent::bv::outbits{bits};
         EXPECT_EQ(out.str(), "[ 5, -3, 1 ]");
     }},
    {"x + 0 is x's own literals and makes no atom",
     [] {
         Bench b;
         const Term* x = b.bv("x", 8);
         // Adding a false bit with a false carry leaves the bit of x and again a false carry, so
         // every position folds down to the literal of x.
         const BvLitList bits = b.wiring_only(b.tm.make_bv_add(x, b.num(0, 8)), x);
         EXPECT_EQ(bits, b.bits(x));
     }},
    {"x xor x is all false and makes no atom",
     [] {
         Bench b;
         const Term* x = b.bv("x", 5);
         EXPECT_EQ(b.wiring_only(b.tm.make_bv_xor(x, x), x), BvLitList(5, l_false));
     }},
    {"multiplication by the constant 1 is a copy of x and builds no adder",
     [] {
         Bench b;
         const Term* x = b.bv("x", 8);
         // The numeral 1 has just bit 0 set, so the one partial product is x unshifted and there
         // is nothing to add to it.
         const BvLitList bits = b.wiring_only(b.tm.make_bv_mul(b.num(1, 8), x), x);
         EXPECT_EQ(bits, b.bits(x));
     }},
    {"multiplication by 6 builds exactly one real adder, x*2 + x*4",
     [] {
         Bench b;
         const Term* x = b.bv("x", 8);
         b.clausifier.bit_blast(x, b.sink);
         const BvLitList xb = b.bits(x);
         // Counted after x has its bits, so that the difference taken below is the cost of the
         // multiplication alone.
         const int atoms = b.sink.num_atoms();
         b.clausifier.bit_blast(b.tm.make_bv_mul(b.num(6, 8), x), b.sink);
         const int mul_atoms = b.sink.num_atoms() - atoms;
         const std::size_t mul_clauses = b.sink.clauses.size();
         // The same adder on its own.
         RecordingSink alone;
         // 6 is 110 in binary, so the partial products are x shifted by 1 and by 2. The positions
         // below the shift are false, and the bits of x moved past bit 7 are dropped.
         BvLitList twice(8, l_false), four(8, l_false);
         for (int i = 0; i < 8; ++i) {
             twice[i] = i >= 1 ? xb[i - 1] : l_false;
             four[i] = i >= 2 ? xb[i - 2] : l_false;
         }
         // The two sinks number their atoms separately, so the counts are compared and not the
         // literals.
         b.clausifier.word_add(alone, twice, four);
         EXPECT_GT(mul_atoms, 0);
         EXPECT_EQ(mul_atoms, alone.num_atoms());
         EXPECT_EQ(mul_clauses, alone.clauses.size());
         // 6 * 37 is 222, which is below 256, so the mask changes nothing here. Making the product
         // again has to give the same term, because its bits are looked up in the cache.
         EXPECT_EQ(b.value_under(b.tm.make_bv_mul(b.num(6, 8), x), x, 37), (6 * 37) & 255);
     }},
    {"constant shifts build no gate; by the width or more, all fill",
     [] {
         Bench b;
         const Term* x = b.bv("x", 8);
         b.clausifier.bit_blast(x, b.sink);
         const BvLitList xb = b.bits(x);
         const int atoms = b.sink.num_atoms();
         const Term* shl = b.tm.make_bv_lshl(x, b.num(3, 8));
         // The amounts 8, 200 and 9 reach or pass the width of 8, which leaves no bit of x in
         // place; 3 and 2 stay below it.
         const Term* lshr8 = b.tm.make_bv_lshr(x, b.num(8, 8));
         const Term* lshr200 = b.tm.make_bv_lshr(x, b.num(200, 8));
         const Term* ashr9 = b.tm.make_bv_ashr(x, b.num(9, 8));
         const Term* ashr2 = b.tm.make_bv_ashr(x, b.num(2, 8));
         for (const Term* t : {shl, lshr8, lshr200, ashr9, ashr2}) {
             b.clausifier.bit_blast(t, b.sink);
         }
         EXPECT_EQ(b.sink.num_atoms(), atoms);
         EXPECT_TRUE(b.sink.clauses.empty());
         // Bit i takes bit i - 3 of x, so x's top three bits fall out and three false bits come in
         // at the bottom.
         EXPECT_EQ(b.bits(shl),
                   (BvLitList{l_false, l_false, l_false, xb[0], xb[1], xb[2], xb[3], xb[4]}));
         EXPECT_EQ(b.bits(lshr8), BvLitList(8, l_false));
         EXPECT_EQ(b.bits(lshr200), BvLitList(8, l_false));
         // An arithmetic shift fills with the sign bit, so past the width the result is 8 copies
         // of bit 7.
         EXPECT_EQ(b.bits(ashr9), BvLitList(8, xb[7]));
         // Bit 5 is bit 7 of x moved down by two; bits 6 and 7 are the fill, which is the same
         // literal.
         EXPECT_EQ(b.bits(ashr2),
                   (BvLitList{xb[2], xb[3], xb[4], xb[5], xb[6], xb[7], xb[7], xb[7]}));
     }},
    {"rotating left by 3 and back right by 3 gives the same literals in order",
     [] {
         Bench b;
         const Term* x = b.bv("x", 8);
         // The rotation amount comes before the term. Bit 0 moves to position 3 and back to 0, and
         // bit 6 wraps round to position 1 and returns to 6.
         const Term* t = b.tm.make_bv_rotate_right(3, b.tm.make_bv_rotate_left(3, x));
         b.clausifier.bit_blast(t, b.sink);
         EXPECT_EQ(b.bits(t), b.bits(x));
         EXPECT_TRUE(b.sink.clauses.empty());
     }},
    {"x AND NOT x is false with no clause",
     [] {
         Bench b;
         const Term* p = b.boolean("p");
         const Term* t = b.tm.make_and(p, b.tm.make_not(p));
         // For a Boolean term bit_blast returns its literal, and a conjunction of a literal with
         // its own negation folds to the false constant.
         EXPECT_EQ(b.clausifier.bit_blast(t, b.sink), l_false);
         EXPECT_TRUE(b.sink.clauses.empty());
     }},
    {"x <u y returns the sink's proxy as its literal",
     [] {
         Bench b;
         const Term* t = b.tm.make_bv_ult(b.bv("x", 4), b.bv("y", 4));
         const BvLit lit = b.clausifier.bit_blast(t, b.sink);
         ASSERT_EQ(b.sink.proxy_of.count(t), 1u);
         // The literal must be the proxy itself; a separate gate output made equal to it by
         // clauses would fail here.
         EXPECT_EQ(lit, b.sink.proxy_of[t]);
         const Term* e = b.tm.make_equal(b.bv("u", 4), b.bv("v", 4));
         const BvLit eq = b.clausifier.bit_blast(e, b.sink);
         ASSERT_EQ(b.sink.proxy_of.count(e), 1u) << e->to_str();
         EXPECT_EQ(eq, b.sink.proxy_of[e]);
     }},
    {"bit_blast_theory_eq of x and NOT x writes nothing and answers false",
     [] {
         Bench b;
         const Term* x = b.bv("x", 6);
         b.clausifier.bit_blast(x, b.sink);
         // Every bit of x meets its own negation, so the two words cannot be equal and the answer
         // is false. No clause mentions the new atom, so the clauses leave it unconstrained.
         EXPECT_FALSE(
             b.clausifier.bit_blast_theory_eq(b.sink.new_atom(), x, b.tm.make_bv_not(x), b.sink));
         EXPECT_TRUE(b.sink.clauses.empty());
         // The same answer for two numerals: 5 is 101 and 4 is 100, which differ in bit 0.
         EXPECT_FALSE(
             b.clausifier.bit_blast_theory_eq(b.sink.new_atom(), b.num(5, 6), b.num(4, 6), b.sink));
         EXPECT_TRUE(b.sink.clauses.empty());
     }},
    {"8-bit division by the constant 0 gives 255 and the dividend",
     [] {
         Bench b;
         const Term* x = b.bv("x", 8);
         const Term* q = b.tm.make_bv_udiv(x, b.num(0, 8));
         const Term* r = b.tm.make_bv_urem(x, b.num(0, 8));
         b.clausifier.bit_blast(q, b.sink);
         b.clausifier.bit_blast(r, b.sink);
         // Division by zero has a fixed result: the quotient is all ones and the remainder is the
         // dividend, so 77 gives 255 and 77. The dividend 0 follows the same rule.
         for (std::uint64_t a : {0u, 1u, 77u, 255u}) {
             EXPECT_EQ(b.value_under(q, x, a), 255);
             EXPECT_EQ(b.value_under(r, x, a), static_cast<std::int64_t>(a));
         }
     }},
    {"signed division: -7 by 2 is -3 rest -1, -8 by 0 is 1 rest -8",
     [] {
         Bench b;
         const Term* x = b.bv("x", 8);
         const Term* y = b.bv("y", 8);
         const Term* q = b.tm.make_bv_sdiv(x, y);
         const Term* r = b.tm.make_bv_srem(x, y);
         b.clausifier.bit_blast(q, b.sink);
         b.clausifier.bit_blast(r, b.sink);
         // Built once both circuits are complete, then reused for every row with fresh
         // assumptions.
         Propagator p(b.sink.clauses);
         // Dividend, divisor, quotient and remainder as unsigned 8-bit patterns, so a negative
         // number -n is written 256 - n.
         struct Row {
             std::uint64_t a, d, q, r;
         };
         // Division truncates toward zero and the remainder takes the dividend's sign: -7 by 2 is
         // -3 rest -1. By zero the quotient is 1 for a negative dividend and -1, here 255, for 7.
         // In the last row -128 by -1 would be 128, which wraps to the pattern of -128 with rest
         // 0.
         for (const Row& row : {Row{256 - 7, 2, 256 - 3, 255}, Row{256 - 8, 0, 1, 256 - 8},
                                Row{7, 0, 255, 7}, Row{128, 255, 128, 0}}) {
             BvLitList assumed;
             assume_value(assumed, b.bits(x), row.a);
             assume_value(assumed, b.bits(y), row.d);
             ASSERT_TRUE(p.run(assumed));
             EXPECT_EQ(propagated_value(p, b.bits(q)), static_cast<std::int64_t>(row.q));
             EXPECT_EQ(propagated_value(p, b.bits(r)), static_cast<std::int64_t>(row.r));
         }
     }},
    {"bit-blasting a cached term writes nothing, keeps the trail and gives bit 0",
     [] {
         Bench b;
         const Term* t = b.tm.make_bv_ule(b.bv("x", 3), b.bv("y", 3));
         const BvLit lit = b.clausifier.bit_blast(t, b.sink);
         const std::size_t clauses = b.sink.clauses.size();
         // A copy, so the comparison after the second call is with the state before it.
         const std::vector<const Term*> trail = b.clausifier.get_trail();
         EXPECT_EQ(b.clausifier.bit_blast(t, b.sink), lit);
         EXPECT_EQ(b.sink.clauses.size(), clauses);
         EXPECT_EQ(b.clausifier.get_trail(), trail);
         // The term that was asked for stands first, although x and y get their bits in the same
         // call.
         EXPECT_EQ(trail.front(), t);
     }},
    {"retracting a new atom leaves cache and trail as before its call",
     [] {
         Bench b;
         const Term* x = b.bv("x", 3);
         b.clausifier.bit_blast(b.tm.make_bv_neg(x), b.sink);
         const std::vector<const Term*> trail = b.clausifier.get_trail();
         // x is already cached through the earlier negation while y and z are new, so retracting t
         // has to tell the two kinds apart.
         const Term* t = b.tm.make_bv_slt(b.tm.make_bv_add(x, b.bv("y", 3)), b.bv("z", 3));
         b.clausifier.bit_blast(t, b.sink);
         EXPECT_GT(b.clausifier.get_trail().size(), trail.size());
         b.clausifier.retract_upto(t);
         EXPECT_EQ(b.clausifier.get_trail(), trail);
         for (const Term* u : trail) {
             EXPECT_TRUE(b.clausifier.is_cached(u));
         }
         EXPECT_FALSE(b.clausifier.is_cached(t));
         EXPECT_FALSE(b.clausifier.is_cached(b.bv("y", 3)));
     }},
    {"a bit-vector ITE gets fresh bits; its parts get none through it",
     [] {
         Bench b;
         const Term* c = b.boolean("c");
         const Term* x = b.bv("x", 4);
         const Term* ite = b.tm.make_term_ite(c, x, b.tm.make_bv_not(x));
         const Term* t = b.tm.make_bv_add(ite, b.num(1, 4));
         b.clausifier.bit_blast(t, b.sink);
         // The ITE is an opaque word: the adder is built over its bits, and nothing in the call
         // descends into the condition or the branches.
         EXPECT_TRUE(b.clausifier.is_cached(ite));
         EXPECT_FALSE(b.clausifier.is_cached(c));
         EXPECT_FALSE(b.clausifier.is_cached(x));
         for (BvLit bit : b.bits(ite)) {
             // Atoms are numbered from 2, so this rules out constants and negated literals.
             EXPECT_GE(bit, 2);
         }
     }},
    {"get_bits of a term without bits answers false and leaves the vector",
     [] {
         Bench b;
         // Filled beforehand, so that clearing or appending on a miss would show.
         BvLitList out = {7, -8};
         EXPECT_FALSE(b.clausifier.get_bits(b.bv("x", 2), out));
         EXPECT_EQ(out, (BvLitList{7, -8}));
     }},
    {"the evaluator: bits true, true in the model and false in the model are 3",
     [] {
         TermManager tm;
         EngineFixture f(tm);
         const Term* x = tm.make_constant(tm.make_symbol("x", tm.get_bv_type(3)));
         const BvLit a = f.sink->new_atom();
         const BvLit c = f.sink->new_atom();
         const BvLit open = f.sink->new_atom();
         // The bits are put into the cache by hand, least significant first: true counts 1, a
         // counts 2 and c, which is forced false, counts 0, giving 3.
         f.clausifier->add_to_cache(x, f.clausifier->new_BvLitList({l_true, a, c}));
         // A clause with the same literal twice acts as a unit and forces a.
         f.sink->clause(a, a);
         f.sink->clause(-c, -c);
         ASSERT_TRUE(f.solve({}));
         EagerBVModelEvaluator evaluate(&tm, f.clausifier.get(), f.sink.get());
         EXPECT_EQ(evaluate(x, true, true), tm.make_bv_number(3, 3));
         // A bit whose atom the model does not assign counts as 0.
         const Term* y = tm.make_constant(tm.make_symbol("y", tm.get_bv_type(2)));
         // Made after the solve, so the stored model has no value for it: the low bit counts 0,
         // the true bit counts 2, and y is 2.
         const BvLit late = f.sink->new_atom();
         f.clausifier->add_to_cache(y, f.clausifier->new_BvLitList({late, l_true}));
         EXPECT_EQ(evaluate(y, true, true), tm.make_bv_number(2, 2));
         (void)open;
     }},
    {"the evaluator folds bvadd x 1 to 7 for x = 6, only when asked to",
     [] {
         TermManager tm;
         zent::StdTermSimplifier simplifier(&tm);
         tm.set_simplifier(&simplifier);
         EngineFixture f(tm);
         const Term* x = tm.make_constant(tm.make_symbol("x", tm.get_bv_type(4)));
         f.clausifier->bit_blast(x, *f.sink);
         BvLitList assumed;
         assume_value(assumed, f.bits(x), 6);
         ASSERT_TRUE(f.solve(assumed));
         const Term* t = tm.make_bv_add(x, tm.make_bv_number(1, 4));
         EagerBVModelEvaluator evaluate(&tm, f.clausifier.get(), f.sink.get());
         EXPECT_EQ(evaluate(t, true, true), tm.make_bv_number(7, 4));
         // t has no bits of its own, so without the flag that permits folding from its parts there
         // is no answer.
         EXPECT_EQ(evaluate(t, false, true), nullptr);
         // Folding goes through the term manager's simplifier, and the setting must be off again
         // afterwards, as it was before.
         EXPECT_FALSE(tm.is_simplification_enabled());
     }},
    {"the evaluator: a constant without bits is 0 inside a walk and null alone",
     [] {
         TermManager tm;
         zent::StdTermSimplifier simplifier(&tm);
         tm.set_simplifier(&simplifier);
         EngineFixture f(tm);
         const Term* u = tm.make_constant(tm.make_symbol("u", tm.get_bv_type(4)));
         const Term* t = tm.make_bv_add(u, tm.make_bv_number(5, 4));
         EagerBVModelEvaluator evaluate(&tm, f.clausifier.get(), f.sink.get());
         // Inside the walk u counts as 0, so the sum is 0 + 5.
         EXPECT_EQ(evaluate(t, true, true), tm.make_bv_number(5, 4));
         EXPECT_EQ(evaluate(u, true, true), nullptr);
         EXPECT_EQ(evaluate(u, false, false), nullptr);
         // A numeral is its own value and needs neither bits nor a model.
         EXPECT_EQ(evaluate(tm.make_bv_number(9, 4), true, false), tm.make_bv_number(9, 4));
         EXPECT_EQ(evaluate(tm.make_bv_ult(u, t), true, true), nullptr);
     }},
};

TEST(Figures, EachHolds) {
    for (const Figure& f : figures) {
        // Names the figure in a failure message. A failed ASSERT returns from the check alone, so
        // the loop still runs the figures that follow.
        SCOPED_TRACE(f.name);
        f.check();
    }
}

} // namespace
