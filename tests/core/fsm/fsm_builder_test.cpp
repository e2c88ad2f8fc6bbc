// The machine builder: clusters of a transition relation, the transition variable order and its
// file, fairness lists, refusals, and the environment's builder.

#include "tests/core/fsm/fsm_env.h"

#include "core/utils/entry_points.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// A stand-in identifier-list reader that records what it is asked.
struct FakeIdReader {
    // The entry points are plain function pointers, so their lambdas cannot capture anything and
    // the state has to be static. It outlives a test, so the test that installs the reader sets or
    // clears each member first.
    static std::vector<std::string> calls;
    static NodeList_ptr ids;
    static bool fail;
    // The error manager of the running test, needed only when fail is set.
    static ErrorMgr_ptr errors;

    static ParserEntryPoints entry_points() {
        // Starts from a copy of the current table, so entries other than the four replaced here
        // keep their values.
        ParserEntryPoints ep = EntryPoints_parser();
        ep.ParserIdList_create = [](BrannocEnv_ptr) {
            calls.push_back("create");
            // The address only serves as a non-null handle; none of the fake functions looks
            // behind it.
            return (ParserIdList_ptr)&calls;
        };
        ep.ParserIdList_parse_from_file = [](ParserIdList_ptr, FILE* file) {
            // Recorded before the failure branch, so a failing read still shows up as "parse". A
            // null file gets its own word and would break the expected sequence.
            calls.push_back(file != nullptr ? "parse" : "parse nothing");
            if (fail) {
                // Reporting does not return here: control leaves the reader through the error
                // manager's jump.
                ErrorMgr_rpterr(errors, "bad identifier list");
            }
        };
        ep.ParserIdList_get_id_list = [](ParserIdList_ptr) {
            calls.push_back("list");
            // Hands out the test's own list. The destroy entry below only records its call, so the
            // test frees the list itself.
            return ids;
        };
        ep.ParserIdList_destroy = [](ParserIdList_ptr) { calls.push_back("destroy"); };
        return ep;
    }
};

std::vector<std::string> FakeIdReader::calls;
NodeList_ptr FakeIdReader::ids = nullptr;
bool FakeIdReader::fail = false;
ErrorMgr_ptr FakeIdReader::errors = nullptr;

// Adds helpers that turn cluster lists into vectors of diagrams. BDDs are canonical within one
// manager, so comparing the pointers in two vectors compares the relations and their order.
class FsmBuilderTest : public FsmEnv {
protected:
    // Removes the temporary order file, if one was made, even when an assertion ended the test
    // early.
    void TearDown() override {
        if (!order_file.empty()) {
            unlink(order_file.c_str());
        }
        FsmEnv::TearDown();
    }

public:
    std::vector<bdd_ptr> clusters_of(ClusterList_ptr list) {
        std::vector<bdd_ptr> result;
        for (ClusterListIterator_ptr it = ClusterList_begin(list); !ClusterListIterator_is_end(it);
             it = ClusterListIterator_next(it)) {
            // The diagrams go through keep because callers destroy the cluster list and go on
            // using the vector.
            result.push_back(keep(Cluster_get_trans(ClusterList_get_cluster(list, it))));
        }
        return result;
    }
    std::vector<bdd_ptr> clusterize(node_ptr expr) {
        ClusterList_ptr list = FsmBuilder_clusterize_expr(builder, bdd_enc, expr);
        std::vector<bdd_ptr> result = clusters_of(list);
        ClusterList_destroy(list);
        return result;
    }
    std::vector<bdd_ptr> relation_clusters(BddFsm_ptr fsm) {
        // The list obtained from the transition relation belongs to the caller, who destroys it
        // once the diagrams are collected.
        ClusterList_ptr list = BddTrans_get_clusterlist(BddFsm_get_trans(fsm));
        std::vector<bdd_ptr> result = clusters_of(list);
        ClusterList_destroy(list);
        return result;
    }
    bdd_ptr yes() { return keep(bdd_true(dd)); }
    std::string make_order_file(const std::string& text) {
        // mkstemp overwrites the six X characters in place, so this must be a writable array and
        // not a pointer to a literal.
        char path[] = "/tmp/fsm_builder_order_XXXXXX";
        int fd = mkstemp(path);
        EXPECT_GE(fd, 0);
        EXPECT_EQ((ssize_t)text.size(), write(fd, text.data(), text.size()));
        close(fd);
        order_file = path;
        return order_file;
    }

    // Empty until make_order_file runs. It holds a single path, so a test should make at most one
    // file.
    std::string order_file;
};

