// Symbol types and function signatures: printing, sizes, equality, the shared instances, the
// type lattice over every pair of shared types, syntax nodes and word values.

#include "tests/core/compile/compile_env.h"
#include "core/compile/symb_table/NFunction.h"
#include "core/compile/symb_table/SymbType.h"

#include <map>
#include <set>
#include <vector>

namespace {

// Checks symbol types and function signatures as values, without a symbol table. Two sorts of type
// object run through the tests: shared instances from SymbTablePkg, which are compared by pointer
// and survive a destroy call, and created ones, which the test destroys itself. Value lists passed
// to enum types are freed after those types. Most tests are tables of inputs and expected answers
// walked by a loop, and the largest compares every ordered pair of a list of shared types with a
// hand-written lattice.
class SymbTypeTest : public CompileEnv {
public:
    // This helper and the five after it return shared instances: repeated calls give the same
    // pointer, so results can be compared with EXPECT_EQ.
    SymbType_ptr boolean() { return SymbTablePkg_boolean_type(env); }
    SymbType_ptr integer() { return SymbTablePkg_integer_type(env); }
    SymbType_ptr real() { return SymbTablePkg_real_type(env); }
    SymbType_ptr continuous() { return SymbTablePkg_continuous_type(env); }
    SymbType_ptr symbolic() { return SymbTablePkg_pure_symbolic_enum_type(env); }
    SymbType_ptr int_symbolic() { return SymbTablePkg_int_symbolic_enum_type(env); }
    // Creates a type that is not shared and that the caller destroys. The values list stays with
    // the caller too, and is freed once the type is gone.
    SymbType_ptr enum_of(node_ptr values) { return SymbType_create(env, SYMB_TYPE_ENUM, values); }
};

TEST_F(SymbTypeTest, PrintsEveryKind) {
    node_ptr values = list({num(0), num(1), name("a")});
    SymbType_ptr mixed = enum_of(values);
    // These types stay with the test even after being passed to the function signature, which is
    // why they are destroyed one by one at the end.
    SymbType_ptr args[] = {SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr),
                           SymbType_create(env, SYMB_TYPE_INTEGER, nullptr)};
    SymbType_ptr ret = SymbType_create(env, SYMB_TYPE_REAL, nullptr);
    SymbType_ptr fun = SymbType_create_nfunction(env, NFunction_create_uninterpreted(2, args, ret));
    SymbType_ptr no_args =
        SymbType_create_nfunction(env, NFunction_create_uninterpreted(0, nullptr, ret));
    // The element type is created in place and belongs to the array, so destroying the array is
    // enough.
    SymbType_ptr array = SymbType_create_array(SymbType_create(env, SYMB_TYPE_REAL, nullptr), 0, 3);

    // The row without arguments expects a leading space, since the arrow is printed with its
    // spaces even when nothing comes before it. A type that lists its values prints them, while
    // the shared enum types print a general name.
    const std::vector<std::pair<SymbType_ptr, std::string>> rows = {
        {SymbTablePkg_no_type(env), "no-type"},
        {SymbTablePkg_statement_type(env), "statement"},
        {boolean(), "boolean"},
        {mixed, "{0, 1, a}"},
        {int_symbolic(), "integer-and-symbolic-enum"},
        {symbolic(), "symbolic-enum"},
        {SymbTablePkg_pure_int_enum_type(env), "integer-enum"},
        {integer(), "integer"},
        {real(), "real"},
        {fun, "boolean * integer -> real"},
        {no_args, " -> real"},
        {continuous(), "continuous"},
        {SymbTablePkg_signed_word_type(env, 8), "signed word[8]"},
        {SymbTablePkg_unsigned_word_type(env, 16), "unsigned word[16]"},
        {SymbTablePkg_wordarray_type(env, 4, SymbTablePkg_unsigned_word_type(env, 8)),
         "array word[4] of unsigned word[8]"},
        {array, "array 0..3 of real"},
        {SymbTablePkg_array_type(integer(), -2, 5), "array -2..5 of integer"},
        {SymbTablePkg_string_type(env), "string"},
        {SymbTablePkg_boolean_set_type(env), "boolean-set"},
        {SymbTablePkg_integer_set_type(env), "integer-set"},
        {SymbTablePkg_symbolic_set_type(env), "symbolic-set"},
        {SymbTablePkg_integer_symbolic_set_type(env), "integer-symbolic-set"},
        {SymbTablePkg_intarray_type(env, boolean()), "array integer of boolean"},
        {SymbTablePkg_error_type(env), "error-type"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.second, type_text(row.first));
    }
    EXPECT_TRUE(SymbType_is_int_symbolic_enum(mixed));
    // Sharing gives up the values: {0, 1, a} mixes numbers and a symbol, so its shared form is the
    // one general type for such enums.
    EXPECT_EQ(int_symbolic(), SymbType_make_memory_shared(mixed));

