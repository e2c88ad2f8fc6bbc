// Layers of the BDD encoding: levels of new variables, reuse of freed levels, the reshuffle a
// commit may need, and the variable order imposed, listed, written and read back.

#include "tests/core/enc/bdd/bdd_enc_env.h"

#include "core/enc/OrdGroups.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// Bits are not interleaved unless a test asks for it.
class BddEncLayersTest : public BddEncEnv {
protected:
    // The base class goes first, since the options changed here belong to its environment. With
    // "inputs_before" an input takes its level ahead of the state variables of its layer even if
    // declared after them, and the level numbers the tests expect rest on that.
    void SetUp() override {
        BddEncEnv::SetUp();
        set_option("vars_order_type", "inputs_before");
    }

public:
    // A layer made here has no place in the diagrams until commit is called with its name.
    SymbLayer_ptr new_layer(const char* name) {
        return SymbTable_create_layer(st, name, SYMB_LAYER_POS_BOTTOM);
    }
    void declare_state(SymbLayer_ptr in, const char* var, SymbType_ptr type) {
        SymbLayer_declare_state_var(in, qname(var), type);
    }
    void declare_input(SymbLayer_ptr in, const char* var, SymbType_ptr type) {
        SymbLayer_declare_input_var(in, qname(var), type);
    }
    // Removes the layer from both encodings and from the symbol table.
    void drop(const char* layer_name) {
        // The encodings let go of the layer first, while its symbols can still be looked up in the
        // table.
        remove(layer_name);
        SymbTable_remove_layer(st, SymbTable_get_layer(st, layer_name));
    }
    // "x" or "next(x)".
    int level_of(const std::string& var) {
        if (var.rfind("next(", 0) == 0) {
            // For "next(x)" the size is 7, so 7 - 6 = 1 character from position 5 gives the name.
            return level_of(find(NEXT, qname(var.substr(5, var.size() - 6))));
        }
        return level_of(qname(var));
    }
    int level_of(node_ptr var) {
        // An index stays with its variable for good, while the level is its present place in the
        // order and moves with a shuffle. The tests on order therefore compare levels.
        return dd_get_level_at_index(dd, BddEnc_get_var_index_from_name(bdd_enc, var));
    }
    // The freed index runs as "first+count" texts.
    std::string free_runs() {
        std::string result;
        NodeList_ptr runs = bdd_enc->free_index_runs;
        for (ListIter_ptr iter = NodeList_get_first_iter(runs); !ListIter_is_end(iter);
             iter = ListIter_get_next(iter)) {
            // Each run is a pair of first index and count: (1 . 3) stands for the indices 1, 2 and
            // 3 and is shown as "1+3".
            node_ptr run = NodeList_get_elem_at(runs, iter);
            result += (result.empty() ? "" : " ") + std::to_string(NODE_TO_INT(car(run))) + "+" +
                      std::to_string(NODE_TO_INT(cdr(run)));
        }
        return result;
    }
    // Encodings whose order groups want y before x; x committed alone.
    void commit_x_wanting_y_first() {
        // Groups rank in the order of their creation, so y comes before x although x is committed
        // first. A later commit of y then has to go above a variable already placed. Call this
        // before anything else in a test, since it puts new encodings in place of the current
        // ones.
        OrdGroups_ptr groups = OrdGroups_create();
        OrdGroups_add_variable(groups, qname("y"), OrdGroups_create_group(groups));
        OrdGroups_add_variable(groups, qname("x"), OrdGroups_create_group(groups));
        bool_enc = BoolEnc_create(st);
        bdd_enc = BddEnc_create(st, bool_enc, handler, groups);
        state_var("x", boolean());
        commit();
    }
    std::string ordering(bool dump_bits) {
        // With dump_bits each bit is listed, as in "u.1 u.0 i"; without it a variable appears
        // once, as in "u i". Next-state copies are in neither list. The list belongs to the
        // caller, which destroys it below.
        NodeList_ptr order = BddEnc_get_var_ordering(bdd_enc, dump_bits);
        std::string result;
        for (ListIter_ptr iter = NodeList_get_first_iter(order); !ListIter_is_end(iter);
             iter = ListIter_get_next(iter)) {
            result += (result.empty() ? "" : " ") + text(NodeList_get_elem_at(order, iter));
        }
        NodeList_destroy(order);
        return result;
    }
    NodeList_ptr names_list(std::initializer_list<node_ptr> names) {
        NodeList_ptr result = NodeList_create();
        for (node_ptr n : names) {
            NodeList_append(result, n);
        }
        return result;
    }
    // A file name of its own in the temporary directory, removed at the end of the test.
    std::string temp_path() {
        // mkstemp overwrites the X characters in place, so this must be a writable array and not a
        // string literal. It also creates the file, and since only the name is wanted, the
        // descriptor is closed at once.
        char path[] = "/tmp/bdd_enc_order_XXXXXX";
        int fd = mkstemp(path);
        EXPECT_GE(fd, 0);
        if (fd >= 0) {
            close(fd);
        }
        paths.push_back(path);
        return path;
    }
    void TearDown() override {
        for (const std::string& path : paths) {
            // The std:: is needed, as the plain name remove means the fixture's own method, which
            // drop uses on layers.
            std::remove(path.c_str());
        }
        BddEncEnv::TearDown();
    }
    std::vector<std::string> paths;
};

