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

struct Op {
    std::string name;
    int arity; // 1 over x, 2 over x and y
    std::function<const Term*(TermManager&, const Term*, const Term*)> make;
    std::function<uint64_t(uint64_t, uint64_t)> eval;
};

// Every operator of the clausifier's table at width w, with every index,
// amount and constant that the width allows.
std::vector<Op> operators(unsigned w) {
    using T = const Term*;
    const uint64_t m = mask(w);
    std::vector<Op> ops = {
        {"bvnot", 1, [](TermManager& tm, T x, T) { return tm.make_bv_not(x); },
         [m](uint64_t a, uint64_t) { return ~a & m; }},
        {"bvneg", 1, [](TermManager& tm, T x, T) { return tm.make_bv_neg(x); },
         [m](uint64_t a, uint64_t) { return (0 - a) & m; }},
        {"bvand", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_and(x, y); },
         [](uint64_t a, uint64_t b) { return a & b; }},
        {"bvor", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_or(x, y); },
         [](uint64_t a, uint64_t b) { return a | b; }},
        {"bvxor", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_xor(x, y); },
         [](uint64_t a, uint64_t b) { return a ^ b; }},
        {"bvadd", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_add(x, y); },
         [m](uint64_t a, uint64_t b) { return (a + b) & m; }},
        {"bvsub", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_sub(x, y); },
         [m](uint64_t a, uint64_t b) { return (a - b) & m; }},
        {"bvmul", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_mul(x, y); },
         [m](uint64_t a, uint64_t b) { return (a * b) & m; }},
        {"bvudiv", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_udiv(x, y); },
         [w](uint64_t a, uint64_t b) { return host_udiv(w, a, b); }},
        {"bvurem", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_urem(x, y); },
         [w](uint64_t a, uint64_t b) { return host_urem(w, a, b); }},
        {"bvsdiv", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_sdiv(x, y); },
         [w](uint64_t a, uint64_t b) { return host_sdiv(w, a, b); }},
        {"bvsrem", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_srem(x, y); },
         [w](uint64_t a, uint64_t b) { return host_srem(w, a, b); }},
        {"bvshl", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_lshl(x, y); },
         [w](uint64_t a, uint64_t b) { return host_shl(w, a, b); }},
        {"bvlshr", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_lshr(x, y); },
         [w](uint64_t a, uint64_t b) { return host_lshr(w, a, b); }},
        {"bvashr", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_ashr(x, y); },
         [w](uint64_t a, uint64_t b) { return host_ashr(w, a, b); }},
        {"=", 2, [](TermManager& tm, T x, T y) { return tm.make_equal(x, y); },
         [](uint64_t a, uint64_t b) { return uint64_t(a == b); }},
        {"bvcomp", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_comp(x, y); },
         [](uint64_t a, uint64_t b) { return uint64_t(a == b); }},
        {"bvult", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_ult(x, y); },
         [](uint64_t a, uint64_t b) { return uint64_t(a < b); }},
        {"bvule", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_ule(x, y); },
         [](uint64_t a, uint64_t b) { return uint64_t(a <= b); }},
        {"bvslt", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_slt(x, y); },
         [w](uint64_t a, uint64_t b) { return uint64_t(to_signed(w, a) < to_signed(w, b)); }},
        {"bvsle", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_sle(x, y); },
         [w](uint64_t a, uint64_t b) { return uint64_t(to_signed(w, a) <= to_signed(w, b)); }},
        {"concat", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_concat(x, y); },
         [w](uint64_t a, uint64_t b) { return (a << w) | b; }},
        {"concat-self", 1, [](TermManager& tm, T x, T) { return tm.make_bv_concat(x, x); },
         [w](uint64_t a, uint64_t) { return (a << w) | a; }},
    };
    for (unsigned hi = 0; hi < w; ++hi) {
        for (unsigned lo = 0; lo <= hi; ++lo) {
            ops.push_back(
                {"extract " + std::to_string(hi) + " " + std::to_string(lo), 1,
                 [hi, lo](TermManager& tm, T x, T) { return tm.make_bv_extract(hi, lo, x); },
                 [hi, lo](uint64_t a, uint64_t) { return (a >> lo) & mask(hi - lo + 1); }});
        }
    }
    for (unsigned n = 0; n <= 2; ++n) {
        ops.push_back({"zext " + std::to_string(n), 1,
                       [n](TermManager& tm, T x, T) { return tm.make_bv_zero_extend(n, x); },
                       [](uint64_t a, uint64_t) { return a; }});
        ops.push_back(
            {"sext " + std::to_string(n), 1,
             [n](TermManager& tm, T x, T) { return tm.make_bv_sign_extend(n, x); },
             [w, n](uint64_t a, uint64_t) { return from_signed(w + n, to_signed(w, a)); }});
    }
    // Rotation amounts beyond the width turn as often as the width allows.
    for (unsigned k = 0; k <= 2 * w + 1; ++k) {
        ops.push_back({"rotate_left " + std::to_string(k), 1,
                       [k](TermManager& tm, T x, T) { return tm.make_bv_rotate_left(k, x); },
                       [w, k](uint64_t a, uint64_t) { return host_rol(w, a, k); }});
        ops.push_back({"rotate_right " + std::to_string(k), 1,
                       [k](TermManager& tm, T x, T) { return tm.make_bv_rotate_right(k, x); },
                       [w, k](uint64_t a, uint64_t) { return host_ror(w, a, k); }});
    }
    for (uint64_t c = 0; c <= m; ++c) {
        const std::string suffix = " " + std::to_string(c);
        ops.push_back(
            {"bvmul const first" + suffix, 1,
             [c, w](TermManager& tm, T x, T) { return tm.make_bv_mul(bv_number(tm, c, w), x); },
             [c, m](uint64_t a, uint64_t) { return (c * a) & m; }});
        ops.push_back(
            {"bvmul const second" + suffix, 1,
             [c, w](TermManager& tm, T x, T) { return tm.make_bv_mul(x, bv_number(tm, c, w)); },
             [c, m](uint64_t a, uint64_t) { return (c * a) & m; }});
        ops.push_back(
            {"bvshl const" + suffix, 1,
             [c, w](TermManager& tm, T x, T) { return tm.make_bv_lshl(x, bv_number(tm, c, w)); },
             [c, w](uint64_t a, uint64_t) { return host_shl(w, a, c); }});
        ops.push_back(
            {"bvlshr const" + suffix, 1,
             [c, w](TermManager& tm, T x, T) { return tm.make_bv_lshr(x, bv_number(tm, c, w)); },
             [c, w](uint64_t a, uint64_t) { return host_lshr(w, a, c); }});
        ops.push_back(
            {"bvashr const" + suffix, 1,
             [c, w](TermManager& tm, T x, T) { return tm.make_bv_ashr(x, bv_number(tm, c, w)); },
             [c, w](uint64_t a, uint64_t) { return host_ashr(w, a, c); }});
        ops.push_back(
            {"bvudiv by const" + suffix, 1,
             [c, w](TermManager& tm, T x, T) { return tm.make_bv_udiv(x, bv_number(tm, c, w)); },
             [c, w](uint64_t a, uint64_t) { return host_udiv(w, a, c); }});
        ops.push_back(
            {"bvsrem by const" + suffix, 1,
             [c, w](TermManager& tm, T x, T) { return tm.make_bv_srem(x, bv_number(tm, c, w)); },
             [c, w](uint64_t a, uint64_t) { return host_srem(w, a, c); }});
    }
    return ops;
}

