// The symbol table's own services: layer placement and names, classes, generated names,
// variable arrays, summaries, copies, and the refusals of the layers.

#include "core/compile/symb_table/NFunction.h"
#include "core/compile/symb_table/SymbCache_private.h"
#include "core/compile/symb_table/SymbTable_private.h"
#include "core/utils/node_list.h"
#include "tests/core/compile/compile_env.h"

#include <vector>

namespace {

// Drives a symbol table through its public calls and compares what it reports with results worked
// out by hand. Every test starts from an empty table made by the fixture, fills it through layers,
// and then asks the table, the layer or an iterator about the outcome. Symbols are declared on a
// layer but looked up on the table, so most tests exercise both. Tests whose enum types rest on a
// value list of their own destroy the table before freeing that list, then put a new table in
// place for the teardown. The last test covers requests that end the process.
class SymbTableTest : public CompileEnv {
protected:
    // The base class goes first because the table is created from the environment it prepares.
    void SetUp() override {
        CompileEnv::SetUp();
        table = SymbTable_create(env);
    }
    // Reverse order of the setup: the table was made from the environment, so it goes while the
    // environment still stands. A test that destroys the table itself must leave a new one in the
    // member, or this would destroy it twice.
    void TearDown() override {
        SymbTable_destroy(table);
        CompileEnv::TearDown();
    }

    // Makes a new type object per call, unlike the shared instances of SymbTablePkg. The tests
    // hand it to a declaration or an array type and do not destroy it afterwards.
    SymbType_ptr boolean() { return SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr); }
    SymbType_ptr integer() { return SymbType_create(env, SYMB_TYPE_INTEGER, nullptr); }

    // Copies the names in the order the table keeps its layers, so a comparison with a vector
    // checks placement as well as membership.
    std::vector<std::string> layer_names() {
        std::vector<std::string> result;
        NodeList_ptr layers = SymbTable_get_layers(table);
        for (ListIter_ptr iter = NodeList_get_first_iter(layers); !ListIter_is_end(iter);
             iter = ListIter_get_next(iter)) {
            result.push_back(SymbLayer_get_name((SymbLayer_ptr)NodeList_get_elem_at(layers, iter)));
        }
        return result;
    }
    // A null array becomes an empty vector, so an unknown class and a class without layers look
    // the same here. A test that must tell them apart calls SymbTable_get_class_layer_names
    // itself. A null class name is passed on and stands for the default class.
    std::vector<std::string> class_names(const char* class_name) {
        std::vector<std::string> result;
        array_t* names = SymbTable_get_class_layer_names(table, class_name);
        for (int i = 0; names != nullptr && i < array_n(names); ++i) {
            result.push_back(array_fetch(char*, names, i));
        }
        return result;
    }
    // Takes the table as a parameter, not from the fixture, so that a copy can be listed in the
    // same way as its source. The mask selects the kinds of symbol, and the result keeps the
    // iteration order.
    std::vector<node_ptr> symbols(SymbTable_ptr t, unsigned int mask) {
        std::vector<node_ptr> result;
        SymbTableIter iter;
        for (SymbTable_gen_iter(t, &iter, mask); !SymbTable_iter_is_end(t, &iter);
             SymbTable_iter_next(t, &iter)) {
            result.push_back(SymbTable_iter_get_symbol(t, &iter));
        }
        return result;
    }

    SymbTable_ptr table = nullptr;
};

// Lives outside the fixture because the trigger is a plain function that ignores its argument
// pointer. It keeps its value between tests, so a test must reset it before counting.
int removals = 0;
void count_removal(SymbTable_ptr, node_ptr, SymbTableTriggerAction, void*) {
    ++removals;
}

