// The Boolean encoding: encoding trees, bits, masks and decoding against brute force, words,
// companion layers and their sharing.

#include "tests/core/enc/enc_env.h"

#include "core/enc/bool/BitValues.h"
#include "core/set/set.h"
#include "core/utils/word_number.h"

#include <algorithm>
#include <set>

namespace {

// Fixture around one Boolean encoding of the model layer. Variables have to be declared before
// commit_model, because committing the layer is what gives them their encodings.
class BoolEncTest : public EncEnv {
protected:
    // The encoding is destroyed first, while the fixture it was built on is still set up. The
    // pointer is null when a test never committed the model or has already destroyed the encoding
    // itself.
    void TearDown() override {
        if (bool_enc != nullptr) {
            BoolEnc_destroy(bool_enc);
        }
        EncEnv::TearDown();
    }

public:
    BoolEnc_ptr commit_model() {
        // Call this once per test: a second call would overwrite the only pointer that TearDown
        // destroys.
        bool_enc = BoolEnc_create(st);
        BaseEnc_commit_layer(BASE_ENC(bool_enc), "model");
        return bool_enc;
    }
    // Needs commit_model to have run, since the bit is made through bool_enc. Index 0 is the
    // lowest bit.
    node_ptr bit(node_ptr var, int index) { return BoolEnc_make_var_bit(bool_enc, var, index); }