TEST_F(BddEncLayersTest, FirstVariableTakesLevelOneAndStateBitsTakeTwoLevels) {
    state_var("x", boolean());
    input_var("i", boolean());
    commit();
    // The input comes first and x takes two levels, itself and then its next copy. Level 0 belongs
    // to no variable, as the null name for index 0 below confirms.
    EXPECT_EQ(1, level_of("i"));
    EXPECT_EQ(2, level_of("x"));
    EXPECT_EQ(3, level_of("next(x)"));
    EXPECT_EQ(3, bdd_enc->max_used_level);
    EXPECT_EQ(qname("x"), BddEnc_get_var_name_from_index(
                              bdd_enc, BddEnc_get_var_index_from_name(bdd_enc, qname("x"))));
    EXPECT_EQ(nullptr, BddEnc_get_var_name_from_index(bdd_enc, 0));
    // An index can have a variable in the manager without standing for any bit of the model: 4095
    // passes although only levels 1 to 3 are in use.
    EXPECT_TRUE(BddEnc_has_var_at_index(bdd_enc, 4095));
    EXPECT_FALSE(BddEnc_has_var_at_index(bdd_enc, -1));
    // One Boolean state variable counts as 2, since its next copy is counted too.
    EXPECT_EQ(2, bdd_enc->state_var_count);
    EXPECT_EQ(1, bdd_enc->input_var_count);
}

TEST_F(BddEncLayersTest, RemovedLayerLevelsAreReusedByTheNextCommit) {
    commit();
    SymbLayer_ptr first = new_layer("first");
    // Four values take two bits, and each state bit takes two levels, so this layer fills the
    // levels 1 to 4.
    declare_state(first, "p", range(0, 3));
    commit("first");
    int used = bdd_enc->max_used_level;
    drop("first");
    EXPECT_NE("", free_runs());
    SymbLayer_ptr second = new_layer("second");
    // Four symbols need the same 2 * 2 = 4 levels, so the new variable fits the freed gap exactly:
    // the highest level stays where it was and no free run remains.
    declare_state(second, "q", symbols({"a", "b", "c", "d"}));
    set_option("verbose_level", "5");
    std::string log = logged([&] { commit("second"); });
    set_option("verbose_level", "0");
    EXPECT_NE(std::string::npos,
              log.find("BddEnc: removing gaps for reusing of 4 variables from level 1"))
        << log;
    EXPECT_EQ(used, bdd_enc->max_used_level);
    EXPECT_EQ("", free_runs());
}

