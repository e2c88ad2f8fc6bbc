/*
 * Hands out ranges of variable levels and keeps them in a tree of groups, each with the handles of
 * its users. A reservation shares a group with the same range and chunk, or nests a logical
 * sub-group in a larger one; failing that, it makes a top-level group over free levels or newly
 * added variables and ties these together in a block of the package. Releasing a handle removes
 * its group once no user is left, while dissolving removes the group whoever still uses it.
 * Reordering moves variables, so VarsHandler_update_levels has to bring the stored levels up to
 * date afterwards.
 */
#include "core/dd/VarsHandler.h"

#include "core/dd/dd_private.h"
#include "core/opt/opt.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/olist.h"
#include "quarl/mm.h"

#include <algorithm>
#include <climits>

namespace {

const int LOG_LEVEL = 9;
// The highest index allowed. One below INT_MAX, so that the end bound first + size in
// append_variables still fits an int.
const int MAX_VARIABLES = INT_MAX - 1;

// One reserved range of levels.
typedef struct VarsGroup_TAG {
    int low_level;
    // Inclusive, so an empty range at level 5 is stored as 5 and 4.
    int high_level;
    int index; // the variable at the low level when the group was made; -1 for an empty range
    // A tag from the caller: a range is shared with or nested in a group only when both have the
    // same chunk. A sub-group therefore has the chunk of its parent.
    int chunk;
    dd_block_ptr block; // null for a logical group
    Olist_ptr users;    // handles, by increasing id
    // Null for a top-level group. It changes when the parent is released and its sub-groups move
    // up.
    struct VarsGroup_TAG* parent;
    Olist_ptr children; // sub-groups by low level, or null
} VarsGroup;
typedef VarsGroup* VarsGroup_ptr;

// The new group has no users and is in no list yet: the caller inserts it and adds the first user
// with give_handle.
VarsGroup_ptr group_create(int low, int high, int index, int chunk, dd_block_ptr block,
                           VarsGroup_ptr parent) {
    auto group = (VarsGroup_ptr)MMalloc(sizeof(VarsGroup));
    group->low_level = low;
    group->high_level = high;
    group->index = index;
    group->chunk = chunk;
    group->block = block;
    group->users = Olist_create();
    group->parent = parent;
    group->children = nullptr;
    return group;
}

VarsGroup_ptr element(Oiter iter) {
    return (VarsGroup_ptr)Oiter_element(iter);
}

bool lies_inside(int low, int high, const VarsGroup_ptr group) {
    return group->low_level <= low && high <= group->high_level;
}

// An empty range [5, 4] is disjoint from [5, 8] and even from another [5, 4], but not from [3, 8].
// Empty reservations therefore never share by an exact match.
bool is_disjoint(int low, int high, const VarsGroup_ptr group) {
    return high < group->low_level || group->high_level < low;
}

// Inserts the group before the first one with a higher low level.
void insert_sorted(Olist_ptr list, VarsGroup_ptr group) {
    // Groups mostly come in level order: the end first.
    auto last = (VarsGroup_ptr)Olist_last_element(list);
    if (last == nullptr || last->low_level <= group->low_level) {
        Olist_append(list, group);
        return;
    }
    Oiter iter = Olist_first(list);
    while (!Oiter_is_end(iter) && element(iter)->low_level <= group->low_level) {
        iter = Oiter_next(iter);
    }
    Olist_insert_before(list, iter, group);
}

int compare_low_levels(void* first, void* second, void*) {
    int a = ((VarsGroup_ptr)first)->low_level;
    int b = ((VarsGroup_ptr)second)->low_level;
    return a < b ? -1 : (a > b ? 1 : 0);
}

void group_destroy(VarsHandler_ptr self, VarsGroup_ptr group);

} // namespace

typedef struct VarsHandler_TAG {
    DDMgr_ptr dd;
    Olist_ptr groups; // top-level groups, by low level
    // Ids only grow and handles are appended, which keeps the users of a group sorted by id;
    // drop_user relies on it.
    uint64_t next_id;
    // The highest level of a top-level group, when known: groups mostly come in level order,
    // and a range above it meets none.
    int highest;
    bool highest_known;
} VarsHandler;