    for (SymbType_ptr type : args) {
        SymbType_destroy(type);
    }
    // The signatures kept copies of ret, so it can go while both functions still exist. The list
    // comes last because mixed was built on it.
    SymbType_destroy(ret);
    SymbType_destroy(fun);
    SymbType_destroy(no_args);
    SymbType_destroy(array);
    SymbType_destroy(mixed);
    free_list(nodes, values);
}

TEST_F(SymbTypeTest, EnumerationsAreClassifiedByTheirValues) {
    // The first three flags exclude one another. The size is the number of bits needed to encode
    // the values.
    struct Row {
        node_ptr values;
        bool pure_int;
        bool pure_symbolic;
        bool int_symbolic;
        bool single;
        int size;
    };
    std::vector<node_ptr> many;
    // Nine values are one more than three bits can tell apart, which pushes the size to 4.
    for (int i = 0; i < 9; ++i) {
        many.push_back(num(i));
    }
    // The sizes follow the count of values: 2 values fit in 1 bit, 3 need 2, 5 need 3 and 9 need
    // 4. A single value still takes 1 bit, not 0. An array element or a bit counts as a symbol,
    // even with a number inside it. Without values the type is the general symbolic enum.
    const Row rows[] = {
        {list({num(1), num(2), num(3)}), true, false, false, false, 2},
        {list({name("a")}), false, true, false, true, 1},
        {list({name("a"), name("b")}), false, true, false, false, 1},
        {list({num(0), name("b"), num(2), num(3), num(4)}), false, false, true, false, 3},
        {list({find(ARRAY, name("a"), num(1)), find(BIT, name("w"), NODE_FROM_INT(0))}), false,
         true, false, false, 1},
        {list({many[0], many[1], many[2], many[3], many[4], many[5], many[6], many[7], many[8]}),
         true, false, false, false, 4},
        {nullptr, false, true, false, false, 1},
    };
    for (const Row& row : rows) {
        SymbType_ptr type = enum_of(row.values);
        EXPECT_TRUE(SymbType_is_enum(type));
        EXPECT_EQ(row.pure_int, SymbType_is_pure_int_enum(type)) << type_text(type);
        EXPECT_EQ(row.pure_symbolic, SymbType_is_pure_symbolic_enum(type)) << type_text(type);
        EXPECT_EQ(row.int_symbolic, SymbType_is_int_symbolic_enum(type)) << type_text(type);
        // The row without values has nothing to count, so its single and size entries are
        // placeholders that are not compared.
        if (row.values != nullptr) {
            EXPECT_EQ(row.single, SymbType_is_single_value_enum(type)) << type_text(type);
            EXPECT_EQ(row.size, SymbType_calculate_type_size(type)) << type_text(type);
        }
        SymbType_ptr copy = SymbType_copy(type);
        // A copy is a separate object, so both have to be destroyed, but it equals its source even
        // when there are no values.
        EXPECT_NE(copy, type);
        EXPECT_TRUE(SymbType_equals(copy, type));
        SymbType_destroy(copy);
        SymbType_destroy(type);
        // Runs after both types are gone, because they were built on this list. The null list of
        // the last row passes through here as well.
        free_list(nodes, row.values);
    }
    // Integers only: shared as integer, and no set type.
    node_ptr values = list({num(1), num(2), num(3)});
    SymbType_ptr ints = enum_of(values);
    EXPECT_EQ(integer(), SymbType_make_memory_shared(ints));
    EXPECT_EQ(nullptr, SymbType_make_set_type(ints));
    // The general integer enum gives the same answer as one that lists its values.
    EXPECT_EQ(nullptr, SymbType_make_set_type(SymbTablePkg_pure_int_enum_type(env)));
    SymbType_destroy(ints);
    free_list(nodes, values);
}

