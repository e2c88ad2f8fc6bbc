// The BDD machine on small models: layers and distances, totality and deadlocks with the machine
// check's exact report, the printed statistics, the cache and its families, products, fairness
// lists and the DOT dump.

#include "tests/core/fsm/fsm_env.h"

#include "core/enc/bdd/BddEnc.h"
#include "core/utils/output_stream.h"
#include "core/utils/stream_mgr.h"

namespace {

// The tests compare printed text as whole strings, so the lengths of the rules count: the machine
// check frames its report with 58 hashes, the fair-state and reachable-state commands with 70.
const std::string hashes58(58, '#');
const std::string hashes70(70, '#');

// Builds machines from small models and checks them against sets worked out by hand. Equal sets in
// one BDD manager share one node, so the tests compare BDD pointers with EXPECT_EQ and need no
// equivalence call.
class BddFsmTest : public FsmEnv {
public:
    // The model has to be loaded first, because the scalar machine and the encoding come from it.
    // Tests don't destroy the result themselves.
    BddFsm_ptr machine(const std::string& model, TransType type = TRANS_TYPE_THRESHOLD) {
        load(model);
        return bdd_fsm(scalar_fsm(), type);
    }
    // The result may be passed straight to a query or a comparison without a DdHeld. A list that
    // needs a reference of its own gets it through bdd_dup, as in the layer list further down.
    bdd_ptr expr(const std::string& text) { return to_bdd(text); }
    std::string warnings() { return take_errors(); }
    OStream_ptr out() { return StreamMgr_get_output_ostream(streams); }
    // A machine over the encoding with the given relation and justice sets, and TRUE elsewhere.
    BddFsm_ptr made(bdd_ptr relation, std::initializer_list<bdd_ptr> justice) {
        // The whole relation goes in as a single cluster. The three cubes below tell
        // BddTrans_create which variables are current state, input and next state.
        ClusterList_ptr clusters = ClusterList_create(dd);
        Cluster_ptr cluster = Cluster_create(dd);
        Cluster_set_trans(cluster, dd, relation);
        ClusterList_append_cluster(clusters, cluster);
        ClusterOptions_ptr options = ClusterOptions_create(opts);
        DdHeld state(dd, BddEnc_get_state_vars_cube(bdd_enc));
        DdHeld input(dd, BddEnc_get_input_vars_cube(bdd_enc));
        DdHeld next(dd, BddEnc_get_next_state_vars_cube(bdd_enc));
        BddTrans_ptr trans = BddTrans_create(dd, clusters, state.get(), input.get(), next.get(),
                                             TRANS_TYPE_MONOLITHIC, options);
        // The options and the cluster list stay with this function and are released here, while
        // trans and the two fairness lists go to BddFsm_create and are not released here.
        ClusterOptions_destroy(options);
        ClusterList_destroy(clusters);
        JusticeList_ptr fairness = JusticeList_create(dd);
        for (bdd_ptr p : justice) {
            JusticeList_append_p(fairness, p);
        }
        // One held TRUE serves for all three set arguments. TRUE excludes nothing, so what the
        // machine forbids comes from the relation and the justice sets alone.
        bdd_ptr yes = keep(bdd_true(dd));
        BddFsm_ptr fsm =
            BddFsm_create(bdd_enc, yes, yes, yes, trans, fairness, CompassionList_create(dd));
        // The lambda copies the pointer, so the clean-up still works after this function has
        // returned.
        owned.push_back([fsm] { BddFsm_destroy(fsm); });
        return fsm;
    }
};

// The contradiction x & !x leaves the initial set empty. Reachability must then count as finished
// with nothing found, and not as a failure or as still to be computed.
TEST_F(BddFsmTest, NoInitialStateMeansNoLayer) {
    BddFsm_ptr fsm = machine("MODULE main VAR x : boolean; INIT x & !x\n");
    // The warning comes from building the machine, before any query is made.
    EXPECT_EQ("\n********   WARNING   ********\n"
              "The initial states set of the finite state machine is empty.\n"
              "This might make results of model checking not trustable.\n"
              "******** END WARNING ********\n",
              warnings());
    // The two limits are steps and time, and -1 means no limit. True says that the layers are
    // complete, which holds at once here because there is nothing to expand.
    EXPECT_TRUE(BddFsm_expand_cached_reachable_states(fsm, -1, -1));
    bdd_ptr* layers = nullptr;
    // Starting from -1 shows that the 0 checked below was really written by the call.
    int count = -1;
    EXPECT_TRUE(BddFsm_get_cached_reachable_states(fsm, &layers, &count));
    EXPECT_EQ(0, count);
    DdHeld reachable(dd, BddFsm_get_reachable_states(fsm));
    EXPECT_TRUE(bdd_is_false(dd, reachable.get()));
    EXPECT_EQ(0, BddFsm_get_diameter(fsm));
    // Even distance 0 has no layer here, and the answer is the empty set.
    DdHeld ring(dd, BddFsm_get_reachable_states_at_distance(fsm, 0));
    EXPECT_TRUE(bdd_is_false(dd, ring.get()));
}

// The path is s0, then s1 for ever. The layers are {s0} and {s0, s1}, and a further step adds
// nothing. The diameter is the number of layers, so it is 2 although the farthest state is one
// step away.
TEST_F(BddFsmTest, LayersAndDistancesOfATwoStepMachine) {
    BddFsm_ptr fsm = machine("MODULE main VAR s : {s0, s1, s2};\n"
                             "ASSIGN init(s) := s0; next(s) := s1;\n");
    int diameter = -1;
    EXPECT_TRUE(BddFsm_compute_reachable(fsm, -1, -1, &diameter));
    EXPECT_EQ(2, diameter);
    bdd_ptr* layers = nullptr;
    int count = 0;
    BddFsm_get_cached_reachable_states(fsm, &layers, &count);
    ASSERT_EQ(2, count);
    // Layers are cumulative: layer 1 still contains s0. The states at distance 1 are layer 1
    // without layer 0, which leaves s1.
    EXPECT_EQ(expr("s = s0"), layers[0]);
    EXPECT_EQ(expr("s in {s0, s1}"), layers[1]);
    DdHeld first(dd, BddFsm_get_reachable_states_at_distance(fsm, 1));
    EXPECT_EQ(expr("s = s1"), first.get());
    // Valid distances are 0 and 1, so these are the nearest values outside on either side. Both
    // give the empty set.
    for (int beyond : {-1, 2}) {
        DdHeld none(dd, BddFsm_get_reachable_states_at_distance(fsm, beyond));
        EXPECT_TRUE(bdd_is_false(dd, none.get())) << beyond;
    }
    // Spread over two rings: no single distance holds it all.
    EXPECT_EQ(-1, BddFsm_get_distance_of_states(fsm, expr("s in {s0, s1}")));
    // The minimum asks for the first ring that meets the set, not for one that contains it. Ring 0
    // holds s0, so the answer is 0 where the plain distance is -1.
    EXPECT_EQ(0, BddFsm_get_minimum_distance_of_states(fsm, expr("s in {s0, s1}")));
    EXPECT_EQ(1, BddFsm_get_distance_of_states(fsm, expr("s = s1")));
    // s2 is never reached, so no ring meets it and the result is -1.
    EXPECT_EQ(-1, BddFsm_get_minimum_distance_of_states(fsm, expr("s = s2")));
    // Explicit reachable states stand before the layers.
    EXPECT_FALSE(BddFsm_has_cached_reachable_states(fsm));
    // This set disagrees with the layers on purpose, so that the getter's answer shows which
    // source it used. The diameter still comes from the two layers and stays 2.
    BddFsm_set_reachable_states(fsm, expr("s = s2"));
    EXPECT_TRUE(BddFsm_has_cached_reachable_states(fsm));
    DdHeld explicit_states(dd, BddFsm_get_reachable_states(fsm));
    EXPECT_EQ(expr("s = s2"), explicit_states.get());
    EXPECT_EQ(2, BddFsm_get_diameter(fsm));
}

// Compares the complete report and the complete warning text for each model, so a change of
// wording or line breaks in the check has to be repeated here.
TEST_F(BddFsmTest, TheMachineCheckReportsTotalityAndDeadlocks) {
    const std::string no_fair_state = "\n********   WARNING   ********\n"
                                      "Fair states set of the finite state machine is empty.\n"
                                      "This might make results of model checking not trustable.\n"
                                      "******** END WARNING ********\n";
    // use_reachable sets the option before the machine is built. compute_reachable completes the
    // layers before the check, whatever the option says.
    struct Row {
        const char* model;
        bool use_reachable;
        bool compute_reachable;
        std::string report;
        std::string warning;
    } rows[] = {
        {"MODULE main VAR x : boolean; ASSIGN next(x) := !x;\n", true, false,
         "\n" + hashes58 + "\nThe transition relation is total: No deadlock state exists\n" +
             hashes58 + "\n",
         ""},
        // x = 2 has no successor and is not reachable.
        {"MODULE main VAR x : 0..2; ASSIGN init(x) := 0;\n"
         "TRANS x = 2 -> FALSE\nTRANS x < 2 -> next(x) = 1 - x\n",
         true, false,
         "\n" + hashes58 +
             "\nThe transition relation is not total. A state without\n"
             "successors is:\nx = 2\n"
             "However, all the states without successors are\n"
             "non-reachable, so the machine is deadlock-free.\n" +
             hashes58 + "\n",
         ""},
        {"MODULE main VAR x : 0..2; ASSIGN init(x) := 0;\n"
         "TRANS x = 2 -> FALSE\nTRANS x < 2 -> next(x) = 1 - x\n",
         false, false,
         "\n" + hashes58 +
             "\nThe transition relation is not total. A state without\n"
             "successors is:\nx = 2\n"
             "NOTE: No-successor states could be non-reachable, so\n"
             "      the machine could still be deadlock-free.\n"
             "      Reachable states have to be computed to check this.\n" +
             hashes58 + "\n",
         ""},
        // Once the reachable states are complete the option does not matter.
        {"MODULE main VAR x : 0..2; ASSIGN init(x) := 0; next(x) := case x < 2 : x + 1; TRUE : "
         "x; esac;\nTRANS x != 2\n",
         false, true,
         "\n" + hashes58 +
             "\nThe transition relation is not total. A state without\n"
             "successors is:\nx = 2\n"
             "The transition relation is not deadlock-free.\n"
             "A deadlock state is:\nx = 2\n" +
             hashes58 + "\n",
         no_fair_state},
    };
    // In the second and third rows x moves between 0 and 1, so the stuck state 2 is unreachable.
    // The option decides whether the check can say so or has to leave it open. In the last row x
    // runs 0, 1, 2 and stops: 2 is a reachable deadlock, and with no infinite path no state is
    // fair, hence the warning.
    for (const Row& row : rows) {
        // The option is written either way, so a row does not depend on the one before it.
        row.use_reachable ? set_use_reachable_states(opts) : unset_use_reachable_states(opts);
        BddFsm_ptr fsm = machine(row.model);
        if (row.compute_reachable) {
            // Asked for its side effect: finding the diameter completes the cached layers, and the
            // number itself is dropped.
            BddFsm_get_diameter(fsm);
        }
        // Takes away earlier output, so that the comparison sees the text of the check alone.
        take_output();
        BddFsm_check_machine(fsm);
        EXPECT_EQ(row.report, take_output()) << row.model;
        EXPECT_EQ(row.warning, warnings()) << row.model;
        // Comes after the last use of fsm, since the next row loads a different model into the
        // same fixture.
        reset();
    }
}

// x flips at each step and meets the first justice set, but FALSE can never hold infinitely often,
// so no state is fair. The initial states then miss the fair set too, yet just the warning about
// the empty set is expected.
TEST_F(BddFsmTest, EmptyFairnessIsWarnedAbout) {
    BddFsm_ptr fsm = machine("MODULE main VAR x : boolean; y : boolean;\n"
                             "ASSIGN init(y) := FALSE; next(x) := !x; next(y) := y;\n"
                             "JUSTICE x\nJUSTICE FALSE\n");
    DdHeld fair(dd, BddFsm_get_fair_states(fsm));
    EXPECT_TRUE(bdd_is_false(dd, fair.get()));
    BddFsm_check_machine(fsm);
    EXPECT_EQ("\n********   WARNING   ********\n"
              "Fair states set of the finite state machine is empty.\n"
              "This might make results of model checking not trustable.\n"
              "******** END WARNING ********\n",
              warnings());
}

TEST_F(BddFsmTest, InitialStatesOutsideTheFairStatesAreWarnedAbout) {
    // Only y-states are fair, and y never holds initially nor becomes true.
    BddFsm_ptr fsm = machine("MODULE main VAR x : boolean; y : boolean;\n"
                             "ASSIGN init(y) := FALSE; next(y) := y;\n"
                             "JUSTICE y\n");
    // With the option on, the fair set is limited to reachable states. No y-state is reachable, so
    // it would be empty and the other warning would appear. With it off the fair set is y, which
    // is not empty but misses the initial states.
    unset_use_reachable_states(opts);
    EXPECT_TRUE(BddFsm_is_fair_states(fsm, expr("y")));
    EXPECT_FALSE(BddFsm_is_fair_states(fsm, expr("!y")));
    BddFsm_check_machine(fsm);
    EXPECT_EQ("\n********   WARNING   ********\n"
              "The intersection of initial set of states and the set of fair states of the "
              "finite state machine is empty.\n"
              "This might make results of model checking not trustable.\n"
              "******** END WARNING ********\n",
              warnings());
}

// Follows one machine through its printers. Fixed text is compared exactly, while listings whose
// layout is not the point are searched for key parts.
TEST_F(BddFsmTest, Statistics) {
    // A monolithic relation has one cluster, so both schedules print a single line with the size
    // of the whole relation.
    BddFsm_ptr fsm = machine("MODULE main VAR s : {s0, s1, s2};\n"
                             "ASSIGN init(s) := s0; next(s) := s1;\n"
                             "JUSTICE s = s1\n",
                             TRANS_TYPE_MONOLITHIC);
    BddFsm_print_info(fsm, out());
    DdHeld init(dd, BddFsm_get_init(fsm));
    DdHeld relation(dd, BddFsm_get_monolithic_trans_bdd(fsm));
    // Node counts depend on the encoding, so they are read from the machine and not written down.
    // The two literal 1s in the text are the constant TRUE, as the model has no constraints.
    std::string size = std::to_string(bdd_size(dd, relation.get()));
    EXPECT_EQ("Statistics on BDD FSM machine.\n"
              "BDD nodes representing init set of states: " +
                  std::to_string(bdd_size(dd, init.get())) +
                  "\n"
                  "BDD nodes representing state constraints: 1\n"
                  "BDD nodes representing input constraints: 1\n"
                  "Forward Partitioning Schedule BDD cluster size (#nodes):\n"
                  "cluster 1\t:\tsize " +
                  size +
                  "\n"
                  "Backward Partitioning Schedule BDD cluster size (#nodes):\n"
                  "cluster 1\t:\tsize " +
                  size + "\n",
              take_output());

    // The states s0 and s1 are reachable out of three values, and log2 of 3 is 1.58496.
    BddFsm_print_reachable_states_info(fsm, false, false, false, out());
    EXPECT_EQ("system diameter: 2\nreachable states: 2 (2^1) out of 3 (2^1.58496)\n",
              take_output());
    BddFsm_print_reachable_states_info(fsm, true, false, false, out());
    std::string with_states = take_output();
    // A find result of 0 means that the output starts with this text.
    EXPECT_EQ(0u, with_states.find("system diameter: 2\nreachable states: 2 (2^1)"));
    EXPECT_NE(std::string::npos, with_states.find("s = s0")) << with_states;
    EXPECT_NE(std::string::npos, with_states.find("s = s1")) << with_states;
    BddFsm_print_reachable_states_info(fsm, false, false, true, out());
    std::string formula = take_output();
    EXPECT_NE(std::string::npos, formula.find("\nFORMULA = \n")) << formula;
    EXPECT_NE(std::string::npos, formula.find("s = s0")) << formula;

    // All three states lead to s1 and stay there, so s2 would be fair as well. The count of 2
    // shows that fair states are taken within the reachable ones.
    BddFsm_print_fair_states(fsm, env, false);
    EXPECT_EQ(hashes70 + "\nfair states: 2 (2^1) out of 3 (2^1.58496)\n" + hashes70 + "\n",
              take_output());
    BddFsm_print_fair_transitions(fsm, env, false);
    std::string pairs = take_output();
    // Checks the header and leaves the number of pairs open.
    EXPECT_EQ(0u, pairs.find(hashes70 + "\nFair state-input pairs: ")) << pairs;

    // This command finds its machine through the environment, so the machine is registered for the
    // call and removed straight after it.
    BrannocEnv_set_value(env, ENV_BDD_FSM, fsm);
    // Switched off first, so that the check below proves that the command turns it on.
    unset_forward_search(opts);
    EXPECT_EQ(0, BddFsm_print_reachable_states(env, out(), false, false, false));
    BrannocEnv_remove_value(env, ENV_BDD_FSM);
    EXPECT_TRUE(opt_forward_search(opts));
    EXPECT_TRUE(opt_print_reachable(opts));
    EXPECT_EQ(hashes70 + "\nsystem diameter: 2\nreachable states: 2 (2^1) out of 3 (2^1.58496)\n" +
                  hashes70 + "\n",
              take_output());

    // Explicit reachable states in a fresh family: no layers, no diameter.
    BddFsm_ptr other = bdd_fsm(scalar_fsm(), TRANS_TYPE_MONOLITHIC);
    // The set is again {s0, s1}, so the count matches the earlier one, but a set given from
    // outside carries no layers and the diameter prints as N/A.
    BddFsm_set_reachable_states(other, expr("s != s2"));
    BddFsm_print_reachable_states_info(other, false, false, false, out());
    EXPECT_EQ("system diameter: N/A\nreachable states: 2 (2^1) out of 3 (2^1.58496)\n",
              take_output());
}

TEST_F(BddFsmTest, CopiesShareTheCacheUnlessAskedNot) {
    // The counter visits 0, 1, 2 and 3 and wraps round, which gives the four layers x = 0, x <= 1,
    // x <= 2 and x <= 3.
    BddFsm_ptr fsm = machine("MODULE main VAR x : 0..3; ASSIGN init(x) := 0;\n"
                             "next(x) := (x + 1) mod 4;\n");
    BddFsm_ptr own = bdd_fsm(scalar_fsm());
    // With false, own gets a cache of its own, so the layers computed for fsm in the next line do
    // not show up in it.
    BddFsm_copy_cache(own, fsm, false);
    BddFsm_get_diameter(fsm);
    EXPECT_FALSE(BddFsm_reachable_states_computed(own));
    // The last argument asks for no forced computation. None is needed, as fsm already has
    // complete layers to copy.
    BddFsm_copy_reachable_states(own, fsm, false, false);
    EXPECT_TRUE(BddFsm_reachable_states_computed(own));
    EXPECT_EQ(4, BddFsm_get_diameter(own));

    BddFsm_ptr fresh = bdd_fsm(scalar_fsm());
    BddFsm_ptr shared = bdd_fsm(scalar_fsm());
    // With true, shared joins the cache family of fresh. Nothing has been computed in it yet.
    BddFsm_copy_cache(shared, fresh, true);
    // Forced: the other's states are computed first, then copied into a cache of its own.
    BddFsm_ptr target = bdd_fsm(scalar_fsm());
    BddFsm_copy_reachable_states(target, fresh, false, true);
    EXPECT_TRUE(BddFsm_reachable_states_computed(target));
    // The forced call computed the layers in the cache of fresh. shared belongs to that family and
    // has them without a call of its own.
    EXPECT_TRUE(BddFsm_reachable_states_computed(shared));

    // Layers handed over from outside, newest first.
    BddFsm_ptr updated = bdd_fsm(scalar_fsm());
    // Each element carries its own reference through bdd_dup, and BDDs travel in the node list as
    // cast pointers.
    node_ptr list = NodeMgr_cons(nodes, (node_ptr)bdd_dup(expr("x <= 1")),
                                 NodeMgr_cons(nodes, (node_ptr)bdd_dup(expr("x = 0")), nullptr));
    // 2 is the number of layers in the list, and false says that they are not yet complete. The
    // query below therefore still reports them as not computed, and the diameter goes on from x <=
    // 1 through x <= 2 to x <= 3.
    BddFsm_update_cached_reachable_states(updated, list, 2, false);
    EXPECT_FALSE(BddFsm_reachable_states_computed(updated));
    bdd_ptr* layers = nullptr;
    int count = 0;
    BddFsm_get_cached_reachable_states(updated, &layers, &count);
    ASSERT_EQ(2, count);
    // The stored array runs from oldest to newest, the reverse of the list.
    EXPECT_EQ(expr("x = 0"), layers[0]);
    EXPECT_EQ(expr("x <= 1"), layers[1]);
    // Resumed from the stored frontier.
    EXPECT_EQ(4, BddFsm_get_diameter(updated));
}

TEST_F(BddFsmTest, AProductRecomputesFairStatesButKeepsTheLayers) {
    BddFsm_ptr fsm = machine("MODULE main VAR x : boolean; ASSIGN init(x) := FALSE;\n"
                             "next(x) := !x;\nJUSTICE x\n");
    // Asked before the product, so that a fair set is already cached. x alternates, so x holds
    // infinitely often from both states and the set is TRUE.
    DdHeld fair_before(dd, BddFsm_get_fair_states(fsm));
    EXPECT_TRUE(bdd_is_true(dd, fair_before.get()));
    bdd_ptr* layers = nullptr;
    int count = 0;
    BddFsm_get_diameter(fsm);
    BddFsm_get_cached_reachable_states(fsm, &layers, &count);
    // Copies the pointers, because layers is overwritten by the second query below.
    std::vector<bdd_ptr> before(layers, layers + count);
    // This machine allows every transition but has justice FALSE, so the product keeps the moves
    // of fsm and loses all its fair paths.
    BddFsm_ptr never = made(keep(bdd_true(dd)), {keep(bdd_false(dd))});
    BddFsm_apply_synchronous_product(fsm, never);
    // A fair set left over from before the product would still be TRUE here.
    DdHeld fair_after(dd, BddFsm_get_fair_states(fsm));
    EXPECT_TRUE(bdd_is_false(dd, fair_after.get()));
    EXPECT_TRUE(BddFsm_get_cached_reachable_states(fsm, &layers, &count));
    EXPECT_EQ(before, std::vector<bdd_ptr>(layers, layers + count));
    int justice = 0;
    for (FairnessListIterator_ptr it = FairnessList_begin(BddFsm_get_justice(fsm));
         !FairnessListIterator_is_end(it); it = FairnessListIterator_next(it)) {
        ++justice;
    }
    // One justice set comes from the model and one from the other machine.
    EXPECT_EQ(2, justice);
}

TEST_F(BddFsmTest, FairnessListsReadInReverseOrder) {
    // Elements are read from the latest declared to the first: justice gives q and then p, and
    // compassion starts with (q, r).
    BddFsm_ptr fsm = machine("MODULE main VAR p : boolean; q : boolean; r : boolean;\n"
                             "JUSTICE p\nJUSTICE q\nCOMPASSION (p, q)\nCOMPASSION (q, r)\n");
    JusticeList_ptr justice = BddFsm_get_justice(fsm);
    FairnessListIterator_ptr it = FairnessList_begin(justice);
    DdHeld first(dd, JusticeList_get_p(justice, it));
    EXPECT_EQ(expr("q"), first.get());
    it = FairnessListIterator_next(it);
    DdHeld second(dd, JusticeList_get_p(justice, it));
    EXPECT_EQ(expr("p"), second.get());
    EXPECT_TRUE(FairnessListIterator_is_end(FairnessListIterator_next(it)));
    // Advancing a null iterator gives null again.
    EXPECT_EQ(nullptr, FairnessListIterator_next(nullptr));

    CompassionList_ptr compassion = BddFsm_get_compassion(fsm);
    it = FairnessList_begin(compassion);
    DdHeld p(dd, CompassionList_get_p(compassion, it));
    DdHeld q(dd, CompassionList_get_q(compassion, it));
    EXPECT_EQ(expr("q"), p.get());
    EXPECT_EQ(expr("r"), q.get());

    // A copy is independent; a product adds the other's elements in its order, each in front.
    JusticeList_ptr copy = FairnessList_copy(justice);
    JusticeList_ptr extra = JusticeList_create(dd);
    JusticeList_append_p(extra, expr("r"));
    JusticeList_append_p(extra, expr("!r"));
    // extra was filled with r and then !r, so it reads !r, r. Putting !r in front of q, p and then
    // r in front of that gives r, !r, q, p.
    JusticeList_apply_synchronous_product(copy, extra);
    std::vector<bdd_ptr> order;
    for (it = FairnessList_begin(copy); !FairnessListIterator_is_end(it);
         it = FairnessListIterator_next(it)) {
        // The vector holds bare pointers, so keep holds the reference for as long as they are
        // compared.
        order.push_back(keep(JusticeList_get_p(copy, it)));
    }
    EXPECT_EQ((std::vector<bdd_ptr>{expr("r"), expr("!r"), expr("q"), expr("p")}), order);
    FairnessList_destroy(extra);
    FairnessList_destroy(copy);
    // The original list still has its elements after its copy has been destroyed.
    EXPECT_FALSE(FairnessList_is_empty(justice));
    CompassionList_ptr none = CompassionList_create(dd);
    EXPECT_TRUE(FairnessList_is_empty(none));
    FairnessList_destroy(none);
}

TEST_F(BddFsmTest, TheDotDumpNamesItsEntries) {
    BddFsm_ptr fsm = machine("MODULE main VAR w : unsigned word[3]; ASSIGN init(w) := 0ud3_1;\n"
                             "next(w) := w + 0ud3_1;\n");
    // The dump takes its machine from the environment, so it has to be registered before both
    // calls.
    BrannocEnv_set_value(env, ENV_BDD_FSM, fsm);
    test_support::CapturedFile empty;
    EXPECT_EQ(
        0, BddFsm_dump_fsm(env, nullptr, nullptr, false, false, false, false, false, empty.get()));
    // With no section chosen and no expression the dump still succeeds, but names no entry.
    EXPECT_EQ(std::string::npos, empty.text().find("Init"));
    test_support::CapturedFile full;
    // The five flags turn on the five machine sections. The expression is a word of three bits, so
    // it gives one entry per bit, from sum[0] to sum[2].
    EXPECT_EQ(0, BddFsm_dump_fsm(env, parse("w + 0ud3_2"), "sum", true, true, true, true, true,
                                 full.get()));
    BrannocEnv_remove_value(env, ENV_BDD_FSM);
    std::string dot = full.text();
    for (const char* name :
         {"Init", "Invar", "Trans", "Fair", "Reachables", "sum[0]", "sum[1]", "sum[2]"}) {
        EXPECT_NE(std::string::npos, dot.find(name)) << name << "\n" << dot;
    }
}

} // namespace
