/*
 * Tests the copying of expressions, BDDs, types and symbol declarations from one environment into
 * another that has its own managers. Because nodes and BDDs are unique within their manager, a
 * correct trip there and back yields the identical pointer, and most checks rest on that. A
 * pointer from one side means nothing on the other, so names are ported before the target table is
 * asked about them. The later tests declare whole tables, layers and classes, and repeat the calls
 * to show that symbols already present are left alone.
 */
#include "tests/addons/abstraction/utils/two_envs.h"

#include "addons/src/addons/abstraction/utils/abstraction_utils.h"
#include "core/compile/symb_table/NFunction.h"
#include "core/node/printers/master_printer.h"
#include "core/utils/error_mgr.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Fixture with a model that offers a variable of many different kinds and types, so the tests can
// share one set of names.
class Porting : public TwoEnvs {
public:
    void declare_model() {
        // The enumeration values are declared as constants, so that they are symbols of the table
        // and are copied with it.
        constant("lo");
        constant("hi");
        state_var("b", boolean());
        state_var("c", boolean());
        input_var("u", boolean());
        state_var("e", SymbType_create(env, SYMB_TYPE_ENUM, list({atom("lo"), atom("hi")})));
        state_var("k", range(0, 3));
        state_var("w", word(4));
        frozen_var("s", word(3, true));
        state_var("i", integer());
        state_var("r", SymbType_create(env, SYMB_TYPE_REAL, nullptr));
    }
    // The parser's nodes are fresh; expressions are made of shared ones.
    node_ptr shared(node_ptr parsed) { return NodeMgr_find_atom(nodes, parsed); }
    std::string dst_type_text(SymbType_ptr type) {
        // The type holds nodes of the target, so it is printed with the target's printer. The text
        // comes from the library's allocator and must go back through MMfree.
        char* text =
            SymbType_sprint(type, (MasterPrinter_ptr)BrannocEnv_get_value(dst, ENV_WFF_PRINTER));
        std::string result = text;
        MMfree(text);
        return result;
    }
};

// Random expressions over every kind of leaf, with case expressions ending in FAILURE, come
// back as the identical node; the ported node belongs to the other manager and porting is stable.
TEST_F(Porting, RandomExpressionsRoundTripToTheIdenticalNode) {
    declare_model();
    ErrorMgr_ptr errs = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    std::vector<node_ptr> leaves = {
        qname("b"),
        qname("c"),
        qname("u"),
        qname("e"),
        qname("k"),
        qname("w"),
        qname("s"),
        qname("i"),
        qname("r"),
        atom("lo"),
        find(TRUE),
        find(FALSE),
        num(0),
        num(-7),
        uword(5, 4),
        uword(5, 4),
        find(NUMBER_SIGNED_WORD,
             (node_ptr)WordNumberMgr_signed_integer_to_word_number(words, -2, 3)),
        shared(parse("1.5")),
        shared(parse("2e3")),
        shared(parse("f'1/2")),
        find(BIT, qname("w"), NODE_FROM_INT(2)),
        find(NEXT, qname("b")),
        find(BOOLEAN)};
    for (node_ptr leaf : leaves) {
        // A leaf that failed to parse or to be created stops the test here, before it could turn
        // up inside a random tree as a missing child.
        ASSERT_NE(nullptr, leaf);
    }
    const int binary[] = {AND, OR, EQUAL, PLUS, TIMES, LT, IFF, CONS};
    // The fixed seed keeps the number sequence the same in each run. The order in which C++
    // evaluates the arguments of a call is unspecified, however, so another compiler may build
    // other expressions from it.
    std::mt19937 rng(17);
    std::function<node_ptr(int)> gen = [&](int depth) -> node_ptr {
        // Depth 0 forces a leaf, which ends the recursion. Above that, two of the five picks are
        // leaves, so trees vary in shape. The operators are combined without regard to types, as
        // porting depends just on the structure.
        int pick = depth == 0 ? 0 : (int)(rng() % 5);
        switch (pick) {
        case 0:
        case 1:
            return leaves[rng() % leaves.size()];
        case 2:
            return find(rng() % 2 == 0 ? NOT : NEXT, gen(depth - 1));
        case 3: {
            node_ptr failure = ErrorMgr_failure_make(errs, "case conditions are not exhaustive", 0,
                                                     (int)(rng() % 9));
            return find(CASE, find(COLON, gen(depth - 1), gen(depth - 1)), failure);
        }
        default:
            return find(binary[rng() % 8], gen(depth - 1), gen(depth - 1));
        }
    };
    for (int round = 0; round < 300; ++round) {
        node_ptr expr = gen(5);
        node_ptr there = to_dst(expr);
        // Porting twice must give the same target node, which shows that the result is shared and
        // not built afresh.
        EXPECT_EQ(there, to_dst(expr));
        EXPECT_EQ(expr, to_src(there)) << shown(expr);
        // The ported node lives in the other manager, so its address has to differ. Bare numbers
        // are left out of this check.
        if (node_get_type(expr) != FAILURE && node_get_type(expr) != NUMBER) {
            EXPECT_NE(expr, there) << shown(expr);
        }
    }
    // Null is a valid child in many nodes, so it must port to null.
    EXPECT_EQ(nullptr, to_dst(nullptr));
}

