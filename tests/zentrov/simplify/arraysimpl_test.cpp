// Array reads and writes.
#include "tests/zentrov/simplify/simplifytesting.h"
#include "zentrov/simplify/termsimplifications.h"

#include <random>
#include <vector>

namespace {

using namespace simplifytesting;

class ArraySimpl : public Simplifying {
protected:
    ArraySimpl()
        : I(tm.get_integer_type()), A(tm.get_array_type(I, I)), a(var("a", A)), b(var("b", A)),
          i(int_var("i")), j(int_var("j")), v(int_var("v")), w(int_var("w")) {}
    const Term* read(const Term* arr, const Term* k) { return tm.make_array_read(arr, k); }
    const Term* write(const Term* arr, const Term* k, const Term* e) {
        return tm.make_array_write(arr, k, e);
    }

    const DataType* I;
    const DataType* A;
    const Term* a;
    const Term* b;
    const Term* i;
    const Term* j;
    const Term* v;
    const Term* w;
};

TEST_F(ArraySimpl, ReadsAndWrites) {
    const Term* c5 = tm.make_array_const(A, num(5));
    // Of several writes at one index only the last counts, so w, v, w at i leaves a single write
    // of w. Writes at i and j both stay, as the two variables may or may not be equal. A read at
    // the very index just written is also left as it is.
    expect_cases({
        {"read of a constant array", [&] { return read(c5, i); }, [&] { return num(5); }},
        {"read over a write stays", [&] { return read(write(a, i, v), i); },
         [&] { return read(write(a, i, v), i); }},
        {"read index normalised",
         [&] { return read(a, tm.make_plus(num(1), tm.make_plus(i, num(1)))); },
         [&] { return read(a, tm.make_plus(i, num(2))); }},
        {"overwritten write", [&] { return write(write(b, i, w), i, v); },
         [&] { return write(b, i, v); }},
        {"repeated write", [&] { return write(write(b, i, v), i, v); },
         [&] { return write(b, i, v); }},
        {"overwritten twice", [&] { return write(write(write(b, i, w), i, v), i, w); },
         [&] { return write(b, i, w); }},
        {"default written into a constant array", [&] { return write(c5, i, num(5)); },
         [&] { return c5; }},
        {"element written back", [&] { return write(a, i, read(a, i)); }, [&] { return a; }},
        {"writes at distinct terms stay", [&] { return write(write(b, i, w), j, v); },
         [&] { return write(write(b, i, w), j, v); }},
        {"write index normalised", [&] { return write(a, tm.make_plus(num(0), i), v); },
         [&] { return write(a, i, v); }},
    });
}

// Random array values over four or eight indices, of a bit-vector index sort (whose
// values writes may cover) and of the integers: two values have one
// canonical term exactly when they agree at every index, which the test
// reads off the write chains itself. A term that is no value has none.
TEST_F(ArraySimpl, CanonicalTermsOfArrayValuesAgreeWithTheirElements) {
    std::mt19937 rng(7);
    // Gives 0 to n - 1, so n must be above zero.
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Widths 2 and 3 over two or three elements: a default at more than half
    // of the indices, and none.
    const struct {
        bool bit_vectors;
        unsigned width;
        int elements;
    } shapes[] = {{true, 2, 2}, {true, 3, 2}, {true, 3, 3}, {false, 2, 2}};
    for (const auto& shape : shapes) {
        const bool bit_vectors = shape.bit_vectors;
        const int indices = 1 << shape.width;
        const DataType* index = bit_vectors ? tm.get_bv_type(shape.width) : I;
        const DataType* array = tm.get_array_type(index, I);
        auto index_value = [&](int k) { return bit_vectors ? bv(k, shape.width) : num(k); };
        // The element at index k, the default beyond the indices written.
        auto element = [&](const Term* value, int k) {
            const Term* t = value;
            // The outermost write is the latest, so the first match going inwards holds the
            // element. The children of a write are the array, the index and the element; below the
            // last write lies the constant array, whose child is the default.
            while (tm.is_array_write(t->get_symbol(), nullptr, nullptr)) {
                // An index of -1 matches no write and so asks for the default; the test on k keeps
                // -1 from being made into an index term.
                if (k >= 0 && t->get_child(1) == index_value(k)) {
                    return t->get_child(2);
                }
                t = t->get_child(0);
            }
            return t->get_child(0);
        };
        auto agree = [&](const Term* x, const Term* y) {
            // Over bit-vectors 0 to indices - 1 are all the indices, so a default hidden by writes
            // at each of them must not matter. Over the integers some index is always unwritten,
            // so the defaults are compared too, through -1.
            for (int k = bit_vectors ? 0 : -1; k < indices; ++k) {
                if (element(x, k) != element(y, k)) {
                    return false;
                }
            }
            return true;
        };
        std::vector<const Term*> values;
        for (int n = 0; n < 60; ++n) {
            const Term* v = raw([&] {
                const Term* t = tm.make_array_const(array, num(pick(shape.elements)));
                // At width 2 this makes 0 to 7 writes over 4 indices, so five or more are sure to
                // repeat an index.
                for (int w = pick(2 * indices); w > 0; --w) {
                    t = tm.make_array_write(t, index_value(pick(indices)),
                                            num(pick(shape.elements)));
                }
                return t;
            });
            values.push_back(v);
        }
        for (const Term* x : values) {
            const Term* cx = zent::termsimpl::canonical_array_value(&tm, x);
            ASSERT_NE(cx, nullptr) << x->to_str();
            EXPECT_TRUE(agree(cx, x)) << x->to_str() << " as " << cx->to_str();
            // A canonical term is its own canonical term.
            EXPECT_EQ(zent::termsimpl::canonical_array_value(&tm, cx), cx) << cx->to_str();
            for (const Term* y : values) {
                // Each pair is checked in both senses: values that agree must share one term, and
                // values that differ must not.
                EXPECT_EQ(cx == zent::termsimpl::canonical_array_value(&tm, y), agree(x, y))
                    << x->to_str() << " and " << y->to_str();
            }
        }
    }
    // A write over variables is no value and gives null, while i, which is not an array, comes
    // back as it is.
    EXPECT_EQ(zent::termsimpl::canonical_array_value(&tm, write(a, i, v)), nullptr);
    EXPECT_EQ(zent::termsimpl::canonical_array_value(&tm, i), i);
}

} // namespace
