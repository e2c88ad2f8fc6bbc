// Soundness of construction-time simplification: random terms built with
// simplification off and on evaluate alike, exhaustively over two
// bit-vector variables and on random values for integers, rationals and
// arrays; the preprocessing array rules keep formulas equivalent.
#include "zentrov/preprocess/rewritestack.h"
#include "zentrov/simplify/normalizer.h"

#include "tests/zentrov/simplify/simplifytesting.h"

#include <random>

namespace {

using namespace simplifytesting;
using termeval::Program;
using termeval::Rat;
using termeval::Value;

// Choices depend only on the seed, so one seed builds the same term with
// simplification off and on.
class Choices {
public:
    // Two objects with the same seed give the same choices only while they are asked the same
    // questions in the same order, so the generators must not let a draw depend on the terms they
    // get back.
    explicit Choices(unsigned seed) : rng_(seed) {}
    // Uniform over 0 to n - 1, so pick(3) == 0 holds one time in three. n must be at least 1: for
    // 0 the upper bound n - 1 wraps around to the largest unsigned value.
    unsigned pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng_); }
    // Both ends are included, and lo must not exceed hi.
    long between(long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng_); }

private:
    // Shared by pick and between, so each draw of either moves the sequence on for both.
    std::mt19937 rng_;
};

// Bit-vector and Boolean terms over x and y of width w.
class BvTerms {
public:
    // Without variables (x and y null) the terms are ground and fold.
    BvTerms(TermManager& tm, const Term* x, const Term* y, unsigned w, unsigned seed)
        : tm_(tm), x_(x), y_(y), w_(w), c_(seed) {}

    // One root in three is a formula, the others are bit-vectors of the width of the variables.
    const Term* root() { return c_.pick(3) == 0 ? boolean(3) : bv(w_, 3); }

    // Favours the border values that rules single out. At width 4 the candidates are 0, 1, 15, 8
    // and a random number from 0 to 15. The width must be at least 1 for the shift by width - 1.
    const Term* numeral(unsigned width) {
        std::uint64_t all = termeval::mask(width);
        // The random candidate is drawn even when another one is chosen, so a numeral uses the
        // same number of draws whatever the outcome.
        std::uint64_t values[] = {0, 1, all, 1ULL << (width - 1), c_.pick(1u << 16) & all};
        return tm_.make_bv_number(QNumber(static_cast<long>(values[c_.pick(5)])), width);
    }

    const Term* leaf(unsigned width) {
        const Term* v = c_.pick(2) ? x_ : y_;
        // The null test comes first, so a ground term becomes a numeral at this point and v is not
        // used below.
        if (!v || c_.pick(3) == 0) {
            return numeral(width);
        }
        if (width == w_) {
            return v;
        }
        // A narrower leaf is a random window of the variable. With w_ 8 and width 3, lo runs from
        // 0 to 5, and lo 5 gives extract(7, 5, v).
        if (width < w_) {
            unsigned lo = c_.pick(w_ - width + 1);
            return tm_.make_bv_extract(lo + width - 1, lo, v);
        }
        // A wider leaf keeps the whole variable and fills up the rest: from w_ 2 to width 5 it is
        // extended by 3 bits.
        return c_.pick(2) ? tm_.make_bv_zero_extend(width - w_, v)
                          : tm_.make_bv_sign_extend(width - w_, v);
    }