TEST_F(FsmBuilderTest, TheEnvironmentHasABuilderAndTheClusterEntryPoints) {
    EXPECT_NE(nullptr, builder);
    ClusterEntryPoints& clusters = EntryPoints_cluster();
    EXPECT_EQ(&ClusterList_create, clusters.ClusterList_create);
    EXPECT_EQ(&Cluster_create, clusters.Cluster_create);
    EXPECT_EQ(&Cluster_set_trans, clusters.Cluster_set_trans);
    EXPECT_EQ(&ClusterList_append_cluster, clusters.ClusterList_append_cluster);
    EXPECT_EQ(&ClusterList_print_short_info, clusters.ClusterList_print_short_info);
    EXPECT_EQ(&ClusterList_destroy, clusters.ClusterList_destroy);
    // A second builder, separate from the environment's, so destroying it leaves the fixture's
    // builder alone.
    FsmBuilder_ptr own = FsmBuilder_create(env);
    ASSERT_NE(nullptr, own);
    FsmBuilder_destroy(own);
}

TEST_F(FsmBuilderTest, ATrueRelationIsOneTrueCluster) {
    ASSERT_NO_FATAL_FAILURE(load("MODULE main VAR x : boolean;\n"));
    // The model has no transition constraint, yet each partitioning method must give a list with
    // one TRUE cluster and not an empty list.
    for (TransType type : {TRANS_TYPE_MONOLITHIC, TRANS_TYPE_THRESHOLD, TRANS_TYPE_IWLS95CP}) {
        EXPECT_EQ(std::vector<bdd_ptr>{yes()}, relation_clusters(bdd_fsm(scalar_fsm(), type)))
            << type;
    }
    EXPECT_EQ(std::vector<bdd_ptr>{yes()}, clusterize(ExprMgr_true(exprs)));
    // Conjuncts that are all TRUE still give one cluster.
    node_ptr tautology = parse("x | !x");
    std::string log = logged([&] {
        set_verbose_level(opts, 3);
        EXPECT_EQ(std::vector<bdd_ptr>{yes()}, clusterize(find(AND, tautology, parse("!x | x"))));
        set_verbose_level(opts, 0);
    });
    // The whole log is compared: two TRUE conjuncts go in, but only one cluster is announced.
    EXPECT_EQ("FsmBuilder: created cluster for expression: True\n", log);
}

TEST_F(FsmBuilderTest, ARepeatedConjunctIsOneCluster) {
    ASSERT_NO_FATAL_FAILURE(load("MODULE main VAR x : boolean; y : boolean;\n"
                                 "ASSIGN next(x) := y;\n"
                                 "TRANS next(x) = y\n"));
    // Both options influence how clusters are formed, so they are set before the machine is built.
    unset_affinity(opts);
    set_conj_part_threshold(opts, 1);
    // The assignment's equation and the constraint have the same diagram.
    EXPECT_EQ(std::vector<bdd_ptr>{to_bdd("next(x) = y")},
              relation_clusters(bdd_fsm(scalar_fsm())));
    node_ptr same = parse("next(y) = x");
    node_ptr other = parse("next(x) -> y");
    node_ptr twice = find(AND, same, find(AND, other, same));
    // Three conjuncts same, other, same give two clusters: the first occurrence fixes the position
    // and the later one disappears.
    EXPECT_EQ((std::vector<bdd_ptr>{to_bdd(same), to_bdd(other)}), clusterize(twice));
    // x = next(y) is a different expression from next(y) = x but has the same diagram, so
    // duplicates are recognised by BDD and not by node.
    node_ptr equal = find(AND, same, find(AND, other, parse("x = next(y)")));
    EXPECT_EQ((std::vector<bdd_ptr>{to_bdd(same), to_bdd(other)}), clusterize(equal));
}

TEST_F(FsmBuilderTest, JusticeIteratesInReverseOrder) {
    ASSERT_NO_FATAL_FAILURE(load("MODULE main VAR p1 : boolean; p2 : boolean;\n"
                                 "JUSTICE p1\nJUSTICE p2\n"));
    JusticeList_ptr justice = BddFsm_get_justice(bdd_fsm(scalar_fsm()));
    std::vector<bdd_ptr> order;
    for (FairnessListIterator_ptr it = FairnessList_begin(justice);
         !FairnessListIterator_is_end(it); it = FairnessListIterator_next(it)) {
        order.push_back(keep(JusticeList_get_p(justice, it)));
    }
    // Declared as p1, p2 but visited as p2, p1. Code that pairs constraints with their
    // declarations by position has to allow for this.
    EXPECT_EQ((std::vector<bdd_ptr>{to_bdd("p2"), to_bdd("p1")}), order);
}

TEST_F(FsmBuilderTest, AMissingTransOrderFileEndsTheBuild) {
    ASSERT_NO_FATAL_FAILURE(load("MODULE main VAR x : boolean;\n"));
    SexpFsm_ptr sexp = scalar_fsm();
    // The scalar machine is built before the option is set, so the error can only come from
    // building the BDD machine, which opens the file.
    ASSERT_TRUE(set_trans_order_file(opts, "/nonexistent/trans.ord"));
    std::string reported = error_of([&] { bdd_fsm(sexp); });
    EXPECT_EQ("While opening the specified trans ordering file:\n"
              "Error: file '/nonexistent/trans.ord' not found.\n",
              reported.substr(0, reported.find("not found.\n") + 11));
    reset_trans_order_file(opts);
}

