// The relation split by its inputs' values against the image computed from the whole relation,
// over every closed set of a small machine with a three-valued variable of two codes for one
// value; sets that are not closed, that name next-state bits, or relations that read codes are
// left to the cluster lists.

#include "tests/core/trans/bdd/cluster_env.h"

#include "core/trans/bdd/InputPartition.h"

#include <random>
#include <vector>

namespace {

// Bits: a1 a1' a0 a0' (a = a1 ? 2 : a0), b b', c c', input s1 s0 (sel = 2 s1 + s0; 3 moves
// nothing).
int bit(int assignment, int index) {
    return (assignment >> index) & 1;
}
int a_now(int x) {
    return bit(x, 0) != 0 ? 2 : bit(x, 2);
}
int a_next(int x) {
    return bit(x, 1) != 0 ? 2 : bit(x, 3);
}
int sel(int x) {
    return 2 * bit(x, 8) + bit(x, 9);
}

class InputPartitionTest : public ClusterEnv {
protected:
    void TearDown() override {
        if (partition != nullptr) {
            InputPartition_destroy(partition);
        }
        ClusterEnv::TearDown();
    }

public:
    // next(a) := case sel = 0 & b : (a + 1) mod 3; TRUE : a; esac, next(b) := case sel = 1
    // & a = 0 : !b; TRUE : b; esac and next(c) := case sel = 2 : !c; TRUE : c; esac. With
    // reads_code, b's conjunct tests the bit a0 instead of the value of a; with choices, b may
    // also stay where it would change, and c takes any value under sel = 2.
    void make(bool reads_code, bool choices = false) {
        bdd_ptr a_step = table(10, [](int x) {
            int want = sel(x) == 0 && bit(x, 4) != 0 ? (a_now(x) + 1) % 3 : a_now(x);
            return a_next(x) == want;
        });
        bdd_ptr b_step = table(10, [reads_code, choices](int x) {
            bool zero = reads_code ? bit(x, 2) == 0 : a_now(x) == 0;
            int want = sel(x) == 1 && zero ? 1 - bit(x, 4) : bit(x, 4);
            return bit(x, 5) == want || (choices && sel(x) == 1 && zero && bit(x, 5) == bit(x, 4));
        });
        bdd_ptr c_step = table(10, [choices](int x) {
            return bit(x, 7) == (sel(x) == 2 ? 1 - bit(x, 6) : bit(x, 6)) ||
                   (choices && sel(x) == 2);
        });
        conjuncts = list({a_step, b_step, c_step});
        bdd_ptr stays[3] = {table(4, [](int x) { return a_now(x) == a_next(x); }),
                            table(6, [](int x) { return bit(x, 4) == bit(x, 5); }),
                            table(8, [](int x) { return bit(x, 6) == bit(x, 7); })};
        int next_index[10] = {1, -1, 3, -1, 5, -1, 7, -1, -1, -1};
        partition = InputPartition_create(dd, conjuncts, cube({0, 2, 4, 6}), cube({8, 9}), stays, 3,
                                          next_index, 10);
    }
    // The image of the set computed from the conjunction of the conjuncts.
    bdd_ptr whole_image(bdd_ptr states) {
        bdd_ptr relation = bdd_true(dd);
        for (bdd_ptr conjunct : relations(conjuncts)) {
            bdd_and_accumulate(dd, &relation, conjunct);
        }
        keep(relation);
        return keep(bdd_and_abstract(dd, states, relation, cube({0, 2, 4, 6, 8, 9})));
    }
    // The backward image of the set (over current-state bits) from the whole relation, keeping
    // the inputs or not.
    bdd_ptr whole_backward_image(bdd_ptr states, bool with_inputs) {
        bdd_ptr relation = bdd_true(dd);
        for (bdd_ptr conjunct : relations(conjuncts)) {
            bdd_and_accumulate(dd, &relation, conjunct);
        }
        keep(relation);
        std::vector<int> ahead = identity();
        for (int i = 0; i < 8; i += 2) {
            ahead[i] = i + 1;
        }
        bdd_ptr targets = keep(bdd_permute(dd, states, ahead.data()));
        bdd_ptr quantified = with_inputs ? cube({1, 3, 5, 7}) : cube({1, 3, 5, 7, 8, 9});
        return keep(bdd_and_abstract(dd, targets, relation, quantified));
    }
    std::vector<int> identity() {
        std::vector<int> result(dd_get_size(dd));
        for (size_t i = 0; i < result.size(); ++i) {
            result[i] = (int)i;
        }
        return result;
    }
    // The states (a, b, c) in the set of values, with every code of each value.
    bdd_ptr closed_set(int values) {
        return table(8, [values](int x) {
            return ((values >> (4 * a_now(x) + 2 * bit(x, 4) + bit(x, 6))) & 1) != 0;
        });
    }

