// The integer encoding of bit-vector formulas against evaluation on every
// value of small widths, its documented shapes and back-translations, and
// the interpolator through integer arithmetic: its trivial answers, each
// fixture refuted in integers, and random conflicts whose interpolants the
// solver checks itself.
#include "tests/zentrov/theory/bv/bv_testing.h"
#include "zentrov/api/cnfgenerator.h"
#include "zentrov/api/dpllclausesink.h"
#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/dpll/theorymanager.h"
#include "zentrov/proof/atomclassifier.h"
#include "zentrov/proof/theoryatomclassifier.h"
#include "zentrov/simplify/stdtermsimplifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/bv/bvinterpolator.h"
#include "zentrov/theory/bv/lazybvsolverinterface.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace bvtesting;
using zent::QNumber;
using zent::TheoryLit;
using zent::bv::lazy::BvLiaEncoder;
using zent::bv::lazy::BvProof;
using zent::bv::lazy::LiaInterpolator;

// Satisfiability of a formula of a term manager, with the bit-vector
// theory (bv true) or the arithmetic one.
bool satisfiable(TermManager& tm, const Term* f, bool bv) {
    if (f == tm.make_true() || f == tm.make_false()) {
        return f == tm.make_true();
    }
    zent::Configuration config;
    config.theory.bv.enabled = bv;
    config.theory.la.enabled = !bv;
    config.theory.arr.enabled = false;
    zent::DpllSolver engine(&config.dpll, &tm);
    zent::TheoryManager theories(&config.theory, &tm, &engine);
    engine.set_theory_manager(&theories);
    zent::DpllClauseSink sink(&tm, &engine, nullptr);
    zent::TseitinCNFGenerator<zent::DpllClauseSink> cnf(&tm, &sink);
    cnf(f);
    return engine.solve();
}

// f with the meaning of its floor terms: floor(u) <= u < floor(u) + 1 (the
// arithmetic engine alone takes them as plain integer terms).
const Term* with_floor_axioms(TermManager& lm, const Term* f) {
    std::vector<const Term*> stack{f};
    std::set<const Term*> seen;
    const Term* r = f;
    while (!stack.empty()) {
        const Term* t = stack.back();
        stack.pop_back();
        if (!seen.insert(t).second) {
            continue;
        }
        if (t->get_symbol() == lm.get_floor_symbol()) {
            const Term* u = t->get_child(0);
            r = lm.make_and(r, lm.make_leq(t, u));
            r = lm.make_and(r, lm.make_not(lm.make_leq(lm.make_plus(t, lm.make_number(1)), u)));
        }
        for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
            stack.push_back(t->get_child(i));
        }
    }
    return r;
}

// A bit-vector manager simplifying as an environment's does (or not), and
// an integer manager with the standard simplifier.
class BvLiaEncoding : public ::testing::Test {
protected:
    BvLiaEncoding() : bv_simplifier(&tm), lia_simplifier(&lm) {
        tm.set_simplifier(&bv_simplifier);
        tm.enable_simplifications(true);
        lm.set_simplifier(&lia_simplifier);
        lm.enable_simplifications(true);
    }
    const Term* word(const std::string& name, unsigned long w) {
        return tm.make_constant(tm.make_symbol(name, tm.get_bv_type(w)));
    }
    const Term* num(long v, unsigned long w) { return tm.make_bv_number(QNumber(v), w); }
    const Term* inum(const QNumber& v) { return lm.make_number(v); }
    const Term* int_is(const Term* x, long v) { return lm.make_equal(x, inum(QNumber(v))); }

    TermManager tm;
    zent::StdTermSimplifier bv_simplifier;
    TermManager lm;
    zent::StdTermSimplifier lia_simplifier;
};

// ---- The encoding against evaluation ------------------------------------------------------

enum Precision {
    // Exactly the bit-vector models.
    EXACT,
    // Never a wrong value, but some values lost (wrap-around below zero,
    // products beyond the sigma bound, zero divisors of non-numerals).
    NO_WRONG_VALUE,
    // A leaf or a heuristic row: encoded without error only.
    LOOSE,
};