TEST_F(SymbTypeTest, SizesAndEquality) {
    EXPECT_EQ(1, SymbType_calculate_type_size(boolean()));
    SymbType_ptr word8 = SymbType_create(env, SYMB_TYPE_UNSIGNED_WORD, num(8));
    EXPECT_EQ(8, SymbType_calculate_type_size(word8));
    // Equality looks at the content, so a created type equals the shared one. The next two checks
    // change the sign and then the width, and either is enough to make the types differ.
    EXPECT_TRUE(SymbType_equals(word8, SymbTablePkg_unsigned_word_type(env, 8)));
    EXPECT_FALSE(SymbType_equals(word8, SymbTablePkg_signed_word_type(env, 8)));
    EXPECT_FALSE(SymbType_equals(word8, SymbTablePkg_unsigned_word_type(env, 9)));

    // Value lists compare structurally: atoms by text, numbers by value.
    node_ptr unshared_atom = NodeMgr_new_node(nodes, ATOM, car(atom("a")), nullptr);
    node_ptr values1 = list({atom("a"), num(3)});
    node_ptr values2 = list({unshared_atom, num(3)});
    // Differs from the first list in the number alone, which must be enough to make the enum types
    // unequal.
    node_ptr values3 = list({atom("a"), num(4)});
    SymbType_ptr e1 = enum_of(values1);
    SymbType_ptr e2 = enum_of(values2);
    SymbType_ptr e3 = enum_of(values3);
    EXPECT_TRUE(SymbType_equals(e1, e2));
    EXPECT_FALSE(SymbType_equals(e1, e3));

    SymbType_ptr a1 = SymbType_create_array(SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr), 0, 3);
    SymbType_ptr a2 = SymbType_copy(a1);
    SymbType_ptr a3 = SymbType_create_array(SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr), 1, 3);
    EXPECT_TRUE(SymbType_equals(a1, a2));
    // Copying goes down into the element type, so the two arrays do not share one and can be
    // destroyed independently.
    EXPECT_NE(SymbType_get_array_subtype(a1), SymbType_get_array_subtype(a2));
    // Both arrays end at 3 and hold booleans; the lower bounds 0 and 1 alone make them different.
    EXPECT_FALSE(SymbType_equals(a1, a3));
    // The created array leads to the very instance the package returns for the same bounds and
    // element type. That instance is not a1, which is destroyed below.
    EXPECT_EQ(SymbTablePkg_array_type(boolean(), 0, 3), SymbType_make_memory_shared(a1));

    for (SymbType_ptr type : {word8, e1, e2, e3, a1, a2, a3}) {
        SymbType_destroy(type);
    }
    for (node_ptr values : {values1, values2, values3}) {
        free_list(nodes, values);
    }
    // The node was created by hand, so it is also freed by hand, after the list and the type that
    // used it.
    NodeMgr_free_node(nodes, unshared_atom);
}