    // Returns a term of exactly the given width. One call in five stops early, which varies the
    // shape, and depth may arrive negative, since boolean passes depth - 1 even at depth 0.
    const Term* bv(unsigned width, int depth) {
        if (depth <= 0 || c_.pick(5) == 0) {
            return leaf(width);
        }
        // Cases 7 and 8 divide the width into two parts of at least one bit, so width 1 has to
        // stay below them.
        switch (c_.pick(width >= 2 ? 9 : 7)) {
        case 0: {
            const Term* a = bv(width, depth - 1);
            switch (c_.pick(4)) {
            case 0:
                return tm_.make_bv_not(a);
            case 1:
                return tm_.make_bv_neg(a);
            // Amounts run from 0 to 2 * width + 1, which reaches the rules for 0, for the full
            // width and for more than it. At width 4 an amount of 9 is reduced to 5 and then to 1.
            case 2:
                return tm_.make_bv_rotate_left(c_.pick(2 * width + 2), a);
            default:
                return tm_.make_bv_rotate_right(c_.pick(2 * width + 2), a);
            }
        }
        case 1:
        case 2: {
            // b gets a statement of its own because C++ does not fix the order in which arguments
            // are evaluated; with both calls in one argument list, the term for a seed could
            // differ between compilers.
            const Term* b = bv(width, depth - 1);
            const Term* a = bv(width, depth - 1);
            using Maker = const Term* (TermManager::*)(const Term*, const Term*);
            static const Maker makers[] = {
                &TermManager::make_bv_and,  &TermManager::make_bv_or,   &TermManager::make_bv_xor,
                &TermManager::make_bv_add,  &TermManager::make_bv_sub,  &TermManager::make_bv_mul,
                &TermManager::make_bv_udiv, &TermManager::make_bv_sdiv, &TermManager::make_bv_urem,
                &TermManager::make_bv_srem, &TermManager::make_bv_lshl, &TermManager::make_bv_lshr,
                &TermManager::make_bv_ashr};
            // The 13 has to match the length of makers.
            return (tm_.*makers[c_.pick(13)])(a, b);
        }
        case 3: {
            // The source is up to 3 bits wider than the result, and lo is any position where the
            // window fits: from 6 bits to 4, lo is 0, 1 or 2. A source of equal width gives the
            // extract of the whole term, which has a rule of its own.
            unsigned source = width + c_.pick(4);
            unsigned lo = c_.pick(source - width + 1);
            return tm_.make_bv_extract(lo + width - 1, lo, bv(source, depth - 1));
        }
        case 4: {
            const Term* cond = boolean(depth - 1);
            const Term* b = bv(width, depth - 1);
            return tm_.make_term_ite(cond, bv(width, depth - 1), b);
        }
        case 5: {
            // Through the integers and back.
            unsigned source = 1 + c_.pick(width + 2);
            // A third of the inner terms are numerals, including negative ones and ones too large
            // for the width: 300 does not fit in 8 bits. The others read a bit-vector of 1 to
            // width + 2 bits as signed or unsigned, so the round trip may narrow or widen.
            const Term* inner = c_.pick(3) == 0 ? tm_.make_number(QNumber(c_.between(-300, 300)))
                                : c_.pick(2)    ? tm_.make_int_from_sbv(bv(source, depth - 1))
                                                : tm_.make_int_from_ubv(bv(source, depth - 1));
            return tm_.make_int_to_bv(width, inner);
        }
        case 6: {
            // A comparison term has one bit, so other widths draw again one level down.
            if (width != 1) {
                return bv(width, depth - 1);
            }
            unsigned source = 1 + c_.pick(w_);
            const Term* b = bv(source, depth - 1);
            return tm_.make_bv_comp(bv(source, depth - 1), b);
        }
        case 7: {
            // From 1 to width - 1, which leaves at least one bit for the low part; at width 5, a
            // high part of 2 leaves 3.
            unsigned high = 1 + c_.pick(width - 1);
            const Term* b = bv(width - high, depth - 1);
            return tm_.make_bv_concat(bv(high, depth - 1), b);
        }
        default: {
            // Extends by 1 to 3 bits but by less than the width, so that the inner term keeps at
            // least one bit: at width 2, k can only be 1.
            unsigned k = 1 + c_.pick(width - 1 < 3 ? width - 1 : 3);
            const Term* a = bv(width - k, depth - 1);
            return c_.pick(2) ? tm_.make_bv_zero_extend(k, a) : tm_.make_bv_sign_extend(k, a);
        }
        }
    }