TEST_F(SymbTableTest, LayersArePlacedByPolicyAndNamedWhenAnonymous) {
    const SymbLayerPolicy policies[] = {SYMB_LAYER_POS_DEFAULT, SYMB_LAYER_POS_TOP,
                                        SYMB_LAYER_POS_DEFAULT, SYMB_LAYER_POS_FORCE_TOP,
                                        SYMB_LAYER_POS_TOP};
    // The list grows as L1, then L2 L1, then L2 L1 L3, then L4 L2 L1 L3, and finally L4 L5 L2 L1
    // L3.
    for (int i = 0; i < 5; ++i) {
        SymbTable_create_layer(table, ("L" + std::to_string(i + 1)).c_str(), policies[i]);
    }
    // A later TOP layer goes above earlier TOP layers but stays below a FORCE_TOP one, so L5 lands
    // between L4 and L2. DEFAULT layers keep their order of creation below them.
    EXPECT_EQ((std::vector<std::string>{"L4", "L5", "L2", "L1", "L3"}), layer_names());

    // A null name asks the table to invent one. The numbering starts at 0 and moves on with the
    // second layer, so the two can be told apart by name.
    SymbLayer_ptr first = SymbTable_create_layer(table, nullptr, SYMB_LAYER_POS_BOTTOM);
    SymbLayer_ptr second = SymbTable_create_layer(table, nullptr, SYMB_LAYER_POS_BOTTOM);
    EXPECT_STREQ("__TempLayer_0", SymbLayer_get_name(first));
    EXPECT_STREQ("__TempLayer_1", SymbLayer_get_name(second));
    // The layer was requested with BOTTOM, yet it reports DEFAULT: the two policies come out as
    // one once the layer exists.
    EXPECT_EQ(SYMB_LAYER_POS_DEFAULT, SymbLayer_get_insert_policy(first));
    EXPECT_EQ(second, SymbTable_get_layer(table, "__TempLayer_1"));
    EXPECT_TRUE(SymbTable_has_layer(table, "L3"));
    EXPECT_FALSE(SymbTable_has_layer(table, "L9"));
    // Looking up a null name is allowed and finds nothing, even though layers were created with a
    // null name above.
    EXPECT_EQ(nullptr, SymbTable_get_layer(table, nullptr));
}

TEST_F(SymbTableTest, ClassesFollowRenamesAndRemovals) {
    // From here on a null class name in the class calls means "Model Class". Setting the name does
    // not create the class, as the check before the first addition shows.
    SymbTable_set_default_layers_class_name(table, "Model Class");
    SymbTable_create_layer(table, "model", SYMB_LAYER_POS_DEFAULT);
    SymbLayer_ptr det = SymbTable_create_layer(table, "det", SYMB_LAYER_POS_DEFAULT);
    SymbTable_create_layer(table, "bits", SYMB_LAYER_POS_DEFAULT);
    EXPECT_FALSE(SymbTable_layer_class_exists(table, nullptr));
    SymbTable_layer_add_to_class(table, "model", nullptr);
    SymbTable_layer_add_to_class(table, "det", nullptr);
    // A layer may belong to several classes. det is now in both, which the rename and removal
    // checks below depend on.
    SymbTable_layer_add_to_class(table, "det", "Artifacts Class");
    SymbTable_layer_add_to_class(table, "bits", "Artifacts Class");
    // Adding the same layer twice has no further effect: the class still lists bits once.
    SymbTable_layer_add_to_class(table, "bits", "Artifacts Class");
    EXPECT_TRUE(SymbTable_layer_class_exists(table, "Model Class"));
    EXPECT_EQ((std::vector<std::string>{"model", "det"}), class_names(nullptr));
    EXPECT_EQ((std::vector<std::string>{"det", "bits"}), class_names("Artifacts Class"));
    EXPECT_TRUE(SymbTable_is_layer_in_class(table, "det", "Artifacts Class"));
    // det is in two classes, and the answer is the default one, which it joined first. bits is in
    // one class, so its answer leaves no choice.
    EXPECT_STREQ("Model Class", SymbTable_get_class_of_layer(table, "det"));
    EXPECT_STREQ("Artifacts Class", SymbTable_get_class_of_layer(table, "bits"));
    EXPECT_EQ(nullptr, SymbTable_get_class_of_layer(table, "other"));
    // Checked on the raw call, since class_names would turn the null into an empty vector and hide
    // the difference.
    EXPECT_EQ(nullptr, SymbTable_get_class_layer_names(table, "No Class"));

    // A rename keeps the layer object and its place in the class list. Only the key changes: the
    // new name finds the same pointer and the old name finds nothing.
    SymbTable_rename_layer(table, "det", "determinisation");
    EXPECT_EQ((std::vector<std::string>{"model", "determinisation"}), class_names(nullptr));
    EXPECT_EQ(det, SymbTable_get_layer(table, "determinisation"));
    EXPECT_EQ(nullptr, SymbTable_get_layer(table, "det"));

    // Renaming to null takes the name away. Classes refer to layers by name, so the layer drops
    // out of both of them and can no longer be looked up, but the object itself is still alive and
    // reports a null name.
    SymbTable_rename_layer(table, "determinisation", nullptr);
    EXPECT_EQ((std::vector<std::string>{"model"}), class_names(nullptr));
    EXPECT_EQ((std::vector<std::string>{"bits"}), class_names("Artifacts Class"));
    EXPECT_EQ(nullptr, SymbTable_get_layer(table, "determinisation"));
    EXPECT_EQ(nullptr, SymbLayer_get_name(det));

    // Leaving a class does not remove the layer from the table; the class simply has no members
    // afterwards.
    SymbTable_layer_remove_from_class(table, "model", nullptr);
    EXPECT_TRUE(class_names(nullptr).empty());
    // Removing a layer must also take its name out of the classes, or they would go on listing a
    // layer that no longer exists.
    SymbTable_remove_layer(table, SymbTable_get_layer(table, "bits"));
    EXPECT_TRUE(class_names("Artifacts Class").empty());
    EXPECT_EQ(nullptr, SymbTable_get_layer(table, "bits"));
}