TEST_F(SymbTypeTest, SharedInstancesAreUniqueAndSurviveDestroy) {
    SymbType_ptr u8 = SymbTablePkg_unsigned_word_type(env, 8);
    SymbType_ptr s8 = SymbTablePkg_signed_word_type(env, 8);
    EXPECT_NE(u8, s8);
    EXPECT_EQ(u8, SymbTablePkg_unsigned_word_type(env, 8));
    EXPECT_EQ(s8, SymbTablePkg_signed_word_type(env, 8));
    // Signed and unsigned words stay apart even at width 0, where a lookup key that marked the
    // sign by negating the width would confuse them, since minus 0 is 0.
    EXPECT_NE(SymbTablePkg_unsigned_word_type(env, 0), SymbTablePkg_signed_word_type(env, 0));
    // Types built from others are looked up by their parts: the same size or bounds with the same
    // element type give the same pointer, and a different element type gives a different one.
    EXPECT_EQ(SymbTablePkg_wordarray_type(env, 3, u8), SymbTablePkg_wordarray_type(env, 3, u8));
    EXPECT_EQ(SymbTablePkg_intarray_type(env, u8), SymbTablePkg_intarray_type(env, u8));
    EXPECT_EQ(SymbTablePkg_array_type(u8, 0, 3), SymbTablePkg_array_type(u8, 0, 3));
    EXPECT_NE(SymbTablePkg_array_type(u8, 0, 3), SymbTablePkg_array_type(s8, 0, 3));

    // Types without parameters, one shared instance each. Types with a width or an element type
    // are checked separately above.
    SymbType_ptr singletons[] = {SymbTablePkg_no_type(env),
                                 SymbTablePkg_statement_type(env),
                                 boolean(),
                                 symbolic(),
                                 int_symbolic(),
                                 SymbTablePkg_pure_int_enum_type(env),
                                 integer(),
                                 real(),
                                 continuous(),
                                 SymbTablePkg_string_type(env),
                                 SymbTablePkg_boolean_set_type(env),
                                 SymbTablePkg_integer_set_type(env),
                                 SymbTablePkg_symbolic_set_type(env),
                                 SymbTablePkg_integer_symbolic_set_type(env),
                                 SymbTablePkg_error_type(env)};
    std::set<SymbType_ptr> distinct;
    for (SymbType_ptr type : singletons) {
        ASSERT_NE(nullptr, type);
        EXPECT_TRUE(SymbType_is_memory_shared(type));
        std::string before = type_text(type);
        // Destroying a shared type has no effect. The text is read again afterwards to show that
        // the object is still usable, which lets callers destroy types without asking whether they
        // are shared.
        SymbType_destroy(type);
        EXPECT_EQ(before, type_text(type));
        distinct.insert(type);
    }
    // With 15 entries and 15 different pointers, no two of these kinds fall back on the same
    // instance.
    EXPECT_EQ(15u, distinct.size());
    // The same holds for shared types that have a width.
    SymbType_destroy(u8);
    EXPECT_EQ("unsigned word[8]", type_text(u8));
}

// The shared types the lattice is checked over, named for the messages.
struct NamedType {
    std::string name;
    // A shared instance, so the expected answers can be compared by pointer and nothing has to be
    // destroyed.
    SymbType_ptr type;
};

