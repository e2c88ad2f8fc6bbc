// The variable groups handler: shared and logical groups, placement, release, dissolution and
// level updates after reordering.

#include "tests/core/dd/dd_env.h"

#include "core/dd/VarsHandler.h"
#include "tests/support/captured_file.h"

namespace {

// Works on a manager of its own, so that levels and sizes can be given as plain numbers.
class VarsHandlerTest : public DdEnv {
protected:
    void SetUp() override {
        DdEnv::SetUp();
        manager = DDMgr_create(env);
        handler = VarsHandler_create(manager);
    }
    void TearDown() override {
        // The handler goes first because it works on the manager, and the manager goes before the
        // environment it was created in.
        VarsHandler_destroy(handler);
        DDMgr_destroy(manager);
        DdEnv::TearDown();
    }

public:
    // In the printed text P marks a group with a block of its own in the package and L a logical
    // one inside it. Levels come first, then the index of the variable at the lowest level, the
    // chunk, and the ids of the handles using the group.
    std::string printed() {
        test_support::CapturedFile file;
        VarsHandler_print(handler, file.get());
        return file.text();
    }
    VarsGroupHandle_ptr reserve(int from, int size, int chunk, bool share = true) {
        // -2 is neither a level nor the -1 of an orphaned handle, so a reservation that leaves it
        // unset fails the check below.
        int low = -2;
        VarsGroupHandle_ptr handle =
            VarsHandler_reserve_group(handler, from, size, chunk, share, &low);
        EXPECT_EQ(low, handle->low_level);
        // For size 0 the high level is one below the low one: reserving nothing at level 1 gives 1
        // and 0.
        EXPECT_EQ(handle->high_level, handle->low_level + size - 1);
        return handle;
    }
    // The package's fixed block of exactly that range, or null.
    VariableGroupTreeNode* block(int low, int size) {
        VariableGroupTreeNode* tree = Quarl_ReadTree(DDMgr_get_dd_manager(manager));
        return tree == nullptr ? nullptr : Mtr_FindGroup(tree, (unsigned)low, (unsigned)size);
    }

