// Categories of symbols and DEFINE bodies, their texts and filters, and handled hashes.

#include "tests/core/compile/compile_env.h"
#include "core/compile/symb_table/NFunction.h"
#include "core/utils/node_list.h"

#include <vector>

namespace {

// Checks how a symbol table sorts symbols and DEFINE bodies into categories, which symbols the
// layer list getters return, and when handled hashes are shared and emptied. The fixture declares
// one state, one frozen and one input variable and one constant in the layer "model", and the
// tests add what they need on top. An expression is classified by making it the body of a new
// DEFINE and asking the table for that name's category. The callbacks at the end count calls in
// globals, which the test using them sets to zero before measuring.
class CategoriesTest : public CompileEnv {
protected:
    void SetUp() override {
        CompileEnv::SetUp();
        s = name("s");
        f = name("f");
        i = name("i");
        c = name("c");
        model = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT);
        SymbLayer_declare_state_var(model, s, boolean());
        SymbLayer_declare_frozen_var(model, f, boolean());
        SymbLayer_declare_input_var(model, i, boolean());
        SymbLayer_declare_constant(model, c);
    }

    SymbType_ptr boolean() { return SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr); }

    // The category of an expression, as the body of a fresh DEFINE.
    SymbCategory category_of(node_ptr body) {
        // A fresh name per call lets a test classify many bodies in the one layer without
        // declaring a name twice.
        node_ptr d = SymbTable_get_fresh_symbol_name(st, "d");
        SymbLayer_declare_define(model, d, nullptr, body);
        return SymbTable_get_symbol_category(st, d);
    }
    node_ptr op(int type, node_ptr left, node_ptr right = nullptr) {
        // Nodes are shared: equal arguments give the same node, so tests can rebuild an expression
        // and compare it by pointer.
        return find(type, left, right);
    }

    SymbLayer_ptr model = nullptr;
    node_ptr s = nullptr;
    node_ptr f = nullptr;
    node_ptr i = nullptr;
    node_ptr c = nullptr;
};

// The category is the union of what the operands contribute. Constants add nothing, a frozen
// variable counts as state, and a variable under NEXT counts as next and not as current state.
TEST_F(CategoriesTest, ExpressionsCombineStateInputAndNext) {
    // A name that is neither a variable nor a constant: a function.
    SymbLayer_declare_function(
        model, name("fun"), nullptr,
        SymbType_create_nfunction(
            env, NFunction_create_uninterpreted(0, nullptr, SymbTablePkg_boolean_type(env))));
    struct Row {
        node_ptr body;
        SymbCategory category;
    };
    // Take the sixth row: s adds state, next(s) adds next and i adds input, which gives
    // SYMBOL_STATE_INPUT_NEXT_DEFINE. The function name has no category of its own to give: beside
    // the constant 1 the body is a constant, but alone under NOT it is invalid.
    const Row rows[] = {
        {op(PLUS, s, num(1)), SYMBOL_STATE_DEFINE},
        {op(EQUAL, f, c), SYMBOL_STATE_DEFINE},
        {op(AND, s, i), SYMBOL_STATE_INPUT_DEFINE},
        {op(NEXT, s), SYMBOL_NEXT_DEFINE},
        {op(EQUAL, op(NEXT, s), i), SYMBOL_INPUT_NEXT_DEFINE},
        {op(AND, op(AND, s, op(NEXT, s)), i), SYMBOL_STATE_INPUT_NEXT_DEFINE},
        {op(PLUS, c, num(1)), SYMBOL_CONSTANT},
        {op(PLUS, name("fun"), num(1)), SYMBOL_CONSTANT},
        {op(OR, s, op(NEXT, f)), SYMBOL_STATE_NEXT_DEFINE},
        {op(NOT, i), SYMBOL_INPUT_DEFINE},
        {op(NOT, name("fun")), SYMBOL_INVALID},
        {num(3), SYMBOL_CONSTANT},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.category, category_of(row.body)) << text(row.body);
    }
}

