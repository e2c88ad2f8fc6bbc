// The encoder base, the names of the ordering options and the interleaving of bits.

#include "tests/core/enc/enc_env.h"

#include "core/enc/base/BaseEnc_private.h"
#include "core/enc/enc_pkg.h"
#include "quarl/mm.h"

namespace {

// Checks three things about the encoder base: the order in which committed layers are kept, the
// mapping between option names and ordering values, and the merging of word bits into one
// interleaved list. The fixture builds a bare base over the symbol table st and reads its layers
// back as strings, so a test can commit or remove layers and then compare the whole sequence.
// Tests that make an encoder destroy it themselves.
class BaseEncTest : public EncEnv {
public:
    // Allocates the struct and initialises it in place, so the base is exercised without a derived
    // encoder. The caller ends it with BaseEnc_destroy.
    BaseEnc_ptr make_base() {
        auto base = (BaseEnc_ptr)MMalloc(sizeof(BaseEnc));
        base_enc_init(base, st);
        return base;
    }
    // Copies the names into strings, so a result stays valid while later calls change the base.
    std::vector<std::string> names(BaseEnc_ptr base) {
        std::vector<std::string> result;
        array_t* array = BaseEnc_get_committed_layer_names(base);
        for (int i = 0; i < array_n(array); ++i) {
            result.push_back(array_fetch(const char*, array, i));
        }
        return result;
    }
    // The array stores only pointers; the names passed are literals, which outlive it. The caller
    // releases it with array_free.
    array_t* name_array(std::initializer_list<const char*> layer_names) {
        array_t* array = array_alloc(const char*, 0);
        for (const char* name : layer_names) {
            array_insert_last(const char*, array, name);
        }
        return array;
    }
};

TEST_F(BaseEncTest, LayersAreCommittedInPolicyOrder) {
    SymbTable_create_layer(st, "bottom", SYMB_LAYER_POS_BOTTOM);
    SymbTable_create_layer(st, "forced_top", SYMB_LAYER_POS_FORCE_TOP);
    SymbTable_create_layer(st, "top", SYMB_LAYER_POS_TOP);
    BaseEnc_ptr base = make_base();
    EXPECT_EQ(BaseEnc_get_symb_table(base), st);
    EXPECT_EQ(BaseEnc_get_type_checker(base), SymbTable_get_type_checker(st));
    // forced_top is committed last and still has to come out first, so the result cannot simply be
    // the commit order.
    for (const char* name : {"model", "top", "bottom", "forced_top"}) {
        BaseEnc_commit_layer(base, name);
    }
    EXPECT_EQ(names(base), (std::vector<std::string>{"forced_top", "top", "model", "bottom"}));
    EXPECT_TRUE(BaseEnc_layer_occurs(base, "top"));
    EXPECT_FALSE(BaseEnc_layer_occurs(base, "nowhere"));
    EXPECT_EQ(NodeList_get_length(BaseEnc_get_committed_layers(base)), 4);

    // The base does not check for a committed layer; the array form does.
    BaseEnc_commit_layer(base, "model");
    EXPECT_EQ(names(base),
              (std::vector<std::string>{"forced_top", "top", "model", "bottom", "model"}));
    // Two removals leave neither copy of model, and removing a name that was never committed
    // changes nothing.
    BaseEnc_remove_layer(base, "model");
    BaseEnc_remove_layer(base, "model");
    BaseEnc_remove_layer(base, "nowhere");
    EXPECT_EQ(names(base), (std::vector<std::string>{"forced_top", "top", "bottom"}));
    array_t* twice = name_array({"model", "bottom", "model"});
    // Only the first model counts: bottom is already committed, and the second model repeats a
    // layer that this same call has just added.
    EXPECT_EQ(BaseEnc_commit_layers(base, twice), 1);
    EXPECT_EQ(names(base), (std::vector<std::string>{"forced_top", "top", "bottom", "model"}));
    // Here model and bottom count; by the third entry model is already gone.
    EXPECT_EQ(BaseEnc_remove_layers(base, twice), 2);
    EXPECT_EQ(names(base), (std::vector<std::string>{"forced_top", "top"}));
    array_free(twice);
    BaseEnc_destroy(base);
}

TEST_F(BaseEncTest, OrderingTypeNames) {
    const char* names[] = {"inputs_before",    "inputs_after",    "topological",
                           "inputs_before_bi", "inputs_after_bi", "topological_bi"};
    // The position in names is the numeric value of the ordering, so the table has to follow the
    // numbering of the constants.
    for (int order = 0; order < 6; ++order) {
        EXPECT_STREQ(Enc_vars_ord_to_string(order), names[order]);
        EXPECT_EQ(Enc_string_to_vars_ord(names[order], streams), order);
    }
    // Drops any earlier messages, so that the comparisons below see only what their own calls
    // write.
    take_errors();
    EXPECT_EQ(Enc_string_to_vars_ord("Topological", streams), VARS_ORD_UNKNOWN);
    // Without streams the deprecated name is still accepted, but no warning can be written.
    EXPECT_EQ(Enc_string_to_vars_ord("lexicographic", nullptr), VARS_ORD_TOPOLOGICAL);
    EXPECT_EQ(take_errors(), "");
    EXPECT_EQ(Enc_string_to_vars_ord("lexicographic", streams), VARS_ORD_TOPOLOGICAL);
    EXPECT_EQ(take_errors(), "Warning: value \"lexicographic\" is a deprecated feature. Use "
                             "\"topological\" instead.\n");
    EXPECT_STREQ(Enc_get_valid_vars_ord_types(), "inputs_before, inputs_after, topological, "
                                                 "inputs_before_bi, inputs_after_bi, "
                                                 "topological_bi");
    EXPECT_STREQ(Enc_bdd_static_order_heuristics_to_string(0), "none");
    EXPECT_STREQ(Enc_bdd_static_order_heuristics_to_string(1), "basic");
    EXPECT_EQ(Enc_string_to_bdd_static_order_heuristics("basic"), 1);
    EXPECT_EQ(Enc_string_to_bdd_static_order_heuristics("none"), 0);
    // Matching is case-sensitive; 2 is the result for an unknown name, the same value that the
    // conversion to a string dies on below.
    EXPECT_EQ(Enc_string_to_bdd_static_order_heuristics("Basic"), 2);
    EXPECT_STREQ(Enc_get_valid_bdd_static_order_heuristics(), "none, basic");
    EXPECT_LIBRARY_DEATH(*this, Enc_vars_ord_to_string(6), 4, "reached invalid code");
    EXPECT_LIBRARY_DEATH(*this, Enc_bdd_static_order_heuristics_to_string(2), 4,
                         "reached invalid code");
}

TEST_F(BaseEncTest, BitsInterleaveByDecreasingIndex) {
    node_ptr a = word("a", 4);
    node_ptr b = word("b", 4);
    node_ptr flag = boolean("flag");
    BoolEnc_ptr bool_enc = BoolEnc_create(st);
    BaseEnc_commit_layer(BASE_ENC(bool_enc), "model");
    NodeList_ptr list = NodeList_create();
    node_ptr index = nullptr;
    std::vector<node_ptr> arrivals;
    for (node_ptr var : {a, b}) {
        NodeList_ptr bits = BoolEnc_get_var_bits(bool_enc, var);
        for (node_ptr bit : elements(bits)) {
            arrivals.push_back(bit);
        }
        NodeList_destroy(bits);
        if (var == a) {
            arrivals.push_back(flag);
        }
    }
    arrivals.push_back(name("other"));
    for (node_ptr element : arrivals) {
        // index carries state from one call to the next, so it starts as null and the same
        // variable is passed for the whole list.
        Enc_append_bit_to_sorted_list(st, list, element, &index);
    }
    std::string order;
    for (node_ptr element : elements(list)) {
        order += (order.empty() ? "" : " ") + text(element);
    }
    // Elements that are not bits go in front in order of arrival. Bits follow by falling index,
    // with ties in order of arrival: b.3 arrives after a.0 but is placed right behind a.3.
    EXPECT_EQ(order, "flag other a.3 b.3 a.2 b.2 a.1 b.1 a.0 b.0");
    free_list(nodes, index);
    NodeList_destroy(list);
    BoolEnc_destroy(bool_enc);
}

} // namespace