// A disjunction of many cubes, as the enumeration collects it, ports without deep recursion.
TEST_F(Porting, LongChainsRoundTripToTheIdenticalNode) {
    declare_model();
    node_ptr cube = find(AND, qname("b"), find(NOT, find(NEXT, qname("c"))));
    node_ptr chain = find(FALSE);
    for (int i = 0; i < 200000; ++i) {
        // Each step puts the previous chain on the left, so the tree becomes 200000 levels deep
        // along car. A port that recursed on that side would need a stack frame for each level.
        chain = find(OR, chain, find(AND, cube, find(EQUAL, qname("k"), num(i % 4))));
    }
    node_ptr there = to_dst(chain);
    EXPECT_EQ(chain, to_src(there));
    EXPECT_EQ(OR, node_get_type(there));
    // The right child of the top node is the last cube added. For i = 199999 the remainder by 4 is
    // 3, so it is the one with k = 3.
    EXPECT_EQ(to_dst(cdr(chain)), cdr(there));
}

TEST_F(Porting, BitsKeepTheirIndexAndWordConstantsAreNormalised) {
    declare_model();
    node_ptr bit = to_dst(find(BIT, qname("w"), NODE_FROM_INT(3)));
    EXPECT_EQ(BIT, node_get_type(bit));
    // The index is an integer stored in the pointer, not a node. It has to be carried over as it
    // is and must not be followed.
    EXPECT_EQ(NODE_FROM_INT(3), cdr(bit));
    EXPECT_EQ(to_dst(qname("w")), car(bit));
    // The same constant, 9 in 4 bits, is ported in two separate expressions and must arrive as one
    // shared node. Otherwise equal target expressions would differ by pointer.
    node_ptr left = to_dst(find(EQUAL, qname("w"), uword(9, 4)));
    node_ptr right = to_dst(find(LT, uword(9, 4), qname("w")));
    EXPECT_EQ(cdr(left), car(right));
    WordNumberMgr_ptr dst_words = (WordNumberMgr_ptr)BrannocEnv_get_value(dst, ENV_WORD_NUMBER_MGR);
    // The node's car holds the word record itself, which must come from the target's word manager.
    EXPECT_EQ((node_ptr)WordNumberMgr_integer_to_word_number(dst_words, 9, 4), car(cdr(left)));
}