TEST_F(CategoriesTest, SymbolsAndTheirTexts) {
    SymbType_ptr ret = SymbTablePkg_boolean_type(env);
    SymbLayer_declare_function(
        model, name("fun"), nullptr,
        SymbType_create_nfunction(env, NFunction_create_uninterpreted(0, nullptr, ret)));
    SymbLayer_declare_parameter(model, name("p"), nullptr, num(1));
    // Declaring the array does not declare its elements. Those are symbols of their own, named by
    // an ARRAY node, and are declared next for both indices of the range 0 to 1.
    SymbLayer_declare_variable_array(model, name("a"), SymbType_create_array(boolean(), 0, 1));
    SymbLayer_declare_input_var(model, find(ARRAY, name("a"), num(0)), boolean());
    SymbLayer_declare_input_var(model, find(ARRAY, name("a"), num(1)), boolean());
    SymbLayer_declare_define(model, name("dn"), nullptr, op(NEXT, s));
    // The body is a CONS list whose last cell has a null right side. Its elements s and i are
    // combined as operands would be, so "ad" is a state input define.
    SymbLayer_declare_array_define(model, name("ad"), nullptr,
                                   find(ARRAY_DEF, find(CONS, s, find(CONS, i))));
    struct Row {
        node_ptr symbol;
        SymbCategory category;
        const char* text;
    };
    // a[1] was declared, so it answers as an input variable. a[j] has no declaration of its own
    // and answers with the category of the array "a".
    const Row rows[] = {
        {c, SYMBOL_CONSTANT, "constant"},
        {f, SYMBOL_FROZEN_VAR, "frozen variable"},
        {s, SYMBOL_STATE_VAR, "state variable"},
        {i, SYMBOL_INPUT_VAR, "input variable"},
        {name("dn"), SYMBOL_NEXT_DEFINE, "next define"},
        {name("fun"), SYMBOL_FUNCTION, "function"},
        {name("p"), SYMBOL_PARAMETER, "parameter"},
        {name("a"), SYMBOL_VARIABLE_ARRAY, "variable array"},
        {find(ARRAY, name("a"), num(1)), SYMBOL_INPUT_VAR, "input variable"},
        {find(ARRAY, name("a"), name("j")), SYMBOL_VARIABLE_ARRAY, "variable array"},
        {name("ad"), SYMBOL_STATE_INPUT_DEFINE, "state input define"},
        {name("undeclared"), SYMBOL_INVALID, "invalid"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.category, SymbTable_get_symbol_category(st, row.symbol)) << text(row.symbol);
        EXPECT_STREQ(row.text, SymbTable_sprint_category(st, row.symbol)) << text(row.symbol);
    }
    // A variable array of inputs makes an input expression.
    EXPECT_EQ(SYMBOL_INPUT_DEFINE, category_of(op(AND, name("a"), num(1))));
}

// "dv" is declared once and never touched again, yet its category must change with that of v. An
// answer remembered from the first query would fail the second one.
TEST_F(CategoriesTest, CategoryFollowsTheCurrentDeclaration) {
    SymbLayer_ptr other = SymbTable_create_layer(st, "other", SYMB_LAYER_POS_DEFAULT);
    node_ptr v = name("v");
    // v goes in a layer apart from "dv", so that removing the layer takes v away and leaves the
    // DEFINE declared.
    SymbLayer_declare_state_var(other, v, boolean());
    node_ptr d = name("dv");
    SymbLayer_declare_define(model, d, nullptr, op(PLUS, v, num(1)));
    EXPECT_EQ(SYMBOL_STATE_VAR, SymbTable_get_symbol_category(st, v));
    EXPECT_EQ(SYMBOL_STATE_DEFINE, SymbTable_get_symbol_category(st, d));

    SymbTable_remove_layer(st, other);
    EXPECT_EQ(SYMBOL_INVALID, SymbTable_get_symbol_category(st, v));
    other = SymbTable_create_layer(st, "other", SYMB_LAYER_POS_DEFAULT);
    SymbLayer_declare_input_var(other, v, boolean());
    EXPECT_EQ(SYMBOL_INPUT_VAR, SymbTable_get_symbol_category(st, v));
    EXPECT_EQ(SYMBOL_INPUT_DEFINE, SymbTable_get_symbol_category(st, d));

    node_ptr w = name("w");
    SymbLayer_declare_state_var(other, w, boolean());
    EXPECT_EQ(SYMBOL_STATE_VAR, SymbTable_get_symbol_category(st, w));
    // The kind changes in place, without a removal, and the query before it has already asked for
    // the old category.
    SymbLayer_redeclare_state_as_frozen_var(other, w);
    EXPECT_EQ(SYMBOL_FROZEN_VAR, SymbTable_get_symbol_category(st, w));
}