TEST_F(SymbTableTest, RemovingALayerUndeclaresItsSymbolsAndEmptiesTheSimplificationHash) {
    SymbLayer_ptr layer = SymbTable_create_layer(table, "model", SYMB_LAYER_POS_DEFAULT);
    SymbLayer_declare_state_var(layer, name("x"), boolean());
    // The body is the variable x of the same layer, so removing the layer has to cope with symbols
    // that refer to each other.
    SymbLayer_declare_define(layer, name("d"), nullptr, name("x"));
    SymbLayer_declare_constant(layer, name("c"));
    // Puts one entry in the hash so that finding it empty later means something. Results kept
    // there may mention symbols that are about to disappear.
    insert_assoc(SymbTable_get_simplification_hash(table), name("x"), name("x"));
    // The counter is shared by the whole process, so it starts again from zero just before the
    // trigger is registered.
    removals = 0;
    SymbTable_add_trigger(table, count_removal, ST_TRIGGER_SYMBOL_REMOVE, nullptr, false);
    SymbTable_remove_layer(table, layer);
    // One call for each symbol of the layer: the variable x, the DEFINE d and the constant c. The
    // kind of symbol makes no difference.
    EXPECT_EQ(3, removals);
    EXPECT_FALSE(SymbTable_is_symbol_declared(table, name("x")));
    EXPECT_FALSE(SymbTable_is_symbol_declared(table, name("c")));
    EXPECT_EQ(0, SymbTable_get_simplification_hash(table)->entry_count);
    EXPECT_TRUE(layer_names().empty());
}

TEST_F(SymbTableTest, GeneratedNamesAreFresh) {
    // The counter is shared by every table of the process: learn where it stands.
    node_ptr probe = SymbTable_get_fresh_symbol_name(table, "probe");
    std::string probe_text = text(probe);
    // Cuts off the five letters of "probe" to get the number and adds one. If the probe came back
    // as probe7, next is 8.
    int next = std::stoi(probe_text.substr(5)) + 1;
    SymbLayer_ptr layer = SymbTable_create_layer(table, "model", SYMB_LAYER_POS_DEFAULT);
    // Occupies the name that the next request would otherwise produce. With next at 8, x8 is
    // taken, so the generator has to skip it and give x9.
    SymbLayer_declare_state_var(layer, name(("x" + std::to_string(next)).c_str()), boolean());
    EXPECT_EQ(name(("x" + std::to_string(next + 1)).c_str()),
              SymbTable_get_fresh_symbol_name(table, "x"));
    // A null prefix falls back to a built-in one. Searching backwards from position 0 can match at
    // the start alone, so a result of 0 means the name begins with that text.
    EXPECT_EQ(0u, text(SymbTable_get_fresh_symbol_name(table, nullptr)).rfind("__fresh_var_", 0));

    // Takes the first candidate name, so the generator has to begin at 1.
    SymbLayer_declare_state_var(layer, name("__det_0"), boolean());
    EXPECT_EQ(name("__det_1"), SymbTable_get_determinization_var_name(table));
    // __det_1 was handed out but not declared, and the second call still moves on. Two names can
    // thus be requested before either of them is declared.
    EXPECT_EQ(name("__det_2"), SymbTable_get_determinization_var_name(table));
}

