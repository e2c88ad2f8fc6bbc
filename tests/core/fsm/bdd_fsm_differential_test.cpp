// BDD machines built through the builder against the explicit-state oracle, for every kind of
// transition relation and setting of the cluster options: images and counting images of random
// state sets, reachable layers, distances, states without successors, deadlocks, fair and
// reverse-fair states with zero to two justice sets, and resumed reachability.

#include "tests/core/fsm/fsm_env.h"
#include "tests/core/fsm/fsm_fixtures.h"

#include "core/enc/bdd/BddEnc.h"

namespace {

using fsm_test::ExplicitModel;
using fsm_test::Fixture;
using fsm_test::fixtures;
using fsm_test::PairSet;
using fsm_test::StateSet;
using fsm_test::TransSetting;

// Each check computes the expected sets by plain loops over the explicit model, turns the
// machine's BDDs into sets of state numbers or of state and input pairs, and compares the two. The
// where text names the fixture and setting in a failure. The random sets come from the generator
// passed in, so adding or moving a check changes the sets that later checks see.
class BddFsmDifferentialTest : public FsmEnv {
public:
    // The machine's images of random state sets against the oracle's successors, predecessors
    // and successor counts.
    void check_images(const ExplicitModel& m, BddFsm_ptr fsm, std::mt19937& rng,
                      const std::string& where) {
        StateSet legal = m.all_legal();
        DdHeld init(dd, BddFsm_get_init(fsm));
        DdHeld invar(dd, BddFsm_get_state_constraints(fsm));
        // The initial set of the machine is compared after conjoining the state constraints, as
        // the oracle's initial states are compared with the two together.
        DdHeld first(dd, bdd_and(dd, init.get(), invar.get()));
        StateSet initial;
        for (int s = 0; s < m.state_count(); ++s) {
            if (m.initial[(size_t)s]) {
                initial.insert(s);
            }
        }
        EXPECT_EQ(initial, states_of(m, first.get())) << where;
        for (int round = 0; round < 3; ++round) {
            // The random set may hold states that break the constraints. The machine gets the full
            // set, while the oracle starts from the legal part, so the machine has to drop the
            // others itself.
            StateSet set = random_states(m, rng, 0.3);
            bdd_ptr f = states_bdd(m, set);
            StateSet legal_set;
            for (int s : set) {
                if (m.legal[(size_t)s]) {
                    legal_set.insert(s);
                }
            }
            StateSet forward = m.forward(legal_set);
            DdHeld image(dd, BddFsm_get_forward_image(fsm, f));
            EXPECT_EQ(forward, states_of(m, image.get())) << where;

            // A reached state counts with each input, whichever input led to it.
            PairSet forward_pairs;
            for (int t : forward) {
                for (int i = 0; i < m.input_count(); ++i) {
                    forward_pairs.insert({t, i});
                }
            }
            DdHeld image_pairs(dd, BddFsm_get_forward_image_states_inputs(fsm, f));
            EXPECT_EQ(forward_pairs, pairs_of(m, image_pairs.get())) << where;

            StateSet backward;
            PairSet weak, strong;
            // Slots 1 to 3 are indexed directly by k, and slot 0 stays empty.
            std::vector<PairSet> at_least(4);
            for (int s : legal) {
                for (int i = 0; i < m.input_count(); ++i) {
                    std::vector<int> next = m.successors(s, i);
                    int inside = 0;
                    for (int t : next) {
                        inside += set.count(t) != 0 ? 1 : 0;
                    }
                    // One successor inside the set is enough for the weak image. With successors
                    // {1, 2} and the set {1}, inside is 1: the pair is weak, is not strong, and
                    // counts for k = 1 alone.
                    if (inside > 0) {
                        backward.insert(s);
                        weak.insert({s, i});
                    }
                    // The test for an empty list matters: a pair without successors has 0 of 0
                    // inside and would otherwise count as strong.
                    if (!next.empty() && inside == (int)next.size()) {
                        strong.insert({s, i});
                    }
                    // The sets are nested: a pair with two successors inside goes into those for k
                    // = 1 and k = 2.
                    for (int k = 1; k <= 3; ++k) {
                        if (inside >= k) {
                            at_least[(size_t)k].insert({s, i});
                        }
                    }
                }
            }
            DdHeld back(dd, BddFsm_get_backward_image(fsm, f));
            EXPECT_EQ(backward, states_of(m, back.get())) << where;
            DdHeld weak_image(dd, BddFsm_get_weak_backward_image(fsm, f));
            EXPECT_EQ(weak, pairs_of(m, weak_image.get())) << where;
            DdHeld strong_image(dd, BddFsm_get_strong_backward_image(fsm, f));
            EXPECT_EQ(strong, pairs_of(m, strong_image.get())) << where;
            for (int k = 1; k <= 3; ++k) {
                // For k = 1 the expected set is the same as for the weak image.
                DdHeld counted(dd, BddFsm_get_k_backward_image(fsm, f, k));
                EXPECT_EQ(at_least[(size_t)k], pairs_of(m, counted.get())) << where << " k " << k;
            }
            // Passes on the same random set, this time with its illegal states kept by the oracle
            // too.
            check_relation_images(m, BddFsm_get_trans(fsm), set, where);
        }
    }