    const Term* boolean(int depth) {
        // At the bottom the sides have the width of the variables, so these can appear whole.
        // Higher up the width runs from 1 to w_ + 1, which brings in extracts and extensions.
        unsigned width = depth <= 0 ? w_ : 1 + c_.pick(w_ + 1);
        // Depth 0 always ends in a comparison. Its sides get a negative depth and are leaves, so
        // the recursion stops.
        if (depth <= 0 || c_.pick(2) == 0) {
            const Term* b = bv(width, depth - 1);
            const Term* a = bv(width, depth - 1);
            using Maker = const Term* (TermManager::*)(const Term*, const Term*);
            static const Maker makers[] = {&TermManager::make_bv_ult, &TermManager::make_bv_ule,
                                           &TermManager::make_bv_slt, &TermManager::make_bv_sle,
                                           &TermManager::make_equal};
            return (tm_.*makers[c_.pick(5)])(a, b);
        }
        // Drawn before the switch because all four connectives use it.
        const Term* b = boolean(depth - 1);
        switch (c_.pick(4)) {
        case 0:
            return tm_.make_and(boolean(depth - 1), b);
        case 1:
            return tm_.make_or(boolean(depth - 1), b);
        case 2:
            return tm_.make_not(b);
        default:
            return tm_.make_iff(boolean(depth - 1), b);
        }
    }

private:
    TermManager& tm_;
    // Null together with y_ for ground terms.
    const Term* x_;
    const Term* y_;
    unsigned w_;
    // Advances with each term built, so building the same term twice takes two generators with the
    // same seed.
    Choices c_;
};

class Soundness : public Simplifying {};

TEST_F(Soundness, BitVectorTermsAgreeOnEveryAssignmentAtWidthsOneToEight) {
    for (unsigned w = 1; w <= 8; ++w) {
        std::string name = std::to_string(w);
        // The width is part of the name because one term manager serves all widths of the test,
        // and the variables of each width have a type of their own.
        const Term* x = bv_var(("x" + name).c_str(), w);
        const Term* y = bv_var(("y" + name).c_str(), w);
        // Two variables of width w have 2^(2w) assignments, 256 at width 4 but 65536 at width 8,
        // so the number of terms falls as the width grows.
        unsigned count = w <= 4 ? 150 : w <= 6 ? 40 : 12;
        for (unsigned seed = 1; seed <= count; ++seed) {
            // raw turns simplification off while the generator runs and on again afterwards, so
            // the same seed yields the plain term here and the simplified one in the next
            // statement.
            const Term* written = raw([&] { return BvTerms(tm, x, y, w, seed).root(); });
            const Term* simplified = BvTerms(tm, x, y, w, seed).root();
            ASSERT_TRUE(agree_on_all_assignments(tm, written, simplified))
                << "width " << w << ", seed " << seed;
        }
    }
}

TEST_F(Soundness, GroundBitVectorTermsFoldToTheirValue) {
    for (unsigned w = 1; w <= 8; ++w) {
        for (unsigned seed = 1; seed <= 800; ++seed) {
            const Term* written =
                raw([&] { return BvTerms(tm, nullptr, nullptr, w, seed).root(); });
            const Term* folded = BvTerms(tm, nullptr, nullptr, w, seed).root();
            // Without variables nothing may be left unevaluated: the result must be a numeral,
            // true or false.
            ASSERT_TRUE(tm.is_number(folded->get_symbol(), nullptr) || folded == tm.make_true() ||
                        folded == tm.make_false())
                << text(folded);
            // With no variables there is exactly one assignment, the empty one, so this compares
            // two values.
            ASSERT_TRUE(agree_on_all_assignments(tm, written, folded))
                << "width " << w << ", seed " << seed;
        }
    }
}