// The six DEFINEs cover a constant body and the mixes of state, input and next that the getters
// must tell apart. Results are compared in declaration order.
TEST_F(CategoriesTest, FiltersAndLayerLists) {
    SymbLayer_declare_define(model, name("ds"), nullptr, op(NOT, s));
    SymbLayer_declare_define(model, name("dc"), nullptr, num(1));
    SymbLayer_declare_define(model, name("dsn"), nullptr, op(AND, s, op(NEXT, f)));
    SymbLayer_declare_define(model, name("di"), nullptr, op(NOT, i));
    SymbLayer_declare_define(model, name("din"), nullptr, op(AND, i, op(NEXT, s)));
    SymbLayer_declare_define(model, name("dsi"), nullptr, op(AND, s, i));
    SymbLayer_ptr other = SymbTable_create_layer(st, "other", SYMB_LAYER_POS_DEFAULT);
    // This variable must stay out of the results until "other" is named in the layer list.
    SymbLayer_declare_state_var(other, name("hidden"), boolean());

    array_t* layers = array_alloc(char*, 1);
    array_insert_last(const char*, layers, "model");
    // The same layer is listed twice on purpose: its symbols must still come out once.
    array_insert_last(const char*, layers, "model");
    auto as_vector = [](NodeList_ptr list) {
        std::vector<node_ptr> result;
        for (ListIter_ptr iter = NodeList_get_first_iter(list); !ListIter_is_end(iter);
             iter = ListIter_get_next(iter)) {
            result.push_back(NodeList_get_elem_at(list, iter));
        }
        // The getters hand over a list that the caller destroys, so the elements are copied out
        // first.
        NodeList_destroy(list);
        return result;
    };
    // Defines over state, over next or over nothing variable belong here. "dsi" mixes state with
    // input and is left out, and so is the constant c, although the constant define "dc" is in.
    EXPECT_EQ((std::vector<node_ptr>{s, f, name("ds"), name("dc"), name("dsn")}),
              as_vector(SymbTable_get_layers_sf_symbols(st, layers)));
    EXPECT_EQ((std::vector<node_ptr>{i, name("di"), name("din")}),
              as_vector(SymbTable_get_layers_i_symbols(st, layers)));
    // Among defines, this getter returns those that need both state and input, so "ds" and "di"
    // are missing while the plain variables of either sort are present.
    EXPECT_EQ((std::vector<node_ptr>{s, f, i, name("dsi")}),
              as_vector(SymbTable_get_layers_sf_i_symbols(st, layers)));
    EXPECT_EQ((std::vector<node_ptr>{s, f}), as_vector(SymbTable_get_layers_sf_vars(st, layers)));
    EXPECT_EQ((std::vector<node_ptr>{i}), as_vector(SymbTable_get_layers_i_vars(st, layers)));
    EXPECT_EQ((std::vector<node_ptr>{s, f, i}),
              as_vector(SymbTable_get_layers_sf_i_vars(st, layers)));
    array_insert_last(const char*, layers, "other");
    EXPECT_EQ((std::vector<node_ptr>{s, f, name("hidden")}),
              as_vector(SymbTable_get_layers_sf_vars(st, layers)));
    // The array holds pointers to string literals, so nothing but the array itself is released.
    array_free(layers);
}

int cleaned = 0;
enum StVisitResult count_cleaned(void*, void*, void*) {
    ++cleaned;
    // ST_DELETE makes the hash traversal drop the entry it has just visited.
    return ST_DELETE;
}
int added = 0;
void count_added(SymbTable_ptr, node_ptr, SymbTableTriggerAction, void*) {
    ++added;
}

TEST_F(CategoriesTest, HandledHashesKeepTheirIdentityAndEmptyOnRemoval) {
    hash_ptr cbeh =
        SymbTable_get_handled_hash_ptr(st, "cbeh", nullptr, nullptr, count_cleaned, count_added,
                                       SymbTable_clear_handled_remove_action_hash, nullptr);
    // The key alone decides which hash is returned. This second request passes other callbacks,
    // and they must not replace or join those of the first.
    hash_ptr again = SymbTable_get_handled_hash_ptr(st, "cbeh", st_ptrcmp, st_ptrhash, nullptr,
                                                    nullptr, nullptr, count_added);
    EXPECT_EQ(cbeh, again);
    hash_ptr other =
        SymbTable_get_handled_hash_ptr(st, "other hash", nullptr, nullptr, nullptr, nullptr,
                                       SymbTable_clear_handled_remove_action_hash, nullptr);
    EXPECT_NE(cbeh, other);

    added = 0;
    SymbLayer_ptr other_layer = SymbTable_create_layer(st, "other", SYMB_LAYER_POS_DEFAULT);
    SymbLayer_declare_state_var(other_layer, name("unrelated"), boolean());
    EXPECT_EQ(1, added); // only the first request's add trigger

    // The keys are unrelated to the variable removed below: a removal must empty the whole hash,
    // not just the entry of the removed symbol.
    insert_assoc(cbeh, s, s);
    insert_assoc(cbeh, i, i);
    insert_assoc(other, s, s);
    cleaned = 0;
    SymbLayer_remove_var(other_layer, name("unrelated"));
    // The counts are read through the old pointers, so the hashes must be emptied in place and not
    // replaced.
    EXPECT_EQ(0, cbeh->entry_count);
    EXPECT_EQ(0, other->entry_count);
    // Two calls come from the entries s and i of the first hash. The second hash was requested
    // without a cleaning function, so its entry adds none.
    EXPECT_EQ(2, cleaned);
}

} // namespace
