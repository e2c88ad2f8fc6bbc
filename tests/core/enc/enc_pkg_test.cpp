// The global encodings: creation once per environment, the first variable order from a file, the
// options or the static heuristics, and destruction. The BDD encoding itself is a stand-in that
// records what it was given.

#include "tests/core/enc/enc_env.h"

#include "core/enc/OrdGroups.h"
#include "core/enc/base/BoolEncClient.h"
#include "core/enc/be/BeEnc.h"
#include "core/enc/enc_pkg.h"
#include "core/opt/opt.h"
#include "core/set/set.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"
#include "tests/support/captured_file.h"

#include <fstream>
#include <unistd.h>

namespace {

struct FakeBddEnc {
    SymbTable_ptr table;
    BoolEnc_ptr bool_enc;
    VarsHandler_ptr vars_handler;
    OrdGroups_ptr groups;
};

// These counters live outside the fixture and last from test to test, so SetUp puts them back to
// zero.
int created = 0;
int destroyed = 0;
int cleaned = 0;
// Valid only until fake_destroy frees the record; it is not set to null then.
FakeBddEnc* last_created = nullptr;

BddEnc_ptr fake_create(SymbTable_ptr table, BoolEnc_ptr bool_enc, VarsHandler_ptr vars_handler,
                       OrdGroups_ptr groups) {
    ++created;
    last_created = new FakeBddEnc{table, bool_enc, vars_handler, groups};
    return (BddEnc_ptr)last_created;
}

// Whether the BE encoding was still there when the BDD encoding went.
bool be_encoding_outlived_bdd = false;
// The destroy function receives just the encoding, so the environment it has to question is
// reached through this global, set in SetUp.
BrannocEnv_ptr current_env = nullptr;

void fake_destroy(BddEnc_ptr enc) {
    ++destroyed;
    // This must be looked up at the moment of destruction, because by the end of
    // Enc_quit_encodings the BE encoding is gone too.
    be_encoding_outlived_bdd =
        current_env != nullptr && BrannocEnv_has_value(current_env, ENV_BE_ENCODER);
    auto fake = (FakeBddEnc*)enc;
    // The groups were handed over at creation, so they are freed here with the record.
    OrdGroups_destroy(fake->groups);
    delete fake;
}

void fake_clean(BddEnc_ptr) {
    ++cleaned;
}

// The predicate clusters of the static order: every variable given is in one cluster.
Set_t cluster = nullptr;
SymbTable_ptr fake_hierarchy_table(FlatHierarchy_ptr hierarchy) {
    // The tests store the symbol table itself as the flat hierarchy, so casting it back is all
    // that is needed.
    return (SymbTable_ptr)hierarchy;
}
PredicateExtractor_ptr fake_extractor(SymbTable_ptr, bool) {
    return (PredicateExtractor_ptr)&cluster;
}
void compute_nothing(PredicateExtractor_ptr, FlatHierarchy_ptr) {}
Set_t fake_cluster(PredicateExtractor_ptr, node_ptr var) {
    // A variable outside the cluster gets null, meaning that no predicate ties it to others.
    return Set_IsMember(cluster, var) ? cluster : nullptr;
}
// A cluster of variables that are no candidates.
Set_t stray_cluster(PredicateExtractor_ptr, node_ptr) {
    return cluster;
}
void destroy_nothing(PredicateExtractor_ptr) {}
// Enumerations, words and Booleans count as encodable; the last two arguments play no part.
bool finite_scalars(SymbTable_ptr table, node_ptr var, bool, hash_ptr) {
    SymbType_ptr type = SymbTable_get_var_type(table, var);
    return SymbType_is_enum(type) || SymbType_is_word(type) || SymbType_is_boolean(type);
}

class EncPkgTest : public EncEnv {
protected:
    void SetUp() override {
        EncEnv::SetUp();
        StreamMgr_set_output_stream(streams, output_file.release());
        DdEncEntryPoints& entries = EntryPoints_dd_enc();
        entries.BddEnc_create = fake_create;
        entries.BddEnc_destroy = fake_destroy;
        entries.BddEnc_clean_evaluation_cache = fake_clean;
        CompileEntryPoints& compile = EntryPoints_compile();
        compile.FlatHierarchy_get_symb_table = fake_hierarchy_table;
        compile.PredicateExtractor_create = fake_extractor;
        compile.PredicateExtractor_compute_preds_from_hierarchy = compute_nothing;
        compile.PredicateExtractor_get_var_cluster = fake_cluster;
        compile.PredicateExtractor_destroy = destroy_nothing;
        compile.Compile_is_expr_booleanizable = finite_scalars;
        created = destroyed = cleaned = 0;
        last_created = nullptr;
        current_env = env;
    }
    void TearDown() override {
        // The stored value is really the symbol table, so it is taken out before the environment
        // is torn down and could treat it as a hierarchy.
        BrannocEnv_remove_value(env, ENV_FLAT_HIERARCHY);
        Set_ReleaseSet(cluster);
        cluster = nullptr;
        EncEnv::TearDown();
        DdEncEntryPoints& entries = EntryPoints_dd_enc();
        entries.BddEnc_create = nullptr;
        entries.BddEnc_destroy = nullptr;
        entries.BddEnc_clean_evaluation_cache = nullptr;
        CompileEntryPoints& compile = EntryPoints_compile();
        compile.FlatHierarchy_get_symb_table = nullptr;
        compile.PredicateExtractor_create = nullptr;
        compile.PredicateExtractor_compute_preds_from_hierarchy = nullptr;
        compile.PredicateExtractor_get_var_cluster = nullptr;
        compile.PredicateExtractor_destroy = nullptr;
        compile.Compile_is_expr_booleanizable = nullptr;
    }

public:
    // Returns what was printed since the last call. The write position gives the length, the text
    // is read back from the start, and the file is then cut to nothing. Rewinding before the cut
    // makes the next output start at 0 instead of leaving a gap.
    std::string take_output() {
        std::FILE* file = StreamMgr_get_output_stream(streams);
        std::fflush(file);
        long end = std::ftell(file);
        std::rewind(file);
        std::string result((size_t)end, '\0');
        result.resize(std::fread(&result[0], 1, result.size(), file));
        std::rewind(file);
        EXPECT_EQ(ftruncate(fileno(file), 0), 0);
        return result;
    }
    BoolEnc_ptr global_bool_enc() {
        return (BoolEnc_ptr)BrannocEnv_get_value(env, ENV_BOOL_ENCODER);
    }
    // To call this again within a test, run Enc_quit_encodings first; otherwise the old encoding
    // stays and the layer is committed to it a second time.
    void commit_model() {
        Enc_init_bool_encoding(env);
        BaseEnc_commit_layer(BASE_ENC(global_bool_enc()), "model");
    }
    // Copies the groups into vectors so that a whole order can be compared at once. It reads
    // last_created, so the encoding must not have been destroyed yet.
    std::vector<std::vector<node_ptr>> groups_given() {
        std::vector<std::vector<node_ptr>> result;
        OrdGroups_ptr groups = last_created->groups;
        for (int i = 0; i < OrdGroups_get_size(groups); ++i) {
            result.push_back(elements(OrdGroups_get_vars_in_group(groups, i)));
        }
        return result;
    }
    node_ptr bit(node_ptr var, int index) {
        return BoolEnc_make_var_bit(global_bool_enc(), var, index);
    }
    // A file of the text, removed with the fixture.
    std::string order_file(const std::string& text) {
        // An array and not a string literal, because mkstemp writes the chosen name over the six X
        // characters.
        char path[] = "/tmp/enc_pkg_testXXXXXX";
        int fd = mkstemp(path);
        EXPECT_GE(fd, 0);
        close(fd);
        // The temporary stream is closed at the end of this statement, so the text is on file
        // before the path is returned.
        std::ofstream(path) << text;
        files.push_back(path);
        return path;
    }
    // The destructor runs after TearDown, so the order files exist for as long as any encoding of
    // the test does.
    ~EncPkgTest() override {
        for (const std::string& file : files) {
            unlink(file.c_str());
        }
    }