    ClusterList_ptr conjuncts = nullptr;
    InputPartition_ptr partition = nullptr;
};

// Over next-state bits and, as computed, over current-state ones, and backward with the inputs
// or without; with choices, some values have steps that leave a variable as it is beside steps
// that change it, and one value leaves a variable free. The parts are applied in one walk down
// the set, or one by one while automatic reordering may move the variables.
TEST_F(InputPartitionTest, ImagesOfClosedSetsEqualTheWholeRelations) {
    for (int setting = 0; setting < 3; ++setting) {
        bool choices = setting != 0;
        if (setting == 2) {
            dd_autodyn_enable(dd, REORDER_SIFT);
        }
        if (partition != nullptr) {
            InputPartition_destroy(partition);
        }
        make(false, choices);
        for (int values = 0; values < 4096; values += 7) {
            bdd_ptr states = closed_set(values);
            bdd_ptr image = InputPartition_get_image_state(partition, states);
            ASSERT_NE(nullptr, image) << values;
            bdd_ptr expected = whole_image(states);
            EXPECT_EQ(expected, keep(image)) << values << " " << setting;
            bdd_ptr current = InputPartition_get_image_state_current(partition, states);
            ASSERT_NE(nullptr, current) << values;
            // Next-state bit 2i + 1 back to 2i.
            std::vector<int> back(dd_get_size(dd));
            for (size_t i = 0; i < back.size(); ++i) {
                back[i] = i < 8 ? (int)(i & ~(size_t)1) : (int)i;
            }
            EXPECT_EQ(keep(bdd_permute(dd, expected, back.data())), keep(current))
                << values << " " << setting;
            for (bool with_inputs : {false, true}) {
                bdd_ptr before =
                    with_inputs
                        ? InputPartition_get_backward_image_state_input_current(partition, states)
                        : InputPartition_get_backward_image_state_current(partition, states);
                ASSERT_NE(nullptr, before) << values;
                EXPECT_EQ(whole_backward_image(states, with_inputs), keep(before))
                    << values << " " << setting << " " << with_inputs;
            }
        }
    }
    dd_autodyn_disable(dd);
}

TEST_F(InputPartitionTest, LeavesOtherSetsAndCodeReadingRelations) {
    make(false);
    bdd_ptr one_code = table(6, [](int x) { return bit(x, 0) && bit(x, 2); }); // a1 a0 only
    EXPECT_EQ(nullptr, InputPartition_get_image_state(partition, one_code));
    bdd_ptr next_bits = table(6, [](int x) { return bit(x, 5) != 0; });
    EXPECT_EQ(nullptr, InputPartition_get_image_state(partition, next_bits));
    bdd_ptr inputs = table(10, [](int x) { return sel(x) == 0; });
    EXPECT_EQ(nullptr, InputPartition_get_image_state(partition, inputs));
    for (bdd_ptr other : {one_code, next_bits, inputs}) {
        EXPECT_EQ(nullptr, InputPartition_get_backward_image_state_current(partition, other));
        EXPECT_EQ(nullptr, InputPartition_get_backward_image_state_input_current(partition, other));
    }
    // A copy answers as the original.
    InputPartition_ptr copy = InputPartition_copy(partition);
    bdd_ptr states = closed_set(0x915);
    EXPECT_EQ(keep(InputPartition_get_image_state(partition, states)),
              keep(InputPartition_get_image_state(copy, states)));
    EXPECT_EQ(keep(InputPartition_get_backward_image_state_input_current(partition, states)),
              keep(InputPartition_get_backward_image_state_input_current(copy, states)));
    InputPartition_destroy(copy);

    InputPartition_destroy(partition);
    partition = nullptr;
    make(true);
    EXPECT_EQ(nullptr, InputPartition_get_image_state(partition, closed_set(0xfff)));
    EXPECT_EQ(nullptr,
              InputPartition_get_backward_image_state_current(partition, closed_set(0xfff)));
}

// Only b and c, each of one code per value, so the walk itself checks which variables a set
// names: every set over b and c (with a's bits free, a names nothing of this machine) against
// the whole relation, sets naming a next-state bit or an input refused (again when asked at
// once), a bit outside the state kept, and the images after a refusal as right as before it.
TEST_F(InputPartitionTest, BooleanMachinesWalkEverySetAndRefuseForeignBits) {
    bdd_ptr b_step = table(10, [](int x) {
        return bit(x, 5) == (sel(x) == 1 && bit(x, 6) == 0 ? 1 - bit(x, 4) : bit(x, 4));
    });
    bdd_ptr c_step =
        table(10, [](int x) { return bit(x, 7) == (sel(x) == 2 ? 1 - bit(x, 6) : bit(x, 6)); });
    conjuncts = list({b_step, c_step});
    bdd_ptr stays[2] = {table(6, [](int x) { return bit(x, 4) == bit(x, 5); }),
                        table(8, [](int x) { return bit(x, 6) == bit(x, 7); })};
    int next_index[10] = {-1, -1, -1, -1, 5, -1, 7, -1, -1, -1};
    partition =
        InputPartition_create(dd, conjuncts, cube({4, 6}), cube({8, 9}), stays, 2, next_index, 10);
    bdd_ptr relation = keep(bdd_and(dd, b_step, c_step));
    std::vector<int> back = identity();
    back[5] = 4;
    back[7] = 6;
    std::vector<int> ahead = identity();
    ahead[4] = 5;
    ahead[6] = 7;
    auto set_of = [this](int values) {
        return table(
            8, [values](int x) { return ((values >> (2 * bit(x, 4) + bit(x, 6))) & 1) != 0; });
    };
    bdd_ptr foreign[] = {table(6, [](int x) { return bit(x, 5) != 0 && bit(x, 4) != 0; }),
                         table(10, [](int x) { return sel(x) == 1 || bit(x, 6) != 0; }),
                         table(8, [](int x) { return bit(x, 0) != 0 && bit(x, 6) != 0; })};
    for (int round = 0; round < 2; ++round) {
        for (int values = 0; values < 16; ++values) {
            bdd_ptr states = set_of(values);
            bdd_ptr image = InputPartition_get_image_state_current(partition, states);
            ASSERT_NE(nullptr, image) << values;
            bdd_ptr whole = keep(bdd_and_abstract(dd, states, relation, cube({4, 6, 8, 9})));
            EXPECT_EQ(keep(bdd_permute(dd, whole, back.data())), keep(image)) << values;
            bdd_ptr before = InputPartition_get_backward_image_state_current(partition, states);
            ASSERT_NE(nullptr, before) << values;
            bdd_ptr targets = keep(bdd_permute(dd, states, ahead.data()));
            EXPECT_EQ(keep(bdd_and_abstract(dd, targets, relation, cube({5, 7, 8, 9}))),
                      keep(before))
                << values;
        }
        // Each refused twice in a row: the first walk leaves no records that would answer.
        for (size_t k = 0; k < 2 * (sizeof(foreign) / sizeof(foreign[0]) - 1); ++k) {
            bdd_ptr set = foreign[k / 2];
            EXPECT_EQ(nullptr, InputPartition_get_image_state_current(partition, set)) << k;
            EXPECT_EQ(nullptr, InputPartition_get_backward_image_state_current(partition, set))
                << k;
        }
    }
    // A bit outside the state is a variable the relation keeps: its image keeps it.
    bdd_ptr outside = InputPartition_get_image_state_current(partition, foreign[2]);
    ASSERT_NE(nullptr, outside);
    bdd_ptr whole = keep(bdd_and_abstract(dd, foreign[2], relation, cube({4, 6, 8, 9})));
    EXPECT_EQ(keep(bdd_permute(dd, whole, back.data())), keep(outside));
}

// A ring of five cells whose token moves to the free cell after the one the input picks (bits:
// t_i at 2i, t_i' at 2i + 1, input s at 10, 11, 12; values from 5 move nothing): images forward
// and backward in turn of many random sets, which share their lower nodes, so the walks' records
// serve later walks, outlive their last use or are dropped; halfway the order changes, under
// which the records made before are no longer true. Each image against the whole relation's.
TEST_F(InputPartitionTest, WalksOfManySetsAndAnOrderChangeEqualTheWholeRelation) {
    const int cells = 5;
    auto sel_is = [&](int value) {
        bdd_ptr result = bdd_true(dd);
        for (int b = 0; b < 3; ++b) {
            DdHeld x(dd, bdd_new_var_with_index(dd, 10 + b));
            DdHeld literal(dd, ((value >> b) & 1) != 0 ? bdd_dup(x.get()) : bdd_not(dd, x.get()));
            bdd_and_accumulate(dd, &result, literal.get());
        }
        return keep(result);
    };
    auto t = [&](int i, int next) { return var(2 * ((i + cells) % cells) + next); };
    auto moves = [&](int i) {
        bdd_ptr free_after = keep(bdd_not(dd, t(i + 1, 0)));
        return keep(
            bdd_and(dd, sel_is((i + cells) % cells), keep(bdd_and(dd, t(i, 0), free_after))));
    };
    std::vector<bdd_ptr> steps;
    std::vector<bdd_ptr> stays;
    bdd_ptr relation = bdd_true(dd);
    for (int i = 0; i < cells; ++i) {
        bdd_ptr value = keep(bdd_ite(dd, moves(i), keep(bdd_false(dd)),
                                     keep(bdd_ite(dd, moves(i - 1), keep(bdd_true(dd)), t(i, 0)))));
        steps.push_back(keep(bdd_iff(dd, t(i, 1), value)));
        stays.push_back(keep(bdd_iff(dd, t(i, 1), t(i, 0))));
        bdd_and_accumulate(dd, &relation, steps.back());
    }
    keep(relation);
    conjuncts = list({steps[0], steps[1], steps[2], steps[3], steps[4]});
    int next_index[13] = {1, -1, 3, -1, 5, -1, 7, -1, 9, -1, -1, -1, -1};
    partition = InputPartition_create(dd, conjuncts, cube({0, 2, 4, 6, 8}), cube({10, 11, 12}),
                                      stays.data(), cells, next_index, 13);
    std::vector<int> back = identity();
    std::vector<int> ahead = identity();
    for (int i = 0; i < cells; ++i) {
        back[2 * i + 1] = 2 * i;
        ahead[2 * i] = 2 * i + 1;
    }
    std::mt19937 random(20261229u);
    for (int walk = 0; walk < 240; ++walk) {
        if (walk == 120) {
            // Our variables' levels get a new order that mixes current, next and input bits.
            const int mixed[13] = {5, 6, 2, 4, 12, 10, 0, 7, 1, 3, 9, 11, 8};
            std::vector<int> order(dd_get_size(dd));
            for (int level = 0, k = 0; level < (int)order.size(); ++level) {
                order[level] = dd_get_index_at_level(dd, level);
                if (order[level] < 13) {
                    order[level] = mixed[k++];
                }
            }
            ASSERT_NE(0, dd_set_order(dd, order.data()));
            ASSERT_LT(dd_get_level_at_index(dd, 5), dd_get_level_at_index(dd, 4));
        }
        uint32_t configurations = (uint32_t)random();
        DdHeld states(dd, bdd_false(dd));
        for (int c = 0; c < (1 << cells); ++c) {
            if (((configurations >> c) & 1u) == 0) {
                continue;
            }
            DdHeld minterm(dd, bdd_true(dd));
            for (int i = 0; i < cells; ++i) {
                DdHeld literal(dd, ((c >> i) & 1) != 0 ? bdd_dup(t(i, 0)) : bdd_not(dd, t(i, 0)));
                minterm.reset(bdd_and(dd, minterm.get(), literal.get()));
            }
            states.reset(bdd_or(dd, states.get(), minterm.get()));
        }
        if (walk % 2 == 0) {
            DdHeld image(dd, InputPartition_get_image_state_current(partition, states.get()));
            ASSERT_NE(nullptr, image.get()) << walk;
            DdHeld whole(dd, bdd_and_abstract(dd, states.get(), relation,
                                              cube({0, 2, 4, 6, 8, 10, 11, 12})));
            DdHeld expected(dd, bdd_permute(dd, whole.get(), back.data()));
            EXPECT_EQ(expected.get(), image.get()) << walk << " " << configurations;
        } else {
            DdHeld before(dd,
                          InputPartition_get_backward_image_state_current(partition, states.get()));
            ASSERT_NE(nullptr, before.get()) << walk;
            DdHeld targets(dd, bdd_permute(dd, states.get(), ahead.data()));
            DdHeld expected(dd, bdd_and_abstract(dd, targets.get(), relation,
                                                 cube({1, 3, 5, 7, 9, 10, 11, 12})));
            EXPECT_EQ(expected.get(), before.get()) << walk << " " << configurations;
        }
    }
}

} // namespace