namespace {

int highest_level(VarsHandler_ptr self) {
    if (!self->highest_known) {
        // The maximum needs a full scan, as the list is sorted by low level and not by high level.
        // Without groups it is -1, below every level.
        self->highest = -1;
        for (Oiter iter = Olist_first(self->groups); !Oiter_is_end(iter);
             iter = Oiter_next(iter)) {
            self->highest = std::max(self->highest, element(iter)->high_level);
        }
        self->highest_known = true;
    }
    return self->highest;
}

void insert_top_level(VarsHandler_ptr self, VarsGroup_ptr group) {
    insert_sorted(self->groups, group);
    // When the value is not known it stays so: the next scan finds the new group in the list.
    if (self->highest_known) {
        self->highest = std::max(self->highest, group->high_level);
    }
}

void log_line(const VarsHandler_ptr self, const char* fmt, unsigned long id, int low, int size) {
    if (opt_verbose_level_gt(dd_options(self->dd), LOG_LEVEL)) {
        Logger_log(dd_logger(self->dd), fmt, id, low, size);
    }
}

// Frees the group with its whole subtree. It does not take the group out of the list it is in,
// which is up to the caller.
void group_destroy(VarsHandler_ptr self, VarsGroup_ptr group) {
    if (group->block != nullptr) {
        dd_free_var_block(self->dd, group->block);
    }
    for (Oiter iter = Olist_first(group->users); !Oiter_is_end(iter); iter = Oiter_next(iter)) {
        auto handle = (VarsGroupHandle_ptr)Oiter_element(iter);
        // The handles belong to the clients and are not freed here. The level -1 tells the later
        // release that the group is gone.
        handle->low_level = -1;
        handle->high_level = -1;
    }
    Olist_destroy(group->users);
    if (group->children != nullptr) {
        for (Oiter iter = Olist_first(group->children); !Oiter_is_end(iter);
             iter = Oiter_next(iter)) {
            group_destroy(self, element(iter));
        }
        Olist_destroy(group->children);
    }
    MMfree(group);
}

// The group that answers a reservation of [low, high] of the chunk, and how it answers it.
VarsGroup_ptr search_group(Olist_ptr groups, int low, int size, int chunk, int* result) {
    int high = low + size - 1;
    for (Oiter iter = Olist_first(groups); !Oiter_is_end(iter); iter = Oiter_next(iter)) {
        VarsGroup_ptr group = element(iter);
        if (is_disjoint(low, high, group)) {
            *result = VARS_GROUP_DISJOINT;
            continue;
        }
        // Goes down one level of the tree per round, as long as some sub-group contains the whole
        // range.
        for (;;) {
            if (group->low_level == low && group->high_level == high && group->chunk == chunk) {
                *result = VARS_GROUP_EXACT;
                return group;
            }
            if (!lies_inside(low, high, group)) {
                *result = VARS_GROUP_OVERLAP;
                return nullptr;
            }
            // A range equal to the group's also ends here when the chunk differs, since the exact
            // match above asks for both.
            if (group->chunk != chunk) {
                *result = VARS_GROUP_OTHER_CHUNK;
                return nullptr;
            }
            VarsGroup_ptr inner = nullptr;
            if (group->children != nullptr) {
                for (Oiter child = Olist_first(group->children); !Oiter_is_end(child);
                     child = Oiter_next(child)) {
                    // The children are sorted by low level, so no later one can contain the range.
                    if (element(child)->low_level > low) {
                        break;
                    }
                    if (lies_inside(low, high, element(child))) {
                        inner = element(child);
                        break;
                    }
                }
            }
            // A range that only partly meets a sub-group ends here too: in [1, 10] with a
            // sub-group [2, 5], asking for [4, 7] gives [1, 10]. Sub-groups of one parent may thus
            // overlap.
            if (inner == nullptr) {
                *result = VARS_GROUP_INSIDE;
                return group;
            }
            group = inner;
        }
    }
    return nullptr;
}

// The group that answers a reservation of the top-level groups.
VarsGroup_ptr search_top_level(VarsHandler_ptr self, int low, int size, int chunk, int* result) {
    // A range above all groups is answered without walking the list.
    if (highest_level(self) < low) {
        *result = VARS_GROUP_DISJOINT;
        return nullptr;
    }
    return search_group(self->groups, low, size, chunk, result);
}

// Takes the handle out of the users of the group; true when it was there.
bool drop_user(VarsGroup_ptr group, const VarsGroupHandle_ptr handle) {
    for (Oiter iter = Olist_first(group->users); !Oiter_is_end(iter); iter = Oiter_next(iter)) {
        auto user = (VarsGroupHandle_ptr)Oiter_element(iter);
        if (user->id == handle->id) {
            Olist_delete(group->users, iter, nullptr);
            return true;
        }
        if (user->id > handle->id) {
            return false;
        }
    }
    return false;
}

// Removes the handle from the groups of the list and every group it leaves without users;
// returns how many groups were removed. A logical sub-group's handle is looked for below the
// groups that contain its range.
int remove_handle(VarsHandler_ptr self, Olist_ptr list, VarsGroup_ptr parent,
                  const VarsGroupHandle_ptr handle) {
    int removed = 0;
    Oiter iter = Olist_first(list);
    // An empty range [low, low - 1] still lies at low.
    const int last_low = std::max(handle->low_level, handle->high_level);
    while (!Oiter_is_end(iter)) {
        VarsGroup_ptr group = element(iter);
        if (group->low_level > last_low) {
            break;
        }
        // The group that holds the handle has exactly its range, so it passes both tests. Larger
        // groups pass only the second and are just searched below.
        bool inside_handle =
            handle->low_level <= group->low_level && group->high_level <= handle->high_level;
        bool holds_handle = lies_inside(handle->low_level, handle->high_level, group);
        if (!inside_handle && !holds_handle) {
            iter = Oiter_next(iter);
            continue;
        }
        // The order of the tests matters: the handle is dropped first, and only a group that
        // really held it can be removed for having no users.
        if (inside_handle && drop_user(group, handle) && Olist_is_empty(group->users)) {
            if (group->children != nullptr) {
                for (Oiter child = Olist_first(group->children); !Oiter_is_end(child);
                     child = Oiter_next(child)) {
                    element(child)->parent = parent;
                }
                // Sub-groups outlive their parent. Releasing the only handle of [1, 8] moves a
                // sub-group [3, 4] into this list, right behind its former parent, and it stays a
                // logical group without a block.
                Olist_move(group->children, list, Oiter_next(iter));
                Olist_destroy(group->children);
                // Otherwise group_destroy would walk the list that was just destroyed.
                group->children = nullptr;
            }
            if (opt_verbose_level_gt(dd_options(self->dd), LOG_LEVEL)) {
                Logger_log(dd_logger(self->dd),
                           "VarsHandler: removing %s group at level %d, size %d\n",
                           group->block != nullptr ? "physical" : "logical", group->low_level,
                           group->high_level - group->low_level + 1);
            }
            iter = Olist_delete(list, iter, nullptr);
            group_destroy(self, group);
            ++removed;
            continue;
        }
        if (group->children != nullptr) {
            removed += remove_handle(self, group->children, group, handle);
            // A list of children is either null or has elements; an empty one is not kept.
            if (Olist_is_empty(group->children)) {
                Olist_destroy(group->children);
                group->children = nullptr;
            }
        }
        iter = Oiter_next(iter);
    }
    return removed;
}

// Takes the group that holds the handle out of its list, wherever it is in the tree.
VarsGroup_ptr unlink_holder(Olist_ptr list, const VarsGroupHandle_ptr handle) {
    for (Oiter iter = Olist_first(list); !Oiter_is_end(iter); iter = Oiter_next(iter)) {
        VarsGroup_ptr group = element(iter);
        if (!lies_inside(handle->low_level, handle->high_level, group)) {
            continue;
        }
        for (Oiter user = Olist_first(group->users); !Oiter_is_end(user); user = Oiter_next(user)) {
            if (((VarsGroupHandle_ptr)Oiter_element(user))->id == handle->id) {
                // Only the link in the list goes. The group keeps its parent pointer, which the
                // caller needs to tidy up the parent's list.
                Olist_delete(list, iter, nullptr);
                return group;
            }
        }
        if (group->children != nullptr) {
            VarsGroup_ptr holder = unlink_holder(group->children, handle);
            if (holder != nullptr) {
                return holder;
            }
        }
    }
    return nullptr;
}

// Moves the group and its handles to where its first variable now is; returns the move.
int update_group_levels(DDMgr_ptr dd, VarsGroup_ptr group);

void update_list_levels(DDMgr_ptr dd, Olist_ptr list) {
    bool unsorted = false;
    bool first = true;
    int previous = 0;
    for (Oiter iter = Olist_first(list); !Oiter_is_end(iter); iter = Oiter_next(iter)) {
        int moved = update_group_levels(dd, element(iter));
        // Equal moves keep the order of the list, so moves of 3, 3 and 3 need no sorting, but 3
        // and -2 may have swapped two groups.
        unsorted = unsorted || (!first && moved != previous);
        previous = moved;
        first = false;
    }
    if (unsorted) {
        Olist_sort(list, compare_low_levels, nullptr);
    }
}

int update_group_levels(DDMgr_ptr dd, VarsGroup_ptr group) {
    int moved = 0;
    if (group->index >= 0) {
        // The variable at the low level is followed by its index, which reordering does not
        // change. If it went from level 4 to 9, the move is 5 and [4, 6] becomes [9, 11].
        moved = dd_get_level_at_index(dd, group->index) - group->low_level;
    }
    if (moved != 0) {
        group->low_level += moved;
        group->high_level += moved;
        for (Oiter iter = Olist_first(group->users); !Oiter_is_end(iter); iter = Oiter_next(iter)) {
            auto handle = (VarsGroupHandle_ptr)Oiter_element(iter);
            if (handle->low_level >= 0) {
                handle->low_level += moved;
                handle->high_level += moved;
            }
        }
    }
    // Visited even when the group did not move. Each sub-group works out its move from its own
    // first variable, so the parent's move is not added to it.
    if (group->children != nullptr) {
        update_list_levels(dd, group->children);
    }
    return moved;
}

void print_groups(Olist_ptr list, FILE* stream, int depth) {
    for (Oiter iter = Olist_first(list); !Oiter_is_end(iter); iter = Oiter_next(iter)) {
        VarsGroup_ptr group = element(iter);
        // P stands for a group with a block, L for a logical one; each depth indents by two more
        // spaces.
        std::fprintf(stream, "%*s%s %d-%d idx:%d chunk:%d (%d users:", 2 * depth, "",
                     group->block != nullptr ? "P" : "L", group->low_level, group->high_level,
                     group->index, group->chunk, Olist_get_size(group->users));
        for (Oiter user = Olist_first(group->users); !Oiter_is_end(user); user = Oiter_next(user)) {
            std::fprintf(stream, " %lu",
                         (unsigned long)((VarsGroupHandle_ptr)Oiter_element(user))->id);
        }
        std::fprintf(stream, ")\n");
        if (group->children != nullptr) {
            print_groups(group->children, stream, depth + 1);
        }
    }
}

// The first level from from_level where size levels meet no group, or -1 when such a range
// does not fit in the variables the manager has.
int find_free_range(VarsHandler_ptr self, int from_level, int size) {
    // With groups [1, 3] and [6, 9], a search from level 1 for size 2 moves to 4 and stops there,
    // as 6 - 4 leaves room. For size 3 it goes on to level 10.
    int candidate = from_level;
    if (highest_level(self) >= candidate) {
        for (Oiter iter = Olist_first(self->groups); !Oiter_is_end(iter);
             iter = Oiter_next(iter)) {
            VarsGroup_ptr group = element(iter);
            if (group->high_level < candidate) {
                continue;
            }
            if (group->low_level - candidate >= size) {
                return candidate;
            }
            candidate = group->high_level + 1;
        }
    }
    // Levels run from 0 to the size less one, so a range at 10 of size 3 needs at least 13
    // variables.
    return candidate + size > dd_get_size(self->dd) ? -1 : candidate;
}

// Adds size variables at the end of the order; returns the level of the first. Level 0 stays
// outside every group.
int append_variables(VarsHandler_ptr self, int size) {
    // Without the pause a reordering could move the new variables away from the end, and the
    // returned index would no longer be their first level.
    DdReorderingPause pause(self->dd);
    int first = dd_get_size(self->dd);
    if (first == 0) {
        first = 1;
    }
    // The sum is taken in 64 bits so that the test itself cannot overflow. From INT_MAX - 3, a
    // size of 3 just fits and a size of 4 is refused.
    if (first > MAX_VARIABLES || (int64_t)first + size - 1 > MAX_VARIABLES) {
        ErrorMgr_error_too_many_vars(dd_error_manager(self->dd));
    }
    for (int index = first; index < first + size; ++index) {
        // Only the new place in the order is wanted, so the returned diagram is given back at
        // once.
        add_free(self->dd, add_new_var_with_index(self->dd, index));
    }
    return first;
}

// The handle belongs to the client until VarsHandler_release_group or VarsHandler_dissolve_group
// frees it; the group only points to it.
VarsGroupHandle_ptr give_handle(VarsHandler_ptr self, VarsGroup_ptr group, int size,
                                int* low_level) {
    auto handle = (VarsGroupHandle_ptr)MMalloc(sizeof(VarsGroupHandle));
    handle->id = self->next_id++;
    handle->low_level = group->low_level;
    handle->high_level = group->low_level + size - 1;
    Olist_append(group->users, handle);
    *low_level = group->low_level;
    return handle;
}

} // namespace