TEST_F(FsmBuilderTest, TheTransOrderFileIsReadByTheIdentifierListReader) {
    ASSERT_NO_FATAL_FAILURE(load("MODULE main VAR x : boolean; y : boolean;\n"
                                 "ASSIGN next(x) := !x; next(y) := x;\n"));
    SexpFsm_ptr sexp = scalar_fsm();
    // This is a copy of the table, while the next line assigns through the reference. The copy is
    // put back once both reads are done.
    ParserEntryPoints saved = EntryPoints_parser();
    EntryPoints_parser() = FakeIdReader::entry_points();
    FakeIdReader::calls.clear();
    FakeIdReader::ids = NodeList_create();
    // Only y is listed although the model also has x, so the build has to cope with an order that
    // names some of the variables.
    NodeList_append(FakeIdReader::ids, qname("y"));
    FakeIdReader::errors = errors;
    FakeIdReader::fail = false;
    std::string path = make_order_file("y\n");
    ASSERT_TRUE(set_trans_order_file(opts, path.c_str()));
    std::string log = logged([&] {
        set_verbose_level(opts, 2);
        bdd_fsm(sexp);
        set_verbose_level(opts, 0);
    });
    EXPECT_NE(std::string::npos,
              log.find("Reading the trans variable ordering from file '" + path + "'\n"))
        << log;
    // The exact sequence matters: the identifiers are fetched after parsing and before the reader
    // is destroyed.
    EXPECT_EQ((std::vector<std::string>{"create", "parse", "list", "destroy"}),
              FakeIdReader::calls);
    // A list the reader cannot read ends the build through the error manager.
    FakeIdReader::calls.clear();
    FakeIdReader::fail = true;
    std::string reported = error_of([&] { bdd_fsm(sexp); });
    EXPECT_NE(std::string::npos, reported.find("bad identifier list")) << reported;
    // After a failed parse no list is requested, but the reader is still destroyed, so the error
    // path releases it too.
    EXPECT_EQ((std::vector<std::string>{"create", "parse", "destroy"}), FakeIdReader::calls);
    NodeList_destroy(FakeIdReader::ids);
    EntryPoints_parser() = saved;
    reset_trans_order_file(opts);

    // With the option reset the same machine takes its order from the encoder, so the file is used
    // only while the option is set.
    log = logged([&] {
        set_verbose_level(opts, 2);
        bdd_fsm(sexp);
        set_verbose_level(opts, 0);
    });
    EXPECT_NE(std::string::npos,
              log.find("Reading the trans variable ordering from the BDD encoder\n"))
        << log;
}

// Until the identifier-list reader is registered, an order file cannot be read.
TEST_F(FsmBuilderTest, WithoutTheReaderAnOrderFileIsAWiringFault) {
    ASSERT_NO_FATAL_FAILURE(load("MODULE main VAR x : boolean;\n"));
    SexpFsm_ptr sexp = scalar_fsm();
    std::string path = make_order_file("x\n");
    ASSERT_TRUE(set_trans_order_file(opts, path.c_str()));
    ParserEntryPoints saved = EntryPoints_parser();
    // Clearing this one entry is enough, because creating the reader is the first call made to it.
    // The file itself exists, so the missing-file error cannot come first.
    EntryPoints_parser().ParserIdList_create = nullptr;
    EXPECT_LIBRARY_DEATH(*this, bdd_fsm(sexp), 4,
                         "entry point ParserIdList_create is not registered");
    EntryPoints_parser() = saved;
    reset_trans_order_file(opts);
}

TEST_F(FsmBuilderTest, BddMachinesRefuseInfiniteVariablesAndFunctions) {
    struct Row {
        const char* model;
        const char* message;
    } rows[] = {
        {"MODULE main VAR n : integer; x : boolean;\n",
         "Impossible to build a BDD FSM with infinite precision variables"},
        {"MODULE main VAR x : boolean; FUN f : boolean -> boolean;\n",
         "Impossible to build a BDD FSM with uninterpreted functions"},
    };
    for (const Row& row : rows) {
        ASSERT_NO_FATAL_FAILURE(load_uncommitted(row.model));
        // Building the scalar machine lies outside error_of: it must succeed, and the refusal
        // belongs to the BDD step alone. The Boolean x in each model does not prevent it.
        SexpFsm_ptr sexp = scalar_fsm();
        std::string reported = error_of([&] { bdd_fsm(sexp); });
        EXPECT_NE(std::string::npos, reported.find(row.message)) << reported;
        // Clears the loaded model so that the next row can load its own into the same fixture.
        reset();
    }
}

} // namespace
