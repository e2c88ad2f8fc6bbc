#ifndef CORE_DD_VARSHANDLER_H
#define CORE_DD_VARSHANDLER_H

// The owner of the diagram variable order of an environment, under "+3_dd_vars_hand": it hands
// out groups of consecutive variable levels to the BDD encodings, keeps the package's fixed
// blocks in step with them, lets requests of one chunk share a range and follows the ranges when
// reordering moves them. Physical groups own a package block; logical groups are sub-ranges of a
// physical one.

#include "core/utils/handles.h"

#include <cstdint>
#include <cstdio>

// What a requester holds. Its range is its group's range; both levels are -1 once the group is
// gone (an orphan handle).
typedef struct VarsGroupHandle_TAG {
    uint64_t id;
    int low_level;
    int high_level;
} VarsGroupHandle;
typedef VarsGroupHandle* VarsGroupHandle_ptr;

// Results of the group search.
enum VarsGroupSearch {
    VARS_GROUP_EXACT = 0,
    VARS_GROUP_INSIDE = 1,
    VARS_GROUP_DISJOINT = 2,
    VARS_GROUP_OVERLAP = 3,
    VARS_GROUP_OTHER_CHUNK = 4,
};

VarsHandler_ptr VarsHandler_create(DDMgr_ptr dd);
void VarsHandler_destroy(VarsHandler_ptr self);
DDMgr_ptr VarsHandler_get_dd_manager(const VarsHandler_ptr self);

// A new handle on size levels from the level (a negative level asks for new variables at the
// end of the order); the range's low level goes to *low_level. With can_share, a range that
// equals a group of the same chunk, or lies inside one, shares it.
VarsGroupHandle_ptr VarsHandler_reserve_group(VarsHandler_ptr self, int from_level, int size,
                                              int chunk, bool can_share, int* low_level);
// False when the range partially overlaps a group or lies inside a group of another chunk.
bool VarsHandler_can_group(const VarsHandler_ptr self, int from_level, int size, int chunk);
// Frees the handle; true when a group was left without users and removed.
bool VarsHandler_release_group(VarsHandler_ptr self, VarsGroupHandle_ptr handle);
// Destroys the handle's group (its other handles become orphans) and frees the handle.
void VarsHandler_dissolve_group(VarsHandler_ptr self, VarsGroupHandle_ptr handle);
// Recomputes every range from its first variable after reordering.
void VarsHandler_update_levels(VarsHandler_ptr self);
void VarsHandler_print(const VarsHandler_ptr self, FILE* stream);

#endif