// Failure messages and real constants hold texts: the target's own records, not the source's.
TEST_F(Porting, TextsAreInternedInTheTarget) {
    ErrorMgr_ptr errs = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    UStringMgr_ptr dst_strings = (UStringMgr_ptr)BrannocEnv_get_value(dst, ENV_STRING_MGR);
    node_ptr failure = ErrorMgr_failure_make(errs, "case conditions are not exhaustive", 2, 7);
    node_ptr ported = to_dst(failure);
    // Comparing with the target's string manager proves that the text was looked up there and that
    // the source's pointer was not just copied.
    EXPECT_EQ((node_ptr)UStringMgr_find_string(dst_strings, "case conditions are not exhaustive"),
              car(car(ported)));
    EXPECT_EQ(cdr(car(failure)), cdr(car(ported))); // the kind
    EXPECT_EQ(cdr(failure), cdr(ported));           // the line
    // The three spellings (decimal, exponent and fraction) must each keep their node type and
    // their exact text.
    for (const char* text : {"1.5", "2e3", "f'1/2"}) {
        node_ptr number = shared(parse(text));
        node_ptr there = to_dst(number);
        EXPECT_EQ(node_get_type(number), node_get_type(there));
        EXPECT_EQ((node_ptr)UStringMgr_find_string(
                      dst_strings, UStringMgr_get_string_text((string_ptr)car(number))),
                  car(there))
            << text;
    }
}

// Canonical diagrams: the same BDD coming back means the same truth table.
TEST_F(Porting, BddsKeepTheirTruthTable) {
    declare_model();
    mirror();
    for (const char* text :
         {"b & !c", "b | u", "e = hi -> k = 2", "k < 2 & !b", "TRUE", "FALSE", "w = 0ud4_5 | c"}) {
        bdd_ptr f = BddEnc_expr_to_bdd(bdd_enc, flat(text), nullptr);
        // Two routes lead to the same function: porting the finished diagram, or porting the
        // expression and encoding it in the target. Equal pointers mean that both give the same
        // truth table.
        bdd_ptr there = e2e_port_bdd(env, dst, f);
        bdd_ptr direct = BddEnc_expr_to_bdd(dst_bdd_enc, to_dst(flat(text)), nullptr);
        EXPECT_EQ(direct, there) << text;
        bdd_ptr back = e2e_port_bdd(dst, env, there);
        EXPECT_EQ(f, back) << text;
        // Each diagram must be released in the manager that made it, dd for the source and dst_dd
        // for the target.
        bdd_free(dd, back);
        bdd_free(dst_dd, direct);
        bdd_free(dst_dd, there);
        bdd_free(dd, f);
    }
}

TEST_F(Porting, EveryPortableTypeKindKeepsItsShape) {
    declare_model();
    SymbType_ptr args[2] = {boolean(), word(4)};
    SymbType_ptr result = integer();
    NFunction_ptr signature = NFunction_create_uninterpreted(2, args, result);
    // The argument and result types can be destroyed at once, since the signature does not depend
    // on them afterwards. It is still used below to build and print a function type.
    SymbType_destroy(args[0]);
    SymbType_destroy(args[1]);
    SymbType_destroy(result);
    std::vector<SymbType_ptr> types = {
        boolean(),
        integer(),
        SymbType_create(env, SYMB_TYPE_REAL, nullptr),
        word(5),
        word(6, true),
        range(1, 3),
        SymbType_create(env, SYMB_TYPE_ENUM, list({atom("lo"), atom("hi")})),
        SymbType_create_array(word(2), 1, 4),
        SymbType_create_nfunction(env, signature),
    };
    // Tag and printed text are both compared, because the tag alone would miss a changed width,
    // range or signature. The loop owns both types and destroys them.
    for (SymbType_ptr type : types) {
        SymbType_ptr ported = e2e_port_type(env, dst, type);
        EXPECT_EQ(SymbType_get_tag(type), SymbType_get_tag(ported));
        EXPECT_EQ(type_text(type), dst_type_text(ported));
        SymbType_destroy(ported);
        SymbType_destroy(type);
    }
    // A shared enumeration becomes an enumeration of one nameless atom.
    SymbType_ptr shared =
        SymbType_create_memory_sharing_type(env, SYMB_TYPE_ENUM, list({atom("lo"), atom("hi")}));
    SymbType_ptr ported = e2e_port_type(env, dst, shared);
    node_ptr values = SymbType_get_enum_type_values(ported);
    ASSERT_NE(nullptr, values);
    // An ATOM without children has no name, and the list ends after it, so the values lo and hi
    // are not carried over. Code that needs them must not rely on the ported type.
    EXPECT_EQ(NodeMgr_find_node(dst_nodes, ATOM, nullptr, nullptr), car(values));
    EXPECT_EQ(nullptr, cdr(values));
    // The ported type is an ordinary one and is destroyed as such, while the memory sharing
    // original needs its own destroy function.
    SymbType_destroy(ported);
    SymbType_destroy_memory_sharing_type(shared);
}

