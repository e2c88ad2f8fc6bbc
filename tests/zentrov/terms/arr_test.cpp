// Array symbols and terms of the term manager.
#include "zentrov/terms/termmanager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using zent::DataType;
using zent::Symbol;
using zent::Term;
using zent::TermManager;
namespace Tag = zent::SymbolTag;

namespace {

using Maker = const Symbol* (TermManager::*)(const DataType*, const DataType*);
using Query = bool (TermManager::*)(const Symbol*, const DataType**, const DataType**) const;

// One array operator as a row of member pointers, so the recogniser test can pair any maker with
// any recogniser through tm.*. tag decides which pairs must match; stem only labels failures in
// the trace.
struct Operator {
    Maker make;
    Query is;
    Tag::tag tag;
    const char* stem;
};

const std::vector<Operator> operators = {
    {&TermManager::make_array_read_symbol, &TermManager::is_array_read, Tag::ARRAY_READ, "read_"},
    {&TermManager::make_array_write_symbol, &TermManager::is_array_write, Tag::ARRAY_WRITE,
     "write_"},
    {&TermManager::make_array_const_symbol, &TermManager::is_array_const, Tag::ARRAY_CONST,
     "const_"},
};

// GoogleTest builds a new fixture for each test, so no test sees array symbols cached by another,
// and switching type checking off in one test does not carry over.
class ZentArrays : public ::testing::Test {
protected:
    ZentArrays() {
        I = tm.get_integer_type();
        R = tm.get_rational_type();
        IR = tm.get_array_type(I, R);
        a = var("a", IR);
        i = var("i", I);
        r = var("r", R);
        p = var("p", tm.get_bool_type());
    }
    const Term* var(const char* name, const DataType* type) {
        return tm.make_constant(tm.make_symbol(name, type));
    }
    // Returning std::string makes EXPECT_EQ compare the text of the name with a literal, not two
    // addresses.
    static std::string name_of(const Symbol* s) { return s->get_name(); }