VarsHandler_ptr VarsHandler_create(DDMgr_ptr dd) {
    auto self = (VarsHandler_ptr)MMalloc(sizeof(VarsHandler));
    // The manager is borrowed and has to outlive the handler, which still frees its blocks through
    // it when destroyed.
    self->dd = dd;
    self->groups = Olist_create();
    self->next_id = 0;
    self->highest = -1;
    self->highest_known = true;
    return self;
}

void VarsHandler_destroy(VarsHandler_ptr self) {
    for (Oiter iter = Olist_first(self->groups); !Oiter_is_end(iter); iter = Oiter_next(iter)) {
        group_destroy(self, element(iter));
    }
    Olist_destroy(self->groups);
    MMfree(self);
}

DDMgr_ptr VarsHandler_get_dd_manager(const VarsHandler_ptr self) {
    return self->dd;
}

// A negative from_level asks for new variables at the end of the order. Otherwise from_level is
// only a wish when the range cannot be shared: the group may lie higher up, so the caller has to
// read low_level for the real place.
VarsGroupHandle_ptr VarsHandler_reserve_group(VarsHandler_ptr self, int from_level, int size,
                                              int chunk, bool can_share, int* low_level) {
    if (from_level >= 0 && can_share) {
        int result = VARS_GROUP_DISJOINT;
        VarsGroup_ptr found = search_top_level(self, from_level, size, chunk, &result);
        if (result == VARS_GROUP_EXACT) {
            return give_handle(self, found, size, low_level);
        }
        if (result == VARS_GROUP_INSIDE) {
            VarsGroup_ptr logical =
                group_create(from_level, from_level + size - 1,
                             dd_get_index_at_level(self->dd, from_level), chunk, nullptr, found);
            if (found->children == nullptr) {
                found->children = Olist_create();
            }
            insert_sorted(found->children, logical);
            return give_handle(self, logical, size, low_level);
        }
    }
    // From here until the block is made, levels are looked up and turned into indices, and a
    // reordering in between would make them point to other variables.
    DdReorderingPause pause(self->dd);
    int first = from_level >= 0 ? find_free_range(self, from_level, size) : -1;
    if (first < 0) {
        first = append_variables(self, size);
    }
    // Groups are kept by level but the package makes blocks by index. An empty range has no first
    // variable, and its level may lie past the last one.
    int index = size > 0 ? dd_get_index_at_level(self->dd, first) : -1;
    dd_block_ptr block = nullptr;
    if (size > 0) {
        if (opt_verbose_level_gt(dd_options(self->dd), LOG_LEVEL)) {
            Logger_log(dd_logger(self->dd),
                       "VarsHandler: creating physical var block at index %d, size %d\n", index,
                       size);
        }
        ErrorMgr_ptr errors = dd_error_manager(self->dd);
        ErrorMgr_new_long_jmp(errors);
        try {
            block = dd_new_var_block(self->dd, index, size);
            ErrorMgr_cancel_long_jmp(errors);
        } catch (const BrannocError&) {
            // Reordering is given back its former state before the error is raised. No group
            // exists yet at this point, so the tree is unchanged.
            pause.resume();
            ErrorMgr_internal_error(errors,
                                    "vars_handler: Failure during variable group construction\n");
        }
    }
    pause.resume();
    VarsGroup_ptr group = group_create(first, first + size - 1, index, chunk, block, nullptr);
    insert_top_level(self, group);
    return give_handle(self, group, size, low_level);
}