    BoolEnc_ptr bool_enc = nullptr;
};

// Counts the binary digits of n, with 1 as the least answer. Callers pass the largest value index,
// count - 1: 32 values give bit_length(31) = 5, while 33 values give bit_length(32) = 6.
int bit_length(int n) {
    int bits = 1;
    while (n > 1) {
        n >>= 1;
        ++bits;
    }
    return bits;
}

TEST_F(BoolEncTest, EnumerationsEncodeDecodeAndMaskExactlyTheirValues) {
    std::vector<node_ptr> vars;
    // Running to 33 covers each width from 1 to 6 and the counts on both sides of each power of
    // two up to 32, where the width steps up.
    const int largest = 33;
    for (int count = 1; count <= largest; ++count) {
        vars.push_back(enumeration(("e" + std::to_string(count)).c_str(), count));
    }
    commit_model();
    SymbLayer_ptr bits_layer = SymbTable_get_layer(st, "model_bool");
    ASSERT_NE(bits_layer, nullptr);
    for (int count = 1; count <= largest; ++count) {
        node_ptr var = vars[(size_t)count - 1];
        SCOPED_TRACE(count);
        node_ptr encoding = BoolEnc_get_var_encoding(bool_enc, var);
        NodeList_ptr bit_list = BoolEnc_get_var_bits(bool_enc, var);
        std::vector<node_ptr> bits = elements(bit_list);
        // The list belongs to the caller; elements has copied the nodes out, so it can go at once.
        NodeList_destroy(bit_list);
        EXPECT_TRUE(BoolEnc_is_var_scalar(bool_enc, var));
        // A single value needs no bit: the tree is the value itself, the mask is true and decoding
        // works from an empty set of bits. The case ends here because bit_length(0) is 1, so the
        // checks below would expect a bit that does not exist.
        if (count == 1) {
            EXPECT_EQ(encoding, value_name(0));
            EXPECT_TRUE(bits.empty());
            EXPECT_EQ(BoolEnc_get_var_mask(bool_enc, var), ExprMgr_true(exprs));
            BitValues_ptr values = BitValues_create(bool_enc, var);
            EXPECT_EQ(BitValues_get_size(values), 0);
            EXPECT_EQ(BoolEnc_get_value_from_var_bits(bool_enc, values), value_name(0));
            BitValues_destroy(values);
            continue;
        }
        // The bits from the top index down, Boolean variables of the companion layer.
        int width = bit_length(count - 1);
        // This has to stop the test on failure, since the loop below indexes bits up to width.
        ASSERT_EQ((int)bits.size(), width);
        for (int j = 0; j < width; ++j) {
            EXPECT_EQ(bits[(size_t)j], bit(var, width - 1 - j));
            EXPECT_TRUE(SymbLayer_is_symbol_in_layer(bits_layer, bits[(size_t)j]));
            EXPECT_TRUE(SymbTable_is_symbol_state_var(st, bits[(size_t)j]));
            EXPECT_TRUE(SymbTable_is_symbol_bool_var(st, bits[(size_t)j]));
            EXPECT_FALSE(BoolEnc_is_var_scalar(bool_enc, bits[(size_t)j]));
        }
        // Value p is chosen by the top bit taking bit 0 of p, the next bit 1 of p, and so on;
        // a bit its path does not test is 0.
        std::set<uint32_t> used;
        // One BitValues serves all values; each round writes every index again, so nothing is left
        // over from the value before.
        BitValues_ptr values = BitValues_create(bool_enc, var);
        for (int p = 0; p < count; ++p) {
            uint32_t combination = 0;
            for (int j = 0; j < width; ++j) {
                // The binary digits of p are read from the low end while the bit index falls from
                // the top. With five values the width is 3: p = 1 sets bit 2 alone and gives
                // combination 4, p = 4 sets bit 0 alone and gives combination 1.
                int index = width - 1 - j;
                bool set = ((p >> j) & 1) != 0;
                BitValues_set(values, index, set ? BIT_VALUE_TRUE : BIT_VALUE_FALSE);
                combination |= set ? (1u << index) : 0u;
            }
            used.insert(combination);
            EXPECT_EQ(BoolEnc_get_value_from_var_bits(bool_enc, values), value_name(p)) << p;
        }
        BitValues_destroy(values);
        node_ptr mask = BoolEnc_get_var_mask(bool_enc, var);
        // Asking a second time must give the very same node, as the comparison is of addresses.
        EXPECT_EQ(BoolEnc_get_var_mask(bool_enc, var), mask);
        // All combinations are tried, and the mask must hold for just those that some value
        // produced. With five values these are 0, 1, 2, 4 and 6, so 3, 5 and 7 must be refused.
        for (uint32_t combination = 0; combination < (1u << width); ++combination) {
            std::map<node_ptr, bool> assignment;
            for (int index = 0; index < width; ++index) {
                assignment[bit(var, index)] = ((combination >> index) & 1u) != 0;
            }
            EXPECT_EQ(evaluate(mask, assignment), used.count(combination) == 1)
                << combination << " " << text(mask);
        }
    }
}

TEST_F(BoolEncTest, TreesAndDecodingOfTheSmallEnumerations) {
    node_ptr two = enumeration("two", 2);
    node_ptr three = enumeration("three", 3);
    node_ptr four = enumeration("four", 4);
    commit_model();
    node_ptr v0 = value_name(0);
    node_ptr v1 = value_name(1);
    node_ptr v2 = value_name(2);
    node_ptr v3 = value_name(3);
    // Builds a choice in the shape the encoding uses, with condition and then-branch paired under
    // COLON. EXPECT_EQ compares node addresses, so these checks rely on find returning the same
    // node for the same parts.
    auto ite = [&](node_ptr b, node_ptr t, node_ptr e) {
        return find(IFTHENELSE, find(COLON, b, t), e);
    };
    EXPECT_EQ(BoolEnc_get_var_encoding(bool_enc, two), ite(bit(two, 0), v1, v0));
    // The top bit parts odd from even values. Among three values v1 is the only odd one, so its
    // branch ends without testing bit 0, which is needed only to tell v2 from v0.
    EXPECT_EQ(BoolEnc_get_var_encoding(bool_enc, three),
              ite(bit(three, 1), v1, ite(bit(three, 0), v2, v0)));
    EXPECT_EQ(BoolEnc_get_var_encoding(bool_enc, four),
              ite(bit(four, 1), ite(bit(four, 0), v3, v1), ite(bit(four, 0), v2, v0)));
    EXPECT_EQ(BoolEnc_get_var_mask(bool_enc, four), ExprMgr_true(exprs));

    // Don't-care bits take the then-branch.
    BitValues_ptr values = BitValues_create(bool_enc, two);
    // Nothing has been set yet, so bit 0 is still don't care and the answer is v1.
    EXPECT_EQ(BoolEnc_get_value_from_var_bits(bool_enc, values), v1);
    BitValues_set(values, 0, BIT_VALUE_FALSE);
    EXPECT_EQ(BoolEnc_get_value_from_var_bits(bool_enc, values), v0);
    BitValues_destroy(values);
    values = BitValues_create(bool_enc, three);
    BitValues_set(values, 1, BIT_VALUE_DONTCARE);
    BitValues_set(values, 0, BIT_VALUE_FALSE);
    // With bit 1 don't care the walk ends at the v1 leaf, so the false in bit 0 has no effect.
    EXPECT_EQ(BoolEnc_get_value_from_var_bits(bool_enc, values), v1);
    // The values list: pairs of a bit and a constant, in either order.
    node_ptr pairs = list({find(EQUAL, bit(three, 1), ExprMgr_false(exprs)),
                           find(EQUAL, ExprMgr_true(exprs), bit(three, 0))});
    // Both earlier settings are replaced: bit 1 turns false and bit 0 true, which leads through
    // the else-branch to v2.
    BitValues_set_from_values_list(values, bool_enc, pairs);
    free_list(nodes, pairs);
    EXPECT_EQ(BitValues_get(values, 1), BIT_VALUE_FALSE);
    EXPECT_EQ(BitValues_get(values, 0), BIT_VALUE_TRUE);
    EXPECT_EQ(BoolEnc_get_value_from_var_bits(bool_enc, values), v2);
    // The reset takes the values back to don't care but keeps the variable and its two bits.
    BitValues_reset(values);
    EXPECT_EQ(BitValues_get(values, 0), BIT_VALUE_DONTCARE);
    EXPECT_EQ(BitValues_get_scalar_var(values), three);
    EXPECT_EQ(NodeList_get_length(BitValues_get_bits(values)), 2);
    BitValues_destroy(values);
}

TEST_F(BoolEncTest, WordsEncodeTheirBitsAndDecodeEveryValue) {
    std::vector<node_ptr> vars;
    for (int width = 1; width <= 5; ++width) {
        // Unsigned and signed words alternate, so the unsigned word of a width stands at index 2 *
        // (width - 1); vars[4], used at the end, is u3. The signed ones are input variables, which
        // lets the check on bit kinds below see both kinds.
        vars.push_back(word(("u" + std::to_string(width)).c_str(), width, false));
        vars.push_back(word(("s" + std::to_string(width)).c_str(), width, true, STT_INPUT_VAR));
    }
    commit_model();
    for (node_ptr var : vars) {
        SCOPED_TRACE(text(var));
        SymbType_ptr type = SymbTable_get_var_type(st, var);
        int width = SymbType_get_word_width(type);
        node_ptr bits = nullptr;
        for (int index = 0; index < width; ++index) {
            // Each step puts a higher bit in front, so the list runs from the most significant bit
            // down: width 3 gives bits 2, 1, 0.
            bits = find(CONS, bit(var, index), bits);
        }
        // The tree is an UNSIGNED_WORD node for signed words too. The sign shows only in the type
        // of the decoded constant.
        EXPECT_EQ(BoolEnc_get_var_encoding(bool_enc, var), find(UNSIGNED_WORD, bits, num(width)));
        EXPECT_EQ(BoolEnc_get_var_mask(bool_enc, var), ExprMgr_true(exprs));
        EXPECT_EQ(SymbTable_is_symbol_input_var(st, bit(var, 0)),
                  SymbTable_is_symbol_input_var(st, var));
        BitValues_ptr values = BitValues_create(bool_enc, var);
        for (uint64_t value = 0; value < (1u << width); ++value) {
            for (int index = 0; index < width; ++index) {
                BitValues_set(values, index,
                              ((value >> index) & 1u) != 0 ? BIT_VALUE_TRUE : BIT_VALUE_FALSE);
            }
            node_ptr decoded = BoolEnc_get_value_from_var_bits(bool_enc, values);
            ASSERT_EQ(node_get_type(decoded),
                      SymbType_is_signed_word(type) ? NUMBER_SIGNED_WORD : NUMBER_UNSIGNED_WORD);
            // Signed constants are compared by their bit pattern: for s3 with all bits set the
            // expected number is 7, not -1.
            EXPECT_EQ(WordNumber_get_unsigned_value((WordNumber_ptr)car(decoded)), value);
            EXPECT_EQ(WordNumber_get_width((WordNumber_ptr)car(decoded)), width);
        }
        BitValues_destroy(values);
    }
    // Bits 2, 1, 0 valued 1, don't care, 0 read 110.
    BitValues_ptr values = BitValues_create(bool_enc, vars[4]);
    BitValues_set(values, 2, BIT_VALUE_TRUE);
    BitValues_set(values, 0, BIT_VALUE_FALSE);
    node_ptr decoded = BoolEnc_get_value_from_var_bits(bool_enc, values);
    EXPECT_EQ(WordNumber_get_unsigned_value((WordNumber_ptr)car(decoded)), 6u);
    BitValues_destroy(values);
}

TEST_F(BoolEncTest, BooleansAndUnencodedKinds) {
    node_ptr flag = boolean("flag", STT_FROZEN_VAR);
    // An unbounded integer has no finite set of values to spread over bits, so its encoding stays
    // null.
    node_ptr counter = declare("counter", SymbType_create(env, SYMB_TYPE_INTEGER, nullptr));
    commit_model();
    EXPECT_FALSE(BoolEnc_is_var_scalar(bool_enc, flag));
    NodeList_ptr bits = BoolEnc_get_var_bits(bool_enc, flag);
    // A Boolean variable is not split into bits, yet the answer is an empty list that still has to
    // be destroyed.
    EXPECT_EQ(NodeList_get_length(bits), 0);
    NodeList_destroy(bits);
    EXPECT_EQ(BoolEnc_get_var_encoding(bool_enc, counter), nullptr);
    // The answer is true although the encoding is null, so being scalar does not promise that a
    // variable has been encoded.
    EXPECT_TRUE(BoolEnc_is_var_scalar(bool_enc, counter));
}

TEST_F(BoolEncTest, ValueSetsAreEncodedOverDeterminisationBits) {
    commit_model();
    Set_t bits = Set_MakeEmpty();
    node_ptr values = list({name("a"), name("b"), name("c")});
    // The set is passed by address because the call adds to it the determinisation bits it uses.
    node_ptr tree = BoolEnc_get_values_bool_encoding(bool_enc, values, &bits);
    free_list(nodes, values);
    ASSERT_EQ(node_get_type(tree), IFTHENELSE);
    // The tested bit is the condition of the outermost choice, and the car of a BIT node is the
    // variable it belongs to.
    node_ptr top = car(car(tree));
    ASSERT_EQ(node_get_type(top), BIT);
    node_ptr det = car(top);
    // Only the prefix of the generated name is checked; rfind from position 0 can match nowhere
    // but at the start.
    EXPECT_EQ(text(det).rfind("__det_", 0), 0u);
    EXPECT_EQ(Set_GiveCardinality(bits), 2);
    EXPECT_TRUE(Set_IsMember(bits, bit(det, 1)) && Set_IsMember(bits, bit(det, 0)));
    // The tree has the shape of a three-valued enumeration with a, b, c in the places of v0, v1,
    // v2: b hangs on the top bit, and bit 0 parts c from a.
    EXPECT_EQ(tree, find(IFTHENELSE, find(COLON, bit(det, 1), name("b")),
                         find(IFTHENELSE, find(COLON, bit(det, 0), name("c")), name("a"))));
    Set_ReleaseSet(bits);
    // The Boolean range is chosen by the determinisation variable itself.
    bits = Set_MakeEmpty();
    tree = BoolEnc_get_values_bool_encoding(bool_enc, ExprMgr_boolean_range(exprs), &bits);
    ASSERT_EQ(node_get_type(tree), IFTHENELSE);
    det = car(car(tree));
    // The condition is a plain variable name here, where the three values above had a BIT node.
    EXPECT_EQ(node_get_type(det), DOT);
    EXPECT_EQ(tree, find(IFTHENELSE, find(COLON, det, ExprMgr_true(exprs)), ExprMgr_false(exprs)));
    EXPECT_EQ(Set_GiveCardinality(bits), 1);
    Set_ReleaseSet(bits);
}

// The bits of a tree in the order a walk down its then branches first meets them, found here by
// a walk of the test's own.
void walk_bits(node_ptr tree, std::vector<node_ptr>& bits) {
    // A leaf ends the walk, and so does null, which is what a variable without an encoding has for
    // a tree.
    if (tree == nullptr || node_get_type(tree) != IFTHENELSE) {
        return;
    }
    node_ptr bit = car(car(tree));
    // A bit can occur under both branches, as bit 0 does in the tree of four values, and must be
    // listed once. Searching the vector keeps the order of first meeting, which a sorted set would
    // lose.
    if (std::find(bits.begin(), bits.end(), bit) == bits.end()) {
        bits.push_back(bit);
    }
    walk_bits(cdr(car(tree)), bits);
    walk_bits(cdr(tree), bits);
}

// Asked again, after the lists handed out were changed and freed, and after the layer was removed
// and committed again, the bits are those of the variable's tree.
TEST_F(BoolEncTest, BitsOfATreeAreItsWalkEveryTimeTheyAreAsked) {
    std::vector<node_ptr> vars;
    // The pair 16 and 17 straddles the step from four to five bits, and 100 values need seven.
    for (int count : {2, 3, 5, 16, 17, 100}) {
        vars.push_back(enumeration(("t" + std::to_string(count)).c_str(), count));
    }
    commit_model();
    // The second round runs after the layer was removed and committed again, so bits kept from the
    // first life of the layer must not be lost or doubled.
    for (int round = 0; round < 2; ++round) {
        for (node_ptr var : vars) {
            std::vector<node_ptr> expected;
            walk_bits(BoolEnc_get_var_encoding(bool_enc, var), expected);
            // Without this check an encoding that went missing would walk to nothing and agree
            // with an empty list.
            ASSERT_FALSE(expected.empty());
            // Each list is changed and freed before the next is asked for. Were it shared with the
            // encoding, the second answer would show the appended variable.
            for (int ask = 0; ask < 3; ++ask) {
                NodeList_ptr bits = BoolEnc_get_var_bits(bool_enc, var);
                EXPECT_EQ(elements(bits), expected) << text(var) << " " << ask;
                // The caller owns the list it is given.
                NodeList_append(bits, var);
                NodeList_destroy(bits);
            }
        }
        BaseEnc_remove_layer(BASE_ENC(bool_enc), "model");
        // Once the layer is gone the answer is an empty list, not null, and the caller destroys it
        // as before.
        for (node_ptr var : vars) {
            NodeList_ptr bits = BoolEnc_get_var_bits(bool_enc, var);
            EXPECT_TRUE(elements(bits).empty()) << text(var);
            NodeList_destroy(bits);
        }
        BaseEnc_commit_layer(BASE_ENC(bool_enc), "model");
    }
}

TEST_F(BoolEncTest, CompanionLayersAreSharedAndRemovedByTheirLastOwner) {
    node_ptr e = enumeration("e", 3);
    EXPECT_STREQ(BoolEnc_scalar_layer_to_bool_layer(commit_model(), "model"), "model_bool");
    // This compares addresses: the same string must be handed out on each call.
    EXPECT_EQ(BoolEnc_scalar_layer_to_bool_layer(bool_enc, "model"),
              BoolEnc_scalar_layer_to_bool_layer(bool_enc, "model"));
    BoolEnc_ptr second = BoolEnc_create(st);
    BaseEnc_commit_layer(BASE_ENC(second), "model");
    // Both encodings work over the one companion layer, so the variable has the same tree, node
    // for node, in each.
    EXPECT_EQ(BoolEnc_get_var_encoding(second, e), BoolEnc_get_var_encoding(bool_enc, e));
    EXPECT_FALSE(BoolEnc_is_var_scalar(second, bit(e, 0)));
    array_t* names = BaseEnc_get_committed_layer_names(BASE_ENC(second));
    // Committing the model layer also commits its companion, right after it, which makes two
    // names.
    ASSERT_EQ(array_n(names), 2);
    EXPECT_STREQ(array_fetch(const char*, names, 0), "model");
    EXPECT_STREQ(array_fetch(const char*, names, 1), "model_bool");

    // The first owner forgets the variable and its bits, but the companion layer stays in the
    // symbol table because the second encoding still uses it.
    BaseEnc_remove_layer(BASE_ENC(bool_enc), "model");
    EXPECT_NE(SymbTable_get_layer(st, "model_bool"), nullptr);
    EXPECT_EQ(BoolEnc_get_var_encoding(bool_enc, e), nullptr);
    EXPECT_EQ(BoolEnc_get_var_encoding(bool_enc, bit(e, 1)), nullptr);
    EXPECT_FALSE(BaseEnc_layer_occurs(BASE_ENC(bool_enc), "model_bool"));
    // Now no encoding uses the companion layer, so it leaves the symbol table.
    BaseEnc_remove_layer(BASE_ENC(second), "model");
    EXPECT_EQ(SymbTable_get_layer(st, "model_bool"), nullptr);

    // Destroying the last owner removes the layer; the last encoding takes the shared keys.
    BaseEnc_commit_layer(BASE_ENC(second), "model");
    EXPECT_NE(SymbTable_get_layer(st, "model_bool"), nullptr);
    // Here the layer was not removed beforehand, so destroying the encoding has to let go of it.
    BoolEnc_destroy(second);
    EXPECT_EQ(SymbTable_get_layer(st, "model_bool"), nullptr);
    // The shared keys are still there because bool_enc is alive, even though it has no layer
    // committed any more.
    EXPECT_TRUE(BrannocEnv_has_value(env, "bool_enc_counter"));
    BoolEnc_destroy(bool_enc);
    // Keeps TearDown from destroying the encoding a second time.
    bool_enc = nullptr;
    for (const char* key : {"bool_enc_counter", "bool_enc_owned_layers", "bool_enc_boolean_type"}) {
        EXPECT_FALSE(BrannocEnv_has_value(env, key)) << key;
    }
}

TEST_F(BoolEncTest, ArraysAndWordArraysAtRemoval) {
    SymbType_ptr boolean_type = SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr);
    declare("a", SymbType_create_array(boolean_type, 0, 1));
    declare("m",
            SymbType_create(env, SYMB_TYPE_WORDARRAY,
                            find(CONS, num(2), (node_ptr)SymbTablePkg_unsigned_word_type(env, 4))));
    commit_model();
    // Drops the messages gathered so far, so the text compared below comes from the removal alone.
    take_errors();
    BaseEnc_remove_layer(BASE_ENC(bool_enc), "model");
    // One message is expected, for the word array; the plain array of Booleans goes without any.
    EXPECT_EQ(take_errors(), "Unable to booleanize WordArrays.\n");
    // The message does not cut the removal short: the companion layer is gone as well.
    EXPECT_EQ(SymbTable_get_layer(st, "model_bool"), nullptr);
}

TEST(BoolEncNames, BoolLayerNames) {
    // The suffix alone is no companion name; at least one character has to stand before it.
    EXPECT_FALSE(BoolEnc_is_bool_layer("_bool"));
    EXPECT_TRUE(BoolEnc_is_bool_layer("m_bool"));
    EXPECT_FALSE(BoolEnc_is_bool_layer("model"));
    EXPECT_FALSE(BoolEnc_is_bool_layer("m_boo"));
}

} // namespace