    // The four image kinds of the relation itself, and its counting images, where the state
    // constraints play no part.
    void check_relation_images(const ExplicitModel& m, BddTrans_ptr trans, const StateSet& set,
                               const std::string& where) {
        // Counting takes one encoding per state and input.
        DdHeld f(dd, BddEnc_apply_state_frozen_vars_mask_bdd(bdd_enc, states_bdd(m, set)));
        // The input mask picks one encoding per input value. Without it an input value with
        // several bit patterns would be counted more than once when the image sums over inputs.
        DdHeld sources(dd, BddEnc_apply_input_vars_mask_bdd(bdd_enc, f.get()));
        DdHeld next(dd, BddEnc_state_var_to_next_state_var(bdd_enc, f.get()));
        // Used for the backward image that removes the inputs. The one that keeps them gets next
        // without this mask, because its count is made separately for each input.
        DdHeld targets(dd, BddEnc_apply_input_vars_mask_bdd(bdd_enc, next.get()));
        for (int k = 1; k <= 3; ++k) {
            StateSet forward, backward;
            PairSet forward_pairs, backward_pairs;
            std::map<int, int> into;                      // t -> (s, i) pairs leading there
            std::map<std::pair<int, int>, int> into_pair; // (t, i) -> sources
            for (int s = 0; s < m.state_count(); ++s) {
                // Counts the moves from s into the set over all inputs together. If two inputs
                // each lead to the same target in the set, from_s is 2 while inside is 1 for each:
                // for k = 2, s belongs to the backward states but neither pair to the backward
                // pairs.
                int from_s = 0;
                for (int i = 0; i < m.input_count(); ++i) {
                    int inside = 0;
                    // raw is the relation without the state constraints, unlike the successors
                    // function used in the image check above.
                    for (int t : m.raw[(size_t)s][(size_t)i]) {
                        if (set.count(s) != 0) {
                            // A missing map entry starts at 0, so targets with no source in the
                            // set never appear and can't reach the threshold.
                            into[t] += 1;
                            into_pair[{t, i}] += 1;
                        }
                        inside += set.count(t) != 0 ? 1 : 0;
                    }
                    from_s += inside;
                    if (inside >= k) {
                        backward_pairs.insert({s, i});
                    }
                }
                if (from_s >= k) {
                    backward.insert(s);
                }
            }
            // The same threshold seen from the target: t needs k pairs of source and input in the
            // set, while (t, i) below needs k sources under that one input.
            for (const auto& entry : into) {
                if (entry.second >= k) {
                    forward.insert(entry.first);
                }
            }
            for (const auto& entry : into_pair) {
                if (entry.second >= k) {
                    forward_pairs.insert(entry.first);
                }
            }
            // For k = 1 the plain image function is tested, and for 2 and 3 the counting one,
            // against the same loops.
            DdHeld kind0(dd, k == 1 ? BddTrans_get_forward_image_state(trans, sources.get())
                                    : BddTrans_get_k_forward_image_state(trans, sources.get(), k));
            // Forward images come out over the next-state variables and must be moved to the
            // current ones before they can be read as states. Backward images need no such step.
            DdHeld kind0_current(dd, BddEnc_next_state_var_to_state_var(bdd_enc, kind0.get()));
            EXPECT_EQ(forward, states_of(m, kind0_current.get())) << where << " k " << k;
            DdHeld kind1(
                dd, k == 1 ? BddTrans_get_forward_image_state_input(trans, sources.get())
                           : BddTrans_get_k_forward_image_state_input(trans, sources.get(), k));
            DdHeld kind1_current(dd, BddEnc_next_state_var_to_state_var(bdd_enc, kind1.get()));
            EXPECT_EQ(forward_pairs, pairs_of(m, kind1_current.get())) << where << " k " << k;
            DdHeld kind2(dd, k == 1 ? BddTrans_get_backward_image_state(trans, targets.get())
                                    : BddTrans_get_k_backward_image_state(trans, targets.get(), k));
            EXPECT_EQ(backward, states_of(m, kind2.get())) << where << " k " << k;
            DdHeld kind3(dd, k == 1
                                 ? BddTrans_get_backward_image_state_input(trans, next.get())
                                 : BddTrans_get_k_backward_image_state_input(trans, next.get(), k));
            EXPECT_EQ(backward_pairs, pairs_of(m, kind3.get())) << where << " k " << k;
            if (k == 1) {
                // The counting image with k = 1 is the plain image.
                DdHeld counted(dd, BddTrans_get_k_backward_image_state_input(trans, next.get(), 1));
                // Both are BDDs of one manager, so equal pointers mean equal sets.
                EXPECT_EQ(kind3.get(), counted.get()) << where;
            }
        }
        // The caller gets a list that it has to destroy, so it is released after the schedule
        // check.
        ClusterList_ptr clusters = BddTrans_get_clusterlist(trans);
        EXPECT_TRUE(ClusterList_check_schedule(clusters)) << where;
        ClusterList_destroy(clusters);
    }

