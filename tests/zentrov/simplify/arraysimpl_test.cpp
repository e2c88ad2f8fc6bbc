// Array reads and writes.
#include "tests/zentrov/simplify/simplifytesting.h"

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

} // namespace