TEST_F(SymbTableTest, VariableArraysAndTheirElements) {
    SymbLayer_ptr layer = SymbTable_create_layer(table, "model", SYMB_LAYER_POS_DEFAULT);
    node_ptr a = name("a");
    // Declares the array a[0..3] itself. Its elements are separate symbols and are not created by
    // this call, so the loop declares them one by one.
    SymbLayer_declare_variable_array(layer, a, SymbType_create_array(boolean(), 0, 3));
    for (int i = 0; i <= 3; ++i) {
        SymbLayer_declare_input_var(layer, find(ARRAY, a, num(i)), boolean());
    }
    // m is a two-dimensional array of frozen variables: m[1..2][0..1].
    node_ptr m = name("m");
    // The type is built from the inside out: the inner array is a row with columns 0..1, the outer
    // one runs over rows 1..2.
    SymbLayer_declare_variable_array(
        layer, m, SymbType_create_array(SymbType_create_array(integer(), 0, 1), 1, 2));
    for (int i = 1; i <= 2; ++i) {
        node_ptr row = find(ARRAY, m, num(i));
        // Each row is an array of its own and is declared as such before its elements, so the
        // chain from m to m[i] to m[i][j] has no gap.
        SymbLayer_declare_variable_array(layer, row, SymbType_create_array(integer(), 0, 1));
        for (int j = 0; j <= 1; ++j) {
            SymbLayer_declare_frozen_var(layer, find(ARRAY, row, num(j)), integer());
        }
    }

    EXPECT_TRUE(SymbTable_is_symbol_array_var_element(table, find(ARRAY, a, num(2))));
    // Index 4 lies outside 0..3. The next two checks cover an index that is a name and not a
    // number, and the array itself, which is not its own element.
    EXPECT_FALSE(SymbTable_is_symbol_array_var_element(table, find(ARRAY, a, num(4))));
    EXPECT_FALSE(SymbTable_is_symbol_array_var_element(table, find(ARRAY, a, name("i"))));
    EXPECT_FALSE(SymbTable_is_symbol_array_var_element(table, a));
    node_ptr m21 = find(ARRAY, find(ARRAY, m, num(2)), num(1));
    EXPECT_TRUE(SymbTable_is_symbol_array_var_element(table, m21));
    // The search climbs past the row m[2] and answers with the outermost array.
    EXPECT_EQ(m, SymbTable_get_var_array_from_element(table, m21));
    EXPECT_EQ(a, SymbTable_get_var_array_from_element(table, find(ARRAY, a, num(1))));
    // In several dimensions the bound is taken at each level: the lowest row and column give
    // m[1][0], the highest give m[2][1].
    EXPECT_EQ(find(ARRAY, find(ARRAY, m, num(1)), num(0)),
              SymbTable_get_array_lower_bound_variable(table, m));
    EXPECT_EQ(m21, SymbTable_get_array_upper_bound_variable(table, m));
    // The array declarations name no kind. The answer comes from the elements, which are input
    // variables for a and frozen variables for m.
    EXPECT_TRUE(SymbTable_is_symbol_input_var_array(table, a));
    EXPECT_FALSE(SymbTable_is_symbol_state_var_array(table, a));
    EXPECT_TRUE(SymbTable_is_symbol_frozen_var_array(table, m));

    SymbTableIter iter;
    SymbTable_gen_iter(table, &iter, STT_ALL);
    // The filter is set after the iterator has been started. The table holds twelve symbols: a and
    // its four elements, m, two rows and four cells. Rows count as elements of m, so they are
    // dropped together with the cells.
    SymbTable_iter_set_filter(table, &iter, SymbTable_iter_filter_out_var_array_elems, nullptr);
    EXPECT_EQ(2u, SymbTable_iter_count(table, iter)); // a and m only
    EXPECT_TRUE(SymbTable_contains_array_variables(table));
}