    // Compares layers, rings, distances and stuck states with the oracle. Asking for the diameter
    // first completes the layers that the queries after it read.
    void check_reachability(const ExplicitModel& m, BddFsm_ptr fsm, std::mt19937& rng,
                            const std::string& where) {
        std::vector<StateSet> layers = m.layers();
        // The diameter is the number of cumulative layers, the same number that the cache reports
        // as its count.
        EXPECT_EQ((int)layers.size(), BddFsm_get_diameter(fsm)) << where;
        bdd_ptr* cached = nullptr;
        int count = 0;
        EXPECT_TRUE(BddFsm_get_cached_reachable_states(fsm, &cached, &count)) << where;
        ASSERT_EQ((int)layers.size(), count) << where;
        for (int d = 0; d < count; ++d) {
            EXPECT_EQ(layers[(size_t)d], states_of(m, cached[d])) << where << " layer " << d;
        }
        StateSet reachable = m.reachable();
        DdHeld all(dd, BddFsm_get_reachable_states(fsm));
        EXPECT_EQ(reachable, states_of(m, all.get())) << where;
        std::vector<StateSet> rings;
        // Runs one step past both ends, where expected stays empty: -1 and count are not distances
        // of any state.
        for (int d = -1; d <= count; ++d) {
            StateSet expected;
            if (d >= 0 && d < count) {
                for (int s : layers[(size_t)d]) {
                    // A ring is a layer without the layer before it. The test for d == 0 must come
                    // first, as there is no layer before the first and the index would wrap round.
                    if (d == 0 || layers[(size_t)d - 1].count(s) == 0) {
                        expected.insert(s);
                    }
                }
                // Added for valid distances only, so that the position in rings is the distance
                // itself.
                rings.push_back(expected);
            }
            DdHeld ring(dd, BddFsm_get_reachable_states_at_distance(fsm, d));
            EXPECT_EQ(expected, states_of(m, ring.get())) << where << " distance " << d;
        }
        for (int round = 0; round < 3; ++round) {
            // A sparser set than in the image check has a better chance of fitting inside a single
            // ring.
            StateSet set = random_states(m, rng, 0.15);
            StateSet legal_set;
            for (int s : set) {
                if (m.legal[(size_t)s]) {
                    legal_set.insert(s);
                }
            }
            int distance = -1;
            int minimum = -1;
            for (int d = 0; d < (int)rings.size(); ++d) {
                // std::includes needs both ranges sorted. An empty legal_set is included in any
                // ring, so its distance is 0, while its minimum distance stays -1 because it meets
                // none.
                bool all_in = std::includes(rings[(size_t)d].begin(), rings[(size_t)d].end(),
                                            legal_set.begin(), legal_set.end());
                // Keeps the first match. Rings do not overlap, so a set that is not empty fits
                // into one ring at most.
                if (all_in && distance < 0) {
                    distance = d;
                }
                bool meets = false;
                for (int s : legal_set) {
                    meets = meets || rings[(size_t)d].count(s) != 0;
                }
                if (meets && minimum < 0) {
                    minimum = d;
                }
            }
            // The queries get the unfiltered set, so the machine has to leave out illegal states
            // before it measures.
            bdd_ptr f = states_bdd(m, set);
            EXPECT_EQ(distance, BddFsm_get_distance_of_states(fsm, f)) << where;
            EXPECT_EQ(minimum, BddFsm_get_minimum_distance_of_states(fsm, f)) << where;
        }
        StateSet stuck = m.without_successors();
        DdHeld no_successor(dd, BddFsm_get_not_successor_states(fsm));
        EXPECT_EQ(stuck, states_of(m, no_successor.get())) << where;
        // Totality looks at all states without successors, while deadlock freedom below looks just
        // at the reachable ones. A machine can fail the first and pass the second.
        EXPECT_EQ(stuck.empty(), BddFsm_is_total(fsm)) << where;
        StateSet deadlocks;
        for (int s : stuck) {
            if (reachable.count(s) != 0) {
                deadlocks.insert(s);
            }
        }
        DdHeld deadlock(dd, BddFsm_get_deadlock_states(fsm));
        EXPECT_EQ(deadlocks, states_of(m, deadlock.get())) << where;
        EXPECT_EQ(deadlocks.empty(), BddFsm_is_deadlock_free(fsm)) << where;
    }