// Formulas built as written and with simplification, through the
// preprocessing normaliser with its bit-vector rules.
TEST_F(Soundness, PreprocessingKeepsBitVectorFormulasEquivalent) {
    zent::TermNormalizer normalizer(&tm);
    zent::register_preprocessing_normalizations(&normalizer, true, true, nullptr);
    for (unsigned w = 1; w <= 6; ++w) {
        std::string name = std::to_string(w);
        const Term* x = bv_var(("px" + name).c_str(), w);
        const Term* y = bv_var(("py" + name).c_str(), w);
        for (unsigned seed = 1; seed <= 40; ++seed) {
            const Term* written = raw([&] { return BvTerms(tm, x, y, w, seed).boolean(3); });
            const Term* simplified = BvTerms(tm, x, y, w, seed).boolean(3);
            // The written formula still contains shapes that construction would have removed,
            // while the simplified one is what construction leaves over; the rules have to hold on
            // both.
            for (const Term* f : {written, simplified}) {
                ASSERT_TRUE(agree_on_all_assignments(tm, f, normalizer(f)))
                    << "width " << w << ", seed " << seed;
            }
        }
    }
}

// Terms over integers x, y, rationals u, v, Booleans p, q, arrays a, b from
// Int to Int, an array c from 1-bit vectors to 2-bit vectors and the
// uninterpreted functions f: Int -> Int and g: Real, Int -> Real.
class MixedTerms {
public:
    struct Vars {
        const Term* x;
        const Term* y;
        const Term* u;
        const Term* v;
        const Term* p;
        const Term* q;
        const Term* a;
        const Term* b;
        const Term* c;
        const Symbol* f;
        const Symbol* g;
        // The array types are needed besides the variables because a constant array is built from
        // its type.
        const DataType* int_array;
        const DataType* bv_array;
    };

    // Keeps a reference to vars, which must outlive the generator; the fixture holds them as a
    // member.
    MixedTerms(TermManager& tm, const Vars& vars, unsigned seed) : tm_(tm), v_(vars), c_(seed) {}

    const Term* integer(int depth) {
        if (depth <= 0 || c_.pick(5) == 0) {
            switch (c_.pick(4)) {
            case 0:
                return v_.x;
            case 1:
                return v_.y;
            case 2:
                // Scaled variables make inequalities round their bounds.
                return tm_.make_times(tm_.make_number(QNumber(c_.between(-3, 3))),
                                      c_.pick(2) ? v_.x : v_.y);
            default:
                return tm_.make_number(QNumber(c_.between(-4, 4)));
            }
        }
        switch (c_.pick(7)) {
        case 0: {
            const Term* b = integer(depth - 1);
            return tm_.make_plus(integer(depth - 1), b);
        }
        case 1: {
            const Term* b = integer(depth - 1);
            // Two factors in three are numerals, which keeps many products linear; the others
            // multiply two arbitrary terms. The order of the factors is drawn afterwards.
            const Term* a =
                c_.pick(3) == 0 ? integer(depth - 1) : tm_.make_number(QNumber(c_.between(-3, 3)));
            return c_.pick(2) ? tm_.make_times(a, b) : tm_.make_times(b, a);
        }
        case 2: {
            const Term* b = integer(depth - 1);
            const Term* a = integer(depth - 1);
            return tm_.make_term_ite(boolean(depth - 1), a, b);
        }
        case 3:
            return apply(v_.f, {integer(depth - 1)});
        case 4:
            return tm_.make_floor(real(depth - 1));
        case 5:
            return tm_.make_array_read(int_array(depth - 1), integer(depth - 1));
        default:
            // Reads a 2-bit element as a signed number, so the value lies between -2 and 1.
            return tm_.make_int_from_sbv(tm_.make_array_read(bv_array(depth - 1), bv_number(1)));
        }
    }