// The target environment reports; here it is the one whose handler is active.
TEST_F(Porting, UnportableTypesAreCatchableInternalErrors) {
    for (SymbTypeKind kind : {SYMB_TYPE_CONTINUOUS, SYMB_TYPE_STRING, SYMB_TYPE_SET_INT}) {
        SymbType_ptr type = SymbType_create(dst, kind, nullptr);
        // The port runs from dst to env, against the usual direction, so that the error is raised
        // in the environment whose handler error_of() uses.
        std::string text = error_of([&] { (void)e2e_port_type(dst, env, type); });
        EXPECT_NE(std::string::npos, text.find("reached invalid code")) << text;
        SymbType_destroy(type);
    }
    // Declaring a continuous variable into the other table fails the same way.
    SymbLayer_ptr source = SymbTable_create_layer(dst_st, "model", SYMB_LAYER_POS_DEFAULT);
    // The qualified name t is built by hand from the target's managers, because the fixture's
    // qname() makes nodes of the other environment.
    node_ptr t = NodeMgr_find_node(
        dst_nodes, DOT, nullptr,
        NodeMgr_find_node(dst_nodes, ATOM,
                          (node_ptr)UStringMgr_find_string(
                              (UStringMgr_ptr)BrannocEnv_get_value(dst, ENV_STRING_MGR), "t"),
                          nullptr));
    SymbLayer_declare_state_var(source, t, SymbType_create(dst, SYMB_TYPE_CONTINUOUS, nullptr));
    std::string text = error_of([&] { e2e_declare_from_layer(dst_st, source, st, layer); });
    EXPECT_NE(std::string::npos, text.find("reached invalid code")) << text;
    // The failure leaves no half-made declaration behind: t is still unknown in the receiving
    // table.
    EXPECT_FALSE(SymbTable_is_symbol_declared(st, qname("t")));
}

