// Every refusal of the bit-vector, floating-point and array builders, with
// its exact text.
#include "zentrov/terms/termmanager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using zent::DataType;
using zent::QNumber;
using zent::Term;
using zent::TermManager;

namespace {

// Holds one manager with a sample constant for the types the rows need. The constants are named
// like their members because the expected messages quote those names, as in "term p is not a bit
// vector"; renaming one means changing the texts.
struct TheoryWorld {
    TheoryWorld() {
        p = var("p", tm.get_bool_type());
        i = var("i", tm.get_integer_type());
        r = var("r", tm.get_rational_type());
        x8 = var("x8", tm.get_bv_type(8));
        a16 = var("a16", tm.get_bv_type(16));
        // The widths 31 and 33 lie one bit either side of the 32 that an (8, 23) float takes up: 1
        // sign bit, 8 exponent bits and 23 fraction bits.
        x31 = var("x31", tm.get_bv_type(31));
        x33 = var("x33", tm.get_bv_type(33));
        f = var("f", tm.get_fp_type(8, 23));
        d = var("d", tm.get_fp_type(11, 52));
        // rmv is a variable of the rounding-mode type, whereas rm is a fixed mode. Rows that test
        // another operand pass rm, so that the rounding mode can't be what is refused.
        rmv = var("rmv", tm.get_fprounding_type());
        rm = tm.make_fprounding_even();
        arr = var("arr", tm.get_array_type(tm.get_integer_type(), tm.get_rational_type()));
    }
    const Term* var(const char* name, const DataType* type) {
        return tm.make_constant(tm.make_symbol(name, type));
    }
    TermManager tm;
    const Term* p;
    const Term* i;
    const Term* r;
    const Term* x8;
    const Term* a16;
    const Term* x31;
    const Term* x33;
    const Term* f;
    const Term* d;
    const Term* rmv;
    const Term* rm;
    const Term* arr;
};

// One row of the table: call labels the row in a failure trace, run makes the refused call, and
// message is the whole expected text, compared for equality.
struct TheoryRefusal {
    const char* call;
    // Takes the world as a parameter instead of capturing terms, so the table can be built once,
    // before any manager exists, and each row can run in a new world.
    std::function<void(TheoryWorld&)> run;
    std::string message;
};

using Binary = const Term* (TermManager::*)(const Term*, const Term*);

// The eighteen two-argument bit-vector builders examine the first argument
// only, with the "bit vector" wording.
std::vector<TheoryRefusal> bv_binary_refusals() {
    // The element type names the Binary signature, which gives the member pointers a fixed type
    // and lets a single lambda below call any of them.
    const std::vector<std::pair<const char*, Binary>> builders = {
        {"make_bv_and", &TermManager::make_bv_and},   {"make_bv_or", &TermManager::make_bv_or},
        {"make_bv_xor", &TermManager::make_bv_xor},   {"make_bv_ult", &TermManager::make_bv_ult},
        {"make_bv_slt", &TermManager::make_bv_slt},   {"make_bv_ule", &TermManager::make_bv_ule},
        {"make_bv_sle", &TermManager::make_bv_sle},   {"make_bv_comp", &TermManager::make_bv_comp},
        {"make_bv_add", &TermManager::make_bv_add},   {"make_bv_sub", &TermManager::make_bv_sub},
        {"make_bv_mul", &TermManager::make_bv_mul},   {"make_bv_udiv", &TermManager::make_bv_udiv},
        {"make_bv_sdiv", &TermManager::make_bv_sdiv}, {"make_bv_urem", &TermManager::make_bv_urem},
        {"make_bv_srem", &TermManager::make_bv_srem}, {"make_bv_lshl", &TermManager::make_bv_lshl},
        {"make_bv_lshr", &TermManager::make_bv_lshr}, {"make_bv_ashr", &TermManager::make_bv_ashr},
    };
    std::vector<TheoryRefusal> rows;
    for (const auto& builder : builders) {
        // Copied to a local so that the lambda captures the pointer by value. The builders vector
        // is gone by the time the row runs, so a reference into it would dangle.
        Binary build = builder.second;
        // p is a Bool and x8 a proper bit-vector, so the refusal has to come from the first
        // argument. The result of the call is dropped, as the row is expected to throw.
        rows.push_back({builder.first, [build](TheoryWorld& w) { (w.tm.*build)(w.p, w.x8); },
                        "type error. term p is not a bit vector"});
    }
    return rows;
}

// Every floating-point builder that examines a float operand, given an Int
// there (and a float elsewhere).
std::vector<TheoryRefusal> fp_operand_refusals() {
    // The Int i stands in the float position, and the other operands are valid: w.f for a second
    // float and w.rm for a rounding mode. That leaves i as the one reason to refuse, so a single
    // message serves all these rows.
    const std::vector<std::pair<const char*, std::function<void(TheoryWorld&)>>> builders = {
        {"make_fp_equal", [](TheoryWorld& w) { w.tm.make_fp_equal(w.i, w.f); }},
        {"make_fp_lt", [](TheoryWorld& w) { w.tm.make_fp_lt(w.i, w.f); }},
        {"make_fp_le", [](TheoryWorld& w) { w.tm.make_fp_le(w.i, w.f); }},
        {"make_fp_neg", [](TheoryWorld& w) { w.tm.make_fp_neg(w.i); }},
        {"make_fp_add", [](TheoryWorld& w) { w.tm.make_fp_add(w.rm, w.i, w.f); }},
        {"make_fp_sub", [](TheoryWorld& w) { w.tm.make_fp_sub(w.rm, w.i, w.f); }},
        {"make_fp_mul", [](TheoryWorld& w) { w.tm.make_fp_mul(w.rm, w.i, w.f); }},
        {"make_fp_div", [](TheoryWorld& w) { w.tm.make_fp_div(w.rm, w.i, w.f); }},
        {"make_fp_isnan", [](TheoryWorld& w) { w.tm.make_fp_isnan(w.i); }},
        {"make_fp_isinf", [](TheoryWorld& w) { w.tm.make_fp_isinf(w.i); }},
        {"make_fp_iszero", [](TheoryWorld& w) { w.tm.make_fp_iszero(w.i); }},
        {"make_fp_issubnormal", [](TheoryWorld& w) { w.tm.make_fp_issubnormal(w.i); }},
        {"make_fp_cast", [](TheoryWorld& w) { w.tm.make_fp_cast(8, 23, w.rm, w.i); }},
        {"make_fp_to_bv", [](TheoryWorld& w) { w.tm.make_fp_to_bv(8, w.rm, w.i); }},
        {"make_fp_as_ieeebv", [](TheoryWorld& w) { w.tm.make_fp_as_ieeebv(w.i); }},
    };
    std::vector<TheoryRefusal> rows;
    for (const auto& builder : builders) {
        rows.push_back({builder.first, builder.second, "type error. term i is not a FP"});
    }
    return rows;
}

const std::vector<TheoryRefusal>& theory_refusals() {
    // Built by the lambda on the first call and kept until the program ends, so the returned
    // reference stays valid.
    static const std::vector<TheoryRefusal> table = [] {
        // The wording differs by builder and has to be kept: the unary operators and extraction
        // say "bit-vector", concatenation and the conversions to Int say "bit vector". The
        // extraction [3:4] is given the Bool p and still reports the empty range, so the range is
        // examined before the type. On x8 the highest index is 7, which makes [8:0] too large. For
        // numbers, 8 bits hold 0 to 255, so 256 is the first value refused.
        std::vector<TheoryRefusal> rows = {
            // Bit-vectors.
            {"make_bv_not(Bool)", [](TheoryWorld& w) { w.tm.make_bv_not(w.p); },
             "type error. term p is not a bit-vector"},
            {"make_bv_neg(Int)", [](TheoryWorld& w) { w.tm.make_bv_neg(w.i); },
             "type error. term i is not a bit-vector"},
            {"make_bv_rotate_left(Bool)", [](TheoryWorld& w) { w.tm.make_bv_rotate_left(1, w.p); },
             "type error. term p is not a bit-vector"},
            {"make_bv_rotate_right(Bool)",
             [](TheoryWorld& w) { w.tm.make_bv_rotate_right(1, w.p); },
             "type error. term p is not a bit-vector"},
            {"make_bv_zero_extend(Bool)", [](TheoryWorld& w) { w.tm.make_bv_zero_extend(1, w.p); },
             "type error. term p is not a bit-vector"},
            {"make_bv_sign_extend(Bool)", [](TheoryWorld& w) { w.tm.make_bv_sign_extend(1, w.p); },
             "type error. term p is not a bit-vector"},
            {"make_int_from_sbv(Int)", [](TheoryWorld& w) { w.tm.make_int_from_sbv(w.i); },
             "type error. term i is not a bit vector"},
            {"make_int_from_ubv(Int)", [](TheoryWorld& w) { w.tm.make_int_from_ubv(w.i); },
             "type error. term i is not a bit vector"},
            {"make_bv_concat(Bool, bv)", [](TheoryWorld& w) { w.tm.make_bv_concat(w.p, w.x8); },
             "type error. term p is not a bit vector"},
            {"make_bv_concat(bv, Int)", [](TheoryWorld& w) { w.tm.make_bv_concat(w.x8, w.i); },
             "type error. term i is not a bit vector"},
            {"make_bv_extract of an empty range",
             [](TheoryWorld& w) { w.tm.make_bv_extract(3, 4, w.p); },
             "bv extraction of an empty range: [3:4]"},
            {"make_bv_extract(Bool)", [](TheoryWorld& w) { w.tm.make_bv_extract(7, 0, w.p); },
             "type error. term p is not a bit-vector"},
            {"make_bv_extract past the width",
             [](TheoryWorld& w) { w.tm.make_bv_extract(8, 0, w.x8); },
             "range too large in bv extraction. arg has width 8, but range is [8:0]"},
            {"make_bv_number of a fraction",
             [](TheoryWorld& w) { w.tm.make_bv_number(QNumber::from_str("1/2"), 8); },
             "can't make a bv number from a fractional number: 1/2"},
            {"make_bv_number of a negative fraction",
             [](TheoryWorld& w) { w.tm.make_bv_number(QNumber::from_str("-1/2"), 8); },
             "can't make a bv number from a fractional number: -1/2"},
            {"make_bv_number(-1, 8)", [](TheoryWorld& w) { w.tm.make_bv_number(-1, 8); },
             "can't make a bv number from a negative number: -1"},
            {"make_bv_number(256, 8)", [](TheoryWorld& w) { w.tm.make_bv_number(256, 8); },
             "the number 256 doesn't fit in 8 bits"},
            {"make_bv_number(1, 0)", [](TheoryWorld& w) { w.tm.make_bv_number(1, 0); },
             "the number 1 doesn't fit in 0 bits"},
            {"make_bv_number under a name of another type",
             [](TheoryWorld& w) {
                 // A bit-vector number's symbol is named value_width, here 5_8. Taking that name
                 // first with an Int symbol forces the clash that the next call reports. The
                 // planted symbol doesn't upset the term count checked by the test, since making a
                 // symbol adds no term to the bank.
                 w.tm.make_symbol("5_8", w.tm.get_integer_type());
                 w.tm.make_bv_number(5, 8);
             },
             "a symbol for 5_8 already exists, but it has the wrong type: Int"},
            {"make_bv_and with a second width",
             [](TheoryWorld& w) { w.tm.make_bv_and(w.a16, w.x8); },
             "type error. term x8 has type <BitVec, 8, >, but <BitVec, 16, > was expected. "
             "(make_bv_and)"},
            {"make_int_to_bv(Real)", [](TheoryWorld& w) { w.tm.make_int_to_bv(8, w.r); },
             "type error. term r has type Real, but Int was expected. (make_int_to_bv)"},
        };
        // An (8, 23) pattern has 1 + 8 + 23 = 32 bits, so 4294967296, which is 2^32, is the first
        // value that doesn't fit. 4294967295 fits but has all exponent bits and a nonzero
        // fraction, which is a NaN in IEEE 754; so does 2143289344, or 0x7FC00000. Both are
        // refused as bit patterns. The last row reaches the general type check, whose messages end
        // with the builder's name in parentheses.
        const std::vector<TheoryRefusal> fp = {
            {"make_fp_from_sbv(Int)",
             [](TheoryWorld& w) { w.tm.make_fp_from_sbv(8, 23, w.rm, w.i); },
             "type error. term i is not a BV"},
            {"make_fp_from_ubv(float)",
             [](TheoryWorld& w) { w.tm.make_fp_from_ubv(8, 23, w.rm, w.f); },
             "type error. term f is not a BV"},
            {"make_fp_from_ieeebv(8, 23, BV(31))",
             [](TheoryWorld& w) { w.tm.make_fp_from_ieeebv(8, 23, w.x31); },
             "type error. term x31 is not of the correct BV type"},
            {"make_fp_from_ieeebv(8, 23, BV(33))",
             [](TheoryWorld& w) { w.tm.make_fp_from_ieeebv(8, 23, w.x33); },
             "type error. term x33 is not of the correct BV type"},
            {"make_fp_from_ieeebv(8, 23, Int)",
             [](TheoryWorld& w) { w.tm.make_fp_from_ieeebv(8, 23, w.i); },
             "type error. term i is not of the correct BV type"},
            {"make_fp_bits_number of a fraction",
             [](TheoryWorld& w) { w.tm.make_fp_bits_number(QNumber::from_str("1/2"), 8, 23); },
             "can't make a FP number from a fractional number: 1/2"},
            {"make_fp_bits_number of a negative fraction",
             [](TheoryWorld& w) { w.tm.make_fp_bits_number(QNumber::from_str("-3/2"), 8, 23); },
             "can't make a FP number from a fractional number: -3/2"},
            {"make_fp_bits_number(-1)",
             [](TheoryWorld& w) { w.tm.make_fp_bits_number(QNumber(-1), 8, 23); },
             "can't make a FP number from a negative number: -1"},
            {"make_fp_bits_number(2^32) for (8, 23)",
             [](TheoryWorld& w) { w.tm.make_fp_bits_number(QNumber(4294967296l), 8, 23); },
             "the number 4294967296 doesn't fit in 32 bits"},
            {"make_fp_bits_number of a NaN pattern",
             [](TheoryWorld& w) { w.tm.make_fp_bits_number(QNumber(4294967295l), 8, 23); },
             "invalid bit pattern for IEEEFloat: 4294967295"},
            {"make_fp_bits_number of a quiet NaN pattern",
             [](TheoryWorld& w) { w.tm.make_fp_bits_number(QNumber(2143289344l), 8, 23); },
             "invalid bit pattern for IEEEFloat: 2143289344"},
            {"make_fp_bits_number under a name of another type",
             [](TheoryWorld& w) {
                 // Float numbers are named pattern_exponent_fraction, so zero in the (8, 23)
                 // format is 0_8_23, and an Int symbol of that name blocks it.
                 w.tm.make_symbol("0_8_23", w.tm.get_integer_type());
                 w.tm.make_fp_bits_number(QNumber(0), 8, 23);
             },
             "a symbol for 0_8_23 already exists, but it has the wrong type: Int"},
            {"make_fp_nan under a name of another type",
             [](TheoryWorld& w) {
                 // The name starts with the pattern used for NaN: 4286578689 is 0xFF800001, with
                 // the sign, all exponent bits and the lowest fraction bit set. The planted symbol
                 // is itself a float, of format (11, 52), which shows that the formats have to
                 // agree and not merely the kind of type.
                 w.tm.make_symbol("4286578689_8_23", w.tm.get_fp_type(11, 52));
                 w.tm.make_fp_nan(8, 23);
             },
             "a symbol for 4286578689_8_23 already exists, but it has the wrong type: "
             "<FP, 11:52, >"},
            {"make_fp_rat_number with a rounding-mode variable",
             [](TheoryWorld& w) { w.tm.make_fp_rat_number(QNumber(1), 8, 23, w.rmv); },
             "unsupported rounding mode: rmv"},
            {"make_fp_rat_number with a float as rounding mode",
             [](TheoryWorld& w) { w.tm.make_fp_rat_number(QNumber(1), 8, 23, w.f); },
             "unsupported rounding mode: f"},
            {"make_fp_add with a second format",
             [](TheoryWorld& w) { w.tm.make_fp_add(w.rm, w.f, w.d); },
             "type error. term d has type <FP, 11:52, >, but <FP, 8:23, > was expected. "
             "(make_fp_add)"},
        };
        // Two sorts of refusal meet here. "is not an array" concerns the argument that must be an
        // array, while the texts ending in a builder's name come from comparing an index or value
        // with the array's own type, Int to Real for arr.
        const std::vector<TheoryRefusal> arrays = {
            {"make_array_read(Int, Int)", [](TheoryWorld& w) { w.tm.make_array_read(w.i, w.i); },
             "type error. term i is not an array"},
            {"make_array_read(Int, Int) without type checking",
             [](TheoryWorld& w) {
                 // The same message is expected with type checking switched off, so the array test
                 // doesn't depend on that switch. The setting changes the manager, which is one
                 // reason why rows can't share a world.
                 w.tm.enable_typechecking(false);
                 w.tm.make_array_read(w.i, w.i);
             },
             "type error. term i is not an array"},
            {"make_array_write(Bool, ...)",
             [](TheoryWorld& w) { w.tm.make_array_write(w.p, w.i, w.i); },
             "type error. term p is not an array"},
            {"make_array_const(Int, ...)",
             [](TheoryWorld& w) { w.tm.make_array_const(w.tm.get_integer_type(), w.i); },
             "type error. type Int is not an array"},
            {"make_array_const(BV(8), ...)",
             [](TheoryWorld& w) { w.tm.make_array_const(w.tm.get_bv_type(8), w.i); },
             "type error. type <BitVec, 8, > is not an array"},
            {"make_array_read_symbol(Bool, Int)",
             [](TheoryWorld& w) {
                 w.tm.make_array_read_symbol(w.tm.get_bool_type(), w.tm.get_integer_type());
             },
             "Arrays with Bool as argument are not supported"},
            {"make_array_write_symbol(Int, Bool)",
             [](TheoryWorld& w) {
                 // Bool is refused as the element type as well as the index type above, with the
                 // same text, although the message speaks of an argument.
                 w.tm.make_array_write_symbol(w.tm.get_integer_type(), w.tm.get_bool_type());
             },
             "Arrays with Bool as argument are not supported"},
            {"make_array_const_symbol(Int, Bool)",
             [](TheoryWorld& w) {
                 w.tm.make_array_const_symbol(w.tm.get_integer_type(), w.tm.get_bool_type());
             },
             "Arrays with Bool as argument are not supported"},
            {"make_array_read_symbol(function, Int)",
             [](TheoryWorld& w) {
                 // A function type from Int to Int in the index place; the constant-array row
                 // below puts it in the element place and expects the same text.
                 const DataType* f =
                     w.tm.get_function_type({w.tm.get_integer_type()}, w.tm.get_integer_type());
                 w.tm.make_array_read_symbol(f, w.tm.get_integer_type());
             },
             "Arrays with functions as arguments are not supported"},
            {"make_array_const_symbol(Int, function)",
             [](TheoryWorld& w) {
                 const DataType* f =
                     w.tm.get_function_type({w.tm.get_integer_type()}, w.tm.get_integer_type());
                 w.tm.make_array_const_symbol(w.tm.get_integer_type(), f);
             },
             "Arrays with functions as arguments are not supported"},
            {"make_array_read at a Real index",
             [](TheoryWorld& w) { w.tm.make_array_read(w.arr, w.r); },
             "type error. term r has type Real, but Int was expected. (make_array_read)"},
            {"make_array_write of a Bool value",
             [](TheoryWorld& w) { w.tm.make_array_write(w.arr, w.i, w.p); },
             "type error. term p has type Bool, but Real was expected. (make_array_write)"},
            {"make_array_const of a Bool value",
             [](TheoryWorld& w) {
                 // arr is a constant, so the output type of its symbol is the array type itself.
                 // Its element type is Real, and the Bool p is refused against that.
                 w.tm.make_array_const(w.arr->get_symbol()->get_output_type(), w.p);
             },
             "type error. term p has type Bool, but Real was expected. (make_array_const)"},
        };
        // The hand-written bit-vector rows are already in the table; the groups follow in the
        // order listed. A new group has to be added to this list, or its rows never run.
        for (const std::vector<TheoryRefusal>& group :
             {bv_binary_refusals(), fp_operand_refusals(), fp, arrays}) {
            rows.insert(rows.end(), group.begin(), group.end());
        }
        return rows;
    }();
    return table;
}

TEST(ZentTheoryRefusals, EveryRefusalHasItsExactText) {
    for (const TheoryRefusal& refusal : theory_refusals()) {
        SCOPED_TRACE(refusal.call);
        // A new world for each row, because some rows plant symbols or change settings that would
        // alter the outcome of later ones.
        TheoryWorld w;
        // Taken after the world is built, so its own constants are part of the baseline and
        // anything extra comes from the refused call.
        std::size_t terms = w.tm.get_term_bank()->size();
        // Stays in place when nothing is thrown, so a call that is wrongly accepted fails the
        // comparison with a readable text.
        std::string text = "(no error)";
        try {
            refusal.run(w);
        } catch (const TermManager::error& e) {
            text = e.get_msg();
        } catch (const zent::Exception& e) {
            // The prefix matches no expected message, so the right words in another exception type
            // still fail the row.
            text = "(not a term manager error) " + e.get_msg();
        }
        EXPECT_EQ(text, refusal.message);
        // No term is left behind.
        EXPECT_EQ(w.tm.get_term_bank()->size(), terms);
    }
}

} // namespace