    test_support::CapturedFile output_file;
    std::vector<std::string> files;
};

typedef std::vector<std::vector<node_ptr>> Groups;

TEST_F(EncPkgTest, TheStartUpFillsTheEntryPointsOfTheEncodings) {
    const DdEncEntryPoints& entries = EntryPoints_dd_enc();
    // These are compared as function addresses. SetUp does not assign any of them, so a match
    // shows that they were filled elsewhere before the test began.
    EXPECT_EQ(entries.add_free, add_free);
    EXPECT_EQ(entries.dd_autodyn_enable, dd_autodyn_enable);
    EXPECT_EQ(entries.dd_autodyn_disable, dd_autodyn_disable);
    EXPECT_EQ(entries.BaseEnc_get_symb_table, BaseEnc_get_symb_table);
    EXPECT_EQ(entries.BaseEnc_get_type_checker, BaseEnc_get_type_checker);
    EXPECT_EQ(entries.BoolEncClient_get_bool_enc, BoolEncClient_get_bool_enc);
    EXPECT_EQ(entries.BoolEnc_get_var_encoding, BoolEnc_get_var_encoding);
}

TEST_F(EncPkgTest, TheBooleanEncodingIsMadeOnce) {
    Enc_init_bool_encoding(env);
    BoolEnc_ptr first = global_bool_enc();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(BaseEnc_get_symb_table(BASE_ENC(first)), st);
    // The new encoding starts without layers; committing them is left to the caller.
    EXPECT_EQ(NodeList_get_length(BaseEnc_get_committed_layers(BASE_ENC(first))), 0);
    EXPECT_EQ(take_output(), "");
    Enc_init_bool_encoding(env);
    // A second start only warns: the first encoding stays registered, as the pointer check below
    // confirms.
    EXPECT_EQ(take_output(),
              "Warning: Boolean encoding already initialized for this environment\n");
    EXPECT_EQ(global_bool_enc(), first);
    Enc_quit_encodings(env);
    EXPECT_FALSE(BrannocEnv_has_value(env, ENV_BOOL_ENCODER));
}

TEST_F(EncPkgTest, TheBeEncodingIsMadeOnceAndGoesAfterTheBddEncoding) {
    node_ptr y = boolean("y");
    commit_model();
    Enc_init_be_encoding(env);
    auto be_enc = (BeEnc_ptr)BrannocEnv_get_value(env, ENV_BE_ENCODER);
    ASSERT_NE(be_enc, nullptr);
    EXPECT_EQ(BaseEnc_get_symb_table(BASE_ENC(be_enc)), st);
    EXPECT_EQ(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(be_enc)), global_bool_enc());
    EXPECT_EQ(NodeList_get_length(BaseEnc_get_committed_layers(BASE_ENC(be_enc))), 0);
    EXPECT_EQ(take_output(), "");
    Enc_init_be_encoding(env);
    EXPECT_EQ(take_output(), "Warning: BE encoding already initialized for this environment\n");
    EXPECT_EQ(BrannocEnv_get_value(env, ENV_BE_ENCODER), be_enc);
    // The BE encoding has its own list of layers, so the model must be committed here too before y
    // has a variable in it.
    BaseEnc_commit_layer(BASE_ENC(be_enc), "model");
    EXPECT_NE(BeEnc_name_to_untimed(be_enc, y), nullptr);