// Works out the expected answer from the tables below for each of the 22 times 22 ordered pairs
// and compares it with the library. Pairs absent from the tables are checked too: they must give
// null. A type added to the list is therefore tested against the whole list at once.
TEST_F(SymbTypeTest, LatticeOverEverySharedPair) {
    SymbType_ptr word8 = SymbTablePkg_unsigned_word_type(env, 8);
    // The names are more than labels: the tables are keyed by them, and the rules below look for
    // "-set" and for a leading "array". Renaming an entry can change what is expected of it.
    const std::vector<NamedType> types = {
        {"no-type", SymbTablePkg_no_type(env)},
        {"statement", SymbTablePkg_statement_type(env)},
        {"bool", boolean()},
        {"symbolic", symbolic()},
        {"int-symbolic", int_symbolic()},
        {"int", integer()},
        {"real", real()},
        {"continuous", continuous()},
        {"string", SymbTablePkg_string_type(env)},
        {"bool-set", SymbTablePkg_boolean_set_type(env)},
        {"int-set", SymbTablePkg_integer_set_type(env)},
        {"symb-set", SymbTablePkg_symbolic_set_type(env)},
        {"int-symb-set", SymbTablePkg_integer_symbolic_set_type(env)},
        {"error", SymbTablePkg_error_type(env)},
        {"word8", word8},
        {"sword8", SymbTablePkg_signed_word_type(env, 8)},
        {"warray", SymbTablePkg_wordarray_type(env, 2, word8)},
        {"iarray", SymbTablePkg_intarray_type(env, boolean())},
        {"array-bool", SymbTablePkg_array_type(boolean(), 0, 3)},
        {"array-int", SymbTablePkg_array_type(integer(), 0, 3)},
        {"array-real", SymbTablePkg_array_type(real(), 0, 3)},
        {"array-int-1..3", SymbTablePkg_array_type(integer(), 1, 3)},
    };
    // Returns null for a name that is not in the list. Null also means "no such type" in the
    // expectations, so a misspelt table entry turns into a wrong expectation and not into an error
    // of its own.
    auto type_of = [&types](const std::string& name) {
        for (const NamedType& t : types) {
            if (t.name == name) {
                return t.type;
            }
        }
        return (SymbType_ptr) nullptr;
    };
    // Right converts to left, as the lattice's definition lists it.
    const std::set<std::pair<std::string, std::string>> converts = {
        {"real", "int"},
        {"int-symbolic", "int"},
        {"int-symbolic", "symbolic"},
        {"continuous", "int"},
        {"continuous", "real"},
        {"int-symb-set", "bool-set"},
        {"int-symb-set", "int-set"},
        {"int-symb-set", "symb-set"},
        {"array-real", "array-int"},
    };
    // Minimal common types of distinct pairs (either order); everything else has none, except
    // that any pair with a set gives the integer-symbolic set.
    const std::map<std::pair<std::string, std::string>, std::string> common = {
        {{"int", "real"}, "real"},
        {{"continuous", "int"}, "continuous"},
        {{"continuous", "real"}, "continuous"},
        {{"int", "symbolic"}, "int-symbolic"},
        {{"int", "int-symbolic"}, "int-symbolic"},
        {{"int-symbolic", "symbolic"}, "int-symbolic"},
        {{"array-int", "array-real"}, "array-real"},
    };
    auto is_set = [](const std::string& name) { return name.find("-set") != std::string::npos; };

    for (const NamedType& left : types) {
        for (const NamedType& right : types) {
            SCOPED_TRACE(left.name + " <- " + right.name);
            // A type converts to itself, whatever its kind. Otherwise the pair must be listed in
            // this direction: int converts to real, but real does not convert to int.
            bool expected_converts =
                left.type == right.type || converts.count({left.name, right.name}) != 0;
            EXPECT_EQ(expected_converts ? left.type : nullptr,
                      SymbType_convert_right_to_left(left.type, right.type));

            // The greater type is the one the other converts to. For int and real the pair (int,
            // real) is not listed but (real, int) is, so the right one wins. If neither direction
            // is listed there is no greater type.
            SymbType_ptr greater = expected_converts                              ? left.type
                                   : converts.count({right.name, left.name}) != 0 ? right.type
                                                                                  : nullptr;
            EXPECT_EQ(greater, SymbType_get_greater(left.type, right.type));

            SymbType_ptr expected_common = nullptr;
            // Equal types are settled first. Otherwise bool-set with itself would reach the rule
            // for sets below and be expected to give int-symb-set.
            if (left.type == right.type) {
                expected_common = left.type;
            } else if (common.count({left.name, right.name}) != 0) {
                expected_common = type_of(common.at({left.name, right.name}));
            } else if (common.count({right.name, left.name}) != 0) {
                // The table lists a pair in one order, so the reverse is looked up as well: real
                // with int finds the entry for int with real.
                expected_common = type_of(common.at({right.name, left.name}));
            } else if ((is_set(left.name) || is_set(right.name)) &&
                       left.name.rfind("array", 0) != 0 && right.name.rfind("array", 0) != 0) {
                // One set in the pair is enough, so even bool-set with word8 gives int-symb-set.
                // Names that start with "array" are left out and give null. warray and iarray do
                // not start that way, so they follow the rule for sets.
                expected_common = type_of("int-symb-set");
            }
            EXPECT_EQ(expected_common, SymbType_get_minimal_common(left.type, right.type));
        }
    }

    // Each row reads from a type to its set form. The last four rows say that a set is already its
    // own set form.
    const std::vector<std::pair<std::string, std::string>> set_forms = {
        {"bool", "bool-set"},     {"int", "int-set"},
        {"symbolic", "symb-set"}, {"int-symbolic", "int-symb-set"},
        {"bool-set", "bool-set"}, {"int-set", "int-set"},
        {"symb-set", "symb-set"}, {"int-symb-set", "int-symb-set"},
    };
    for (const NamedType& t : types) {
        SCOPED_TRACE(t.name);
        // Types without a row, such as real or word8, have no set form, and null is the expected
        // answer for them.
        SymbType_ptr expected = nullptr;
        for (const auto& form : set_forms) {
            if (form.first == t.name) {
                expected = type_of(form.second);
            }
        }
        EXPECT_EQ(expected, SymbType_make_set_type(t.type));
        // The way back differs from the way there: a type that is not a set comes back unchanged
        // instead of giving null.
        SymbType_ptr back = t.type;
        for (const auto& form : set_forms) {
            // Reads the table backwards. Rows that map a set to itself must be skipped: they stand
            // after the others, so for int-set the last one would overwrite int with int-set.
            if (form.second == t.name && form.first != t.name) {
                back = type_of(form.first);
            }
        }
        EXPECT_EQ(back, SymbType_make_from_set_type(t.type));
    }
}