// The variables of an enum type are counted as they are declared and removed, whatever their
// kind; other types do not count.
TEST_F(SymbTableTest, EnumVariablesAreCountedAsTheyComeAndGo) {
    SymbLayer_ptr layer = SymbTable_create_layer(table, "model", SYMB_LAYER_POS_DEFAULT);
    // Builds a new type on each call, so no two variables are given the same type object.
    const auto enumeration = [&]() {
        return SymbType_create(env, SYMB_TYPE_ENUM, list({name("a")}));
    };
    // A boolean has two values like a small enum but must not be counted as one, so the answer is
    // still false.
    SymbLayer_declare_state_var(layer, name("b"), SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
    EXPECT_FALSE(SymbTable_contains_enum_variables(table));
    SymbLayer_declare_input_var(layer, name("u"), enumeration());
    SymbLayer_declare_frozen_var(layer, name("f"), enumeration());
    EXPECT_TRUE(SymbTable_contains_enum_variables(table));
    // Two enum variables were declared, so one remains. A plain flag cleared on removal would give
    // the wrong answer here.
    SymbLayer_remove_var(layer, name("u"));
    EXPECT_TRUE(SymbTable_contains_enum_variables(table));
    SymbLayer_remove_var(layer, name("f"));
    EXPECT_FALSE(SymbTable_contains_enum_variables(table));
    SymbLayer_declare_state_var(layer, name("s"), enumeration());
    EXPECT_TRUE(SymbTable_contains_enum_variables(table));
    // Removing the whole layer has to lower the count too, although no variable is removed by an
    // explicit call.
    SymbTable_remove_layer(table, layer);
    EXPECT_FALSE(SymbTable_contains_enum_variables(table));
}

TEST_F(SymbTableTest, SummariesAndSymbolTypes) {
    SymbLayer_ptr layer = SymbTable_create_layer(table, "model", SYMB_LAYER_POS_DEFAULT);
    EXPECT_FALSE(SymbTable_contains_infinite_precision_variables(table));
    node_ptr values = list({name("r"), name("g")});
    SymbLayer_declare_state_var(layer, name("v"), SymbType_create(env, SYMB_TYPE_ENUM, values));
    SymbLayer_declare_state_var(layer, name("w"),
                                SymbType_create(env, SYMB_TYPE_UNSIGNED_WORD, num(4)));
    SymbLayer_declare_define(layer, name("d"), nullptr, name("v"));
    // Makes a chain of two: e stands for d, and d stands for v.
    SymbLayer_declare_define(layer, name("e"), nullptr, name("d"));
    EXPECT_TRUE(SymbTable_contains_enum_variables(table));
    EXPECT_TRUE(SymbTable_contains_word_variables(table));
    EXPECT_FALSE(SymbTable_contains_infinite_precision_variables(table));

    // A DEFINE whose body is a variable has the variable's declared type, through a chain too.
    EXPECT_EQ(SymbTable_get_var_type(table, name("v")),
              SymbTable_get_symbol_type(table, name("d")));
    EXPECT_EQ(SymbTable_get_var_type(table, name("v")),
              SymbTable_get_symbol_type(table, name("e")));
    // An undeclared name is a valid question with a null answer, not an error.
    EXPECT_EQ(nullptr, SymbTable_get_symbol_type(table, name("undeclared")));

    // A shared type serves as return type, so the test has nothing to destroy for it.
    SymbType_ptr ret = SymbTablePkg_boolean_type(env);
    SymbLayer_declare_function(
        layer, name("f"), nullptr,
        SymbType_create_nfunction(env, NFunction_create_uninterpreted(0, nullptr, ret)));
    // Until now the answer was false. A function makes it true even though it takes no arguments
    // and returns a boolean.
    EXPECT_TRUE(SymbTable_contains_infinite_precision_variables(table));
    EXPECT_EQ(SYMB_TYPE_BOOLEAN, SymbType_get_tag(NFunction_get_return_type(
                                     SymbTable_get_function(table, name("f")))));
    EXPECT_EQ(layer, SymbTable_function_get_layer(table, name("f")));
    // A function is not a variable, so the variable lookup returns null for f although the name is
    // declared in the same layer.
    EXPECT_EQ(nullptr, SymbTable_variable_get_layer(table, name("f")));
    EXPECT_EQ(layer, SymbTable_define_get_layer(table, name("d")));

    Set_t tags = SymbTable_get_type_tags(table);
    // The tags come from v, w and f. The two DEFINEs add none, and a tag appears once however many
    // symbols have it.
    EXPECT_EQ(3, Set_GiveCardinality(tags));
    EXPECT_TRUE(Set_IsMember(tags, NODE_FROM_INT(SYMB_TYPE_ENUM)));
    EXPECT_TRUE(Set_IsMember(tags, NODE_FROM_INT(SYMB_TYPE_UNSIGNED_WORD)));
    EXPECT_TRUE(Set_IsMember(tags, NODE_FROM_INT(SYMB_TYPE_NFUNCTION)));
    // The caller owns the returned set and has to release it.
    Set_ReleaseSet(tags);

    SymbLayer_declare_input_var(layer, name("i"), integer());
    EXPECT_TRUE(SymbTable_contains_infinite_precision_variables(table));
    // Integers are unbounded, so i is not finite, while a word of fixed width such as w is.
    EXPECT_FALSE(SymbTable_is_var_finite(table, name("i")));
    EXPECT_TRUE(SymbTable_is_var_finite(table, name("w")));

    NodeList_ptr vars = NodeList_create();
    NodeList_append(vars, name("v"));
    EXPECT_FALSE(SymbTable_list_contains_input_var(table, vars));
    EXPECT_TRUE(SymbTable_list_contains_state_frozen_var(table, vars));
    EXPECT_FALSE(SymbTable_list_contains_undef_var(table, vars));
    // An undeclared name in the list does not stop the search: the input variable i, appended
    // after it, is still found.
    NodeList_append(vars, name("nowhere"));
    NodeList_append(vars, name("i"));
    EXPECT_TRUE(SymbTable_list_contains_input_var(table, vars));
    EXPECT_TRUE(SymbTable_list_contains_undef_var(table, vars));
    NodeList_destroy(vars);
    // The enum type of v was built on the values list, so the table must go before the list is
    // freed. The new table gives TearDown something to destroy.
    SymbTable_destroy(table);
    table = SymbTable_create(env);
    free_list(nodes, values);
}

TEST_F(SymbTableTest, CopyKeepsLayersAndLeavesOutTheBlacklist) {
    SymbTable_set_default_layers_class_name(table, "Model Class");
    SymbLayer_ptr model = SymbTable_create_layer(table, "model", SYMB_LAYER_POS_DEFAULT);
    SymbLayer_ptr top = SymbTable_create_layer(table, "top", SYMB_LAYER_POS_FORCE_TOP);
    SymbTable_layer_add_to_class(table, "model", nullptr);
    node_ptr values = list({name("r"), name("g")});
    // r and g are declared as constants and are also the values of v's enum. The copy meets them
    // twice, which the count of constants below checks.
    SymbLayer_declare_constant(model, name("r"));
    SymbLayer_declare_constant(model, name("g"));
    SymbLayer_declare_state_var(model, name("v"), SymbType_create(env, SYMB_TYPE_ENUM, values));
    SymbLayer_declare_frozen_var(model, name("f"), integer());
    SymbLayer_declare_input_var(model, name("skip"), boolean());
    SymbLayer_declare_define(model, name("d"), name("m"), name("v"));
    SymbLayer_declare_parameter(model, name("p"), name("m"), num(3));
    SymbLayer_declare_input_var(top, name("i"), boolean());
    // The array is declared without elements, so it reaches the copy as a symbol in its own right.
    SymbLayer_declare_variable_array(top, name("a"), SymbType_create_array(boolean(), 0, 1));

    // The set is needed during the copy alone and can be released straight after it.
    Set_t blacklist = Set_MakeSingleton(name("skip"));
    SymbTable_ptr copy = SymbTable_copy(table, blacklist);
    Set_ReleaseSet(blacklist);

    EXPECT_STREQ("Model Class", SymbTable_get_default_layers_class_name(copy));
    EXPECT_TRUE(SymbTable_is_layer_in_class(copy, "model", nullptr));
    SymbLayer_ptr copied_model = SymbTable_get_layer(copy, "model");
    SymbLayer_ptr copied_top = SymbTable_get_layer(copy, "top");
    ASSERT_NE(nullptr, copied_model);
    ASSERT_NE(nullptr, copied_top);
    EXPECT_EQ(SYMB_LAYER_POS_FORCE_TOP, SymbLayer_get_insert_policy(copied_top));
    // The copy has one symbol fewer, skip. Comparing totals also catches symbols that were lost or
    // duplicated on the way.
    EXPECT_EQ(symbols(table, STT_ALL).size() - 1, symbols(copy, STT_ALL).size());
    EXPECT_FALSE(SymbTable_is_symbol_declared(copy, name("skip")));
    // One variable of each kind, taken from both layers: a state and a frozen variable from model
    // and an input variable from top.
    for (node_ptr var : {name("v"), name("f"), name("i")}) {
        SymbType_ptr original = SymbTable_get_var_type(table, var);
        SymbType_ptr copied = SymbTable_get_var_type(copy, var);
        // The types are different objects with equal content, so destroying one table leaves the
        // types of the other intact.
        EXPECT_NE(original, copied);
        EXPECT_TRUE(SymbType_equals(original, copied)) << text(var);
    }
    EXPECT_TRUE(SymbTable_is_symbol_state_var(copy, name("v")));
    EXPECT_TRUE(SymbTable_is_symbol_frozen_var(copy, name("f")));
    EXPECT_TRUE(SymbLayer_is_symbol_in_layer(copied_top, name("i")));
    EXPECT_TRUE(SymbLayer_is_symbol_in_layer(copied_top, name("a")));
    EXPECT_TRUE(SymbLayer_is_symbol_in_layer(copied_model, name("r")));
    EXPECT_EQ(2, SymbLayer_get_constants_num(copied_model)); // r and g, once each
    EXPECT_EQ(name("v"), SymbTable_get_define_body(copy, name("d")));
    EXPECT_EQ(name("m"), SymbTable_get_define_context(copy, name("d")));
    EXPECT_EQ(num(3), SymbTable_get_actual_parameter(copy, name("p")));
    // Both tables go before the list is freed, because enum types in them may still refer to it.
    SymbTable_destroy(copy);
    SymbTable_destroy(table);
    table = SymbTable_create(env);
    free_list(nodes, values);
}

TEST_F(SymbTableTest, ConstantOfAnotherKindsNameLeavesThatSymbolAlone) {
    SymbLayer_ptr model = SymbTable_create_layer(table, "model", SYMB_LAYER_POS_DEFAULT);
    SymbLayer_declare_state_var(model, name("x"), boolean());
    SymbLayer_declare_state_var(model, name("y"), boolean());
    SymbType_ptr type = SymbTable_get_var_type(table, name("x"));

    SymbLayer_ptr other = SymbTable_create_layer(table, "other", SYMB_LAYER_POS_DEFAULT);
    // The layer accepts the name although x is already a state variable in another layer. The
    // checks below show that this declaration then changes nothing.
    ASSERT_TRUE(SymbLayer_can_declare_constant(other, name("x")));
    SymbLayer_declare_constant(other, name("x"));
    // Calls the cache directly, past the layer, so that its own handling of a taken name is
    // exercised as well.
    SymbCache_new_constant(table->cache, name("x"));
    EXPECT_TRUE(SymbTable_is_symbol_state_var(table, name("x")));
    EXPECT_FALSE(SymbTable_is_symbol_constant(table, name("x")));
    EXPECT_EQ(type, SymbTable_get_var_type(table, name("x")));
    EXPECT_EQ(0, SymbTable_get_constants_num(table));
    EXPECT_EQ(0, SymbLayer_get_constants_num(other));

    // The layer was asked to declare x but does not own it. If it had recorded the constant,
    // removing it would take the state variable of model away.
    SymbTable_remove_layer(table, other);
    EXPECT_TRUE(SymbTable_is_symbol_state_var(table, name("x")));
    EXPECT_EQ(type, SymbTable_get_var_type(table, name("x")));
    // The list is compared whole: x is still there, still ahead of y, and not listed a second
    // time.
    EXPECT_EQ((std::vector<node_ptr>{name("x"), name("y")}), symbols(table, STT_ALL));
    EXPECT_EQ(0u, table->cache->symbols_empty);
}

TEST_F(SymbTableTest, LayerCountsBooleanVariablesApart) {
    SymbLayer_ptr layer = SymbTable_create_layer(table, "model", SYMB_LAYER_POS_DEFAULT);
    node_ptr values = list({name("r"), name("g")});
    SymbLayer_declare_state_var(layer, name("a"), boolean());
    SymbLayer_declare_state_var(layer, name("b"), SymbType_create(env, SYMB_TYPE_ENUM, values));
    // The total includes the boolean variable; the second counter picks it out. Here that is 2
    // state variables, 1 of them boolean.
    EXPECT_EQ(2, SymbLayer_get_state_vars_num(layer));
    EXPECT_EQ(1, SymbLayer_get_bool_state_vars_num(layer));
    // Moves a from one kind to the other, so four counters must change together: state 2 to 1,
    // frozen 0 to 1, boolean state 1 to 0, boolean frozen 0 to 1.
    SymbLayer_redeclare_state_as_frozen_var(layer, name("a"));
    EXPECT_EQ(1, SymbLayer_get_state_vars_num(layer));
    EXPECT_EQ(1, SymbLayer_get_frozen_vars_num(layer));
    EXPECT_EQ(0, SymbLayer_get_bool_state_vars_num(layer));
    EXPECT_EQ(1, SymbLayer_get_bool_frozen_vars_num(layer));
    EXPECT_TRUE(SymbLayer_is_variable_in_layer(layer, name("a")));

    SymbLayerIter iter;
    // The iterator is passed by value to the three calls below, so they all start from the same
    // place and it need not be generated again.
    SymbLayer_gen_iter(layer, &iter, STT_ALL);
    NodeList_ptr listed = SymbLayer_iter_to_list(layer, iter);
    Set_t as_set = SymbLayer_iter_to_set(layer, iter);
    EXPECT_EQ(2, NodeList_get_length(listed));
    EXPECT_EQ(2, Set_GiveCardinality(as_set));
    EXPECT_EQ(2u, SymbLayer_iter_count(layer, iter));
    NodeList_destroy(listed);
    Set_ReleaseSet(as_set);
    SymbTable_destroy(table);
    table = SymbTable_create(env);
    free_list(nodes, values);
}

using SymbTableDeathTest = SymbTableTest;

// Each statement ends the process it runs in, so it runs apart from the test, and x and c are
// still declared in the same way for the next check. In the patterns, (.|\n)* lets a match run
// over several lines of output.
TEST_F(SymbTableDeathTest, RefusalsEndTheRun) {
    SymbLayer_ptr layer = SymbTable_create_layer(table, "model", SYMB_LAYER_POS_DEFAULT);
    SymbLayer_declare_state_var(layer, name("x"), boolean());
    SymbLayer_declare_constant(layer, name("c"));
    EXPECT_LIBRARY_DEATH(*this, SymbLayer_declare_state_var(layer, name("x"), boolean()), 1,
                         "Error: Cannot declare state variable 'x'\n(.|\n)*internal error"
                         "(.|\n)*Symbol already declared");
    // The clash is between kinds: x is a variable, and a DEFINE may not take its name even within
    // the same layer.
    EXPECT_LIBRARY_DEATH(*this, SymbLayer_declare_define(layer, name("x"), nullptr, num(1)), 1,
                         "Error: Cannot declare DEFINE 'x'\n(.|\n)*SymbLayer_declare_define: name "
                         "already declared");
    EXPECT_LIBRARY_DEATH(*this, SymbTable_create_layer(table, "last", SYMB_LAYER_POS_FORCE_BOTTOM),
                         1, "Unexpected layer insertion policy");
    // c is declared in the layer but is a constant, so asking to remove it as a variable is a
    // misuse, not a silent no-op.
    EXPECT_LIBRARY_DEATH(*this, SymbLayer_remove_var(layer, name("c")), 4, "reached invalid code");
    EXPECT_LIBRARY_DEATH(
        *this,
        SymbTable_add_trigger(table, count_removal, (SymbTableTriggerAction)3, nullptr, false), 4,
        "reached invalid code");
}

} // namespace