// Freed runs that touch are never merged: a block that spans two of them takes its indices from
// both, and no run is left with a negative count.
TEST_F(BddEncLayersTest, BlockSpanningTwoFreedRunsTakesExactlyItsIndices) {
    commit();
    SymbLayer_ptr three = new_layer("three");
    // Input bits take one level each: t gets 1 to 3 and w, in the next layer, gets 4 and 5.
    declare_input(three, "t", range(0, 7));
    commit("three");
    SymbLayer_ptr two = new_layer("two");
    declare_input(two, "w", range(0, 3));
    commit("two");
    EXPECT_EQ(5, bdd_enc->max_used_level);
    // The drops leave the runs 1 to 3 and 4 to 5, which touch but stay separate entries, and that
    // is the state this test needs.
    drop("two");
    drop("three");
    EXPECT_EQ("1+3 4+2", free_runs());
    SymbLayer_ptr pair = new_layer("pair");
    declare_state(pair, "z", range(0, 3));
    commit("pair");
    // The four indices for z are 1, 2 and 3 from the first run and 4 from the second, which leaves
    // one index starting at 5.
    EXPECT_EQ("5+1", free_runs());
    EXPECT_EQ(5, bdd_enc->max_used_level);
    // The new bits work: their diagrams decode every value.
    bdd_ptr all = to_bdd("z = 0 | z = 1 | z = 2 | z = 3");
    EXPECT_TRUE(bdd_is_true(dd, all));
    // TRUE has 2 * 2 = 4 states over the two bits of z. Counting the next copies as well would
    // give 16.
    EXPECT_EQ(4.0, BddEnc_count_states_of_bdd(bdd_enc, keep(bdd_true(dd))));
}

TEST_F(BddEncLayersTest, CommitPlacingNewVariablesBeforeOldOnesReshuffles) {
    commit_x_wanting_y_first();
    EXPECT_EQ(1, level_of("x"));
    SymbLayer_ptr later = new_layer("later");
    declare_state(later, "y", boolean());
    set_option("verbose_level", "5");
    std::string log = logged([&] { commit("later"); });
    set_option("verbose_level", "0");
    EXPECT_NE(std::string::npos, log.find("BddEnc: Reshuffling layer 'later'...\n")) << log;
    // The variable x was at level 1, so it must have moved down to make room. Each next copy has
    // to stay directly below its own variable through the move.
    EXPECT_LT(level_of("y"), level_of("x"));
    EXPECT_EQ(level_of("y") + 1, level_of("next(y)"));
    EXPECT_EQ(level_of("x") + 1, level_of("next(x)"));
    // An explicit shuffle is no dynamic reordering.
    EXPECT_EQ(0, BddEnc_get_reordering_count(bdd_enc));
}

TEST_F(BddEncLayersTest, CommitAfterDynamicReorderingOnlyWarns) {
    commit_x_wanting_y_first();
    // Something to reorder, then a reordering.
    to_bdd("x <-> next(x)");
    dd_reorder(dd, REORDER_SIFT, 0);
    // Without a counted reordering the commit would reshuffle as in the test before, and the rest
    // would check nothing, so the test stops here.
    ASSERT_GT(BddEnc_get_reordering_count(bdd_enc), 0);
    SymbLayer_ptr later = new_layer("later");
    declare_state(later, "y", boolean());
    set_option("verbose_level", "1");
    std::string log = logged([&] { commit("later"); });
    set_option("verbose_level", "0");
    EXPECT_NE(std::string::npos,
              log.find("BddEnc: Warning:\nSkipping reshuffle as dynamic reordering occurred.\n"))
        << log;
    // The new variable stays below x, against the order the groups ask for, because the reshuffle
    // was skipped.
    EXPECT_GT(level_of("y"), level_of("x"));
    BddEnc_reset_reordering_count(bdd_enc);
    EXPECT_EQ(0, BddEnc_get_reordering_count(bdd_enc));
}