// The nodes are compared by pointer, so a type must turn into the same shared node that find gives
// for the equivalent syntax.
TEST_F(SymbTypeTest, SyntaxNodesOfTypes) {
    NodeMgr_ptr n = nodes;
    SymbType_ptr word8 = SymbTablePkg_unsigned_word_type(env, 8);
    // These two types cannot be written in the language, and the answer is null. Other types
    // without syntax stop the program instead, as the string type does in the last test.
    EXPECT_EQ(nullptr, SymbType_to_node(SymbTablePkg_no_type(env), n));
    EXPECT_EQ(nullptr, SymbType_to_node(SymbTablePkg_error_type(env), n));
    EXPECT_EQ(find(BOOLEAN), SymbType_to_node(boolean(), n));
    EXPECT_EQ(find(INT), SymbType_to_node(integer(), n));
    EXPECT_EQ(find(REAL), SymbType_to_node(real(), n));
    EXPECT_EQ(find(CONTINUOUS), SymbType_to_node(continuous(), n));
    EXPECT_EQ(find(UNSIGNED_WORD, num(8)), SymbType_to_node(word8, n));
    EXPECT_EQ(find(SIGNED_WORD, num(8)),
              SymbType_to_node(SymbTablePkg_signed_word_type(env, 8), n));
    // The number of address bits comes first and the whole word type second, so the element type
    // is a nested node.
    EXPECT_EQ(find(WORDARRAY_TYPE, num(2), find(UNSIGNED_WORD, num(8))),
              SymbType_to_node(SymbTablePkg_wordarray_type(env, 2, word8), n));
    // The bounds are kept together in a TWODOTS node, and a negative lower bound is an ordinary
    // number node.
    EXPECT_EQ(find(ARRAY_TYPE, find(TWODOTS, num(-1), num(3)), find(BOOLEAN)),
              SymbType_to_node(SymbTablePkg_array_type(boolean(), -1, 3), n));
    EXPECT_EQ(find(INTARRAY_TYPE, find(INT)),
              SymbType_to_node(SymbTablePkg_intarray_type(env, integer()), n));
    node_ptr values = list({name("a"), num(1)});
    SymbType_ptr e = enum_of(values);
    // The enum's node refers to the values list it was created from, in the same order, so the
    // list has to live until the comparison is done.
    EXPECT_EQ(find(SCALAR, values), SymbType_to_node(e, n));
    SymbType_destroy(e);
    free_list(nodes, values);
}