    const Term* real(int depth) {
        if (depth <= 0 || c_.pick(5) == 0) {
            switch (c_.pick(4)) {
            case 0:
                return v_.u;
            case 1:
                return v_.v;
            case 2:
                // An integer leaf serves as a real term, which mixes the two sorts in sums and
                // comparisons.
                return integer(0);
            default:
                return tm_.make_number(QNumber(c_.between(-6, 6), 1 + c_.pick(3)));
            }
        }
        switch (c_.pick(5)) {
        case 0: {
            const Term* b = real(depth - 1);
            return tm_.make_plus(real(depth - 1), b);
        }
        case 1: {
            const Term* b = real(depth - 1);
            const Term* a = c_.pick(3) == 0
                                ? real(depth - 1)
                                : tm_.make_number(QNumber(c_.between(-3, 3), 1 + c_.pick(2)));
            return c_.pick(2) ? tm_.make_times(a, b) : tm_.make_times(b, a);
        }
        case 2: {
            const Term* b = real(depth - 1);
            const Term* a = real(depth - 1);
            return tm_.make_term_ite(boolean(depth - 1), a, b);
        }
        case 3: {
            const Term* n = integer(depth - 1);
            return apply(v_.g, {real(depth - 1), n});
        }
        default:
            return integer(depth - 1);
        }
    }

    // A sum of up to three scaled variables and a numeral, nested at random.
    const Term* linear(bool integers) {
        const Term* sum = integers ? tm_.make_number(QNumber(c_.between(-3, 3)))
                                   : tm_.make_number(QNumber(c_.between(-3, 3), 1 + c_.pick(3)));
        // The number of summands, 0 to 3, is drawn once before the loop. With 0 the sum is just
        // the numeral, and a variable drawn twice may cancel, as in 2 * x + -2 * x.
        for (unsigned k = c_.pick(4); k > 0; --k) {
            const Term* v = integers ? (c_.pick(2) ? v_.x : v_.y) : (c_.pick(2) ? v_.u : v_.v);
            const Term* coefficient =
                integers ? tm_.make_number(QNumber(c_.between(-3, 3)))
                         : tm_.make_number(QNumber(c_.between(-3, 3), 1 + c_.pick(3)));
            const Term* summand = tm_.make_times(coefficient, v);
            sum = c_.pick(2) ? tm_.make_plus(sum, summand) : tm_.make_plus(summand, sum);
        }
        return sum;
    }

    const Term* int_array(int depth) {
        if (depth <= 0 || c_.pick(4) == 0) {
            switch (c_.pick(3)) {
            case 0:
                return v_.a;
            case 1:
                return v_.b;
            default:
                return tm_.make_array_const(v_.int_array,
                                            tm_.make_number(QNumber(c_.between(-2, 2))));
            }
        }
        if (c_.pick(4) == 0) {
            const Term* b = int_array(depth - 1);
            const Term* a = int_array(depth - 1);
            return tm_.make_term_ite(boolean(depth - 1), a, b);
        }
        // Mostly numeral indices and values, so that writes meet.
        const Term* value =
            c_.pick(2) ? tm_.make_number(QNumber(c_.between(-2, 2))) : integer(depth - 2);
        const Term* index =
            c_.pick(3) ? tm_.make_number(QNumber(c_.between(-2, 2))) : integer(depth - 2);
        const Term* inner = int_array(depth - 1);
        // Writes back what the array already holds at the index, which leaves the array unchanged.
        if (c_.pick(4) == 0) {
            value = tm_.make_array_read(inner, index);
        }
        return tm_.make_array_write(inner, index, value);
    }

    const Term* bv_number(unsigned width) {
        // Any value of the width, 0 to 3 for width 2.
        return tm_.make_bv_number(QNumber(static_cast<long>(c_.pick(1u << width))), width);
    }

    // Writes at both indices of a 1-bit index type cover the whole array.
    const Term* bv_array(int depth) {
        if (depth <= 0 || c_.pick(4) == 0) {
            return c_.pick(4) == 0 ? v_.c : tm_.make_array_const(v_.bv_array, bv_number(2));
        }
        const Term* value = bv_number(2);
        // One index in four is the low bit of an element of c, so its value depends on the
        // assignment and it may or may not meet another write.
        const Term* index =
            c_.pick(4) ? bv_number(1)
                       : tm_.make_bv_extract(0, 0, tm_.make_array_read(v_.c, bv_number(1)));
        return tm_.make_array_write(bv_array(depth - 1), index, value);
    }