TEST_F(Porting, EverySymbolKindIsDeclaredOnceInTheTarget) {
    declare_model();
    define("d", "", "b & c");
    // The array runs from 0 to 1, and its elements become symbols of their own. The table below
    // therefore checks both v and v[1].
    state_array(
        "v", [this] { return boolean(); }, 0, 1);
    array_define("ad", "", {"b", "c"});
    parameter("p", "", "b");
    SymbType_ptr args[1] = {boolean()};
    SymbType_ptr result = integer();
    SymbLayer_declare_function(
        layer, qname("f"), nullptr,
        SymbType_create_nfunction(env, NFunction_create_uninterpreted(1, args, result)));
    SymbType_destroy(args[0]);
    SymbType_destroy(result);

    Set_t skip_layers = Set_MakeEmpty();
    // Adding a member returns the set to go on with, so the result has to be kept. c is skipped
    // although the define d refers to it, which shows that a body is ported without its symbols
    // being declared.
    Set_t skip_symbols = Set_AddMember(Set_MakeEmpty(), (Set_Element_t)qname("c"));
    e2e_copy_table(st, dst_st, skip_layers, skip_symbols, false);
    SymbLayer_ptr target = SymbTable_get_layer(dst_st, "model");
    // The copy creates a layer of the same name in the target. The later calls declare into it.
    ASSERT_NE(nullptr, target);
    EXPECT_FALSE(SymbTable_is_symbol_declared(dst_st, to_dst(qname("c"))));
    struct Row {
        node_ptr name;
        bool (*is)(const SymbTable_ptr, node_ptr);
    };
    // Pairs each name with the query that must hold for it in the target, so a symbol declared
    // there as the wrong kind is caught as well as a missing one.
    const Row rows[] = {
        {atom("lo"), SymbTable_is_symbol_constant},
        {qname("b"), SymbTable_is_symbol_state_var},
        {qname("u"), SymbTable_is_symbol_input_var},
        {qname("s"), SymbTable_is_symbol_frozen_var},
        {qname("d"), SymbTable_is_symbol_define},
        {qname("v"), SymbTable_is_symbol_variable_array},
        {qname("v[1]"), SymbTable_is_symbol_state_var},
        {qname("ad"), SymbTable_is_symbol_array_define},
        {qname("p"), SymbTable_is_symbol_parameter},
        {qname("f"), SymbTable_is_symbol_function},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(row.is(dst_st, to_dst(row.name))) << shown(row.name);
    }
    EXPECT_EQ(to_dst(SymbTable_get_define_body(st, qname("d"))),
              SymbTable_get_define_body(dst_st, to_dst(qname("d"))));
    // A second declaration of the whole table is harmless and adds nothing.
    int before = SymbLayer_get_symbols_num(target);
    e2e_declare_from_table(st, dst_st, target);
    EXPECT_EQ(before + 1, SymbLayer_get_symbols_num(target)); // c, skipped before
    e2e_declare_from_layer(st, layer, dst_st, target);
    EXPECT_EQ(before + 1, SymbLayer_get_symbols_num(target));
    // Skipped layers are not copied.
    SymbTable_create_layer(st, "extra", SYMB_LAYER_POS_DEFAULT);
    // The set compares pointers, so the layer name must be the string interned in the source's
    // string manager. A plain literal would not match.
    skip_layers =
        Set_AddMember(skip_layers, (Set_Element_t)UStringMgr_find_string(strings, "model"));
    e2e_copy_table(st, dst_st, skip_layers, skip_symbols, false);
    EXPECT_TRUE(SymbTable_has_layer(dst_st, "extra"));
    Set_ReleaseSet(skip_layers);
    Set_ReleaseSet(skip_symbols);
}

TEST_F(Porting, LayerClassesAreDeclaredInClassOrderIntoOneLayer) {
    declare_model();
    SymbLayer_ptr second = SymbTable_create_layer(st, "second", SYMB_LAYER_POS_DEFAULT);
    SymbLayer_declare_state_var(second, qname("z"), boolean());
    SymbTable_layer_add_to_class(st, "model", "Abs");
    SymbTable_layer_add_to_class(st, "second", "Abs");
    SymbLayer_ptr target = SymbTable_create_layer(dst_st, "all", SYMB_LAYER_POS_DEFAULT);
    e2e_declare_from_layer_class(st, "Abs", dst_st, target);
    // The second call is deliberate: symbols that are already declared are passed over, so the
    // count below does not grow.
    e2e_declare_from_layer_class(st, "Abs", dst_st, target);
    EXPECT_TRUE(SymbTable_is_symbol_state_var(dst_st, to_dst(qname("z"))));
    EXPECT_TRUE(SymbTable_is_symbol_state_var(dst_st, to_dst(qname("b"))));
    // The expected total is the symbols of the first layer plus z, the single symbol of the
    // second.
    EXPECT_EQ(SymbLayer_get_symbols_num(layer) + 1, SymbLayer_get_symbols_num(target));
    // A missing class declares nothing; copied layers join their class in the target.
    e2e_declare_from_layer_class(st, "None", dst_st, target);
    Set_t none = Set_MakeEmpty();
    // One empty set serves for both skip arguments. The symbols are already declared in the layer
    // "all" at this point, yet the copied layer must still be created and join its class.
    e2e_copy_table(st, dst_st, none, none, false);
    Set_ReleaseSet(none);
    EXPECT_TRUE(SymbTable_is_layer_in_class(dst_st, "second", "Abs"));
}

} // namespace