TEST_F(SymbTypeTest, AllWordValuesAscend) {
    SymbType_ptr word3 = SymbTablePkg_signed_word_type(env, 3);
    // Three bits give 2 to the power of 3, that is 8 values, from 0 to 7. The caller owns the list
    // and frees it.
    node_ptr values = SymbType_generate_all_word_values(word3);
    ASSERT_EQ(8, llength(values));
    uint64_t expected = 0;
    for (node_ptr iter = values; iter != nullptr; iter = cdr(iter)) {
        // The type is signed, yet the values are expected to be the unsigned word constants,
        // counted up by their bit pattern. Counting from 0 also fixes the order of the list.
        EXPECT_EQ(uword(expected, 3), car(iter));
        ++expected;
    }
    free_list(nodes, values);
}

TEST_F(SymbTypeTest, FunctionSignatures) {
    SymbType_ptr b = SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr);
    SymbType_ptr i = SymbType_create(env, SYMB_TYPE_INTEGER, nullptr);
    SymbType_ptr r = SymbType_create(env, SYMB_TYPE_REAL, nullptr);
    SymbType_ptr w = SymbType_create(env, SYMB_TYPE_UNSIGNED_WORD, num(8));
    // The same type objects appear in several signatures. This works because a signature copies
    // its arguments, as a check below shows.
    SymbType_ptr ib[] = {i, b};
    SymbType_ptr ii[] = {i, i};
    SymbType_ptr wb[] = {w, b};
    SymbType_ptr iw[] = {i, w};
    SymbType_ptr bi[] = {b, i};

    NFunction_ptr f_ib = NFunction_create_uninterpreted(2, ib, r);
    NFunction_ptr f_ii = NFunction_create_uninterpreted(2, ii, r);
    NFunction_ptr f_ib_copy = NFunction_copy(f_ib);
    NFunction_ptr f_wb = NFunction_create_uninterpreted(2, wb, r);
    // The one signature with a body. The body makes it interpreted, which the checks on copying
    // below rely on.
    NFunction_ptr f_iw = NFunction_create_interpreted(2, iw, r, num(1));
    NFunction_ptr f_bi = NFunction_create_uninterpreted(2, bi, b);
    NFunction_ptr f_none = NFunction_create_uninterpreted(0, nullptr, b);

    EXPECT_FALSE(NFunction_equals(f_ib, f_ii));
    EXPECT_TRUE(NFunction_equals(f_ib, f_ib_copy));
    // These differ in the order of the arguments and in the return type. In the check after it
    // even the number of arguments differs, 0 against 2.
    EXPECT_FALSE(NFunction_equals(f_ib, f_bi));
    EXPECT_FALSE(NFunction_equals(f_none, f_bi));
    EXPECT_EQ(2, NFunction_get_args_number(f_ib));
    // The first argument is not the object passed in, so the signature has its own copy and the
    // test keeps ownership of i.
    EXPECT_NE(i, (SymbType_ptr)NodeList_get_elem_at(
                     NFunction_get_args(f_ib), NodeList_get_first_iter(NFunction_get_args(f_ib))));

    struct Row {
        NFunction_ptr fun;
        const char* main_type;
    };
    // Between boolean and integer the order does not matter: both orders give integer. The boolean
    // is chosen over the word, and the word over the integer, so no single ranking of the three
    // types explains these rows.
    const Row rows[] = {{f_wb, "boolean"}, {f_iw, "unsigned word[8]"}, {f_none, nullptr},
                        {f_ib, "integer"}, {f_bi, "integer"},          {f_ii, "integer"}};
    for (const Row& row : rows) {
        SymbType_ptr main_type = NFunction_get_main_type(row.fun);
        // Without arguments there is no main type, and null is the answer. This case is split off
        // because null has no text to compare.
        if (row.main_type == nullptr) {
            EXPECT_EQ(nullptr, main_type);
        } else {
            ASSERT_NE(nullptr, main_type);
            EXPECT_EQ(row.main_type, type_text(main_type));
        }
    }
    EXPECT_FALSE(NFunction_is_uninterpreted(f_iw));
    EXPECT_EQ(num(1), NFunction_get_body(f_iw));
    // A copy keeps the signature but not the body, so the copy of an interpreted function is
    // uninterpreted.
    NFunction_ptr f_iw_copy = NFunction_copy(f_iw);
    EXPECT_TRUE(NFunction_is_uninterpreted(f_iw_copy));
    EXPECT_EQ(nullptr, NFunction_get_body(f_iw_copy));

    // A function type owns its signature; equal signatures make equal types.
    SymbType_ptr t1 = SymbType_create_nfunction(env, f_ib);
    SymbType_ptr t2 = SymbType_create_nfunction(env, f_ib_copy);
    SymbType_ptr t3 = SymbType_copy(t1);
    EXPECT_TRUE(SymbType_equals(t1, t2));
    EXPECT_TRUE(SymbType_equals(t1, t3));
    // The arguments form a CONS list in their original order, integer last. The return type stands
    // beside the list, not in it.
    EXPECT_EQ(find(NFUNCTION_TYPE, find(CONS, find(BOOLEAN), find(CONS, find(INT))), find(REAL)),
              SymbType_to_node(t1, nodes));
    // Destroying a function type also destroys its signature. t3 has its own, made when t1 was
    // copied.
    for (SymbType_ptr t : {t1, t2, t3}) {
        SymbType_destroy(t);
    }
    // The signatures that were not handed to a type. f_ib and f_ib_copy are left out because they
    // went with t1 and t2 and would be destroyed twice.
    for (NFunction_ptr f : {f_ii, f_wb, f_iw, f_bi, f_none, f_iw_copy}) {
        NFunction_destroy(f);
    }
    // The argument and return types still belong to the test, because the signatures worked on
    // copies.
    for (SymbType_ptr t : {b, i, r, w}) {
        SymbType_destroy(t);
    }
}