    const Term* boolean(int depth) {
        if (depth <= 0 || c_.pick(4) == 0) {
            return c_.pick(2) ? v_.p : v_.q;
        }
        switch (c_.pick(12)) {
        case 10:
        case 11: {
            // Linear forms on both sides: the normal form of the relation.
            bool integers = c_.pick(2);
            const Term* b = linear(integers);
            const Term* a = linear(integers);
            return c_.pick(2) ? tm_.make_leq(a, b) : tm_.make_equal(a, b);
        }
        case 0: {
            // Shallow sides, so that bounds on single monomials are common.
            const Term* b = integer(depth - 2);
            return tm_.make_leq(integer(depth - 2), b);
        }
        case 1: {
            const Term* b = real(depth - 1);
            return tm_.make_leq(real(depth - 1), b);
        }
        case 2: {
            const Term* b = integer(depth - 1);
            return tm_.make_equal(integer(depth - 1), b);
        }
        case 3: {
            const Term* b = real(depth - 1);
            return tm_.make_equal(real(depth - 1), b);
        }
        case 4: {
            const Term* b = integer(depth - 1);
            // The modulus lies between 2 and 5.
            return tm_.make_int_modular_congruence(QNumber(2 + c_.between(0, 3)),
                                                   integer(depth - 1), b);
        }
        case 5: {
            const Term* b = int_array(depth - 1);
            return tm_.make_equal(int_array(depth - 1), b);
        }
        case 6: {
            // Passes depth on undiminished, which allows longer chains of writes. This still ends,
            // since bv_array lowers the depth itself and does not call boolean.
            const Term* b = bv_array(depth);
            return tm_.make_equal(bv_array(depth), b);
        }
        case 7: {
            const Term* b = boolean(depth - 1);
            return c_.pick(2) ? tm_.make_and(boolean(depth - 1), b)
                              : tm_.make_or(boolean(depth - 1), b);
        }
        case 8:
            return tm_.make_not(boolean(depth - 1));
        default: {
            const Term* b = boolean(depth - 1);
            return tm_.make_iff(boolean(depth - 1), b);
        }
        }
    }

private:
    const Term* apply(const Symbol* f, const std::vector<const Term*>& args) {
        return tm_.make_uninterpreted_function(f, args);
    }

    TermManager& tm_;
    // A reference, not a copy.
    const Vars& v_;
    Choices c_;
};

class MixedSoundness : public Simplifying {
protected:
    // The array types come first because the symbols a, b and c are made from them.
    MixedSoundness() {
        const DataType* I = tm.get_integer_type();
        const DataType* R = tm.get_rational_type();
        vars.int_array = tm.get_array_type(I, I);
        vars.bv_array = tm.get_array_type(tm.get_bv_type(1), tm.get_bv_type(2));
        vars.x = int_var("x");
        vars.y = int_var("y");
        vars.u = real_var("u");
        vars.v = real_var("v");
        vars.p = bool_var("p");
        vars.q = bool_var("q");
        vars.a = var("a", vars.int_array);
        vars.b = var("b", vars.int_array);
        vars.c = var("c", vars.bv_array);
        vars.f = tm.make_symbol("f", tm.get_function_type({I}, I));
        vars.g = tm.make_symbol("g", tm.get_function_type({R, I}, R));
    }

    // A random value of each variable's type.
    Value random_value(const Term* v, Choices& c) {
        // Types are compared by pointer, so this relies on the manager returning the same object
        // for the same type.
        const DataType* type = v->get_symbol()->get_output_type();
        if (type == tm.get_bool_type()) {
            return Value::boolean(c.pick(2));
        }
        if (type == tm.get_integer_type()) {
            return Value::number(Rat(c.between(-5, 5)));
        }
        if (type == tm.get_rational_type()) {
            return Value::number(Rat(c.between(-6, 6), 1 + c.pick(3)));
        }
        // A type that is none of the above is taken to be one of the two array types of the
        // fixture.
        auto array = std::make_shared<termeval::ArrayValue>();
        bool bv_indexed = type == vars.bv_array;
        // The width matters only for the bit-vector array, whose indices have 1 bit and whose
        // elements have 2; the integer array draws from -2 to 2, the range of the numeral indices
        // in MixedTerms.
        auto scalar = [&](unsigned width) {
            return bv_indexed ? Value::bv(c.pick(1u << width), width)
                              : Value::number(Rat(c.between(-2, 2)));
        };
        array->default_value = scalar(2);
        // Up to three entries differ from the default; an index drawn twice keeps one entry.
        for (unsigned k = c.pick(4); k > 0; --k) {
            array->elements[scalar(1)] = scalar(2);
        }
        Value value;
        value.kind = Value::Kind::ARRAY;
        value.array = array;
        return value;
    }

