// Products spelled out as shift-and-add sums: a sum over either operand's bits meets the
// multiplier of (bvmul a b) and (bvmul b a) in every clausifier, and sums that only look alike
// keep their own values: the answers and models of the eager and lazy engines are checked
// against the values of the sums on all inputs.
#include "tests/zentrov/theory/bv/bv_testing.h"
#include "tests/zentrov/theory/bv/bvsolver_testing.h"

#include "zentrov/simplify/stdtermsimplifier.h"
#include "zentrov/theory/bv/wordclausifierinterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace bvsolvertesting;
using bvtesting::RecordingSink;
using std::uint64_t;
using zent::Term;
using zent::TermManager;
using zent::bv::l_true;

std::string numeral(uint64_t value, unsigned w) {
    return "(_ bv" + std::to_string(value) + " " + std::to_string(w) + ")";
}

// One row: `shifted` shifted left by `shift` where bit `bit` of `selector` is set.
struct RowSpec {
    char selector;
    unsigned bit;
    char shifted;
    unsigned shift;
};

std::string row_text(const RowSpec& r, unsigned w) {
    const std::string bit = "((_ extract " + std::to_string(r.bit) + " " + std::to_string(r.bit) +
                            ") " + std::string(1, r.selector) + ")";
    const std::string shifted =
        "(bvshl " + std::string(1, r.shifted) + " " + numeral(r.shift, w) + ")";
    return "(ite (= " + bit + " #b1) " + shifted + " " + numeral(0, w) + ")";
}

uint64_t row_value(const RowSpec& r, unsigned w, uint64_t a, uint64_t b) {
    const uint64_t sel = r.selector == 'a' ? a : b;
    const uint64_t val = r.shifted == 'a' ? a : b;
    const uint64_t mask = (uint64_t(1) << w) - 1;
    return (sel >> r.bit) & 1 ? (val << r.shift) & mask : 0;
}

// Sum over i of (ite (= bit i of `selector` #b1) (bvshl other i) 0), added from i = 0 up, as the
// SMT-LIB reader builds it.
const Term* shift_and_add(TermManager& tm, const Term* selector, const Term* other, unsigned w) {
    const Term* sum = nullptr;
    for (unsigned i = 0; i < w; ++i) {
        const Term* bit = tm.make_bv_extract(i, i, selector);
        const Term* row = tm.make_term_ite(tm.make_equal(bit, tm.make_bv_number(1, 1)),
                                           tm.make_bv_lshl(other, bvtesting::bv_number(tm, i, w)),
                                           bvtesting::bv_number(tm, 0, w));
        sum = sum ? tm.make_bv_add(sum, row) : row;
    }
    return sum;
}

struct Variant {
    const char* what;
    // The rows for width w, added in this order after the constant when it is added first.
    std::function<std::vector<RowSpec>(unsigned w)> rows;
    bool constant_first;
    uint64_t constant;
};

// x shifted by i where bit i of y is set, for every bit i.
std::vector<RowSpec> expansion(char y, char x, unsigned w) {
    std::vector<RowSpec> rows;
    for (unsigned i = 0; i < w; ++i) {
        rows.push_back({y, i, x, i});
    }
    return rows;
}

// An expansion over b's bits with one change.
Variant changed(const char* what, const std::function<void(std::vector<RowSpec>&, unsigned)>& f) {
    return {what,
            [f](unsigned w) {
                std::vector<RowSpec> r = expansion('b', 'a', w);
                f(r, w);
                return r;
            },
            false, 0};
}

const std::vector<Variant>& variants() {
    static const std::vector<Variant> all = {
        {"over b's bits", [](unsigned w) { return expansion('b', 'a', w); }, false, 0},
        {"over a's bits", [](unsigned w) { return expansion('a', 'b', w); }, false, 0},
        {"after a zero", [](unsigned w) { return expansion('a', 'b', w); }, true, 0},
        {"plus one", [](unsigned w) { return expansion('b', 'a', w); }, true, 1},
        changed("from the top bit down",
                [](std::vector<RowSpec>& r, unsigned) { std::reverse(r.begin(), r.end()); }),
        changed("without the top row", [](std::vector<RowSpec>& r, unsigned) { r.pop_back(); }),
        changed("row 0 twice", [](std::vector<RowSpec>& r, unsigned) { r.back() = r.front(); }),
        changed("the top row shifted one less",
                [](std::vector<RowSpec>& r, unsigned w) { r.back().shift = w > 1 ? w - 2 : 0; }),
        changed("row 0 over a's bit",
                [](std::vector<RowSpec>& r, unsigned) { r.front().selector = 'a'; }),
    };
    return all;
}

// The sum of a variant as a script has it.
std::string sum_text(const Variant& v, unsigned w) {
    std::string sum = v.constant_first ? numeral(v.constant, w) : "";
    for (const RowSpec& r : v.rows(w)) {
        const std::string row = row_text(r, w);
        sum = sum.empty() ? row : "(bvadd " + sum + " " + row + ")";
    }
    return sum.empty() ? numeral(0, w) : sum;
}