TEST_F(BddEncLayersTest, ImposingTheCurrentOrderChangesNothing) {
    state_var("x", boolean());
    state_var("y", boolean());
    commit();
    NodeList_ptr current = names_list({qname("x"), qname("y")});
    set_option("verbose_level", "6");
    std::string log = logged([&] { bdd_enc_shuffle_variables_order(bdd_enc, current); });
    set_option("verbose_level", "0");
    EXPECT_NE(std::string::npos, log.find("(No reordering was needed)\n")) << log;
    // y first: its next-state copy follows it, x comes after.
    NodeList_ptr swapped = names_list({qname("y")});
    bdd_enc_shuffle_variables_order(bdd_enc, swapped);
    EXPECT_EQ(1, level_of("y"));
    EXPECT_EQ(2, level_of("next(y)"));
    EXPECT_EQ(3, level_of("x"));
    EXPECT_EQ(0, BddEnc_get_reordering_count(bdd_enc));
    NodeList_destroy(current);
    NodeList_destroy(swapped);
}

TEST_F(BddEncLayersTest, WrittenOrderIsRestoredWhenForcedBackFromTheFile) {
    state_var("x", boolean());
    state_var("e", range(0, 3));
    input_var("i", boolean());
    frozen_var("u", word(2));
    commit();
    // The input leads although it was declared third; the others keep the order of their
    // declarations.
    EXPECT_EQ("i x e u", ordering(false));
    node_ptr e1 = bit(qname("e"), 1);
    node_ptr e0 = bit(qname("e"), 0);
    node_ptr u1 = bit(qname("u"), 1);
    node_ptr u0 = bit(qname("u"), 0);
    // A different order (the bits of a variable stay together), written with its bits.
    NodeList_ptr wanted = names_list({u1, u0, qname("i"), e1, e0, qname("x")});
    bdd_enc_shuffle_variables_order(bdd_enc, wanted);
    NodeList_destroy(wanted);
    std::string expected = ordering(true);
    // The next copy of x does not appear, although it has a level of its own.
    EXPECT_EQ("u.1 u.0 i e.1 e.0 x", expected);
    EXPECT_EQ("u i e x", ordering(false));
    std::string path = temp_path();
    EXPECT_EQ(0, BddEnc_write_var_ordering(bdd_enc, path.c_str(), true));
    // Writing to a named file also records that name as the output order file in the options.
    EXPECT_STREQ(path.c_str(), get_output_order_file(opts));
    std::ifstream in(path);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ("u.1\nu.0\ni\ne.1\ne.0\nx\n", written.str());
    // Back to the declaration order, then forced from the file.
    NodeList_ptr plain = names_list({qname("i"), qname("x"), e1, e0, u1, u0});
    bdd_enc_shuffle_variables_order(bdd_enc, plain);
    NodeList_destroy(plain);
    EXPECT_EQ("i x e.1 e.0 u.1 u.0", ordering(true));
    FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(nullptr, file);
    BddEnc_force_order_from_file(bdd_enc, file);
    std::fclose(file);
    EXPECT_EQ(expected, ordering(true));
    // The file names x alone, yet its next copy must have moved along with it.
    EXPECT_EQ(level_of("x") + 1, level_of("next(x)"));
}

TEST_F(BddEncLayersTest, OrderWrittenToTheOutputStreamLeavesTheOptionAlone) {
    state_var("x", boolean());
    state_var("u", word(3));
    commit();
    set_option("output_order_file", "kept.ord");
    // Empties the captured output, so that the comparisons below see nothing but the written
    // order.
    take_output();
    EXPECT_EQ(0, BddEnc_write_var_ordering(bdd_enc, nullptr, false));
    EXPECT_EQ("x\nu\n", take_output());
    EXPECT_EQ(0, BddEnc_write_var_ordering(bdd_enc, "", true));
    EXPECT_EQ("x\nu.2\nu.1\nu.0\n", take_output());
    EXPECT_STREQ("kept.ord", get_output_order_file(opts));
}