    // A BDD encoding is made just so that quitting has one to destroy and the order of destruction
    // can be seen.
    Enc_init_bdd_encoding(env, nullptr);
    Enc_quit_encodings(env);
    EXPECT_EQ(destroyed, 1);
    // The flag was recorded inside fake_destroy: the BE encoding was still registered while the
    // BDD encoding was being destroyed.
    EXPECT_TRUE(be_encoding_outlived_bdd);
    EXPECT_FALSE(BrannocEnv_has_value(env, ENV_BE_ENCODER));
    EXPECT_FALSE(BrannocEnv_has_value(env, ENV_BOOL_ENCODER));
}

TEST_F(EncPkgTest, TheBddEncodingTakesItsOrderFromTheGivenFile) {
    node_ptr x = enumeration("x", 4);
    node_ptr y = boolean("y");
    commit_model();
    std::string path = order_file("y\nx\n");
    Enc_init_bdd_encoding(env, path.c_str());
    ASSERT_EQ(created, 1);
    EXPECT_EQ(last_created->table, st);
    EXPECT_EQ(last_created->bool_enc, global_bool_enc());
    EXPECT_EQ(last_created->vars_handler, BrannocEnv_get_value(env, ENV_DD_VARS_HANDLER));
    // Each line of the file becomes one group. The line for x, which has four values, stands for
    // both of its bits, top bit first.
    EXPECT_EQ(groups_given(), (Groups{{y}, {bit(x, 1), bit(x, 0)}}));
    EXPECT_EQ(BrannocEnv_get_value(env, ENV_BDD_ENCODER), last_created);
    // The path given is also kept in the options as the input order file.
    EXPECT_STREQ(get_input_order_file(opts), path.c_str());

    // A second one is refused before anything is read.
    Enc_init_bdd_encoding(env, "/nonexistent/order");
    // The warning is the whole output although the path does not exist, and the stored path is
    // still the first one.
    EXPECT_EQ(take_output(), "Warning: BDD encoding already initialized for this environment\n");
    EXPECT_EQ(created, 1);
    EXPECT_STREQ(get_input_order_file(opts), path.c_str());

    EXPECT_EQ(Enc_clean_evaluation_cache(opts, (BddEnc_ptr)last_created), 0);
    EXPECT_EQ(cleaned, 1);
    Enc_quit_encodings(env);
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(BrannocEnv_has_value(env, ENV_BDD_ENCODER));
    EXPECT_FALSE(BrannocEnv_has_value(env, ENV_BOOL_ENCODER));
}