// Looks only at the groups: a range beyond the variables of the manager also gives true.
bool VarsHandler_can_group(const VarsHandler_ptr self, int from_level, int size, int chunk) {
    int result = VARS_GROUP_DISJOINT;
    (void)search_top_level(self, from_level, size, chunk, &result);
    return result != VARS_GROUP_OVERLAP && result != VARS_GROUP_OTHER_CHUNK;
}

// Returns true when a group went with the handle, and false when other users keep it or it was
// dissolved before. The handle is freed in either case.
bool VarsHandler_release_group(VarsHandler_ptr self, VarsGroupHandle_ptr handle) {
    log_line(self, "VarsHandler: freeing group: id=%lu low=%d, len=%d\n", (unsigned long)handle->id,
             handle->low_level, handle->high_level - handle->low_level + 1);
    bool removed = false;
    if (handle->low_level >= 0) {
        removed = remove_handle(self, self->groups, nullptr, handle) > 0;
        // The removed group may have been the highest one.
        self->highest_known = false;
    }
    MMfree(handle);
    return removed;
}

// Unlike a release, this takes the sub-groups along and does not wait for other users. Their
// handles get the level -1 and still have to be released.
void VarsHandler_dissolve_group(VarsHandler_ptr self, VarsGroupHandle_ptr handle) {
    log_line(self, "VarsHandler: dissolving group: id=%lu low=%d, len=%d\n",
             (unsigned long)handle->id, handle->low_level,
             handle->high_level - handle->low_level + 1);
    VarsHandler_update_levels(self);
    if (handle->low_level >= 0) {
        VarsGroup_ptr group = unlink_holder(self->groups, handle);
        self->highest_known = false;
        if (group != nullptr) {
            VarsGroup_ptr parent = group->parent;
            if (parent != nullptr && Olist_is_empty(parent->children)) {
                Olist_destroy(parent->children);
                parent->children = nullptr;
            }
            group_destroy(self, group);
        }
    }
    // Freed only now, because group_destroy writes to the handle as one of the group's users.
    MMfree(handle);
}

// Has to run after a reordering before stored levels are compared with those of the manager.
void VarsHandler_update_levels(VarsHandler_ptr self) {
    update_list_levels(self->dd, self->groups);
    self->highest_known = false;
}

void VarsHandler_print(const VarsHandler_ptr self, FILE* stream) {
    print_groups(self->groups, stream, 0);
}