Precision precision_of(const std::string& name) {
    static const char* const exact[] = {
        "bvnot", "bvand", "bvor",   "bvxor",  "bvadd",          "=",       "bvult",
        "bvule", "bvslt", "bvsle",  "concat", "concat-self",    "extract", "zext",
        "sext",  "bvshl", "bvlshr", "bvashr", "bvudiv by const"};
    // A left shift by a numeral is not reduced modulo 2^w, and the simplifier
    // turns products by powers of two into such shifts.
    static const char* const no_wrong[] = {"bvneg",  "bvsub",  "bvmul", "bvudiv",
                                           "bvurem", "bvsdiv", "bvsrem"};
    static const char* const no_wrong_rows[] = {"bvshl const", "bvmul const first",
                                                "bvmul const second"};
    auto is = [&](const char* p) { return name == p || name.rfind(std::string(p) + " ", 0) == 0; };
    for (const char* p : no_wrong) {
        if (name == p) {
            return NO_WRONG_VALUE;
        }
    }
    for (const char* p : no_wrong_rows) {
        if (is(p)) {
            return NO_WRONG_VALUE;
        }
    }
    for (const char* p : exact) {
        if (is(p)) {
            return EXACT;
        }
    }
    return LOOSE;
}

// For every value of the operands: the encoding (with its side conditions)
// and the operands' values admit the evaluated result, and no other one.
TEST_F(BvLiaEncoding, EncodingsAgreeWithEvaluationOnEveryValue) {
    int exact_checked = 0;
    for (unsigned w : {2u, 3u}) {
        const Term* x = word("x" + std::to_string(w), w);
        const Term* y = word("y" + std::to_string(w), w);
        for (const Op& op : operators(w)) {
            // At width 3 the unary rows only, and of the rows by a numeral
            // the numerals 0, 3 and 7 (none, within, all ones).
            const bool by_numeral = op.name.find("const") != std::string::npos;
            const char last = op.name.back();
            if (w == 3 &&
                (op.arity == 2 || (by_numeral && last != '0' && last != '3' && last != '7'))) {
                continue;
            }
            const Precision p = precision_of(op.name);
            const Term* t = op.make(tm, x, y);
            const bool boolean = t->get_symbol()->get_output_type() == tm.get_bool_type();
            unsigned long width = 0;
            tm.is_bv_type(t->get_symbol()->get_output_type(), &width);
            const Term* z = boolean ? nullptr : word("z_" + std::to_string(t->get_id()), width);
            // A Boolean result is left free by the formula.
            const Term* p_free = tm.make_constant(
                tm.make_symbol("p_" + std::to_string(t->get_id()), tm.get_bool_type()));
            const Term* f = boolean ? tm.make_iff(t, p_free) : tm.make_equal(t, z);
            BvLiaEncoder enc(&tm, &lm, false);
            const auto [main, side] = enc(f);
            if (p == LOOSE) {
                continue;
            }
            const Term* all = with_floor_axioms(lm, lm.make_and(main, side));
            const Term* result = boolean ? enc.get(t) : enc.get(z);
            const std::uint64_t ny = op.arity == 2 ? mask(w) : 0;
            for (std::uint64_t vx = 0; vx <= mask(w); ++vx) {
                for (std::uint64_t vy = 0; vy <= ny; ++vy) {
                    const std::uint64_t expected = op.eval(vx, vy);
                    // An operand the simplifier removed has no value to take.
                    auto value = [&](const Term* v, std::uint64_t k) {
                        auto it = enc.get_cache().find(v);
                        return it == enc.get_cache().end()
                                   ? lm.make_true()
                                   : int_is(it->second, static_cast<long>(k));
                    };
                    const Term* values = value(x, vx);
                    if (op.arity == 2) {
                        values = lm.make_and(values, value(y, vy));
                    }
                    const Term* right = boolean ? (expected ? result : lm.make_not(result))
                                                : int_is(result, static_cast<long>(expected));
                    const std::string where = op.name + " at width " + std::to_string(w) + " on " +
                                              std::to_string(vx) + ", " + std::to_string(vy);
                    EXPECT_FALSE(satisfiable(
                        lm, lm.make_and(all, lm.make_and(values, lm.make_not(right))), false))
                        << where << ": a wrong value";
                    if (p == EXACT) {
                        EXPECT_TRUE(
                            satisfiable(lm, lm.make_and(all, lm.make_and(values, right)), false))
                            << where << ": the value " << expected << " lost";
                        ++exact_checked;
                    }
                }
            }
        }
    }
    EXPECT_GT(exact_checked, 300);
}