    // Whether a and b agree on random assignments; overflowing cases are
    // skipped.
    ::testing::AssertionResult agree_on_random_values(const Term* a, const Term* b, unsigned seed) {
        Program pa(tm, a);
        Program pb(tm, b);
        Choices c(seed);
        std::map<const Term*, Value> values;
        // Draws a value when a variable is first asked for and returns the stored one after that.
        // Both programs go through it, so a variable common to a and b has one value within a
        // round.
        auto value_of = [&](const Term* v) {
            auto found = values.find(v);
            if (found == values.end()) {
                found = values.emplace(v, random_value(v, c)).first;
            }
            return found->second;
        };
        for (int round = 0; round < 40; ++round) {
            // Without this, all rounds would repeat the first assignment.
            values.clear();
            try {
                Value va = pa.run(value_of);
                Value vb = pb.run(value_of);
                // The type of a decides how the values are compared, so b is assumed to have the
                // same type.
                if (!Program::equal(tm, va, vb, a->get_symbol()->get_output_type())) {
                    return ::testing::AssertionFailure()
                           << text(a) << " and " << text(b) << " differ in round " << round;
                }
            } catch (const termeval::Overflow&) {
            }
        }
        return ::testing::AssertionSuccess();
    }

    MixedTerms::Vars vars;
};

TEST_F(MixedSoundness, ArithmeticArrayAndFunctionTermsAgreeOnRandomValues) {
    for (unsigned seed = 1; seed <= 400; ++seed) {
        // Makes a new generator on each call, so both builds start from the same seed. Of the 400
        // seeds, 100 give integers, 100 reals and 200 formulas.
        auto build = [&] {
            MixedTerms gen(tm, vars, seed);
            switch (seed % 4) {
            case 0:
                return gen.integer(4);
            case 1:
                return gen.real(4);
            default:
                return gen.boolean(4);
            }
        };
        const Term* written = raw(build);
        const Term* simplified = build();
        ASSERT_TRUE(agree_on_random_values(written, simplified, seed)) << "seed " << seed;
    }
}

TEST_F(MixedSoundness, PreprocessingArrayRulesKeepFormulasEquivalent) {
    zent::RewriteStack rewrites;
    zent::TermNormalizer normalizer(&tm);
    // Only the array rules are switched on, and they record their steps in rewrites, which is
    // declared before the normaliser that is given its address.
    zent::register_preprocessing_normalizations(&normalizer, false, true, &rewrites);
    for (unsigned seed = 1; seed <= 300; ++seed) {
        MixedTerms gen(tm, vars, seed);
        const Term* formula = gen.boolean(4);
        const Term* normal = normalizer(formula);
        ASSERT_TRUE(agree_on_random_values(formula, normal, seed)) << "seed " << seed;
    }
    int steps = 0;
    // Checks the recorded steps one by one, so two wrong steps that cancel out in a whole formula
    // are still found. The stack holds the steps of all 300 formulas, and the step number seeds
    // the values.
    for (auto it = rewrites.begin(); it != rewrites.end(); ++it) {
        ++steps;
        ASSERT_TRUE(agree_on_random_values((*it)->src(), (*it)->dst(), steps));
    }
    // Without a recorded step the loop above would pass without having tested anything.
    EXPECT_GT(steps, 0);
}

} // namespace