using SymbTypeDeathTest = SymbTypeTest;

// These requests have no sensible answer, so the library stops instead of returning null. Each
// statement ends the process it runs in, and objects created inside it go with that process.
TEST_F(SymbTypeDeathTest, ImpossibleRequestsStop) {
    // The second type is created so that the two pointers differ and the comparison has to look at
    // the kind, which it does not support for the type without content.
    EXPECT_LIBRARY_DEATH(
        *this,
        SymbType_equals(SymbTablePkg_no_type(env), SymbType_create(env, SYMB_TYPE_NONE, nullptr)),
        1, "SymbType_equals: Unknown type combination\\.");
    // A 64-bit word has 2 to the power of 64 values, far too many for a list and one more than a
    // 64-bit counter can hold.
    EXPECT_LIBRARY_DEATH(
        *this, SymbType_generate_all_word_values(SymbTablePkg_unsigned_word_type(env, 64)), 1,
        "internal error");
    // A plain integer has no bound, so no number of bits would be right. Sizes exist for types
    // such as booleans, words and enums with values.
    EXPECT_LIBRARY_DEATH(*this, SymbType_calculate_type_size(integer()), 4, "reached invalid code");
    // Enum values may be numbers, names, array elements or bits. The constant TRUE and the
    // expression in the next check are refused when the type is created, not later when its values
    // are used.
    EXPECT_LIBRARY_DEATH(*this, SymbType_create(env, SYMB_TYPE_ENUM, list({find(TRUE)})), 4,
                         "reached invalid code");
    EXPECT_LIBRARY_DEATH(*this, SymbType_create(env, SYMB_TYPE_ENUM, list({find(PLUS, num(1))})), 4,
                         "reached invalid code");
    // Being shared already does not help: the error type is refused even though the instance
    // passed in is the package's own.
    EXPECT_LIBRARY_DEATH(*this, SymbType_make_memory_shared(SymbTablePkg_error_type(env)), 4,
                         "reached invalid code");
    EXPECT_LIBRARY_DEATH(*this, SymbType_to_node(SymbTablePkg_string_type(env), nodes), 4,
                         "reached invalid code");
    SymbType_ptr fun =
        SymbType_create_nfunction(env, NFunction_create_uninterpreted(0, nullptr, boolean()));
    // Function types have no shared form. The type is created outside the statement because it
    // belongs to the test, which destroys it afterwards.
    EXPECT_LIBRARY_DEATH(*this, SymbType_make_memory_shared(fun), 4, "reached invalid code");
    SymbType_destroy(fun);
}

} // namespace