// ---- The documented shapes ------------------------------------------------------------------

TEST_F(BvLiaEncoding, DocumentedShapes) {
    tm.enable_simplifications(false);
    const Term* x = word("x", 8);
    const Term* y = word("y", 8);
    const Term* b4 = word("b4", 4);
    const Term* x16 = word("x16", 16);
    BvLiaEncoder enc(&tm, &lm, false);
    // The formula true: no walk.
    EXPECT_EQ(std::make_pair(lm.make_true(), lm.make_true()), enc(tm.make_true()));

    auto encode = [&](const Term* t) {
        const Term* z = word("z_" + std::to_string(t->get_id()), enc.get_width(t));
        enc(tm.make_equal(t, z));
        return enc.get(t);
    };
    const Term* X = nullptr;
    enc(tm.make_equal(x, y));
    X = enc.get(x);
    auto times = [&](long k, const Term* v) { return lm.make_times(inum(QNumber(k)), v); };

    // Concatenation: 16*A + B.
    const Term* cat = tm.make_bv_concat(x, b4);
    EXPECT_EQ(lm.make_plus(times(16, X), encode(b4)), encode(cat));
    EXPECT_EQ(X, encode(tm.make_bv_zero_extend(4, x)));
    // Products by 0 and 1; by 3 a sigma below 3.
    EXPECT_EQ(X, encode(tm.make_bv_mul(x, num(1, 8))));
    EXPECT_EQ(inum(QNumber(0)), encode(tm.make_bv_mul(num(0, 8), x)));
    // Division by 4: the floor of a quarter.
    EXPECT_EQ(lm.make_floor(lm.make_times(inum(QNumber(1, 4)), X)),
              encode(tm.make_bv_udiv(x, num(4, 8))));
    // Shifts by the width: 0.
    EXPECT_EQ(inum(QNumber(0)), encode(tm.make_bv_lshr(x, num(8, 8))));
    EXPECT_EQ(inum(QNumber(0)), encode(tm.make_bv_lshl(x, num(8, 8))));
    // The whole extraction is the operand, a low byte its variable.
    const Term* whole = encode(tm.make_bv_extract(15, 0, x16));
    EXPECT_EQ(enc.get(x16), whole);
    const Term* low = encode(tm.make_bv_extract(7, 0, x16));
    EXPECT_EQ(enc.get_cache()[tm.make_bv_extract(7, 0, x16)], low);
    EXPECT_EQ(tm.make_bv_extract(7, 0, x16), enc.get_lia_to_bv()[low]);
    // A mask of 15: the low nibble's variable.
    const Term* nibble = encode(tm.make_bv_and(x, num(15, 8)));
    EXPECT_EQ(enc.get_cache()[tm.make_bv_extract(3, 0, x)], nibble);

    // Chunks of equal bits.
    std::vector<BvLiaEncoder::BvChunk> chunks;
    ASSERT_TRUE(enc.get_bv_number_chunks(num(0x38, 8), chunks));
    ASSERT_EQ(3u, chunks.size());
    const std::uint64_t want[3][3] = {{0, 3, 0}, {3, 3, 1}, {6, 2, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(want[i][0], chunks[i].first_bit);
        EXPECT_EQ(want[i][1], chunks[i].length);
        EXPECT_EQ(want[i][2] == 1, chunks[i].bit);
    }
    EXPECT_FALSE(enc.get_bv_number_chunks(x, chunks));
    EXPECT_EQ(3u, chunks.size());
}

// The ranges of the sigma variables and the constraints the shapes
// carry, by the values they admit: (term, operand values, admitted
// encodings, refused encodings).
TEST_F(BvLiaEncoding, SigmaRangesAndLinksByTheirValues) {
    tm.enable_simplifications(false);
    const Term* a = word("a", 2);
    const Term* b = word("b", 2);
    const Term* cc = word("cc", 2);
    const Term* x = word("x", 8);
    const Term* x16 = word("x16", 16);
    struct Case {
        const char* name;
        const Term* t;
        std::vector<std::pair<const Term*, long>> values;
        std::vector<long> admitted;
        std::vector<long> refused;
    };
    const Case cases[] = {
        // 3 + 3 + 3 = 9: sigma 0..2 gives 9, 5, 1, not -3.
        {"(a + b) + c",
         tm.make_bv_add(tm.make_bv_add(a, b), cc),
         {{a, 3}, {b, 3}, {cc, 3}},
         {9, 5, 1},
         {-3}},
        // 3 - 0: sigma 0..1 gives 3 and -1, not -5.
        {"a - b", tm.make_bv_sub(a, b), {{a, 3}, {b, 0}}, {3, -1}, {-5, 7}},
        // -5 at width 8: 0 - 5 - 256 s, s in 0..1.
        {"neg x", tm.make_bv_neg(x), {{x, 5}}, {-5, -261}, {-517, 251}},
        // 3 * 255 - 256 s, s in 0..2.
        {"x * 3", tm.make_bv_mul(x, num(3, 8)), {{x, 255}}, {765, 509, 253}, {-3}},
        {"ashr negative", tm.make_bv_ashr(x, num(8, 8)), {{x, 200}}, {255}, {0}},
        {"ashr positive", tm.make_bv_ashr(x, num(8, 8)), {{x, 5}}, {0}, {255}},
        {"x and 15", tm.make_bv_and(x, num(15, 8)), {{x, 0xa7}}, {7}, {0xa7, 0}},
        {"low byte", tm.make_bv_extract(7, 0, x16), {{x16, 0x1234}}, {0x34}, {0x12}},
    };
    for (const Case& c : cases) {
        BvLiaEncoder enc(&tm, &lm, false);
        // The term under a comparison, so that no range is put on it.
        const auto [main, side] = enc(tm.make_bv_ule(c.t, c.t));
        const Term* all = lm.make_and(main, side);
        for (const auto& [v, value] : c.values) {
            all = lm.make_and(all, int_is(enc.get(v), value));
        }
        for (long v : c.admitted) {
            EXPECT_TRUE(satisfiable(lm, lm.make_and(all, int_is(enc.get(c.t), v)), false))
                << c.name << " refuses " << v;
        }
        for (long v : c.refused) {
            EXPECT_FALSE(satisfiable(lm, lm.make_and(all, int_is(enc.get(c.t), v)), false))
                << c.name << " admits " << v;
        }
    }
}

// The side list holds what needs per-bit variables: without it, a product
// or quotient of two variables takes any value of its range.
TEST_F(BvLiaEncoding, SideListHoldsNonConstantDefinitions) {
    const Term* x = word("x", 3);
    const Term* y = word("y", 3);
    const Term* z = word("z", 3);
    for (const Term* t : {tm.make_bv_udiv(x, y), tm.make_bv_mul(x, y), tm.make_bv_and(x, y),
                          tm.make_bv_lshl(x, y)}) {
        BvLiaEncoder enc(&tm, &lm, false);
        const auto [main, side] = enc(tm.make_bv_ule(t, z));
        EXPECT_NE(lm.make_true(), side) << t->to_str();
        const Term* values = lm.make_and(int_is(enc.get(x), 6), int_is(enc.get(y), 3));
        const Term* odd = lm.make_and(values, int_is(enc.get(t), 5));
        EXPECT_TRUE(satisfiable(lm, lm.make_and(main, odd), false)) << t->to_str();
        EXPECT_FALSE(satisfiable(lm, lm.make_and(lm.make_and(main, side), odd), false))
            << t->to_str();
    }
}

// After the cache clearing a variable keeps its integer variable and a
// sum gets a new sigma variable.
TEST_F(BvLiaEncoding, ClearingKeepsConstantsOnly) {
    const Term* x = word("x", 4);
    const Term* y = word("y", 4);
    const Term* sum = tm.make_bv_add(x, y);
    BvLiaEncoder enc(&tm, &lm, false);
    enc(tm.make_bv_ule(sum, num(3, 4)));
    const Term* X = enc.get(x);
    const Term* first = enc.get(sum);
    enc.clear_nonconst_cache();
    EXPECT_EQ(X, enc.get(x));
    EXPECT_EQ(enc.get_cache().end(), enc.get_cache().find(sum));
    enc(tm.make_bv_ule(sum, num(3, 4)));
    EXPECT_EQ(X, enc.get(x));
    EXPECT_NE(first, enc.get(sum));
}

// Back-translations: a numeral next to a byte, a negative numeral, a
// quotient; a sigma variable has none.
TEST_F(BvLiaEncoding, BackTranslations) {
    const Term* x = word("x", 8);
    const Term* z = word("z", 8);
    BvLiaEncoder enc(&tm, &lm, false);
    enc(tm.make_equal(x, z));
    const Term* X = enc.get(x);
    const Term* Z = enc.get(z);
    EXPECT_EQ(tm.make_bv_ule(x, num(44, 8)), enc.make_bv(lm.make_leq(X, inum(QNumber(300))), true));
    tm.enable_simplifications(false);
    EXPECT_EQ(tm.make_equal(x, tm.make_bv_sub(num(0, 8), num(1, 8))),
              enc.make_bv(lm.make_equal(X, inum(QNumber(-1))), true));
    tm.enable_simplifications(true);
    const Term* third = lm.make_floor(lm.make_times(inum(QNumber(1, 3)), X));
    EXPECT_EQ(tm.make_equal(z, tm.make_bv_udiv(x, num(3, 8))),
              enc.make_bv(lm.make_equal(Z, third), true));
    EXPECT_EQ(tm.make_equal(z, tm.make_bv_sdiv(x, num(3, 8))),
              enc.make_bv(lm.make_equal(Z, third), false));
    // Failed translations: an integer constant of nobody, a fraction
    // outside a floor, two denominators under one floor.
    const Term* other = lm.make_constant(lm.make_symbol("other", lm.get_integer_type()));
    EXPECT_EQ(nullptr, enc.make_bv(lm.make_leq(other, X), true));
    // Built as they stand: the simplifier would clear the fraction.
    lm.enable_simplifications(false);
    const Term* half = lm.make_leq(lm.make_times(inum(QNumber(1, 2)), X), Z);
    lm.enable_simplifications(true);
    EXPECT_EQ(nullptr, enc.make_bv(half, true)) << half->to_str();
    const Term* mixed = lm.make_floor(
        lm.make_plus(lm.make_times(inum(QNumber(1, 2)), X), lm.make_times(inum(QNumber(1, 3)), Z)));
    EXPECT_EQ(nullptr, enc.make_bv(lm.make_leq(mixed, Z), true));
}

// A leaf of another sort has no encoding.
TEST_F(BvLiaEncoding, LeavesOfOtherSortsAreRefused) {
    const zent::DataType* arr = tm.get_array_type(tm.get_bv_type(2), tm.get_bv_type(2));
    const Term* p = tm.make_constant(tm.make_symbol("p", arr));
    const Term* q = tm.make_constant(tm.make_symbol("q", arr));
    BvLiaEncoder enc(&tm, &lm, false);
    EXPECT_THROW(enc(tm.make_equal(p, q)), BvLiaEncoder::unsupported);
}

// ---- The interpolator ---------------------------------------------------------------------------

class BvLiaItp : public ::testing::Test {
protected:
    BvLiaItp()
        : simplifier(&tm), dpll(&config.dpll, &tm), colours(engine_of(groups, dpll)), itp(&tm) {
        tm.set_simplifier(&simplifier);
        tm.enable_simplifications(true);
        // The shared words x and y; a local to A, b to B.
        x = word("x");
        y = word("y");
        a = word("a");
        b = word("b");
    }
    const Term* word(const char* name, unsigned long w = 4) {
        return tm.make_constant(tm.make_symbol(name, tm.get_bv_type(w)));
    }
    const Term* num(long v, unsigned long w = 4) { return tm.make_bv_number(QNumber(v), w); }
    // The colourings read the term manager through the groups' engine.
    static zent::itp::AtomClassifier* engine_of(zent::itp::AtomClassifier& g, zent::DpllSolver& e) {
        g.set_dpll_solver(&e);
        return &g;
    }

    // The conflict's literals, A's and B's registered with the colouring.
    std::vector<TheoryLit> conflict(const std::vector<TheoryLit>& as,
                                    const std::vector<TheoryLit>& bs) {
        for (TheoryLit l : as) {
            colours.add_A_atom(l.get_term());
        }
        for (TheoryLit l : bs) {
            colours.add_B_atom(l.get_term());
        }
        std::vector<TheoryLit> all = as;
        all.insert(all.end(), bs.begin(), bs.end());
        return all;
    }
    const Term* conj(const std::vector<TheoryLit>& ls) {
        const Term* r = tm.make_true();
        for (TheoryLit l : ls) {
            r = tm.make_and(r, l.is_negated() ? tm.make_not(l.get_term()) : l.get_term());
        }
        return r;
    }
    // A implies I, I and B are inconsistent, I speaks of shared words only.
    void expect_interpolant(const Term* i, const std::vector<TheoryLit>& as,
                            const std::vector<TheoryLit>& bs, const std::string& where) {
        ASSERT_NE(nullptr, i) << where;
        EXPECT_FALSE(satisfiable(tm, tm.make_and(conj(as), tm.make_not(i)), true))
            << where << ": A does not imply " << i->to_str();
        EXPECT_FALSE(satisfiable(tm, tm.make_and(conj(bs), i), true))
            << where << ": " << i->to_str() << " is consistent with B";
        std::set<std::string> names;
        std::vector<const Term*> stack{i};
        while (!stack.empty()) {
            const Term* t = stack.back();
            stack.pop_back();
            if (tm.is_constant(t->get_symbol())) {
                names.insert(std::string(t->get_symbol()->get_name()));
            }
            for (std::uint64_t k = 0; k < t->get_arity(); ++k) {
                stack.push_back(t->get_child(k));
            }
        }
        for (const std::string& n : names) {
            EXPECT_TRUE(n == "x" || n == "y") << where << ": " << n << " in " << i->to_str();
        }
    }

    zent::Configuration config;
    TermManager tm;
    zent::StdTermSimplifier simplifier;
    zent::DpllSolver dpll;
    zent::itp::AtomClassifier groups;
    zent::itp::TheoryAtomClassifier colours;
    LiaInterpolator itp;
    const Term* x;
    const Term* y;
    const Term* a;
    const Term* b;
};

TEST_F(BvLiaItp, TrivialCases) {
    const Term* xa = tm.make_bv_ult(x, a);
    const Term* a3 = tm.make_equal(a, num(3));
    const Term* yb = tm.make_bv_ult(y, b);
    const Term* xy = tm.make_bv_ule(x, y);
    const Term* yx = tm.make_bv_slt(y, x);
    colours.add_A_atom(xa);
    colours.add_A_atom(a3);
    colours.add_B_atom(yb);
    colours.add_B_atom(xy);
    colours.add_A_atom(yx);
    // yx is registered on the A side only, over shared words.
    const struct {
        const char* name;
        std::vector<TheoryLit> lits;
        const Term* expected;
    } cases[] = {
        {"no literal", {}, tm.make_true()},
        {"B literals only, shared ones too", {TheoryLit(yb), TheoryLit(xy, true)}, tm.make_true()},
        {"A-local literals only", {TheoryLit(xa), TheoryLit(a3)}, tm.make_false()},
        {"A over shared words", {TheoryLit(yx), TheoryLit(yb)}, yx},
        // xy is registered on the B side only, over shared words.
        {"B over shared words", {TheoryLit(xa), TheoryLit(xy)}, tm.make_not(xy)},
    };
    for (const auto& c : cases) {
        const BvProof p(c.lits);
        itp.init(&colours, &p);
        EXPECT_EQ(c.expected, itp.get_trivial_itp()) << c.name;
        EXPECT_EQ(nullptr, itp.get_encoder()) << c.name;
        EXPECT_EQ(c.expected, itp.get_interpolant(false)) << c.name;
    }
    // A mixed literal.
    const Term* mixed = tm.make_bv_ult(a, b);
    const BvProof bad({TheoryLit(mixed)});
    try {
        itp.init(&colours, &bad);
        ADD_FAILURE() << "a mixed literal classified";
    } catch (const zent::Exception& e) {
        EXPECT_EQ(0u, std::string(e.what()).find("Bad classification for lit ")) << e.what();
        EXPECT_NE(std::string::npos, std::string(e.what()).find(": ")) << e.what();
    }
}

// Conflicts that integer arithmetic refutes: sums, constant products,
// extractions, and the four divisions by zero.
TEST_F(BvLiaItp, FixturesRefutedInIntegers) {
    const Term* zero = num(0);
    auto plain = [&](auto make) {
        tm.enable_simplifications(false);
        const Term* t = make();
        tm.enable_simplifications(true);
        return t;
    };
    const struct {
        const char* name;
        std::vector<TheoryLit> as;
        std::vector<TheoryLit> bs;
    } cases[] = {
        {"sum",
         {TheoryLit(tm.make_equal(x, tm.make_bv_add(a, num(1)))),
          TheoryLit(tm.make_equal(a, num(3)))},
         {TheoryLit(tm.make_equal(x, tm.make_bv_add(b, num(1)))),
          TheoryLit(tm.make_bv_ult(b, num(2)))}},
        {"constant product",
         {TheoryLit(tm.make_equal(x, tm.make_bv_mul(a, num(3)))),
          TheoryLit(tm.make_equal(a, num(2)))},
         {TheoryLit(tm.make_equal(x, b)), TheoryLit(tm.make_equal(b, num(7)))}},
        {"extraction",
         {TheoryLit(tm.make_equal(tm.make_bv_extract(3, 2, x), tm.make_bv_extract(1, 0, a))),
          TheoryLit(tm.make_equal(a, num(3)))},
         {TheoryLit(tm.make_equal(x, b)), TheoryLit(tm.make_bv_ult(b, num(8)))}},
        {"udiv by 0",
         {TheoryLit(plain([&] { return tm.make_equal(x, tm.make_bv_udiv(a, zero)); }))},
         {TheoryLit(tm.make_equal(x, b)), TheoryLit(tm.make_bv_ult(b, num(9)))}},
        {"urem by 0",
         {TheoryLit(plain([&] { return tm.make_equal(x, tm.make_bv_urem(a, zero)); })),
          TheoryLit(tm.make_equal(a, num(5)))},
         {TheoryLit(tm.make_equal(x, b)), TheoryLit(tm.make_equal(b, num(6)))}},
        {"sdiv by 0",
         {TheoryLit(plain([&] { return tm.make_equal(x, tm.make_bv_sdiv(a, zero)); })),
          TheoryLit(tm.make_equal(a, num(9)))},
         {TheoryLit(tm.make_equal(x, b)), TheoryLit(tm.make_equal(b, num(2)))}},
        {"srem by 0",
         {TheoryLit(plain([&] { return tm.make_equal(x, tm.make_bv_srem(a, zero)); })),
          TheoryLit(tm.make_equal(a, num(9)))},
         {TheoryLit(tm.make_equal(x, b)), TheoryLit(tm.make_equal(b, num(2)))}},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(satisfiable(tm, tm.make_and(conj(c.as), conj(c.bs)), true)) << c.name;
        const BvProof p(conflict(c.as, c.bs));
        itp.init(&colours, &p);
        EXPECT_EQ(nullptr, itp.get_trivial_itp()) << c.name;
        expect_interpolant(itp.get_interpolant(false), c.as, c.bs, c.name);
    }
}

// A product of two words is defined on the side list only: without the
// side conditions the encoding is satisfiable and the answer null.
TEST_F(BvLiaItp, RefutedOnlyWithTheSideConditions) {
    const std::vector<TheoryLit> as = {TheoryLit(tm.make_equal(x, tm.make_bv_mul(a, a))),
                                       TheoryLit(tm.make_equal(a, num(2)))};
    const std::vector<TheoryLit> bs = {TheoryLit(tm.make_equal(x, b)),
                                       TheoryLit(tm.make_equal(b, num(5)))};
    const BvProof p(conflict(as, bs));
    itp.init(&colours, &p);
    EXPECT_EQ(nullptr, itp.get_interpolant(false));
    const Term* with_side = itp.get_interpolant(true);
    if (with_side) {
        expect_interpolant(with_side, as, bs, "with the side conditions");
    }
}

// A compound term over shared words in both halves is linked through one
// ".shared" constant.
TEST_F(BvLiaItp, SharedCompoundTermsAreLinked) {
    const Term* sum = tm.make_bv_add(x, y);
    const std::vector<TheoryLit> as = {TheoryLit(tm.make_equal(sum, a)),
                                       TheoryLit(tm.make_equal(a, num(2)))};
    const std::vector<TheoryLit> bs = {TheoryLit(tm.make_equal(sum, b)),
                                       TheoryLit(tm.make_equal(b, num(3)))};
    const BvProof p(conflict(as, bs));
    itp.init(&colours, &p);
    ASSERT_NE(nullptr, itp.get_encoder());
    int links = 0;
    for (const auto& [lia, bv] : itp.get_encoder()->get_lia_to_bv()) {
        if (bv == sum) {
            EXPECT_EQ(0u, std::string(lia->get_symbol()->get_name()).find(".shared"))
                << lia->to_str();
            ++links;
        }
    }
    EXPECT_EQ(1, links);
    expect_interpolant(itp.get_interpolant(false), as, bs, "shared sum");
}

// Random conflicts of small words: every interpolant the technique gives
// passes the checks, and it gives some.
TEST_F(BvLiaItp, RandomConflictsGiveCheckedInterpolants) {
    std::mt19937 rng(7);
    auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
    auto atom = [&](const Term* local) {
        const Term* vars[] = {x, y, local};
        auto operand = [&]() -> const Term* {
            switch (pick(6)) {
            case 0:
                return num(pick(16));
            case 1:
                return tm.make_bv_add(vars[pick(3)], vars[pick(3)]);
            case 2:
                return tm.make_bv_mul(vars[pick(3)], num(1 + pick(5)));
            case 3:
                return tm.make_bv_concat(tm.make_bv_extract(1, 0, vars[pick(3)]),
                                         tm.make_bv_extract(3, 2, vars[pick(3)]));
            default:
                return vars[pick(3)];
            }
        };
        const Term* l = operand();
        const Term* r = operand();
        switch (pick(4)) {
        case 0:
            return tm.make_bv_ult(l, r);
        case 1:
            return tm.make_bv_ule(l, r);
        case 2:
            return tm.make_bv_slt(l, r);
        default:
            return tm.make_equal(l, r);
        }
    };
    auto literals = [&](const Term* local) {
        std::vector<TheoryLit> out;
        for (int i = 0; i < 3; ++i) {
            const Term* t = atom(local);
            if (t != tm.make_true() && t != tm.make_false()) {
                out.emplace_back(t, pick(3) == 0);
            }
        }
        return out;
    };
    int conflicts = 0;
    int answered = 0;
    for (int round = 0; round < 300 && conflicts < 16; ++round) {
        const std::vector<TheoryLit> as = literals(a);
        const std::vector<TheoryLit> bs = literals(b);
        if (as.empty() || bs.empty() || !satisfiable(tm, conj(as), true) ||
            !satisfiable(tm, conj(bs), true) ||
            satisfiable(tm, tm.make_and(conj(as), conj(bs)), true)) {
            continue;
        }
        ++conflicts;
        zent::itp::TheoryAtomClassifier tc(&groups);
        for (TheoryLit l : as) {
            tc.add_A_atom(l.get_term());
        }
        for (TheoryLit l : bs) {
            tc.add_B_atom(l.get_term());
        }
        std::vector<TheoryLit> all = as;
        all.insert(all.end(), bs.begin(), bs.end());
        const BvProof p(all);
        try {
            itp.init(&tc, &p);
        } catch (const zent::Exception&) {
            // A literal of both local words cannot be coloured.
            continue;
        }
        for (bool use_side : {false, true}) {
            const Term* i = itp.get_interpolant(use_side);
            if (i) {
                ++answered;
                // The A side here is what the colouring says, shared
                // literals on B's.
                std::vector<TheoryLit> a_side;
                std::vector<TheoryLit> b_side;
                for (TheoryLit l : all) {
                    (zent::itp::TheoryAtomClassifier::is_B_colorable(tc.classify_atom(l.get_term()))
                         ? b_side
                         : a_side)
                        .push_back(l);
                }
                expect_interpolant(i, a_side, b_side, "round " + std::to_string(round));
            }
        }
    }
    EXPECT_GE(conflicts, 16);
    EXPECT_GT(answered, 3);
}

} // namespace