    // Layers reached piecewise: one step, then the rest; and no step at all within no time.
    void check_resumed_reachability(const ExplicitModel& m, SexpFsm_ptr sexp, TransType type,
                                    const std::string& where) {
        // The expected values need at least one layer, because layers[0] is read below.
        std::vector<StateSet> layers = m.layers();
        BddFsm_ptr stepped = bdd_fsm(sexp, type);
        // One step with no time limit. The result is true if that step found nothing new.
        bool done = BddFsm_expand_cached_reachable_states(stepped, 1, -1);
        int diameter = 0;
        // With 0 steps allowed nothing is expanded, so the call reports the state left by the step
        // above: the same completeness, and the layers found so far.
        EXPECT_EQ(done, BddFsm_compute_reachable(stepped, 0, -1, &diameter)) << where;
        // One step gives at most two layers, the initial one and its extension. A model with five
        // layers stands at 2 here, and one with a single layer stays at 1.
        EXPECT_EQ(layers.size() <= 2 ? (int)layers.size() : 2, diameter) << where;
        // With exactly two layers the step adds the second one, but no step has yet shown that
        // nothing follows, so the search is not done.
        EXPECT_EQ(layers.size() < 2, done) << where;
        // Goes on from the stored layers without a limit. The full comparison below shows that
        // stopping and resuming loses and repeats nothing.
        EXPECT_TRUE(BddFsm_expand_cached_reachable_states(stepped, -1, -1)) << where;
        bdd_ptr* cached = nullptr;
        int count = 0;
        BddFsm_get_cached_reachable_states(stepped, &cached, &count);
        ASSERT_EQ((int)layers.size(), count) << where;
        for (int d = 0; d < count; ++d) {
            EXPECT_EQ(layers[(size_t)d], states_of(m, cached[d])) << where << " layer " << d;
        }

        BddFsm_ptr timed = bdd_fsm(sexp, type);
        // With no time at all the first call stores just the initial layer and reports that it is
        // not finished. The second call must not add a layer or start again.
        EXPECT_FALSE(BddFsm_expand_cached_reachable_states(timed, -1, 0)) << where;
        EXPECT_FALSE(BddFsm_expand_cached_reachable_states(timed, -1, 0)) << where;
        BddFsm_get_cached_reachable_states(timed, &cached, &count);
        ASSERT_EQ(1, count) << where;
        EXPECT_EQ(layers[0], states_of(m, cached[0])) << where;
        // The diameter has no limit, so it completes the search that was cut short.
        EXPECT_EQ((int)layers.size(), BddFsm_get_diameter(timed)) << where;
    }