TEST_F(EncPkgTest, WithoutAFileTheOptionsChooseTheOrder) {
    node_ptr y = boolean("y");
    commit_model();
    // The order file option.
    std::string path = order_file("y\n");
    // With null as the path, the order file is taken from this option.
    set_option(OPT_INPUT_ORDER_FILE, path.c_str());
    Enc_init_bdd_encoding(env, nullptr);
    EXPECT_EQ(groups_given(), (Groups{{y}}));
    // Quitting also drops the Boolean encoding, which is why each part of this test commits the
    // model anew.
    Enc_quit_encodings(env);

    // No file and no heuristics: no groups.
    commit_model();
    // The option set in the first part has to be cleared, or its file would still supply an order.
    ASSERT_TRUE(reset_input_order_file(opts));
    Enc_init_bdd_encoding(env, "");
    EXPECT_EQ(groups_given(), Groups{});
    Enc_quit_encodings(env);

    // Heuristics without a flat model: a warning and no groups.
    commit_model();
    set_option(OPT_BDD_STATIC_ORDER_HEURISTICS, "basic");
    // Clears earlier messages so that the warning can be compared as a whole.
    take_errors();
    Enc_init_bdd_encoding(env, nullptr);
    EXPECT_EQ(groups_given(), Groups{});
    EXPECT_EQ(take_errors(),
              "Warning for addons writers: static BDD variables order heuristics is \n"
              "   set up but flatten hierarchy has not been constructed. Switch off\n"
              "   static order heuristics or provide the flatten hierarchy.\n"
              "   See docs on bdd_static_order_heuristics variable.\n");
    // One encoding per part: the warning does not keep the last one from being created.
    EXPECT_EQ(created, 3);
}

TEST_F(EncPkgTest, TheStaticOrderInterleavesTheBitsOfAClusterWhenAsked) {
    node_ptr u = word("u", 3);
    node_ptr v = word("v", 2);
    node_ptr i = boolean("i", STT_INPUT_VAR);
    commit_model();
    // The two words share a cluster while the input i stays outside it, so only their bits are
    // candidates for interleaving.
    cluster = Set_AddMember(Set_AddMember(Set_MakeEmpty(), u), v);
    BrannocEnv_set_value(env, ENV_FLAT_HIERARCHY, st);
    set_option(OPT_BDD_STATIC_ORDER_HEURISTICS, "basic");
    // In the orders ending in _bi the bits of the cluster are merged by index from the top: u has
    // bit 2 to itself, then come bit 1 of u and v, then bit 0 of both. In the others all bits of u
    // precede those of v. The input i comes first only when the order says inputs_before. Each bit
    // is a group of its own.
    struct Case {
        const char* order;
        Groups expected;
    } cases[] = {
        {"topological_bi", {{bit(u, 2)}, {bit(u, 1)}, {bit(v, 1)}, {bit(u, 0)}, {bit(v, 0)}, {i}}},
        {"topological", {{bit(u, 2)}, {bit(u, 1)}, {bit(u, 0)}, {bit(v, 1)}, {bit(v, 0)}, {i}}},
        {"inputs_before_bi",
         {{i}, {bit(u, 2)}, {bit(u, 1)}, {bit(v, 1)}, {bit(u, 0)}, {bit(v, 0)}}},
        {"inputs_after", {{bit(u, 2)}, {bit(u, 1)}, {bit(u, 0)}, {bit(v, 1)}, {bit(v, 0)}, {i}}},
    };
    for (const Case& c : cases) {
        set_option(OPT_VARS_ORDER_TYPE, c.order);
        Enc_init_bdd_encoding(env, nullptr);
        EXPECT_EQ(groups_given(), c.expected) << c.order;
        // Only the BDD encoding is taken out and destroyed, so the Boolean encoding and its layer
        // serve the next order. Were it left in place, the next start would be refused with a
        // warning.
        ENTRY_POINT(EntryPoints_dd_enc(), BddEnc_destroy)
        ((BddEnc_ptr)BrannocEnv_remove_value(env, ENV_BDD_ENCODER));
    }
}

TEST_F(EncPkgTest, AClusterWithoutCandidatesDoesNotStallTheStaticOrder) {
    node_ptr a = boolean("a");
    node_ptr b = boolean("b");
    commit_model();
    // The one member is a name that was never declared as a variable of the model.
    cluster = Set_AddMember(Set_MakeEmpty(), name("elsewhere"));
    EntryPoints_compile().PredicateExtractor_get_var_cluster = stray_cluster;
    BrannocEnv_set_value(env, ENV_FLAT_HIERARCHY, st);
    set_option(OPT_BDD_STATIC_ORDER_HEURISTICS, "basic");
    Enc_init_bdd_encoding(env, nullptr);
    // The cluster contributes nothing, yet both variables must still be placed, each in its own
    // group and in the order of declaration.
    EXPECT_EQ(groups_given(), (Groups{{a}, {b}}));
}

} // namespace
