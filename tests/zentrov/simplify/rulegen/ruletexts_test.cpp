// The texts of the generated rules, per operator tag in registration
// order, as the standard simplifier and the preprocessing normaliser hold
// them.
#include "zentrov/simplify/normalizer.h"

#include "tests/zentrov/simplify/simplifytesting.h"

#include <map>

namespace {

using namespace simplifytesting;
namespace T = zent::SymbolTag;

// Checks, as exact strings, the rules that a normaliser holds for each operator tag. A row of a
// table pairs a tag with the signature text of one rule; by_tag groups the rows into one list per
// tag, signatures reads the matching lists out of a TermNormalizer, and the tests compare the two
// tag by tag. The order of rows within a tag therefore matters, while the order of the tags among
// themselves does not. The standard rules are read from the simplifier that the fixture installs,
// the preprocessing rules from fresh normalisers that the test fills by registration.
struct Text {
    // The operator at the root of the pattern and the key under which the rule is looked up. Rows
    // with the same tag join one list even if other rows stand between them, so a new row needs
    // the right place only relative to the rows of its own tag.
    T::tag tag;
    // The whole signature, compared character for character: pattern and guards inside
    // rewrite(...), the result after >>. A variable used again in a pattern gets a second name
    // such as t_0, and identity(t, t_0) ties the two together. A guard such as msb=_size(t) - 1_
    // binds a computed number: msb is 7 for a t of width 8, so bvslt(t, 0) becomes (extract(7, 7,
    // t) == 1). Where a text is split over two literals, the compiler joins them without a space,
    // so a blank at the break has to stand inside one of them.
    const char* text;
};

// The construction-time rules; bvsdiv(t, t) has none, since it is not 1
// when t is 0.
const Text STANDARD[] = {
    {T::BV_NEG, "rewrite(bvneg(bvneg(t)), ) >> t"},
    {T::BV_NOT, "rewrite(bvnot(bvnot(t)), ) >> t"},
    {T::BV_ULT, "rewrite(bvult(t, 0), (0 == 0)) >> false"},
    {T::BV_ULT, "rewrite(bvult(0, t), (0 == 0)) >> ~((t == 0))"},
    {T::BV_ULT, "rewrite(bvult(t, 1), (1 == 1)) >> (t == 0)"},
    {T::BV_ULT, "rewrite(bvult(-1, t), (-1 == -1)) >> false"},
    {T::BV_ULT, "rewrite(bvult(t, -1), (-1 == -1)) >> ~((t == -1))"},
    {T::BV_ULT, "rewrite(bvult(t, t_0), identity(t, t_0)) >> false"},
    {T::BV_ULE, "rewrite(bvule(t, t_0), identity(t, t_0)) >> true"},
    {T::BV_ULE, "rewrite(bvule(t1, t2), ) >> ~(bvult(t2, t1))"},
    {T::BV_SLT, "rewrite(bvslt(t, t_0), identity(t, t_0)) >> false"},
    {T::BV_SLT, "rewrite(bvslt(t, 0), (0 == 0), msb=_size(t) - 1_) >> (extract(msb, msb, t) == 1)"},
    {T::BV_SLE, "rewrite(bvsle(t, t_0), identity(t, t_0)) >> true"},
    {T::BV_SLE, "rewrite(bvsle(t1, t2), ) >> ~(bvslt(t2, t1))"},
    {T::BV_ADD, "rewrite(bvadd(t, c), const(c), ~const(t)) >> bvadd(c, t)"},
    {T::BV_ADD, "rewrite(bvadd(t1, t2), ~const(t1), prec(t2, t1)) >> bvadd(t2, t1)"},
    {T::BV_ADD, "rewrite(bvadd(0, t), (0 == 0)) >> t"},
    {T::BV_ADD, "rewrite(bvadd(bvneg(t), t_0), identity(t, t_0)) >> 0"},
    {T::BV_ADD, "rewrite(bvadd(t, bvneg(t_0)), identity(t, t_0)) >> 0"},
    {T::BV_ADD,
     "rewrite(bvadd(c1, bvadd(c2, t)), const(c1), const(c2)) >> bvadd(bvadd(c1, c2), t)"},
    {T::BV_ADD, "rewrite(bvadd(bvadd(c, t1), t2), const(c)) >> bvadd(c, bvadd(t1, t2))"},
    {T::BV_ADD, "rewrite(bvadd(t2, bvadd(c, t1)), const(c)) >> bvadd(c, bvadd(t1, t2))"},
    {T::BV_ADD, "rewrite(bvadd(t, t_0), identity(t, t_0), (size(t) > 1)) >> bvmul(2, t)"},
    {T::BV_ADD, "rewrite(bvadd(bvmul(c1, t1), bvmul(c2, t2)), const(c1), const(c2), identity(c1, "
                "c2)) >> bvmul(c1, bvadd(t1, t2))"},
    {T::BV_ADD, "rewrite(bvadd(bvmul(c1, t), bvmul(c2, t_0)), const(c1), const(c2), identity(t, "
                "t_0)) >> bvmul(bvadd(c1, c2), t)"},
    {T::BV_ADD, "rewrite(bvadd(bvmul(t1, t2), bvmul(t_0, t3)), identity(t1, t_0)) >> bvmul(t1, "
                "bvadd(t2, t3))"},
    {T::BV_ADD, "rewrite(bvadd(bvmul(t1, t2), bvmul(t3, t_0)), identity(t1, t_0)) >> bvmul(t1, "
                "bvadd(t2, t3))"},
    {T::BV_ADD, "rewrite(bvadd(bvmul(t1, t2), bvmul(t_0, t3)), identity(t2, t_0)) >> bvmul(t2, "
                "bvadd(t1, t3))"},
    {T::BV_ADD, "rewrite(bvadd(bvmul(t1, t2), bvmul(t3, t_0)), identity(t2, t_0)) >> bvmul(t2, "
                "bvadd(t1, t3))"},
    {T::BV_ADD, "rewrite(bvadd(t1, t2), (size(t1) == 1)) >> bvxor(t1, t2)"},
    {T::BV_SUB, "rewrite(bvsub(t, t_0), identity(t, t_0)) >> 0"},
    {T::BV_SUB, "rewrite(bvsub(t1, t2), ) >> bvadd(t1, bvneg(t2))"},
    {T::BV_MUL, "rewrite(bvmul(t, c), const(c), ~const(t)) >> bvmul(c, t)"},
    {T::BV_MUL, "rewrite(bvmul(t1, t2), ~const(t1), prec(t2, t1)) >> bvmul(t2, t1)"},
    {T::BV_MUL, "rewrite(bvmul(0, t), (0 == 0)) >> 0"},
    {T::BV_MUL, "rewrite(bvmul(1, t), (1 == 1)) >> t"},
    {T::BV_MUL, "rewrite(bvmul(t1, t2), pow2(t1, n)) >> bvlshl(t2, n)"},
    {T::BV_MUL, "rewrite(bvmul(t1, t2), pow2(t2, n)) >> bvlshl(t1, n)"},
    {T::BV_MUL, "rewrite(bvmul(c1, bvadd(c2, t)), const(c1), const(c2)) >> bvadd(bvmul(c1, c2), "
                "bvmul(c1, t))"},
    {T::BV_MUL,
     "rewrite(bvmul(c1, bvmul(c2, t)), const(c1), const(c2)) >> bvmul(bvmul(c1, c2), t)"},
    {T::BV_MUL, "rewrite(bvmul(t1, bvmul(c, t2)), const(c)) >> bvmul(c, bvmul(t1, t2))"},
    {T::BV_MUL, "rewrite(bvmul(bvmul(c, t2), t1), const(c)) >> bvmul(c, bvmul(t1, t2))"},
    {T::BV_UDIV, "rewrite(bvudiv(t, 1), (1 == 1)) >> t"},
    {T::BV_UDIV, "rewrite(bvudiv(t1, t2), pow2(t2, n)) >> bvlshr(t1, n)"},
    {T::BV_SDIV, "rewrite(bvsdiv(t, 1), (1 == 1)) >> t"},
    {T::BV_UREM, "rewrite(bvurem(0, t), (0 == 0)) >> 0"},
    {T::BV_UREM, "rewrite(bvurem(t, t_0), identity(t, t_0)) >> 0"},
    {T::BV_UREM, "rewrite(bvurem(t, 1), (1 == 1)) >> 0"},
    {T::BV_SREM, "rewrite(bvsrem(0, t), (0 == 0)) >> 0"},
    {T::BV_SREM, "rewrite(bvsrem(t, t_0), identity(t, t_0)) >> 0"},
    {T::BV_SREM, "rewrite(bvsrem(t, 1), (1 == 1)) >> 0"},
    {T::BV_LSHL, "rewrite(bvlshl(0, t), (0 == 0)) >> 0"},
    {T::BV_LSHL, "rewrite(bvlshl(t, 0), (0 == 0)) >> t"},
    {T::BV_LSHL, "rewrite(bvlshl(t1, t2), (size(t1) <= t2)) >> 0"},
    {T::BV_LSHL,
     "rewrite(bvlshl(bvor(t1, t2), c), const(c)) >> bvor(bvlshl(t1, c), bvlshl(t2, c))"},
    {T::BV_LSHL,
     "rewrite(bvlshl(bvand(t1, t2), c), const(c)) >> bvand(bvlshl(t1, c), bvlshl(t2, c))"},
    {T::BV_LSHR, "rewrite(bvlshr(0, t), (0 == 0)) >> 0"},
    {T::BV_LSHR, "rewrite(bvlshr(t, 0), (0 == 0)) >> t"},
    {T::BV_LSHR, "rewrite(bvlshr(t1, t2), (size(t1) <= t2)) >> 0"},
    {T::BV_LSHR,
     "rewrite(bvlshr(bvor(t1, t2), c), const(c)) >> bvor(bvlshr(t1, c), bvlshr(t2, c))"},
    {T::BV_LSHR,
     "rewrite(bvlshr(bvand(t1, t2), c), const(c)) >> bvand(bvlshr(t1, c), bvlshr(t2, c))"},
    {T::BV_LSHR,
     "rewrite(bvlshr(bvxor(t1, t2), c), const(c)) >> bvxor(bvlshr(t1, c), bvlshr(t2, c))"},
    {T::BV_ASHR, "rewrite(bvashr(0, t), (0 == 0)) >> 0"},
    {T::BV_ASHR, "rewrite(bvashr(-1, t), (-1 == -1)) >> -1"},
    {T::BV_ASHR, "rewrite(bvashr(t, 0), (0 == 0)) >> t"},
    {T::BV_ASHR, "rewrite(bvashr(bvashr(t, c1), c2), const(c1), const(c2), fits(size(t), _c1 + "
                 "c2_)) >> bvashr(t, bvadd(c1, c2))"},
    {T::BV_ROL, "rewrite(bvrol(n_1, t), (n_1 == 0)) >> t"},
    {T::BV_ROL, "rewrite(bvrol(n, t), (n == size(t))) >> t"},
    {T::BV_ROL, "rewrite(bvrol(n, t), (size(t) < n), w2=_n - size(t)_) >> bvrol(w2, t)"},
    {T::BV_ROL, "rewrite(bvrol(n1, bvrol(n2, t)), w=_n1 + n2_) >> bvrol(w, t)"},
    {T::BV_ROR, "rewrite(bvror(n_2, t), (n_2 == 0)) >> t"},
    {T::BV_ROR, "rewrite(bvror(n, t), (n == size(t))) >> t"},
    {T::BV_ROR, "rewrite(bvror(n, t), (size(t) < n), w2=_n - size(t)_) >> bvror(w2, t)"},
    {T::BV_ROR, "rewrite(bvror(n1, bvror(n2, t)), w=_n1 + n2_) >> bvror(w, t)"},
    {T::BV_AND, "rewrite(bvand(t, c), const(c), ~const(t)) >> bvand(c, t)"},
    {T::BV_AND, "rewrite(bvand(t1, t2), ~const(t1), prec(t2, t1)) >> bvand(t2, t1)"},
    {T::BV_AND, "rewrite(bvand(0, t), (0 == 0)) >> 0"},
    {T::BV_AND, "rewrite(bvand(-1, t), (-1 == -1)) >> t"},
    {T::BV_AND, "rewrite(bvand(t, t_0), identity(t, t_0)) >> t"},
    {T::BV_AND, "rewrite(bvand(t, bvnot(t_0)), identity(t, t_0)) >> 0"},
    {T::BV_AND, "rewrite(bvand(bvnot(t), t_0), identity(t, t_0)) >> 0"},
    {T::BV_AND,
     "rewrite(bvand(c, concat(t1, t2)), const(c), w3=_size(t2) - 1_, w2=size(t2), w=_size(c) - 1_) "
     ">> concat(bvand(extract(w, w2, c), t1), bvand(extract(w3, n_3, c), t2))"},
    {T::BV_AND, "rewrite(bvand(c1, bvor(bvand(c2, t1), bvand(c3, t2))), const(c1), const(c2), "
                "const(c3)) >> bvor(bvand(bvand(c1, c2), t1), bvand(bvand(c1, c3), t2))"},
    {T::BV_AND,
     "rewrite(bvand(c1, bvand(c2, t)), const(c1), const(c2)) >> bvand(bvand(c1, c2), t)"},
    {T::BV_AND, "rewrite(bvand(concat(t1, t2), concat(t3, t4)), (size(t1) == size(t3))) >> "
                "concat(bvand(t1, t3), bvand(t2, t4))"},
    {T::BV_OR, "rewrite(bvor(t, c), const(c), ~const(t)) >> bvor(c, t)"},
    {T::BV_OR, "rewrite(bvor(t1, t2), ~const(t1), prec(t2, t1)) >> bvor(t2, t1)"},
    {T::BV_OR, "rewrite(bvor(0, t), (0 == 0)) >> t"},
    {T::BV_OR, "rewrite(bvor(-1, t), (-1 == -1)) >> -1"},
    {T::BV_OR, "rewrite(bvor(t, t_0), identity(t, t_0)) >> t"},
    {T::BV_OR, "rewrite(bvor(c1, bvor(c2, t)), const(c1), const(c2)) >> bvor(bvor(c1, c2), t)"},
    {T::BV_OR, "rewrite(bvor(t, bvnot(t_0)), identity(t, t_0)) >> -1"},
    {T::BV_OR, "rewrite(bvor(bvnot(t), t_0), identity(t, t_0)) >> -1"},
    {T::BV_OR, "rewrite(bvor(concat(t1, t2), concat(t3, t4)), (size(t1) == size(t3))) >> "
               "concat(bvor(t1, t3), bvor(t2, t4))"},
    {T::BV_OR, "rewrite(bvor(zext(n, t1), concat(t2, c)), const(c), (size(c) == size(t1)), (c == "
               "0)) >> concat(t2, t1)"},
    {T::BV_XOR, "rewrite(bvxor(t, c), const(c), ~const(t)) >> bvxor(c, t)"},
    {T::BV_XOR, "rewrite(bvxor(t1, t2), ~const(t1), prec(t2, t1)) >> bvxor(t2, t1)"},
    {T::BV_XOR, "rewrite(bvxor(0, t), (0 == 0)) >> t"},
    {T::BV_XOR, "rewrite(bvxor(-1, t), (-1 == -1)) >> bvnot(t)"},
    {T::BV_XOR, "rewrite(bvxor(t, t_0), identity(t, t_0)) >> 0"},
    {T::BV_XOR, "rewrite(bvxor(t, bvnot(t_0)), identity(t, t_0)) >> -1"},
    {T::BV_XOR, "rewrite(bvxor(bvnot(t), t_0), identity(t, t_0)) >> -1"},
    {T::BV_EXTRACT, "rewrite(extract(m, l, bvnot(t)), ) >> bvnot(extract(m, l, t))"},
    {T::BV_EXTRACT,
     "rewrite(extract(m, l, bvand(t1, t2)), ) >> bvand(extract(m, l, t1), extract(m, l, t2))"},
    {T::BV_EXTRACT,
     "rewrite(extract(m, l, bvor(t1, t2)), ) >> bvor(extract(m, l, t1), extract(m, l, t2))"},
    {T::BV_EXTRACT,
     "rewrite(extract(m, l, bvxor(t1, t2)), ) >> bvxor(extract(m, l, t1), extract(m, l, t2))"},
    {T::BV_EXTRACT, "rewrite(extract(m, l, t), (l == 0), (m == _size(t) - 1_)) >> t"},
    {T::BV_EXTRACT, "rewrite(extract(m1, l1, extract(m2, l2, t)), mm=_m1 + l2_, ll=_l1 + l2_) >> "
                    "extract(mm, ll, t)"},
    {T::BV_EXTRACT,
     "rewrite(extract(m, l, concat(t1, t2)), (m <= _size(t2) - 1_)) >> extract(m, l, t2)"},
    {T::BV_EXTRACT,
     "rewrite(extract(m, l, concat(t1, t2)), (size(t2) <= m), (l < size(t2)), w2=_size(t2) - 1_, "
     "w1=_m - size(t2)_) >> concat(extract(w1, n_5, t1), extract(w2, l, t2))"},
    {T::BV_EXTRACT, "rewrite(extract(m, l, concat(t1, t2)), (size(t2) <= l), w2=_m - size(t2)_, "
                    "w1=_l - size(t2)_) >> extract(w2, w1, t1)"},
    {T::BV_EXTRACT, "rewrite(extract(m, l, zext(n, t)), (m < size(t))) >> extract(m, l, t)"},
    {T::BV_EXTRACT, "rewrite(extract(m, l, zext(n, t)), (l == 0), (size(t) <= m), mm=__m - "
                    "size(t)_ + 1_) >> zext(mm, t)"},
    {T::BV_EXTRACT, "rewrite(extract(m, l, sext(n, t)), (m < size(t))) >> extract(m, l, t)"},
    {T::BV_EXTRACT, "rewrite(extract(m, l, sext(n, t)), (l == 0), (size(t) <= m), mm=__m - "
                    "size(t)_ + 1_) >> sext(mm, t)"},
    {T::EQ, "rewrite((extract(m, l, bvlshr(t, c1)) == 1), const(c1), (1 == 1), (m == l), (m == "
            "_size(t) - 1_), (c1 > 0)) >> false"},
    {T::EQ, "rewrite((bvadd(t1, t2) == t_0), identity(t1, t_0)) >> (t2 == 0)"},
    {T::EQ, "rewrite((t1 == bvadd(t_0, t2)), identity(t1, t_0)) >> (t2 == 0)"},
    {T::EQ, "rewrite((bvadd(t1, t2) == t_0), identity(t2, t_0)) >> (t1 == 0)"},
    {T::EQ, "rewrite((t2 == bvadd(t1, t_0)), identity(t2, t_0)) >> (t1 == 0)"},
    {T::EQ, "rewrite((c1 == bvadd(c2, t)), const(c1), const(c2)) >> (t == bvsub(c1, c2))"},
    {T::EQ, "rewrite((bvadd(c2, t) == c1), const(c2), const(c1)) >> (t == bvsub(c1, c2))"},
    {T::EQ, "rewrite((bvadd(t1, t2) == t3), (t3 == 0)) >> (t1 == bvneg(t2))"},
    {T::EQ, "rewrite((t3 == bvadd(t1, t2)), (t3 == 0)) >> (t1 == bvneg(t2))"},
    {T::EQ, "rewrite((bvadd(t1, bvneg(t2)) == t_0), identity(t2, t_0)) >> (t1 == bvadd(t2, t2))"},
    {T::EQ, "rewrite((t2 == bvadd(t1, bvneg(t_0))), identity(t2, t_0)) >> (t1 == bvadd(t2, t2))"},
    {T::EQ, "rewrite((bvadd(t1, t2) == bvadd(t_0, t3)), identity(t1, t_0)) >> (t2 == t3)"},
    {T::EQ, "rewrite((bvadd(t1, t2) == bvadd(t3, t_0)), identity(t1, t_0)) >> (t2 == t3)"},
    {T::EQ, "rewrite((bvadd(t1, t2) == bvadd(t_0, t3)), identity(t2, t_0)) >> (t1 == t3)"},
    {T::EQ, "rewrite((bvadd(t1, t2) == bvadd(t3, t_0)), identity(t2, t_0)) >> (t1 == t3)"},
    {T::EQ, "rewrite((bvadd(t1, bvneg(t2)) == bvadd(t3, bvneg(t_0))), identity(t1, t_0)) >> (t3 == "
            "bvsub(bvadd(t1, t1), t2))"},
    {T::EQ, "rewrite((bvadd(c1, t1) == bvadd(c2, t2)), const(c1), const(c2)) >> (t1 == "
            "bvadd(bvsub(c2, c1), t2))"},
    {T::EQ, "rewrite((bvmul(t1, bvmul(t2, t3)) == bvmul(bvmul(t_0, t_1), t_2)), identity(t1, t_0), "
            "identity(t2, t_1), identity(t3, t_2)) >> true"},
    {T::EQ, "rewrite((bvmul(t1, bvmul(t2, t3)) == bvmul(bvmul(t_0, t_1), t_2)), identity(t2, t_0), "
            "identity(t1, t_1), identity(t3, t_2)) >> true"},
    {T::EQ, "rewrite((bvmul(t1, bvmul(t2, t3)) == bvmul(bvmul(t_0, t_1), t_2)), identity(t3, t_0), "
            "identity(t1, t_1), identity(t2, t_2)) >> true"},
    {T::EQ, "rewrite((bvmul(t1, bvmul(t2, t3)) == bvmul(bvmul(t_0, t_1), t_2)), identity(t1, t_0), "
            "identity(t3, t_1), identity(t2, t_2)) >> true"},
    {T::EQ, "rewrite((bvmul(t1, bvmul(t2, t3)) == bvmul(t_0, bvmul(t_1, t_2))), identity(t3, t_0), "
            "identity(t1, t_1), identity(t2, t_2)) >> true"},
    {T::EQ, "rewrite((bvmul(t1, bvmul(t2, t3)) == bvmul(t_0, bvmul(t_1, t_2))), identity(t3, t_0), "
            "identity(t2, t_1), identity(t1, t_2)) >> true"},
    {T::EQ, "rewrite((bvmul(bvmul(t1, t2), t3) == bvmul(t_0, bvmul(t_1, t_2))), identity(t1, t_0), "
            "identity(t2, t_1), identity(t3, t_2)) >> true"},
    {T::EQ, "rewrite((bvmul(-1, t1) == t2), (-1 == -1), (t2 == 0)) >> (t1 == 0)"},
    {T::EQ, "rewrite((t2 == bvmul(-1, t1)), (-1 == -1), (t2 == 0)) >> (t1 == 0)"},
    {T::EQ,
     "rewrite((bvmul(t1, bvadd(-1, t2)) == 0), (-1 == -1), (0 == 0)) >> (t1 == bvmul(t1, t2))"},
    {T::EQ,
     "rewrite((bvmul(bvadd(-1, t2), t1) == 0), (-1 == -1), (0 == 0)) >> (t1 == bvmul(t1, t2))"},
    {T::EQ, "rewrite((bvadd(bvmul(-1, t1), t2) == 0), (-1 == -1), (0 == 0)) >> (t1 == t2)"},
    {T::EQ, "rewrite((bvadd(t2, bvmul(-1, t1)) == 0), (-1 == -1), (0 == 0)) >> (t1 == t2)"},
    {T::EQ, "rewrite((bvor(c1, t) == c2), const(c1), const(c2), (c1 > c2)) >> false"},
    {T::EQ, "rewrite((c2 == bvor(c1, t)), const(c2), const(c1), (c1 > c2)) >> false"},
    {T::EQ, "rewrite((bvneg(t1) == bvneg(t2)), ) >> (t1 == t2)"},
    {T::EQ, "rewrite((bvneg(t) == t_0), identity(t, t_0), (size(t) == 1)) >> true"},
    {T::EQ, "rewrite((t == bvneg(t_0)), identity(t, t_0), (size(t) == 1)) >> true"},
    {T::EQ, "rewrite((bvneg(t) == c), const(c)) >> (t == bvneg(c))"},
    {T::EQ, "rewrite((c == bvneg(t)), const(c)) >> (t == bvneg(c))"},
    {T::EQ, "rewrite((bvnot(t) == c), const(c)) >> (t == bvnot(c))"},
    {T::EQ, "rewrite((c == bvnot(t)), const(c)) >> (t == bvnot(c))"},
    {T::EQ, "rewrite((bvnot(t1) == bvnot(t2)), ) >> (t1 == t2)"},
    {T::EQ, "rewrite((bvnot(t) == t_0), identity(t, t_0)) >> false"},
    {T::EQ, "rewrite((t == bvnot(t_0)), identity(t, t_0)) >> false"},
    {T::EQ, "rewrite((bvxor(t1, t2) == t3), (t3 == 0)) >> (t1 == t2)"},
    {T::EQ, "rewrite((t3 == bvxor(t1, t2)), (t3 == 0)) >> (t1 == t2)"},
    {T::EQ, "rewrite((bvxor(t1, t2) == t3), (t3 == -1)) >> (bvnot(t1) == t2)"},
    {T::EQ, "rewrite((t3 == bvxor(t1, t2)), (t3 == -1)) >> (bvnot(t1) == t2)"},
    {T::EQ, "rewrite((zext(n, t1) == t2), (t2 == 0)) >> (t1 == 0)"},
    {T::EQ, "rewrite((t2 == zext(n, t1)), (t2 == 0)) >> (t1 == 0)"},
    {T::EQ, "rewrite((zext(n, t) == t2), (t2 == -1), (t2 > 0)) >> false"},
    {T::EQ, "rewrite((t2 == zext(n, t)), (t2 == -1), (t2 > 0)) >> false"},
    {T::EQ, "rewrite((sext(n, t1) == t2), (t2 == 0)) >> (t1 == 0)"},
    {T::EQ, "rewrite((t2 == sext(n, t1)), (t2 == 0)) >> (t1 == 0)"},
    {T::EQ, "rewrite((sext(n, t1) == t2), (t2 == -1)) >> (t1 == -1)"},
    {T::EQ, "rewrite((t2 == sext(n, t1)), (t2 == -1)) >> (t1 == -1)"},
    {T::BV_CONCAT, "rewrite(concat(c1, concat(c2, t)), const(c1), const(c2), ~const(t)) >> "
                   "concat(concat(c1, c2), t)"},
    {T::BV_CONCAT,
     "rewrite(concat(concat(t1, t2), t3), ~const(t1), ~const(t2)) >> concat(t1, concat(t2, t3))"},
    {T::BV_CONCAT, "rewrite(concat(concat(t1, t2), t3), ~const(t1), const(t2), const(t3)) >> "
                   "concat(t1, concat(t2, t3))"},
    {T::BV_SEXT, "rewrite(sext(n, t), (n == 0)) >> t"},
    {T::BV_SEXT, "rewrite(sext(n1, sext(n2, t)), s=_n1 + n2_) >> sext(s, t)"},
    {T::BV_SEXT,
     "rewrite(sext(n, concat(t2, t)), varvalue(t2, 0), w=_n + size(t2)_) >> zext(w, t)"},
    {T::BV_ZEXT, "rewrite(zext(n, t), (n == 0)) >> t"},
    {T::BV_ZEXT, "rewrite(zext(n1, zext(n2, t)), s=_n1 + n2_) >> zext(s, t)"},
    {T::BV_ZEXT,
     "rewrite(zext(n, concat(t2, t)), varvalue(t2, 0), w=_n + size(t2)_) >> zext(w, t)"},
};

// Rules that pull an ite out of an operator, or split an equation over a concat. The bvadd rule
// asks for numerals in both branches, so that each branch can fold: bvadd(3, ite(p, 1, 2)) becomes
// ite(p, bvadd(3, 1), bvadd(3, 2)), whose branches are 4 and 5. The equation rule cuts its numeral
// at the border of the two parts: with c of width 8 and t2 of width 3, w1 is 3 and mm2 is 7, so t1
// is compared with extract(7, 3, c). A test picks this equation row by its index 19, which rows
// added above it would shift.
const Text PREPROCESSING[] = {
    {T::BV_NEG, "rewrite(bvneg(ite(t1, t2, t3)), ) >> ite(t1, bvneg(t2), bvneg(t3))"},
    {T::BV_ADD, "rewrite(bvadd(c1, ite(t1, c2, c3)), const(c1), const(c2), const(c3)) >> ite(t1, "
                "bvadd(c1, c2), bvadd(c1, c3))"},
    {T::BV_MUL, "rewrite(bvmul(c1, ite(t, c2, c3)), const(c1), const(c2), const(c3)) >> ite(t, "
                "bvmul(c1, c2), bvmul(c1, c3))"},
    {T::BV_MUL, "rewrite(bvmul(ite(t1, c1, c2), ite(t2, c3, c4)), const(c1), const(c2), const(c3), "
                "const(c4)) >> ite(t1, bvmul(c1, ite(t2, c3, c4)), bvmul(c2, ite(t2, c3, c4)))"},
    {T::BV_UDIV, "rewrite(bvudiv(ite(t1, c1, c2), c3), const(c1), const(c2), const(c3)) >> ite(t1, "
                 "bvudiv(c1, c3), bvudiv(c2, c3))"},
    {T::BV_UDIV, "rewrite(bvudiv(c1, ite(t1, c2, c3)), const(c1), const(c2), const(c3)) >> ite(t1, "
                 "bvudiv(c1, c2), bvudiv(c1, c3))"},
    {T::BV_SDIV, "rewrite(bvsdiv(ite(t1, c1, c2), c3), const(c1), const(c2), const(c3)) >> ite(t1, "
                 "bvsdiv(c1, c3), bvsdiv(c2, c3))"},
    {T::BV_SDIV, "rewrite(bvsdiv(c1, ite(t1, c2, c3)), const(c1), const(c2), const(c3)) >> ite(t1, "
                 "bvsdiv(c1, c2), bvsdiv(c1, c3))"},
    {T::BV_UREM, "rewrite(bvurem(ite(t1, c1, c2), c3), const(c1), const(c2), const(c3)) >> ite(t1, "
                 "bvurem(c1, c3), bvurem(c2, c3))"},
    {T::BV_UREM, "rewrite(bvurem(c1, ite(t1, c2, c3)), const(c1), const(c2), const(c3)) >> ite(t1, "
                 "bvurem(c1, c2), bvurem(c1, c3))"},
    {T::BV_SREM, "rewrite(bvsrem(ite(t1, c1, c2), c3), const(c1), const(c2), const(c3)) >> ite(t1, "
                 "bvsrem(c1, c3), bvsrem(c2, c3))"},
    {T::BV_SREM, "rewrite(bvsrem(c1, ite(t1, c2, c3)), const(c1), const(c2), const(c3)) >> ite(t1, "
                 "bvsrem(c1, c2), bvsrem(c1, c3))"},
    {T::BV_LSHL, "rewrite(bvlshl(ite(t, c1, c2), c3), const(c1), const(c2), const(c3)) >> ite(t, "
                 "bvlshl(c1, c3), bvlshl(c2, c3))"},
    {T::BV_LSHR, "rewrite(bvlshr(ite(t, c1, c2), c3), const(c1), const(c2), const(c3)) >> ite(t, "
                 "bvlshr(c1, c3), bvlshr(c2, c3))"},
    {T::BV_ASHR, "rewrite(bvashr(ite(t, c1, c2), c3), const(c1), const(c2), const(c3)) >> ite(t, "
                 "bvashr(c1, c3), bvashr(c2, c3))"},
    {T::BV_AND, "rewrite(bvand(c1, ite(t, c2, c3)), const(c1), const(c2), const(c3)) >> ite(t, "
                "bvand(c1, c2), bvand(c1, c3))"},
    {T::BV_OR, "rewrite(bvor(c1, ite(t, c2, c3)), const(c1), const(c2), const(c3)) >> ite(t, "
               "bvor(c1, c2), bvor(c1, c3))"},
    {T::BV_EXTRACT,
     "rewrite(extract(m, l, ite(t1, t2, t3)), ) >> ite(t1, extract(m, l, t2), extract(m, l, t3))"},
    {T::BV_CONCAT,
     "rewrite(concat(c, ite(t1, t2, t3)), const(c)) >> ite(t1, concat(c, t2), concat(c, t3))"},
    {T::EQ, "rewrite((concat(t1, t2) == c), const(c), mm1=_size(t2) - 1_, w1=size(t2), "
            "mm2=_size(c) - 1_) >> ((t1 == extract(mm2, w1, c)) & (t2 == extract(mm1, n_1, c)))"},
    {T::ITE, "rewrite(ite(t1, bvadd(c1, ite(t2, c2, t3)), t4), const(c1), const(c2)) >> ite(t1, "
             "ite(t2, bvadd(c1, c2), bvadd(c1, t3)), t4)"},
    {T::ITE, "rewrite(ite(t1, bvadd(c1, ite(t2, bvadd(c2, t3), t4)), t5), const(c1), const(c2)) >> "
             "ite(t1, ite(t2, bvadd(bvadd(c1, c2), t3), bvadd(c1, t4)), t5)"},
};

// The texts of each tag, in the order of the table.
std::map<T::tag, std::vector<std::string>> by_tag(const Text* begin, const Text* end) {
    // Holds a key only for tags that have a row. The tests look tags up with operator[], which
    // gives an empty list for the others, and that is the right expectation: no rows, no rules.
    std::map<T::tag, std::vector<std::string>> out;
    // begin and end delimit a half-open range as in the standard algorithms, so std::end of a
    // table can be passed as it is, and an empty range gives an empty map.
    for (const Text* t = begin; t != end; ++t) {
        // The first row of a tag creates its list and later rows append to it, which keeps the
        // order of the table. The six BV_ULT rows of the standard table become one list, with the
        // text for bvult(t, 0) at index 0 and the one for bvult(t, t_0) at index 5.
        out[t->tag].push_back(t->text);
    }
    return out;
}

// Reads the rules of one tag in the order in which get_rules yields them and returns their
// signatures in that order, neither sorted nor freed of duplicates. A tag without rules gives an
// empty list, so the result can be compared directly with a list from by_tag.
std::vector<std::string> signatures(const zent::TermNormalizer& n, T::tag tag) {
    std::vector<std::string> out;
    for (const zent::TermNormalizer::norm_fun* rule : n.get_rules(tag)) {
        // Stored before the check that follows, whose failure message names the rule through
        // out.back().
        out.push_back(rule->get_signature());
        // The text alone does not show the tag a rule was registered with: the chain text of the
        // array rules is expected under three tags. So get_applicant has to name the tag whose
        // list is being read. EXPECT lets the loop go on after a mismatch; ASSERT could not be
        // used here, as it returns without a value while this function returns a vector.
        EXPECT_EQ(rule->get_applicant(), tag) << out.back();
    }
    return out;
}

// Adds nothing to the base but a suite name. GoogleTest constructs a new fixture for each test, so
// each starts with its own term manager and standard simplifier.
class RuleTexts : public Simplifying {};

// Reads the normaliser inside the fixture's simplifier, so nothing is registered here. Adding,
// dropping, rewording or reordering a rule under a visited tag fails the comparison until the
// table follows.
TEST_F(RuleTexts, StandardRules) {
    auto expected = by_tag(std::begin(STANDARD), std::end(STANDARD));
    // Counts the rules found in the normaliser, not the rows of the table, so the final check does
    // not depend on the lists agreeing.
    std::size_t total = 0;
    // Walks the tag numbers instead of the keys of expected, since a rule under a tag without rows
    // would otherwise go unnoticed. The bound is inclusive, and a tag numbered above INT_TO_BV is
    // not visited.
    for (unsigned k = 0; k <= T::INT_TO_BV; ++k) {
        T::tag tag = static_cast<T::tag>(k);
        std::vector<std::string> got = signatures(simplifier->get_normalizer(), tag);
        // For a tag without rows, operator[] inserts an empty list, which is why expected is not
        // const; the comparison then demands that the normaliser has no rule there either. A
        // mismatch prints the tag and both lists and the loop goes on, so one run shows the
        // differences under all visited tags.
        EXPECT_EQ(got, expected[tag]) << T::to_str(tag);
        total += got.size();
    }
    // Covers what the comparison by tag cannot. A rule removed together with its row leaves equal
    // lists but a total of 177, and a row whose tag lies outside the loop is not compared, yet is
    // missing from the total. The number has to change whenever a standard rule is added or
    // removed.
    EXPECT_EQ(total, 178u);
}

// Registers the rules on normalisers of its own, so the standard rules of the fixture's simplifier
// do not mix with them. What is expected is the table plus the array rules, whose signatures have
// a form of their own and are appended in the body.
TEST_F(RuleTexts, PreprocessingRulesComeFirstInTheirTags) {
    zent::TermNormalizer n(&tm);
    // The first flag turns on the bit-vector rules and the second the array rules, as the
    // normaliser built later with true and false shows. No rewrite stack is given; the rules are
    // only read here and no term is rewritten.
    zent::register_preprocessing_normalizations(&n, true, true, nullptr);
    auto expected = by_tag(std::begin(PREPROCESSING), std::end(PREPROCESSING));
    // One text serves three tags, since the rule on a chain of writes is expected under each of
    // them with the same signature.
    const std::string chain = "(store (store a i v) ...) >> (store a i v)";
    // Appended after the rows of the table, which fixes the order that the test demands: under EQ
    // the concat rule stands first and the chain rule second, and under ITE the chain rule comes
    // third, after the two ite rows.
    expected[T::EQ].push_back(chain);
    expected[T::ITE].push_back(chain);
    // The table has no rows for this tag, so its list consists of the chain text alone.
    expected[T::UNKNOWN].push_back(chain);
    // Again a list of one text. This tag also serves at the end of the test to show that the array
    // rules are gone when their flag is off.
    expected[T::ARRAY_READ].push_back("(select (store a i v) ...) >> (select a i)");
    // Visits tags without an expected rule as well, so a preprocessing rule registered under an
    // unlisted tag in this range fails the test.
    for (unsigned k = 0; k <= T::INT_TO_BV; ++k) {
        T::tag tag = static_cast<T::tag>(k);
        EXPECT_EQ(signatures(n, tag), expected[tag]) << T::to_str(tag);
    }
    // A second normaliser is needed because the first already holds the array rules.
    zent::TermNormalizer bv_only(&tm);
    zent::register_preprocessing_normalizations(&bv_only, true, false, nullptr);
    // Row 19, counted from 0, is the only EQ row of the table, the one for (concat(t1, t2) == c).
    // The list must hold exactly this text, which shows that the chain rule is absent. Taking the
    // text from the table avoids a second copy of it, but a row inserted above needs a new index
    // here.
    EXPECT_EQ(signatures(bv_only, T::EQ), std::vector<std::string>{PREPROCESSING[19].text});
    // No row of the table has this tag, so without the array rules its list must be empty, whereas
    // the first normaliser holds one rule here.
    EXPECT_TRUE(signatures(bv_only, T::ARRAY_READ).empty());
}

} // namespace