    // Builds a new machine for each pass, because fair states are cached and a machine used in the
    // first pass would answer the second from its cache.
    void check_fair_states(const ExplicitModel& m, SexpFsm_ptr sexp, TransType type,
                           const std::string& where) {
        StateSet reachable = m.reachable();
        for (bool use_reachable : {true, false}) {
            // Set before the machine is built and asked, since the option decides in which set of
            // states fairness is computed.
            use_reachable ? set_use_reachable_states(opts) : unset_use_reachable_states(opts);
            std::string here = where + (use_reachable ? " reachable" : " all states");
            BddFsm_ptr fsm = bdd_fsm(sexp, type);
            // The oracle takes the same starting set: the reachable states, or all legal ones.
            StateSet within = use_reachable ? reachable : m.all_legal();
            StateSet fair = m.fair(within);
            DdHeld fair_states(dd, BddFsm_get_fair_states(fsm));
            EXPECT_EQ(fair, states_of(m, fair_states.get())) << here;
            PairSet fair_pairs;
            // A pair is fair if its input can lead from s to a fair state. The other successors
            // under that input need not be fair.
            for (int s : within) {
                for (int i = 0; i < m.input_count(); ++i) {
                    for (int t : m.successors(s, i)) {
                        if (fair.count(t) != 0) {
                            fair_pairs.insert({s, i});
                        }
                    }
                }
            }
            DdHeld pairs(dd, BddFsm_get_fair_states_inputs(fsm));
            EXPECT_EQ(fair_pairs, pairs_of(m, pairs.get())) << here;
            // Reverse fairness is compared just in the pass over reachable states.
            if (use_reachable) {
                StateSet reverse = m.reverse_fair(reachable);
                DdHeld reverse_states(dd, BddFsm_get_revfair_states(fsm));
                EXPECT_EQ(reverse, states_of(m, reverse_states.get())) << here;
                PairSet reverse_pairs;
                // A reverse-fair state counts with every input, whereas the fair pairs above
                // depend on where the input leads.
                for (int s : reverse) {
                    for (int i = 0; i < m.input_count(); ++i) {
                        reverse_pairs.insert({s, i});
                    }
                }
                DdHeld reverse_inputs(dd, BddFsm_get_revfair_states_inputs(fsm));
                EXPECT_EQ(reverse_pairs, pairs_of(m, reverse_inputs.get())) << here;
            }
        }
        // The last pass switches the option off, so it is put back on for the checks that follow.
        set_use_reachable_states(opts);
    }
};

// Adds the fixture as a parameter, so that the checks above can be shared by the tests below.
class BddFsmDifferentialModelTest : public BddFsmDifferentialTest,
                                    public ::testing::WithParamInterface<Fixture> {};

TEST_P(BddFsmDifferentialModelTest, EveryTransitionKindAgreesWithTheExplicitMachine) {
    const Fixture& fixture = GetParam();
    // A fatal failure inside load would end load alone. The wrapper ends the test as well, before
    // a model that did not load is used.
    ASSERT_NO_FATAL_FAILURE(load(fixture.model));
    ExplicitModel m = explicit_model();
    SexpFsm_ptr sexp = scalar_fsm();
    // The seed is fixed, so a failure can be repeated. The generator runs on through the settings,
    // and each one sees other random sets.
    std::mt19937 rng(7);
    for (const TransSetting& setting : fsm_test::all_trans_settings()) {
        // Must come before the machine is built, because the cluster options take effect while the
        // relation is being made.
        apply(setting);
        TransType type = TransType_from_string(setting.kind);
        std::string where = std::string(fixture.name) + ", " + setting.name();
        BddFsm_ptr fsm = bdd_fsm(sexp, type);
        check_images(m, fsm, rng, where);
        check_reachability(m, fsm, rng, where);
        // This check and the next take the symbolic machine and build their own BDD machines,
        // since fsm has its layers complete by now.
        check_resumed_reachability(m, sexp, type, where);
        check_fair_states(m, sexp, type, where);
    }
}

// The machine of the booleanised model: the legal bit combinations are part of its constraints.
TEST_P(BddFsmDifferentialModelTest, TheBooleanMachineAgreesWithTheExplicitMachine) {
    // The oracle is still the explicit model of the source text, so the boolean machine has to
    // give the same states as the scalar one.
    const Fixture& fixture = GetParam();
    ASSERT_NO_FATAL_FAILURE(load(fixture.model));
    ExplicitModel m = explicit_model();
    // The boolean machine is a derived type and is cast to the base that the checks take.
    SexpFsm_ptr sexp = SEXP_FSM(boolean_fsm());
    ASSERT_TRUE(SexpFsm_is_boolean(sexp));
    std::mt19937 rng(11);
    for (const char* kind : {"Threshold", "Iwls95CP"}) {
        std::string where = std::string(fixture.name) + ", Boolean, " + kind;
        BddFsm_ptr fsm = bdd_fsm(sexp, TransType_from_string(kind));
        check_images(m, fsm, rng, where);
        check_reachability(m, fsm, rng, where);
        check_fair_states(m, sexp, TransType_from_string(kind), where);
    }
}

// The product of the machines of two parts of the variables (each with the constraints of its
// variables) is the whole model's machine; it keeps the reachable layers it had before.
TEST_P(BddFsmDifferentialModelTest, TheProductOfTwoMachinesIsTheExplicitProduct) {
    const Fixture& fixture = GetParam();
    ASSERT_NO_FATAL_FAILURE(load(fixture.model));
    ExplicitModel m = explicit_model();
    // The first state variable makes up one part. The loop below puts all remaining variables of
    // the hierarchy into the other, so the parts do not overlap and together cover the model.
    Set_t first = Set_MakeSingleton(m.state_vars[0]);
    Set_t rest = Set_MakeEmpty();
    Set_t vars = FlatHierarchy_get_vars(hierarchy);
    for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
        if (Set_GetMember(vars, it) != m.state_vars[0]) {
            // Set_AddMember returns the resulting set, so the result has to be assigned back.
            rest = Set_AddMember(rest, Set_GetMember(vars, it));
        }
    }
    SexpFsm_ptr first_sexp = FsmBuilder_create_scalar_sexp_fsm(builder, hierarchy, first);
    SexpFsm_ptr rest_sexp = FsmBuilder_create_scalar_sexp_fsm(builder, hierarchy, rest);
    // Captured by value, so the clean-up can run after the test body. The two machines go before
    // the sets they were made from.
    owned.push_back([=] {
        SexpFsm_destroy(first_sexp);
        SexpFsm_destroy(rest_sexp);
        Set_ReleaseSet(first);
        Set_ReleaseSet(rest);
    });
    std::mt19937 rng(13);
    for (const char* kind : {"Monolithic", "Threshold", "Iwls95CP"}) {
        std::string where = std::string(fixture.name) + ", product, " + kind;
        TransType type = TransType_from_string(kind);
        // The product is made in place: this starts as the machine of the first part and becomes
        // the whole.
        BddFsm_ptr product = bdd_fsm(first_sexp, type);
        BddFsm_ptr other = bdd_fsm(rest_sexp, type);
        // A copy shares the cache family: what one computes, the other has.
        BddFsm_ptr copy = BddFsm_copy(product);
        owned.push_back([copy] { BddFsm_destroy(copy); });
        EXPECT_FALSE(BddFsm_reachable_states_computed(product)) << where;
        // The layers are computed through the copy. The checks before and after it show that they
        // appear in product as well.
        BddFsm_get_diameter(copy);
        ASSERT_TRUE(BddFsm_reachable_states_computed(product)) << where;
        bdd_ptr* layers_before = nullptr;
        int count_before = 0;
        BddFsm_get_cached_reachable_states(product, &layers_before, &count_before);
        // Keeps the pointers themselves, as the array is fetched again after the product.
        std::vector<bdd_ptr> before(layers_before, layers_before + count_before);

        BddFsm_apply_synchronous_product(product, other);
        // The relation must now be that of the whole model, so the images are compared with the
        // undivided oracle.
        check_images(m, product, rng, where);
        bdd_ptr* layers_after = nullptr;
        int count_after = 0;
        EXPECT_TRUE(BddFsm_get_cached_reachable_states(product, &layers_after, &count_after));
        // These are still the layers of the first part alone, not of the whole model, which is why
        // check_reachability is not run on the product.
        EXPECT_EQ(before, std::vector<bdd_ptr>(layers_after, layers_after + count_after)) << where;
        // Fair states must not be limited to the kept layers, which belong to the first part, so
        // they are compared over all legal states.
        unset_use_reachable_states(opts);
        DdHeld fair(dd, BddFsm_get_fair_states(product));
        EXPECT_EQ(m.fair(m.all_legal()), states_of(m, fair.get())) << where;
        // Back on for the next kind of relation.
        set_use_reachable_states(opts);
    }
}

// Runs each of the three tests above once for each fixture.
INSTANTIATE_TEST_SUITE_P(Models, BddFsmDifferentialModelTest, ::testing::ValuesIn(fixtures));

} // namespace