    DDMgr_ptr manager = nullptr;
    VarsHandler_ptr handler = nullptr;
};

TEST_F(VarsHandlerTest, SharedReservationsShareOnePhysicalGroup) {
    VarsGroupHandle_ptr first = reserve(1, 2, 1);
    VarsGroupHandle_ptr second = reserve(1, 2, 1);
    EXPECT_EQ(first->id + 1, second->id);
    EXPECT_EQ(first->low_level, 1);
    EXPECT_EQ(printed(), "P 1-2 idx:1 chunk:1 (2 users: 0 1)\n");
    // The manager started empty: reserving levels 1 and 2 also made the variable at level 0.
    EXPECT_EQ(dd_get_size(manager), 3);
    EXPECT_NE(block(1, 2), nullptr);
    // The result tells whether the group itself went away. It is false while another handle uses
    // the group, and the block stays in the package.
    EXPECT_FALSE(VarsHandler_release_group(handler, first));
    EXPECT_NE(block(1, 2), nullptr);
    EXPECT_EQ(printed(), "P 1-2 idx:1 chunk:1 (1 users: 1)\n");
    EXPECT_TRUE(VarsHandler_release_group(handler, second));
    EXPECT_EQ(block(1, 2), nullptr);
    EXPECT_EQ(printed(), "");
}

// The chunk decides this: with the same chunk 7, the range 2-3 inside 1-4 needs neither new
// variables nor a block of its own.
TEST_F(VarsHandlerTest, AReservationInsideAGroupOfItsChunkIsALogicalSubGroup) {
    VarsGroupHandle_ptr outer = reserve(1, 4, 7);
    int size = dd_get_size(manager);
    VarsGroupHandle_ptr inner = reserve(2, 2, 7);
    EXPECT_EQ(inner->low_level, 2);
    EXPECT_EQ(dd_get_size(manager), size);
    EXPECT_TRUE(VarsHandler_can_group(handler, 2, 2, 7));
    EXPECT_EQ(printed(), "P 1-4 idx:1 chunk:7 (1 users: 0)\n  L 2-3 idx:2 chunk:7 (1 users: 1)\n");
    EXPECT_TRUE(VarsHandler_release_group(handler, inner));
    EXPECT_TRUE(VarsHandler_release_group(handler, outer));
}

TEST_F(VarsHandlerTest, OverlapsAndOtherChunksGoToTheFirstFreeRangeOrTheEnd) {
    // Makes the variables 0 to 12. The reference is dropped at once, but the variables remain.
    bdd_free(manager, bdd_new_var_with_index(manager, 12));
    VarsGroupHandle_ptr low = reserve(2, 3, 1);
    EXPECT_EQ(low->low_level, 2);
    VarsGroupHandle_ptr high = reserve(8, 2, 1);
    EXPECT_EQ(high->low_level, 8);
    struct Case {
        int from;
        int size;
        int chunk;
        int expected_low;
    } cases[] = {
        // Partly over [2, 4]: the first free range after it.
        {3, 3, 1, 5},
        // Inside [2, 4] with another chunk.
        {3, 1, 2, 5},
        // Over [8, 9] with no room before the end: new variables at the end.
        {9, 4, 1, 13},
    };
    std::vector<VarsGroupHandle_ptr> handles;
    for (const Case& c : cases) {
        EXPECT_FALSE(VarsHandler_can_group(handler, c.from, c.size, c.chunk)) << c.from;
        VarsGroupHandle_ptr handle = reserve(c.from, c.size, c.chunk);
        // After [2, 4] the levels 5 to 7 are free, enough for three. After [8, 9] just 10 to 12
        // are left, too few for four, so the group starts at 13.
        EXPECT_EQ(handle->low_level, c.expected_low) << c.from;
        handles.push_back(handle);
        // Released within the loop, so that each case meets the same two groups, low and high.
        EXPECT_TRUE(VarsHandler_release_group(handler, handle)) << c.from;
    }
    // Without sharing an exact match is not shared either; a negative level asks for the end.
    int size = dd_get_size(manager);
    VarsGroupHandle_ptr own = reserve(2, 3, 1, false);
    EXPECT_EQ(own->low_level, 5);
    VarsGroupHandle_ptr end = reserve(-1, 2, 1);
    EXPECT_EQ(end->low_level, dd_get_size(manager) - 2);
    EXPECT_EQ(dd_get_size(manager), size + 2);
    for (VarsGroupHandle_ptr handle : {own, end, low, high}) {
        EXPECT_TRUE(VarsHandler_release_group(handler, handle));
    }
}

// The last top-level group need not hold the highest level: an empty group placed at the
// start of another one, and logical sub-groups left at the top by their released parent.
TEST_F(VarsHandlerTest, GroupsBelowTheLastOneAreStillMet) {
    VarsGroupHandle_ptr outer = reserve(1, 10, 1);
    // Covers no level but still counts as a group, placed after the larger one in the order.
    VarsGroupHandle_ptr empty = reserve(1, 0, 1);
    EXPECT_FALSE(VarsHandler_can_group(handler, 5, 2, 2));
    VarsGroupHandle_ptr other = reserve(5, 2, 2, false);
    // The range 5-6 lies inside 1-10 with another chunk, so the first place left is 11. Looking at
    // the empty group alone would have missed the conflict.
    EXPECT_EQ(other->low_level, 11);
    for (VarsGroupHandle_ptr handle : {other, empty}) {
        EXPECT_TRUE(VarsHandler_release_group(handler, handle));
    }

    VarsGroupHandle_ptr inner = reserve(3, 4, 1);
    VarsGroupHandle_ptr wider = reserve(2, 8, 1);
    // The group goes although its two sub-groups are in use; they keep their levels and are
    // printed without indentation below.
    EXPECT_TRUE(VarsHandler_release_group(handler, outer));
    EXPECT_EQ(printed(), "L 2-9 idx:2 chunk:1 (1 users: 4)\nL 3-6 idx:3 chunk:1 (1 users: 3)\n");
    // Level 8 is outside 3-6, the last group printed, but inside 2-9, so the check has to go past
    // the last group.
    EXPECT_FALSE(VarsHandler_can_group(handler, 8, 1, 2));
    VarsGroupHandle_ptr above = reserve(8, 1, 2);
    EXPECT_EQ(above->low_level, 10);
    for (VarsGroupHandle_ptr handle : {above, inner, wider}) {
        EXPECT_TRUE(VarsHandler_release_group(handler, handle));
    }
    EXPECT_EQ(printed(), "");
}

TEST_F(VarsHandlerTest, LevelsFollowReordering) {
    bdd_free(manager, bdd_new_var_with_index(manager, 10));
    VarsGroupHandle_ptr moved = reserve(5, 1, 1);
    VarsGroupHandle_ptr other = reserve(5, 1, 1);
    VarsGroupHandle_ptr orphan = reserve(2, 1, 1);
    VarsGroupHandle_ptr orphan_mate = reserve(2, 1, 1);
    // Dissolving through one handle ends the group for its other users as well. Their handles stay
    // valid but lose their levels, shown as -1.
    VarsHandler_dissolve_group(handler, orphan_mate);
    EXPECT_EQ(orphan->low_level, -1);
    EXPECT_EQ(orphan->high_level, -1);
    // The entry at position i is the variable for level i: variable 5 moves to level 9 and
    // variables 6 to 9 move up by one.
    int order[11] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 5, 10};
    ASSERT_EQ(dd_set_order(manager, order), 1);
    // The handles store levels, which go stale when the order changes, so this call must follow a
    // reordering before they are read.
    VarsHandler_update_levels(handler);
    EXPECT_EQ(moved->low_level, 9);
    EXPECT_EQ(other->high_level, 9);
    EXPECT_EQ(orphan->low_level, -1);
    EXPECT_EQ(printed(), "P 9-9 idx:5 chunk:1 (2 users: 0 1)\n");
    // An orphaned handle is still released, but with the result false, as there is no group left
    // to remove.
    EXPECT_FALSE(VarsHandler_release_group(handler, orphan));
    EXPECT_FALSE(VarsHandler_release_group(handler, moved));
    EXPECT_TRUE(VarsHandler_release_group(handler, other));
}

