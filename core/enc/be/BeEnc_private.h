#ifndef CORE_ENC_BE_BEENC_PRIVATE_H
#define CORE_ENC_BE_BEENC_PRIVATE_H

// The BE encoding's record.

#include "core/enc/base/BoolEncClient_private.h"
#include "core/enc/be/BeEnc.h"
#include "core/utils/node_list.h"
#include "quarl/st.h"

typedef struct BeEnc_TAG {
    BoolEncClient __parent__;

    Be_Manager_ptr be_mgr;

    int phy_capacity;
    int max_used_phy_index; // physical indices start at 1
    int log_capacity;
    int grow_excess;

    int max_time;
    int state_vars_num;
    int frozen_vars_num;
    int input_vars_num;

    NodeList_ptr free_phy_indices; // NODE_FROM_INT, oldest first
    hash_ptr name_to_var;          // name or NEXT(name) -> untimed be_ptr
    node_ptr* index_to_name;       // one per untimed position
    int index_to_name_size;
    int* log2phy; // -1 where removed
    int* phy2log; // a frozen variable's entry is its untimed position
    int* subst;
    st_table* shift_memo; // BeShiftKey* -> be_ptr
} BeEnc;

#endif