// The value of the term's result: a numeral, or true or false.
bool folded_value(TermManager& tm, const Term* t, uint64_t& out) {
    if (t == tm.make_true() || t == tm.make_false()) {
        out = t == tm.make_true();
        return true;
    }
    zent::QNumber v;
    if (!tm.is_number(t->get_symbol(), &v)) {
        return false;
    }
    out = 0;
    for (unsigned i = 0; i < 64; ++i) {
        if (zent::BVNumber::test_bit(v, i)) {
            out |= uint64_t(1) << i;
        }
    }
    return true;
}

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
        f.clausifier->bit_blast(t, *f.sink);
        const BvLitList out = f.bits(t);
        const BvLitList xb = f.bits(x);
        const BvLitList yb = op.arity == 2 ? f.bits(y) : BvLitList();
        Propagator p(f.sink->clauses);
        const uint64_t n = uint64_t(1) << w;
        for (uint64_t a = 0; a < n; ++a) {
            for (uint64_t b = 0; b < (op.arity == 2 ? n : 1); ++b) {
                const uint64_t expected = op.eval(a, b);
                BvLitList assumed;
                assume_value(assumed, xb, a);
                assume_value(assumed, yb, b);
                ASSERT_TRUE(p.run(assumed)) << a << " " << b;
                EXPECT_EQ(propagated_value(p, out), static_cast<std::int64_t>(expected))
                    << a << " " << b;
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
        const Term* x = variable("x" + std::to_string(w), w);
        const Term* y = variable("y" + std::to_string(w), w);
        for (const Op& op : operators(w)) {
            check(op, w, x, y);
        }
    }
}

// The host semantics above equal the term manager's folding over numerals.
TEST_F(TruthTables, HostSemanticsAgreeWithTheTermManagersFolding) {
    tm.enable_simplifications(true);
    for (unsigned w = 1; w <= 4; ++w) {
        for (const Op& op : operators(w)) {
            for (uint64_t a = 0; a < (uint64_t(1) << w); ++a) {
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
        EXPECT_EQ(f.bits(t), BvLitList{lit});
        const BvLit lp = f.clausifier->bit_blast(p, *f.sink);
        const BvLit lq = f.clausifier->bit_blast(q, *f.sink);
        Propagator prop(f.sink->clauses);
        for (int a = 0; a < 4; ++a) {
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
    std::mt19937 rng(60);
    for (unsigned w = 1; w <= 6; ++w) {
        SCOPED_TRACE("width " + std::to_string(w));
        const unsigned nvars = 2 + w % 2;
        std::vector<const Term*> vars;
        for (unsigned i = 0; i < nvars; ++i) {
            vars.push_back(variable("r" + std::to_string(w) + "_" + std::to_string(i), w));
        }
        RandomTerms gen(tm, w, vars, rng);
        EngineFixture f(tm);
        for (int round = 0; round < 10; ++round) {
            RandomTerms::Node node = round % 3 == 0 ? gen.atom(2) : gen.word(3);
            SCOPED_TRACE(node.term->to_str());
            f.clausifier->bit_blast(node.term, *f.sink);
            const BvLitList out = f.bits(node.term);
            std::vector<BvLitList> var_bits;
            for (const Term* v : vars) {
                f.clausifier->notify_interface_term(v, *f.sink);
                var_bits.push_back(f.bits(v));
            }
            Propagator p(f.sink->clauses);
            const unsigned total = w * nvars;
            const uint64_t count = total <= 6 ? uint64_t(1) << total : 24;
            for (uint64_t k = 0; k < count; ++k) {
                std::vector<uint64_t> values;
                BvLitList assumed;
                for (unsigned i = 0; i < nvars; ++i) {
                    const uint64_t v = total <= 6 ? (k >> (i * w)) & mask(w) : gen.pick(1u << w);
                    values.push_back(v);
                    assume_value(assumed, var_bits[i], v);
                }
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