// The cubes of each kind stay the conjunctions of the variables encoded, read or not between
// commits, after a commit that puts new variables before old ones, and after layers with
// unread variables go.
TEST_F(BddEncLayersTest, CubesFollowTheVariablesOfEveryLayer) {
    commit_x_wanting_y_first();
    SymbLayer_ptr other_kinds = new_layer("other_kinds");
    declare_input(other_kinds, "i", boolean());
    SymbLayer_declare_frozen_var(other_kinds, qname("f"), boolean());
    commit("other_kinds");
    // The conjunction of the diagram variables of the names, "next(x)" for a next state.
    auto expected = [&](std::initializer_list<const char*> names) {
        bdd_ptr cube = keep(bdd_true(dd));
        for (const char* var : names) {
            // A diagram variable is made from an index, while level_of gives a level, so it has to
            // be turned back into the index. After a reshuffle the two differ.
            const int index = dd_get_index_at_level(dd, level_of(var));
            cube = keep(bdd_and(dd, cube, keep(bdd_new_var_with_index(dd, index))));
        }
        return cube;
    };
    // The input and frozen cubes are expected to be the same at each call, since the layers added
    // and dropped in between declare state variables alone.
    auto check = [&](std::initializer_list<const char*> state,
                     std::initializer_list<const char*> next, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(expected(state), keep(BddEnc_get_state_vars_cube(bdd_enc)));
        EXPECT_EQ(expected(next), keep(BddEnc_get_next_state_vars_cube(bdd_enc)));
        EXPECT_EQ(expected({"i"}), keep(BddEnc_get_input_vars_cube(bdd_enc)));
        EXPECT_EQ(expected({"f"}), keep(BddEnc_get_frozen_vars_cube(bdd_enc)));
    };
    check({"x"}, {"next(x)"}, "first commit");
    SymbLayer_ptr later = new_layer("later");
    declare_state(later, "y", boolean());
    for (int k = 0; k < 40; ++k) {
        declare_state(later, ("z" + std::to_string(k)).c_str(), boolean());
    }
    commit("later");
    // Guards the premise that the commit did put a new variable above an old one. No cube has been
    // read since that commit, nor is one read before the next layer arrives.
    ASSERT_LT(level_of("y"), level_of("x"));
    SymbLayer_ptr unread = new_layer("unread");
    declare_state(unread, "w", boolean());
    commit("unread");
    std::vector<std::string> names = {"x", "y", "w"};
    for (int k = 0; k < 40; ++k) {
        names.push_back("z" + std::to_string(k));
    }
    // Built by a loop of its own because the names are put together at run time, and expected
    // takes an initializer list. The order of the names does not matter, as a conjunction has one
    // diagram whatever order it is built in.
    bdd_ptr state = keep(bdd_true(dd));
    bdd_ptr next = keep(bdd_true(dd));
    for (const std::string& var : names) {
        const int index = dd_get_index_at_level(dd, level_of(var));
        const int next_index = dd_get_index_at_level(dd, level_of("next(" + var + ")"));
        state = keep(bdd_and(dd, state, keep(bdd_new_var_with_index(dd, index))));
        next = keep(bdd_and(dd, next, keep(bdd_new_var_with_index(dd, next_index))));
    }
    EXPECT_EQ(state, keep(BddEnc_get_state_vars_cube(bdd_enc)));
    EXPECT_EQ(next, keep(BddEnc_get_next_state_vars_cube(bdd_enc)));
    // Committed and dropped before any cube is read.
    SymbLayer_ptr gone = new_layer("gone");
    declare_state(gone, "g", boolean());
    commit("gone");
    // The variable g comes and goes between two reads, so the cubes must show no trace of it, nor
    // of w, y and the forty others once their layers are dropped.
    drop("gone");
    drop("unread");
    drop("later");
    check({"x"}, {"next(x)"}, "layers dropped");
}

TEST_F(BddEncLayersTest, WordsGetNoDiagramVariablesUnlessEncodedBitwise) {
    // The option has to be off before the commit, which is when variables get their places.
    set_option("bdd_encode_word_bits", "0");
    state_var("x", boolean());
    state_var("u", word(3));
    commit();
    // The two are x and its next copy. The three bits of u add nothing to the count, and the order
    // lists none of them.
    EXPECT_EQ(2, bdd_enc->state_var_count);
    EXPECT_EQ("x", ordering(true));
}

} // namespace