    TermManager tm;
    const DataType* I;
    const DataType* R;
    const DataType* IR;
    const Term* a;
    const Term* i;
    const Term* r;
    const Term* p;
};

TEST_F(ZentArrays, SymbolNamesTypesAndTags) {
    const DataType* bv8 = tm.get_bv_type(8);
    const DataType* bv32 = tm.get_bv_type(32);
    const DataType* nested = tm.get_array_type(I, I);
    // Expected texts for one key. suffix carries the closing backquote, because the checks prepend
    // only the opening one and the operator, as in "`read_" + "int_rat`".
    struct Row {
        const DataType* index;
        const DataType* element;
        const char* suffix;
        const char* array;
        const char* element_text;
        const char* index_text;
    };
    // The rows cover a key and its swap, bit-vector types, and an array as element type. Names use
    // the short forms int and rat, while the type texts say Int and Real.
    const std::vector<Row> rows = {
        {I, R, "int_rat`", "<Array, Int, Real, >", "Real", "Int"},
        {R, I, "rat_int`", "<Array, Real, Int, >", "Int", "Real"},
        {bv32, bv8, "<BitVec, 32, >_<BitVec, 8, >`", "<Array, <BitVec, 32, >, <BitVec, 8, >, >",
         "<BitVec, 8, >", "<BitVec, 32, >"},
        {I, nested, "int_<Array, Int, Int, >`", "<Array, Int, <Array, Int, Int, >, >",
         "<Array, Int, Int, >", "Int"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.suffix);
        const Symbol* read = tm.make_array_read_symbol(row.index, row.element);
        const Symbol* write = tm.make_array_write_symbol(row.index, row.element);
        const Symbol* constant = tm.make_array_const_symbol(row.index, row.element);
        EXPECT_EQ(name_of(read), std::string("`read_") + row.suffix);
        EXPECT_EQ(name_of(write), std::string("`write_") + row.suffix);
        EXPECT_EQ(name_of(constant), std::string("`const_") + row.suffix);
        std::string arr = row.array;
        // The text lists the argument types and then the result. For the first row it is "<->,
        // <Array, Int, Real, >, Int, Real, >": array and index in, element out.
        EXPECT_EQ(read->get_type()->to_str(),
                  "<->, " + arr + ", " + row.index_text + ", " + row.element_text + ", >");
        EXPECT_EQ(write->get_type()->to_str(), "<->, " + arr + ", " + row.index_text + ", " +
                                                   row.element_text + ", " + arr + ", >");
        // The constant-array symbol takes just an element; the index type shows up only inside the
        // resulting array type.
        EXPECT_EQ(constant->get_type()->to_str(),
                  "<->, " + std::string(row.element_text) + ", " + arr + ", >");
        EXPECT_EQ(tm.get_tag(read), Tag::ARRAY_READ);
        EXPECT_EQ(tm.get_tag(write), Tag::ARRAY_WRITE);
        EXPECT_EQ(tm.get_tag(constant), Tag::ARRAY_CONST);
        // Asking again with the same key must give back the same pointer, since symbols are
        // compared by address.
        EXPECT_EQ(tm.make_array_read_symbol(row.index, row.element), read);
        EXPECT_EQ(tm.make_array_write_symbol(row.index, row.element), write);
        EXPECT_EQ(tm.make_array_const_symbol(row.index, row.element), constant);
    }
    // The key is ordered: Int to Real and Real to Int are different symbols.
    EXPECT_NE(tm.make_array_read_symbol(I, R), tm.make_array_read_symbol(R, I));
}

// Each recogniser knows its own operator, gives the key's types back, and
// leaves its out-parameters alone otherwise.
TEST_F(ZentArrays, RecognisersReadTheTypesBack) {
    const DataType* marker = tm.get_bool_type();
    // Near misses: three of these have an array type in their signature or are array constants,
    // yet none is a read, write or const operator.
    std::vector<const Symbol*> others = {
        tm.get_and_symbol(), tm.make_number(3)->get_symbol(), a->get_symbol(),
        tm.make_symbol("g", tm.get_function_type({IR}, I)), tm.make_equality_symbol(IR)};
    for (const Operator& op : operators) {
        SCOPED_TRACE(op.stem);
        for (const Operator& other : operators) {
            const Symbol* s = (tm.*other.make)(I, R);
            const DataType* index = marker;
            const DataType* element = marker;
            bool answer = (tm.*op.is)(s, &index, &element);
            // Three operators give nine pairs, and only the three with equal tags may answer true.
            // The same answer then selects what index and element must hold.
            EXPECT_EQ(answer, op.tag == other.tag);
            EXPECT_EQ(index, answer ? I : marker);
            EXPECT_EQ(element, answer ? R : marker);
        }
        for (const Symbol* s : others) {
            const DataType* index = marker;
            EXPECT_FALSE((tm.*op.is)(s, &index, nullptr)) << s->get_name();
            EXPECT_EQ(index, marker);
        }
        // Both out-parameters may be null when only the answer is wanted.
        EXPECT_TRUE((tm.*op.is)((tm.*op.make)(R, I), nullptr, nullptr));
    }
}

TEST_F(ZentArrays, BuildersHashConsTheirTerms) {
    // No types are passed here: the symbol follows from the array a of type IR, which gives
    // `read_int_rat` with output R.
    const Term* read = tm.make_array_read(a, i);
    EXPECT_EQ(tm.make_array_read(a, i), read);
    EXPECT_EQ(name_of(read->get_symbol()), "`read_int_rat`");
    EXPECT_EQ(read->get_symbol()->get_output_type(), R);
    EXPECT_EQ(read->get_child(0), a);
    EXPECT_EQ(read->get_child(1), i);

    const Term* write = tm.make_array_write(a, i, r);
    EXPECT_EQ(tm.make_array_write(a, i, r), write);
    EXPECT_EQ(name_of(write->get_symbol()), "`write_int_rat`");
    EXPECT_EQ(write->get_symbol()->get_output_type(), IR);
    // ASSERT stops the test here on a wrong arity, so get_child(2) is not reached without a third
    // child.
    ASSERT_EQ(write->get_arity(), 3u);
    EXPECT_EQ(write->get_child(2), r);
    // An Int value fits where Real elements are stored.
    EXPECT_NE(tm.make_array_write(a, i, i), write);
    // A write has the array type itself, so it can serve directly as the array of a read.
    EXPECT_EQ(tm.make_array_read(write, i)->get_child(0), write);

    // This builder is given the whole array type, because the value r alone would not tell the
    // index type.
    const Term* constant = tm.make_array_const(IR, r);
    EXPECT_EQ(tm.make_array_const(IR, r), constant);
    EXPECT_EQ(name_of(constant->get_symbol()), "`const_int_rat`");
    EXPECT_EQ(constant->get_symbol()->get_output_type(), IR);
    EXPECT_EQ(constant->get_child(0), r);
}

// The array argument is tested whatever the flag; index and value only by
// the type check.
TEST_F(ZentArrays, WithoutTypeCheckingOnlyTheArrayIsTested) {
    tm.enable_typechecking(false);
    // The index is Real where IR expects Int; the term is built all the same and keeps r as its
    // child.
    const Term* odd = tm.make_array_read(a, r);
    EXPECT_EQ(odd->get_child(1), r);
    EXPECT_EQ(tm.make_array_write(a, p, p)->get_child(2), p);
    EXPECT_EQ(tm.make_array_const(IR, p)->get_child(0), p);
    // i has type Int, which offers no index and element types to pick a symbol by, so this throws
    // even with the flag off.
    EXPECT_THROW(tm.make_array_read(i, i), TermManager::error);
    EXPECT_THROW(tm.make_array_const(I, i), TermManager::error);
}

TEST_F(ZentArrays, KeysHashByTheirTypesAddresses) {
    zent::Hasher h;
    // Exclusive or is symmetric, so {I, R} and {R, I} share one hash value; the equality operator
    // alone keeps the two keys apart.
    std::uint64_t expected =
        reinterpret_cast<std::uintptr_t>(I) ^ reinterpret_cast<std::uintptr_t>(R);
    EXPECT_EQ(h(TermManager::ArrIndex{I, R}), expected);
    EXPECT_EQ(h(TermManager::ArrIndex{R, I}), expected);
    EXPECT_FALSE((TermManager::ArrIndex{I, R} == TermManager::ArrIndex{R, I}));
}

TEST_F(ZentArrays, CollectedSymbolsAreMadeAgainUnderTheirNames) {
    // This term is the only root passed to gc. The write and const terms below are dropped at
    // once, so their symbols have no other holder.
    const Term* kept = tm.make_array_read(a, i);
    tm.make_array_write(a, i, r);
    tm.make_array_const(IR, r);
    // r and p are not part of kept, so nothing after this line uses them.
    tm.gc({kept}, {}, {});
    const zent::Signature* sig = tm.get_signature();
    EXPECT_NE(sig->get_symbol("`read_int_rat`"), nullptr);
    EXPECT_EQ(sig->get_symbol("`write_int_rat`"), nullptr);
    EXPECT_EQ(sig->get_symbol("`const_int_rat`"), nullptr);
    EXPECT_EQ(tm.make_array_read_symbol(I, R), kept->get_symbol());
    // If the cache still held the collected symbol, this would return a dangling pointer; instead
    // a new symbol appears under the old name and its recogniser knows it.
    const Symbol* write = tm.make_array_write_symbol(I, R);
    EXPECT_EQ(name_of(write), "`write_int_rat`");
    const DataType* index = nullptr;
    EXPECT_TRUE(tm.is_array_write(write, &index, nullptr));
    EXPECT_EQ(index, I);
    EXPECT_EQ(name_of(tm.make_array_const_symbol(I, R)), "`const_int_rat`");
}

} // namespace