TEST_F(VarsHandlerTest, HandlesOfLogicalSubGroupsLeaveTheirListsWhenFreed) {
    // Released: the sub-group goes, the block stays for its owner.
    VarsGroupHandle_ptr outer = reserve(1, 4, 3);
    VarsGroupHandle_ptr inner = reserve(2, 2, 3);
    EXPECT_TRUE(VarsHandler_release_group(handler, inner));
    // Goes through the remaining groups, which must no longer refer to the handle just freed.
    VarsHandler_update_levels(handler);
    EXPECT_EQ(printed(), "P 1-4 idx:1 chunk:3 (1 users: 0)\n");
    // Dissolved: the same, and a second handle of the sub-group becomes an orphan.
    VarsGroupHandle_ptr inner2 = reserve(2, 2, 3);
    VarsGroupHandle_ptr inner3 = reserve(2, 2, 3);
    // inner2 is used up by this call and must not be released afterwards; inner3 still has to be.
    VarsHandler_dissolve_group(handler, inner2);
    EXPECT_EQ(inner3->low_level, -1);
    VarsHandler_update_levels(handler);
    EXPECT_EQ(printed(), "P 1-4 idx:1 chunk:3 (1 users: 0)\n");
    EXPECT_NE(block(1, 4), nullptr);
    EXPECT_FALSE(VarsHandler_release_group(handler, inner3));
    // Dissolving the owner's group orphans the handles of its sub-groups.
    VarsGroupHandle_ptr inner4 = reserve(3, 1, 3);
    // The block of 1-4 goes too, and with it the sub-group at level 3 whose handle is still out.
    VarsHandler_dissolve_group(handler, outer);
    EXPECT_EQ(inner4->low_level, -1);
    EXPECT_EQ(block(1, 4), nullptr);
    EXPECT_EQ(printed(), "");
    EXPECT_FALSE(VarsHandler_release_group(handler, inner4));
}

TEST_F(VarsHandlerTest, AFailingBlockIsAnInternalErrorAfterReorderingIsRestored) {
    bdd_free(manager, bdd_new_var_with_index(manager, 8));
    // A block of the package that the handler does not know, which the reservation would cut.
    ASSERT_NE(dd_new_var_block(manager, 4, 3), nullptr);
    // Switched on before the failure, so that the status checks at the end can tell whether it was
    // restored.
    dd_autodyn_enable(manager, REORDER_SIFT);
    std::string report = raised([&] {
        int low;
        VarsHandler_reserve_group(handler, 5, 3, 1, true, &low);
    });
    // With position 0 rfind tests for a prefix: the report of the block function comes first, the
    // handler's own error after it.
    EXPECT_EQ(report.rfind("\nfile stdin: dd_new_var_block: group = NULL\n", 0), 0u) << report;
    EXPECT_NE(report.find("\n\n*** internal error *** \nvars_handler: Failure during variable "
                          "group construction\n"),
              std::string::npos)
        << report;
    int method = 0;
    EXPECT_EQ(dd_reordering_status(manager, &method), 1);
    EXPECT_EQ(method, REORDER_SIFT);
    // The failed reservation must leave no group behind in the handler.
    EXPECT_EQ(printed(), "");
}

} // namespace