uint64_t mask_of(unsigned w) {
    return (uint64_t(1) << w) - 1;
}

uint64_t sum_value(const Variant& v, unsigned w, uint64_t a, uint64_t b) {
    uint64_t s = v.constant;
    for (const RowSpec& r : v.rows(w)) {
        s += row_value(r, w, a, b);
    }
    return s & mask_of(w);
}

// The equality of a product, in either operand order, and its sum over either operand's bits is
// true without a clause in every clausifier, once the term manager has made the if-then-else rows
// masks. Kept as read, the rows are opaque words whose values the clausifiers do not know: the
// equality is then no constant.
TEST(ShiftAddProduct, ProductsAndTheirSumsAreOneCircuit) {
    for (bool simplified : {false, true}) {
        TermManager tm;
        zent::StdTermSimplifier simplifier(&tm);
        if (simplified) {
            tm.set_simplifier(&simplifier);
            tm.enable_simplifications(true);
        }
        for (unsigned w : {2u, 5u}) {
            const Term* a =
                tm.make_constant(tm.make_symbol("a" + std::to_string(w), tm.get_bv_type(w)));
            const Term* b =
                tm.make_constant(tm.make_symbol("b" + std::to_string(w), tm.get_bv_type(w)));
            for (int clausifier = 0; clausifier < 3; ++clausifier) {
                for (bool commuted : {false, true}) {
                    for (bool swapped : {false, true}) {
                        SCOPED_TRACE("width " + std::to_string(w) + " clausifier " +
                                     std::to_string(clausifier) +
                                     (simplified ? " masks" : " ites") +
                                     (commuted ? " (bvmul b a)" : " (bvmul a b)") +
                                     (swapped ? " over a's bits" : " over b's bits"));
                        std::unique_ptr<zent::bv::WordClausifierInterface> c =
                            zent::bv::make_word_clausifier(&tm, clausifier);
                        RecordingSink sink;
                        const Term* sum = shift_and_add(tm, swapped ? a : b, swapped ? b : a, w);
                        const Term* product =
                            commuted ? tm.make_bv_mul(b, a) : tm.make_bv_mul(a, b);
                        const zent::bv::BvLit l = c->bit_blast(tm.make_equal(product, sum), sink);
                        EXPECT_EQ(l == l_true, simplified) << l;
                        // The sum first: the product meets the multiplier the sum made.
                        std::unique_ptr<zent::bv::WordClausifierInterface> d =
                            zent::bv::make_word_clausifier(&tm, clausifier);
                        RecordingSink other;
                        d->bit_blast(sum, other);
                        const zent::bv::BvLit m = d->bit_blast(tm.make_equal(sum, product), other);
                        EXPECT_EQ(m == l_true, simplified) << m;
                    }
                }
            }
        }
    }
}

// The sum denied equal to the product, in either operand order, is unsat exactly when it is the
// product on every input; the model of a sat answer is an input where the two differ.
TEST(ShiftAddProduct, AnswersAndModelsAgreeWithTheSumsOnAllInputs) {
    const Setting settings[] = {{true, 0, true}, {true, 1, true}, {false, 0, true}};
    for (const Setting& s : settings) {
        for (unsigned w = 1; w <= 3; ++w) {
            for (const Variant& v : variants()) {
                bool always = true;
                for (uint64_t a = 0; a <= mask_of(w); ++a) {
                    for (uint64_t b = 0; b <= mask_of(w); ++b) {
                        always = always && sum_value(v, w, a, b) == ((a * b) & mask_of(w));
                    }
                }
                {
                    for (const char* product : {"(bvmul a b)", "(bvmul b a)"}) {
                        SCOPED_TRACE(s.name() + ", width " + std::to_string(w) + ", " + v.what +
                                     ", " + product);
                        zent_env env = make_env(s.options());
                        const zent_type sort = zent_get_bv_type(env, w);
                        const zent_term a =
                            zent_make_constant(env, zent_declare_function(env, "a", sort));
                        const zent_term b =
                            zent_make_constant(env, zent_declare_function(env, "b", sort));
                        const zent_term f =
                            zent_from_smtlib2(env, ("(assert (not (= " + std::string(product) +
                                                    " " + sum_text(v, w) + ")))")
                                                       .c_str());
                        ASSERT_FALSE(ZENT_ERROR_TERM(f)) << zent_last_error_message(env);
                        ASSERT_EQ(zent_assert_formula(env, f), 0);
                        const zent_result r = zent_solve(env);
                        EXPECT_EQ(r, always ? ZENT_UNSAT : ZENT_SAT);
                        uint64_t va = 0;
                        uint64_t vb = 0;
                        if (r == ZENT_SAT && numeral_value(env, zent_get_model_value(env, a), va) &&
                            numeral_value(env, zent_get_model_value(env, b), vb)) {
                            EXPECT_NE(sum_value(v, w, va, vb), (va * vb) & mask_of(w))
                                << va << " " << vb;
                        } else if (r == ZENT_SAT) {
                            ADD_FAILURE() << "no model";
                        }
                        zent_destroy_env(env);
                    }
                }
            }
        }
    }
}

} // namespace
