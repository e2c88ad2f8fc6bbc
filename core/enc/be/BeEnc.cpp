#include "core/enc/be/BeEnc_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/utils/assoc.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/node_list.h"
#include "quarl/mm.h"

#include <climits>
#include <cstdint>
#include <initializer_list>

namespace {

// A memo key: an expression and the time codes of its four groups.
typedef struct BeShiftKey_TAG {
    // Compared and hashed by pointer, so two expressions match when the manager gave them the same
    // be_ptr.
    be_ptr expr;
    // Zero or more is a time; the negative codes down to -4 are decoded in
    // be_enc_shift_exp_at_times.
    int ctime;
    int ftime;
    int itime;
    int ntime;
} BeShiftKey;

// Marks in subst a position that the requested shift does not allow in the expression; it lies
// above the real positions, which start at 0.
const int INVALID_SUBST = INT_MAX;

// The st table reads 0 as equal, so the test is inverted on return; there is no ordering.
int shift_key_compare(const void* key1, const void* key2) {
    const BeShiftKey* a = (const BeShiftKey*)key1;
    const BeShiftKey* b = (const BeShiftKey*)key2;
    bool same = a->expr == b->expr && a->ctime == b->ctime && a->ftime == b->ftime &&
                a->itime == b->itime && a->ntime == b->ntime;
    return same ? 0 : 1;
}

// The sum is kept in unsigned 64 bits so that negative time codes, sign-extended by the casts,
// still give a remainder between 0 and bin_count - 1.
int shift_key_hash(const void* key, int bin_count) {
    const BeShiftKey* k = (const BeShiftKey*)key;
    uint64_t h = (uint64_t)(uintptr_t)k->expr;
    h = h * 4 ^ (uint64_t)(int64_t)k->ctime;
    h = h * 4 ^ (uint64_t)(int64_t)k->ftime;
    h = h * 4 ^ (uint64_t)(int64_t)k->itime;
    h = h * 4 ^ (uint64_t)(int64_t)k->ntime;
    return (int)((h * 4) % (uint64_t)bin_count);
}

// Frees the key, which memo_insert allocated, and leaves the value alone since it is a be_ptr of
// the manager. ST_DELETE drops the entry during the walk, so the table is empty but still usable
// afterwards.
enum StVisitResult free_shift_key(void* key, void* value, void* arg) {
    (void)value;
    (void)arg;
    MMfree(key);
    return ST_DELETE;
}

BrannocEnv_ptr environment(const BeEnc_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self));
}

template <typename T> T env_value(const BeEnc_ptr self, const char* key) {
    return (T)BrannocEnv_get_value(environment(self), key);
}

bool verbose_above(const BeEnc_ptr self, int level) {
    return opt_verbose_level_gt(env_value<OptsHandler_ptr>(self, ENV_OPTS_HANDLER), level);
}

Logger_ptr logger(const BeEnc_ptr self) {
    return env_value<Logger_ptr>(self, ENV_LOGGER);
}

MasterPrinter_ptr printer(const BeEnc_ptr self) {
    return env_value<MasterPrinter_ptr>(self, ENV_WFF_PRINTER);
}

SymbTable_ptr symb_table(const BeEnc_ptr self) {
    return BaseEnc_get_symb_table(BASE_ENC(self));
}

// Sizes of the layout.
int time_block_size(const BeEnc_ptr self) {
    // Next-state variables are left out: at time t they are the current-state variables of block t
    // + 1.
    return self->state_vars_num + self->frozen_vars_num + self->input_vars_num;
}

int untimed_block_size(const BeEnc_ptr self) {
    return time_block_size(self) + self->state_vars_num;
}

int total_log_size(const BeEnc_ptr self) {
    // With max_time at -1 the product is zero and the layout is just the untimed block. With S=2,
    // F=1, I=1 and max_time=1 it is 6 + 2 * 4 = 14.
    return untimed_block_size(self) + (self->max_time + 1) * time_block_size(self);
}

int frozen_start(const BeEnc_ptr self) {
    return self->state_vars_num;
}

int input_start(const BeEnc_ptr self) {
    return self->state_vars_num + self->frozen_vars_num;
}

// Gives -1 both for an index outside the array and for one that holds no variable, so callers need
// a single test. For a frozen variable the answer is its untimed position, whatever time was
// meant.
int log_of_index(const BeEnc_ptr self, int index) {
    if (index < 0 || index >= self->phy_capacity) {
        return -1;
    }
    return self->phy2log[index];
}

be_ptr var_at_log(const BeEnc_ptr self, int log) {
    return Be_Index2Var(self->be_mgr, self->log2phy[log]);
}

// Needed when variables go away: a freed physical index can be handed to another variable, and a
// remembered result mentioning it would then speak of the wrong one. Adding timed blocks moves no
// existing position, so extend_timed_blocks leaves the memo as it is.
void clear_shift_memo(BeEnc_ptr self) {
    if (verbose_above(self, 4)) {
        Logger_log(logger(self), "BeEnc: Cleaning up the shifting memoizing cache.\n");
    }
    st_foreach(self->shift_memo, free_shift_key, nullptr);
}

// The new tail is filled with -1, the mark for an unused slot in both index maps. The block may
// move, so the caller must store the returned pointer.
int* grow_int_array(int* array, int old_size, int new_size) {
    array = (int*)MMrealloc(array, sizeof(int) * (size_t)new_size);
    for (int i = old_size; i < new_size; ++i) {
        array[i] = -1;
    }
    return array;
}

// Makes room for `added` new positions and physical variables, with slack.
void reserve_room(BeEnc_ptr self, int added) {
    int free_count = NodeList_get_length(self->free_phy_indices);
    // Freed indices are used before new ones, and the final 1 is there because an array reaching
    // index n needs n + 1 slots. With 5 as the highest index, 4 to add and 2 free, indices 6 and 7
    // are new and the need is 5 + 4 - 2 + 1 = 8.
    int phy_needed = self->max_used_phy_index + added - free_count + 1;
    if (self->phy_capacity < phy_needed) {
        // The slack is the mean of the present request and the previous slack, so it follows the
        // recent growth: two requests of 10 starting from 0 give 5 and then 7.
        self->grow_excess = (added + self->grow_excess) / 2;
        int capacity = phy_needed + self->grow_excess;
        Be_RbcManager_Reserve(self->be_mgr, capacity);
        self->phy2log = grow_int_array(self->phy2log, self->phy_capacity, capacity);
        self->phy_capacity = capacity;
    }
    // Uses the counts and max_time from before the growth, so callers must reserve first and
    // update those fields afterwards.
    int log_needed = total_log_size(self) + added;
    if (self->log_capacity < log_needed) {
        self->grow_excess = (added + self->grow_excess) / 2;
        int capacity = log_needed + self->grow_excess;
        self->log2phy = grow_int_array(self->log2phy, self->log_capacity, capacity);
        self->subst = grow_int_array(self->subst, self->log_capacity, capacity);
        self->log_capacity = capacity;
    }
}

// Freed indices come back in the order they were freed, since clear_position appends and this
// takes the first. The counter is raised before use, so the first index handed out is 1 and 0
// stays unassigned. Room must already have been made by reserve_room.
int new_phy_index(BeEnc_ptr self) {
    if (!NodeList_is_empty(self->free_phy_indices)) {
        ListIter_ptr first = NodeList_get_first_iter(self->free_phy_indices);
        return NODE_TO_INT(NodeList_remove_elem_at(self->free_phy_indices, first));
    }
    return ++self->max_used_phy_index;
}

// Keeps the two maps inverse to each other. Timed copies of a frozen variable must not go through
// here: they write log2phy alone, so that phy2log keeps pointing at the untimed position.
void set_position(BeEnc_ptr self, int log, int phy) {
    self->log2phy[log] = phy;
    self->phy2log[phy] = log;
}

void resize_names(BeEnc_ptr self, int size) {
    // Asks for at least one slot, so an empty layout does not turn into a reallocation to size
    // zero.
    self->index_to_name =
        (node_ptr*)MMrealloc(self->index_to_name, sizeof(node_ptr) * (size_t)(size > 0 ? size : 1));
    for (int i = self->index_to_name_size; i < size; ++i) {
        self->index_to_name[i] = nullptr;
    }
    self->index_to_name_size = size;
}

// Moves n positions from `from` to `to`, names with them where both ends have one, each
// physical index's position following unless it belongs to a timed copy of a frozen variable.
void move_log_block(BeEnc_ptr self, int from, int to, int n) {
    if (n > 0 && verbose_above(self, 5)) {
        Logger_log(logger(self), "BeEnc: moving a log block of %d indices from %d to %d\n", n, from,
                   to);
    }
    if (from == to) {
        return;
    }
    auto move_one = [self, from, to](int k) {
        int phy = self->log2phy[from + k];
        self->log2phy[to + k] = phy;
        // A timed copy of a frozen variable shares its index with the untimed position, so phy2log
        // differs from the position being moved and is left alone.
        if (phy >= 0 && self->phy2log[phy] == from + k) {
            self->phy2log[phy] = to + k;
        }
        if (from + k < self->index_to_name_size && to + k < self->index_to_name_size) {
            self->index_to_name[to + k] = self->index_to_name[from + k];
        }
    };
    // Source and target can overlap, so an upward move starts at the top. Moving 3 positions from
    // 1 to 2 copies 3 to 4 first; starting at the bottom would overwrite position 2 before it was
    // read.
    if (from < to) {
        for (int k = n - 1; k >= 0; --k) {
            move_one(k);
        }
    } else {
        for (int k = 0; k < n; ++k) {
            move_one(k);
        }
    }
}

// Opens room for s state, f frozen and i input variables at the end of each segment.
void shift_blocks_for_commit(BeEnc_ptr self, int s, int f, int i) {
    const int S = self->state_vars_num, F = self->frozen_vars_num, I = self->input_vars_num;
    const int B = S + F + I, U = B + S;
    const int S1 = S + s, F1 = F + f, I1 = I + i;
    const int B1 = S1 + F1 + I1, U1 = B1 + S1;
    // Every segment moves up or stays, so the highest goes first and lands on places already
    // vacated. With S=F=I=1 and one new state variable, the next variable goes from 3 to 4, the
    // input from 2 to 3 and the frozen one from 1 to 2, which leaves 1 for the newcomer. The
    // current-state segment starts at 0 and needs no move. The vacated slots keep stale entries
    // until be_enc_instantiate_var writes them.
    for (int t = self->max_time; t >= 0; --t) {
        move_log_block(self, U + t * B + S + F, U1 + t * B1 + S1 + F1, I);
        move_log_block(self, U + t * B + S, U1 + t * B1 + S1, F);
        move_log_block(self, U + t * B, U1 + t * B1, S);
    }
    move_log_block(self, B, B1, S);
    move_log_block(self, S + F, S1 + F1, I);
    move_log_block(self, S, S1, F);
}

// Untimed positions are the ones that carry names, so index_to_name must already have been resized
// to the new untimed block.
void enter_untimed(BeEnc_ptr self, node_ptr name, int log, int phy) {
    set_position(self, log, phy);
    self->index_to_name[log] = name;
    insert_assoc(self->name_to_var, name, (node_ptr)Be_Index2Var(self->be_mgr, phy));
    if (verbose_above(self, 4)) {
        Logger_nlog(logger(self), printer(self),
                    "BeEnc: creating untimed variable '%N' at log index %d, phy index %d\n", name,
                    log, phy);
    }
}

void enter_timed(BeEnc_ptr self, int log, int phy) {
    set_position(self, log, phy);
    if (verbose_above(self, 4)) {
        Logger_log(logger(self), "BeEnc: creating timed variable at log index %d, phy index %d\n",
                   log, phy);
    }
}

// The list is new and the caller destroys it. The mask picks the kinds of variable, and the filter
// then keeps the Boolean ones.
NodeList_ptr bool_vars_of(SymbLayer_ptr layer, unsigned int mask) {
    SymbLayerIter iter;
    SymbLayer_gen_iter(layer, &iter, mask);
    SymbLayer_iter_set_filter(layer, &iter, SymbLayer_iter_filter_bool_vars, nullptr);
    return SymbLayer_iter_to_list(layer, iter);
}

enum VarKind { KIND_STATE, KIND_FROZEN, KIND_INPUT };

VarKind kind_of(BeEnc_ptr self, node_ptr name) {
    SymbTable_ptr table = symb_table(self);
    if (SymbTable_is_symbol_state_var(table, name)) {
        return KIND_STATE;
    }
    if (SymbTable_is_symbol_frozen_var(table, name)) {
        return KIND_FROZEN;
    }
    if (SymbTable_is_symbol_input_var(table, name)) {
        return KIND_INPUT;
    }
    // The error call must not return, since there is no kind to give back here.
    ErrorMgr_internal_error(env_value<ErrorMgr_ptr>(self, ENV_ERROR_MANAGER),
                            "be_enc_instantiate_var: undefined identifier");
}

// The positions of the new layout are S' = S + s and so on; `number` counts the variables of
// this kind in the layer.
void be_enc_instantiate_var(BeEnc_ptr self, node_ptr name, int number, int s, int f, int i) {
    const int S = self->state_vars_num, F = self->frozen_vars_num, I = self->input_vars_num;
    const int S1 = S + s, F1 = F + f, I1 = I + i;
    const int B1 = S1 + F1 + I1, U1 = B1 + S1;
    switch (kind_of(self, name)) {
    case KIND_INPUT: {
        int log = S1 + F1 + I + number;
        enter_untimed(self, name, log, new_phy_index(self));
        for (int t = 0; t <= self->max_time; ++t) {
            enter_timed(self, U1 + t * B1 + log, new_phy_index(self));
        }
        break;
    }
    case KIND_STATE: {
        int log = S + number;
        enter_untimed(self, name, log, new_phy_index(self));
        // A state variable has a second untimed entry under NEXT(name), B1 positions above the
        // current one, with a physical index of its own.
        node_ptr next =
            NodeMgr_find_node(env_value<NodeMgr_ptr>(self, ENV_NODE_MGR), NEXT, name, nullptr);
        enter_untimed(self, next, B1 + log, new_phy_index(self));
        for (int t = 0; t <= self->max_time; ++t) {
            enter_timed(self, U1 + t * B1 + log, new_phy_index(self));
        }
        break;
    }
    case KIND_FROZEN: {
        int log = S1 + F + number;
        // One physical index serves the untimed position and the copies at every time, because a
        // frozen variable keeps its value. phy2log is set once, by enter_untimed, and so names the
        // untimed position.
        int phy = new_phy_index(self);
        enter_untimed(self, name, log, phy);
        for (int t = 0; t <= self->max_time; ++t) {
            self->log2phy[U1 + t * B1 + log] = phy;
            if (verbose_above(self, 4)) {
                Logger_log(logger(self),
                           "BeEnc: creating timed variable at log index %d, phy index %d\n",
                           U1 + t * B1 + log, phy);
            }
        }
        break;
    }
    }
}

void instantiate_vars(BeEnc_ptr self, NodeList_ptr vars, const char* message, int s, int f, int i) {
    if (verbose_above(self, 3)) {
        Logger_log(logger(self), message, NodeList_get_length(vars));
    }
    int number = 0;
    for (ListIter_ptr iter = NodeList_get_first_iter(vars); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        // The number restarts at 0 for each list, so it is the offset within the new slots of that
        // kind.
        be_enc_instantiate_var(self, NodeList_get_elem_at(vars, iter), number++, s, f, i);
    }
}

void encode_layer(BeEnc_ptr self, SymbLayer_ptr layer) {
    Logger_ptr log = logger(self);
    bool talk = verbose_above(self, 2);
    if (talk) {
        Logger_log(log, "BeEnc: encoding layer %s\n", SymbLayer_get_name(layer));
        Logger_inc_indent_size(log);
    }
    int s = SymbLayer_get_bool_state_vars_num(layer);
    int f = SymbLayer_get_bool_frozen_vars_num(layer);
    int i = SymbLayer_get_bool_input_vars_num(layer);
    // Counts logical positions: a state variable needs its current and next places plus one for
    // each of the max_time + 1 times, the others one untimed place plus the timed ones. With
    // max_time=1 a state variable takes 4 and an input 3. For frozen variables this exceeds the
    // physical indices used, which only reserves more room.
    int added = s * (self->max_time + 3) + (f + i) * (self->max_time + 2);
    if (added > 0) {
        reserve_room(self, added);
        // The names array must reach its new size before the shift, because move_log_block carries
        // a name along only when both ends lie inside the array.
        resize_names(self, 2 * (self->state_vars_num + s) + self->frozen_vars_num + f +
                               self->input_vars_num + i);
        shift_blocks_for_commit(self, s, f, i);
        NodeList_ptr inputs = bool_vars_of(layer, STT_INPUT_VAR);
        NodeList_ptr states = bool_vars_of(layer, STT_STATE_VAR);
        NodeList_ptr frozen = bool_vars_of(layer, STT_FROZEN_VAR);
        instantiate_vars(self, inputs, "BeEnc: encoding %d input variables...\n", s, f, i);
        instantiate_vars(self, states, "BeEnc: encoding %d state variables...\n", s, f, i);
        instantiate_vars(self, frozen, "BeEnc: encoding %d frozen variables...\n", s, f, i);
        NodeList_destroy(inputs);
        NodeList_destroy(states);
        NodeList_destroy(frozen);
        // The counts grow last: the shift and the instantiation both take the old sizes from these
        // fields and the additions from s, f and i.
        self->state_vars_num += s;
        self->input_vars_num += i;
        self->frozen_vars_num += f;
    }
    if (talk) {
        Logger_dec_indent_size(log);
    }
}

SymbLayer_ptr bool_layer_of(BeEnc_ptr self, const char* layer_name) {
    BoolEnc_ptr bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(self));
    return SymbTable_get_layer(symb_table(self),
                               BoolEnc_scalar_layer_to_bool_layer(bool_enc, layer_name));
}

// Both the layer and its Boolean layer, when there is one, are committed in the base class before
// either is encoded. Each encode_layer call finishes its own layout change, so the second one
// starts from the counts left by the first.
void be_enc_commit_layer(BaseEnc_ptr base, const char* layer_name) {
    BeEnc_ptr self = BE_ENC(base);
    base_enc_commit_layer(base, layer_name);
    SymbLayer_ptr bool_layer = bool_layer_of(self, layer_name);
    if (bool_layer != nullptr) {
        base_enc_commit_layer(base, SymbLayer_get_name(bool_layer));
    }
    encode_layer(self, SymbTable_get_layer(symb_table(self), layer_name));
    if (bool_layer != nullptr) {
        encode_layer(self, bool_layer);
    }
    clear_shift_memo(self);
}

// Frees the position's physical index, forgetting the name when it has one.
void clear_position(BeEnc_ptr self, int log) {
    int phy = self->log2phy[log];
    node_ptr name = log < self->index_to_name_size ? self->index_to_name[log] : nullptr;
    if (verbose_above(self, 4)) {
        if (name != nullptr) {
            Logger_nlog(logger(self), printer(self),
                        "BeEnc: removing untimed variable '%N' at log index %d, phy index %d\n",
                        name, log, phy);
        } else {
            Logger_log(logger(self),
                       "BeEnc: removing timed variable at log index %d, phy index %d\n", log, phy);
        }
    }
    if (name != nullptr) {
        remove_assoc(self->name_to_var, name);
        self->index_to_name[log] = nullptr;
    }
    // Leaves a hole that compact_layout later closes. The physical index goes to the free list
    // once, so a position sharing its index with another must not be cleared this way twice.
    self->log2phy[log] = -1;
    if (phy >= 0) {
        self->phy2log[phy] = -1;
        NodeList_append(self->free_phy_indices, NODE_FROM_INT(phy));
    }
}

// Drops the positions holding -1; the others keep their order.
void compact_layout(BeEnc_ptr self) {
    const int U = untimed_block_size(self);
    const int total = total_log_size(self);
    const int S = self->state_vars_num, IS = input_start(self), B = time_block_size(self);
    int removed_state = 0, removed_frozen = 0, removed_input = 0, removed_untimed = 0;
    int kept = 0;
    for (int log = 0; log < total; ++log) {
        int phy = self->log2phy[log];
        if (phy < 0) {
            removed_untimed += log < U ? 1 : 0;
            // Only the current-state segment is counted here. The hole of the matching next
            // variable adds to removed_untimed, which serves the log message.
            removed_state += log < S ? 1 : 0;
            removed_frozen += log >= S && log < IS ? 1 : 0;
            removed_input += log >= IS && log < B ? 1 : 0;
            continue;
        }
        // kept does not exceed log, so writing in place overwrites nothing still to be read.
        self->log2phy[kept] = phy;
        if (self->phy2log[phy] == log) {
            self->phy2log[phy] = kept;
        }
        if (log < U) {
            self->index_to_name[kept] = self->index_to_name[log];
        }
        ++kept;
    }
    if (kept < total && verbose_above(self, 5)) {
        Logger_log(logger(self),
                   "BeEnc: compacted the log block of %d untimed indices, %d total indices\n",
                   removed_untimed, total - kept);
    }
    for (int log = kept; log < total; ++log) {
        self->log2phy[log] = -1;
    }
    self->state_vars_num -= removed_state;
    self->frozen_vars_num -= removed_frozen;
    self->input_vars_num -= removed_input;
    // Runs after the counts are lowered, so the names array is cut to the new untimed size.
    resize_names(self, untimed_block_size(self));
}

void remove_var(BeEnc_ptr self, node_ptr name) {
    be_ptr var = BeEnc_name_to_untimed(self, name);
    // A name without an entry in name_to_var has no positions, so there is nothing to clear.
    if (var == nullptr) {
        return;
    }
    if (verbose_above(self, 4)) {
        Logger_nlog(logger(self), printer(self), "Preparing to remove var '%N' ... \n", name);
    }
    const int U = untimed_block_size(self), B = time_block_size(self);
    // Read before clear_position, which sets this phy2log entry to -1. The sizes stay those of the
    // old layout until compact_layout runs.
    int log = self->phy2log[Be_Var2Index(self->be_mgr, var)];
    VarKind kind = kind_of(self, name);
    clear_position(self, log);
    if (kind == KIND_FROZEN) {
        for (int t = 0; t <= self->max_time; ++t) {
            // The shared physical index was freed with the untimed position, so the timed copies
            // are just blanked; clearing them like the others would put the index on the free list
            // again.
            self->log2phy[U + t * B + log] = -1;
        }
        return;
    }
    if (kind == KIND_STATE) {
        clear_position(self, B + log);
    }
    for (int t = 0; t <= self->max_time; ++t) {
        clear_position(self, U + t * B + log);
    }
}

void remove_layer_vars(BeEnc_ptr self, SymbLayer_ptr layer) {
    if (verbose_above(self, 3)) {
        Logger_log(logger(self), "BeEnc: removing layer %s\n", SymbLayer_get_name(layer));
    }
    NodeList_ptr vars = bool_vars_of(layer, STT_STATE_VAR | STT_INPUT_VAR | STT_FROZEN_VAR);
    for (ListIter_ptr iter = NodeList_get_first_iter(vars); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        remove_var(self, NodeList_get_elem_at(vars, iter));
    }
    NodeList_destroy(vars);
    // Compaction waits until the whole layer is cleared, because remove_var computes positions
    // from the sizes that compaction changes.
    compact_layout(self);
}

void be_enc_remove_layer(BaseEnc_ptr base, const char* layer_name) {
    BeEnc_ptr self = BE_ENC(base);
    SymbLayer_ptr layer = SymbTable_get_layer(symb_table(self), layer_name);
    SymbLayer_ptr bool_layer = bool_layer_of(self, layer_name);
    // The variables are removed while the layer is still committed in the base class, since their
    // names and kinds are read from the layer and the symbol table.
    if (layer != nullptr) {
        remove_layer_vars(self, layer);
    }
    if (bool_layer != nullptr) {
        remove_layer_vars(self, bool_layer);
    }
    base_enc_remove_layer(base, layer_name);
    if (bool_layer != nullptr) {
        base_enc_remove_layer(base, SymbLayer_get_name(bool_layer));
    }
    clear_shift_memo(self);
}

// Adds the timed blocks up to the time.
void extend_timed_blocks(BeEnc_ptr self, int time) {
    if (time <= self->max_time) {
        return;
    }
    const int U = untimed_block_size(self), B = time_block_size(self);
    const int FS = frozen_start(self), IS = input_start(self);
    // Called while max_time still has its old value, from which reserve_room computes the present
    // size.
    reserve_room(self, (time - self->max_time) * B);
    for (int t = self->max_time + 1; t <= time; ++t) {
        for (int k = 0; k < B; ++k) {
            int log = U + t * B + k;
            if (k >= FS && k < IS) {
                // A frozen variable gets no new index for the added time: its position refers to
                // the untimed variable, and phy2log is left untouched.
                self->log2phy[log] = self->log2phy[k];
            } else {
                enter_timed(self, log, new_phy_index(self));
            }
        }
    }
    self->max_time = time;
}

// Fills subst with the target position of each logical position. A code of 0 or more is a time, -1
// means next, -2 current, -3 unchanged and -4 not allowed. With S=2, F=1 and I=1 (B=4, U=6),
// ctime=3 sends position 1 to 6 + 12 + 1 = 19. Timed blocks for the given times must already
// exist, because the targets are looked up in log2phy.
void be_enc_shift_exp_at_times(BeEnc_ptr self, int ctime, int ftime, int itime, int ntime) {
    const int S = self->state_vars_num, U = untimed_block_size(self), B = time_block_size(self);
    const int FS = frozen_start(self), IS = input_start(self);
    for (int code : {ctime, ftime, itime, ntime}) {
        if (code < -4) {
            Utils_report_unreachable_code(__FILE__, __LINE__, __func__);
        }
    }
    for (int code : {ftime, itime}) {
        // Frozen and input variables have no current and next pair, so these two codes have no
        // meaning for them.
        if (code == -1 || code == -2) {
            Utils_report_unreachable_code(__FILE__, __LINE__, __func__);
        }
    }
    for (int k = 0; k < S; ++k) {
        // Codes -2 and -3 both end in k, as a current variable is already current.
        int target = ctime >= 0    ? U + ctime * B + k
                     : ctime == -1 ? B + k
                     : ctime == -4 ? INVALID_SUBST
                                   : k;
        self->subst[k] = target;
        // Codes -1 and -3 both leave a next variable at B + k, while -2 brings it back to its
        // current twin at k.
        int next_target = ntime >= 0    ? U + ntime * B + k
                          : ntime == -2 ? k
                          : ntime == -4 ? INVALID_SUBST
                                        : B + k;
        self->subst[B + k] = next_target;
    }
    for (int j = FS; j < IS; ++j) {
        self->subst[j] = ftime >= 0 ? U + ftime * B + j : ftime == -4 ? INVALID_SUBST : j;
    }
    for (int i = IS; i < B; ++i) {
        self->subst[i] = itime >= 0 ? U + itime * B + i : itime == -4 ? INVALID_SUBST : i;
    }
    // Timed positions stay where they are.
    for (int log = U; log < total_log_size(self); ++log) {
        self->subst[log] = log;
    }
}

be_ptr memo_lookup(BeEnc_ptr self, const BeShiftKey& key) {
    // A null answer means absent, so a stored result must not be null.
    void* value = nullptr;
    if (st_lookup(self->shift_memo, &key, &value)) {
        return (be_ptr)value;
    }
    return nullptr;
}

void memo_insert(BeEnc_ptr self, const BeShiftKey& key, be_ptr result) {
    // The caller's key lives on its stack, so the table gets a heap copy, which free_shift_key
    // releases.
    BeShiftKey* stored = (BeShiftKey*)MMalloc(sizeof(BeShiftKey));
    *stored = key;
    st_insert(self->shift_memo, stored, result);
}

void be_enc_finalize(Object_ptr object, void* arg) {
    (void)arg;
    BeEnc_ptr self = BE_ENC(object);
    // The entries are cleared first because st_free_table frees the table but not the keys. The
    // logging inside also needs the environment, so this comes before the client part is shut
    // down.
    clear_shift_memo(self);
    for (const char* memo : {BE_ENC_CONVERSION_MEMO_KEY, BE_ENC_TABLEAU_MEMO_KEY}) {
        // These tables are obtained from the symbol table, so they are emptied rather than freed,
        // while the manager still exists.
        clear_assoc(SymbTable_get_handled_hash_ptr(
            symb_table(self), memo, nullptr, nullptr, nullptr, nullptr,
            SymbTable_clear_handled_remove_action_hash, nullptr));
    }
    st_free_table(self->shift_memo);
    free_assoc(self->name_to_var);
    NodeList_destroy(self->free_phy_indices);
    MMfree(self->index_to_name);
    MMfree(self->log2phy);
    MMfree(self->phy2log);
    MMfree(self->subst);
    Be_RbcManager_Delete(self->be_mgr);
    bool_enc_client_deinit(BOOL_ENC_CLIENT(self));
    MMfree(self);
}

bool in_range(int log, int low, int high) {
    return log >= low && log < high;
}

// The category (0 current, 1 frozen, 2 input, 3 next) of an untimed position and its range.
int category_of(const BeEnc_ptr self, int log) {
    if (log < frozen_start(self)) {
        return 0;
    }
    if (log < input_start(self)) {
        return 1;
    }
    if (log < time_block_size(self)) {
        return 2;
    }
    return 3;
}

void category_range(const BeEnc_ptr self, int category, int* low, int* high) {
    // Five bounds delimit four adjacent ranges, each low inclusive and high exclusive. With S=2,
    // F=1 and I=1 they are 0, 2, 3, 4 and 6, so inputs occupy position 3 alone.
    const int bounds[] = {0, frozen_start(self), input_start(self), time_block_size(self),
                          untimed_block_size(self)};
    *low = bounds[category];
    *high = bounds[category + 1];
}

// The first variable of the selected categories from the category on, or -1.
int first_of_categories(const BeEnc_ptr self, int category, int type_mask) {
    for (int c = category; c < 4; ++c) {
        int low, high;
        category_range(self, c, &low, &high);
        // The bit for category c is 1 << c: 1 current, 2 frozen, 4 input, 8 next. Empty ranges are
        // passed over, since their low bound already belongs to another category.
        if ((type_mask & (1 << c)) != 0 && low < high) {
            return self->log2phy[low];
        }
    }
    return -1;
}

} // namespace

BeEnc_ptr BeEnc_create(SymbTable_ptr symb_table, BoolEnc_ptr bool_enc) {
    BeEnc_ptr self = (BeEnc_ptr)MMalloc(sizeof(BeEnc));
    bool_enc_client_init(BOOL_ENC_CLIENT(self), symb_table, bool_enc);
    self->be_mgr = Be_RbcManager_Create(EnvObject_get_environment(ENV_OBJECT(symb_table)), 0);
    self->phy_capacity = 0;
    self->max_used_phy_index = 0;
    self->log_capacity = 0;
    self->grow_excess = 0;
    // No timed block exists yet; the first request for time 0 makes one.
    self->max_time = -1;
    self->state_vars_num = 0;
    self->frozen_vars_num = 0;
    self->input_vars_num = 0;
    self->free_phy_indices = NodeList_create();
    self->name_to_var = new_assoc();
    self->index_to_name = nullptr;
    self->index_to_name_size = 0;
    self->log2phy = nullptr;
    self->phy2log = nullptr;
    self->subst = nullptr;
    self->shift_memo = st_init_table(shift_key_compare, shift_key_hash);
    // These replace the handlers on the base objects, so destroying, committing and removing
    // through the base types reach the functions above.
    OBJECT(self)->finalize = be_enc_finalize;
    BASE_ENC(self)->commit_layer = be_enc_commit_layer;
    BASE_ENC(self)->remove_layer = be_enc_remove_layer;
    return self;
}

void BeEnc_destroy(BeEnc_ptr self) {
    // Object_destroy reaches be_enc_finalize through the finalize pointer set on creation.
    Object_destroy(OBJECT(self), nullptr);
}

int BeEnc_get_state_vars_num(const BeEnc_ptr self) {
    return self->state_vars_num;
}

int BeEnc_get_frozen_vars_num(const BeEnc_ptr self) {
    return self->frozen_vars_num;
}

int BeEnc_get_input_vars_num(const BeEnc_ptr self) {
    return self->input_vars_num;
}

int BeEnc_get_vars_num(const BeEnc_ptr self) {
    // Counts current, frozen and input variables; next variables are not added.
    return time_block_size(self);
}

int BeEnc_get_max_time(const BeEnc_ptr self) {
    return self->max_time;
}

Be_Manager_ptr BeEnc_get_be_manager(const BeEnc_ptr self) {
    return self->be_mgr;
}

be_ptr BeEnc_name_to_untimed(const BeEnc_ptr self, node_ptr name) {
    return (be_ptr)find_assoc(self->name_to_var, name);
}

int BeEnc_name_to_index(const BeEnc_ptr self, node_ptr name) {
    be_ptr var = BeEnc_name_to_untimed(self, name);
    return var != nullptr ? Be_Var2Index(self->be_mgr, var) : -1;
}

node_ptr BeEnc_index_to_name(const BeEnc_ptr self, int index) {
    int log = log_of_index(self, index);
    // Timed positions have no name and give null, but the index of a frozen variable yields its
    // name for any time.
    if (log < 0 || log >= untimed_block_size(self)) {
        return nullptr;
    }
    return self->index_to_name[log];
}

node_ptr BeEnc_var_to_name(const BeEnc_ptr self, be_ptr var) {
    return BeEnc_index_to_name(self, Be_Var2Index(self->be_mgr, var));
}

be_ptr BeEnc_index_to_var(const BeEnc_ptr self, int index) {
    return Be_Index2Var(self->be_mgr, index);
}

int BeEnc_var_to_index(const BeEnc_ptr self, be_ptr var) {
    return Be_Var2Index(self->be_mgr, var);
}

be_ptr BeEnc_index_to_timed(BeEnc_ptr self, int index, int time) {
    int log = log_of_index(self, index);
    // The index must be that of an untimed variable. This also stops an unknown name coming from
    // BeEnc_name_to_timed, whose index is -1.
    if (log < 0 || log >= untimed_block_size(self) || time < 0) {
        error_unreachable_code();
    }
    // A next variable at time t is the current one at t + 1, so one more block is needed. With
    // S=2, F=1 and I=1, position 5 at time 0 becomes 6 + 0 + 5 = 11, which is position 1 of block
    // 1.
    bool next = log >= time_block_size(self);
    extend_timed_blocks(self, next ? time + 1 : time);
    return var_at_log(self, untimed_block_size(self) + time * time_block_size(self) + log);
}

be_ptr BeEnc_var_to_timed(BeEnc_ptr self, be_ptr var, int time) {
    return BeEnc_index_to_timed(self, Be_Var2Index(self->be_mgr, var), time);
}

be_ptr BeEnc_name_to_timed(BeEnc_ptr self, node_ptr name, int time) {
    return BeEnc_index_to_timed(self, BeEnc_name_to_index(self, name), time);
}

// A timed index gives its untimed current, frozen or input variable, and a next index gives the
// current twin. Other indices come back unchanged, including those that hold no variable.
int BeEnc_index_to_untimed_index(const BeEnc_ptr self, int index) {
    int log = log_of_index(self, index);
    const int U = untimed_block_size(self), B = time_block_size(self);
    if (log >= U) {
        return self->log2phy[(log - U) % B];
    }
    if (log >= B) {
        return self->log2phy[log - B];
    }
    return index;
}

be_ptr BeEnc_var_to_untimed(const BeEnc_ptr self, be_ptr var) {
    return Be_Index2Var(self->be_mgr,
                        BeEnc_index_to_untimed_index(self, Be_Var2Index(self->be_mgr, var)));
}

int BeEnc_index_to_time(const BeEnc_ptr self, int index) {
    int log = log_of_index(self, index);
    const int U = untimed_block_size(self);
    // The answer -1 covers untimed variables, next ones included, as well as indices without a
    // variable. Frozen variables give -1 too, since their position is the untimed one.
    return log < U ? -1 : (log - U) / time_block_size(self);
}

be_ptr BeEnc_var_curr_to_next(const BeEnc_ptr self, be_ptr var) {
    int log = log_of_index(self, Be_Var2Index(self->be_mgr, var));
    // The twin lies B positions higher only for current-state variables, so the caller must pass
    // one of those; this is not checked. BeEnc_var_next_to_curr likewise expects a next variable.
    return var_at_log(self, log + time_block_size(self));
}

be_ptr BeEnc_var_next_to_curr(const BeEnc_ptr self, be_ptr var) {
    int log = log_of_index(self, Be_Var2Index(self->be_mgr, var));
    return var_at_log(self, log - time_block_size(self));
}

bool BeEnc_is_index_untimed(const BeEnc_ptr self, int index) {
    return in_range(log_of_index(self, index), 0, untimed_block_size(self));
}

bool BeEnc_is_index_untimed_curr(const BeEnc_ptr self, int index) {
    return in_range(log_of_index(self, index), 0, frozen_start(self));
}

bool BeEnc_is_index_untimed_frozen(const BeEnc_ptr self, int index) {
    return in_range(log_of_index(self, index), frozen_start(self), input_start(self));
}

bool BeEnc_is_index_untimed_input(const BeEnc_ptr self, int index) {
    return in_range(log_of_index(self, index), input_start(self), time_block_size(self));
}

bool BeEnc_is_index_untimed_curr_frozen_input(const BeEnc_ptr self, int index) {
    return in_range(log_of_index(self, index), 0, time_block_size(self));
}

bool BeEnc_is_index_untimed_next(const BeEnc_ptr self, int index) {
    return in_range(log_of_index(self, index), time_block_size(self), untimed_block_size(self));
}

bool BeEnc_is_index_frozen_var(const BeEnc_ptr self, int index) {
    // The untimed test is enough, because the timed copies of a frozen variable have the same
    // physical index.
    return BeEnc_is_index_untimed_frozen(self, index);
}

bool BeEnc_is_index_state_var(const BeEnc_ptr self, int index) {
    if (log_of_index(self, index) < 0) {
        return false;
    }
    // Going through the untimed index makes this true for current, next and timed state variables
    // alike.
    return BeEnc_is_index_untimed_curr(self, BeEnc_index_to_untimed_index(self, index));
}

bool BeEnc_is_index_input_var(const BeEnc_ptr self, int index) {
    if (log_of_index(self, index) < 0) {
        return false;
    }
    return BeEnc_is_index_untimed_input(self, BeEnc_index_to_untimed_index(self, index));
}

int BeEnc_get_first_untimed_var_index(const BeEnc_ptr self, int type_mask) {
    return first_of_categories(self, 0, type_mask);
}

int BeEnc_get_var_index_with_offset(const BeEnc_ptr self, int from_index, int offset,
                                    int type_mask) {
    // Passes the end mark through, so a finished iteration can be advanced again without harm.
    if (from_index == -1) {
        return -1;
    }
    int log = log_of_index(self, from_index);
    if (log < 0 || log >= untimed_block_size(self)) {
        Utils_report_unreachable_code(__FILE__, __LINE__, "BeEnc_get_var_index_with_offset");
    }
    int category = category_of(self, log);
    int low, high;
    category_range(self, category, &low, &high);
    // The offset counts inside one category. If the step leaves it, or the category is not
    // selected, the walk restarts at the first variable of the next selected category and the rest
    // of the offset is dropped. With S=2, F=1, I=1 and a mask of 1 + 4, stepping by 1 from
    // position 1 skips the frozen variable and gives position 3.
    if ((type_mask & (1 << category)) != 0 && in_range(log + offset, low, high)) {
        return self->log2phy[log + offset];
    }
    return first_of_categories(self, category + 1, type_mask);
}

int BeEnc_get_next_var_index(const BeEnc_ptr self, int var_index, int type_mask) {
    return BeEnc_get_var_index_with_offset(self, var_index, 1, type_mask);
}

bool BeEnc_is_var_index_valid(const BeEnc_ptr self, int var_index) {
    (void)self;
    return var_index != -1;
}

be_ptr BeEnc_untimed_expr_to_times(BeEnc_ptr self, be_ptr expr, int ctime, int ftime, int itime,
                                   int ntime) {
    int latest = ctime;
    for (int code : {ftime, itime, ntime}) {
        latest = code > latest ? code : latest;
    }
    // Blocks are added before the memo is consulted, so they exist on return for a hit as well.
    // When no code is a time, latest is negative and nothing is added.
    extend_timed_blocks(self, latest);
    const BeShiftKey key = {expr, ctime, ftime, itime, ntime};
    be_ptr result = memo_lookup(self, key);
    if (result != nullptr) {
        return result;
    }
    if (Be_IsConstant(self->be_mgr, expr)) {
        // A constant has no variables, so filling subst is skipped; the result is still
        // remembered.
        result = expr;
    } else {
        be_enc_shift_exp_at_times(self, ctime, ftime, itime, ntime);
        result = Be_LogicalVarSubst(self->be_mgr, expr, self->subst, self->log2phy, self->phy2log);
    }
    memo_insert(self, key, result);
    return result;
}

be_ptr BeEnc_untimed_expr_to_timed(BeEnc_ptr self, be_ptr expr, int time) {
    // The block after the requested time is needed for the next variables in the expression.
    extend_timed_blocks(self, time + 1);
    // Written as the equivalent four codes, so this function and BeEnc_untimed_expr_to_times share
    // memo entries.
    const BeShiftKey key = {expr, time, time, time, time + 1};
    be_ptr result = memo_lookup(self, key);
    if (result != nullptr) {
        return result;
    }
    // One uniform shift does for all four groups, because next positions start at B and thus fall
    // into the following block. With S=2, F=1, I=1 and time 3 the shift is 18: current position 1
    // goes to 19 and its next twin 5 goes to 23, position 1 of block 4.
    result = Be_LogicalShiftVar(self->be_mgr, expr,
                                untimed_block_size(self) + time * time_block_size(self),
                                self->log2phy, self->phy2log);
    memo_insert(self, key, result);
    return result;
}

be_ptr BeEnc_shift_curr_to_next(BeEnc_ptr self, be_ptr expr) {
    // Current variables become next and frozen ones stay. Inputs and next variables are marked
    // invalid, so the expression should contain neither.
    return BeEnc_untimed_expr_to_times(self, expr, -1, -3, -4, -4);
}

be_ptr BeEnc_untimed_to_timed_and_interval(BeEnc_ptr self, be_ptr expr, int from, int to) {
    // An interval with from above to leaves this value, so the empty conjunction is true.
    be_ptr result = Be_Truth(self->be_mgr);
    for (int t = from; t <= to; ++t) {
        result = Be_And(self->be_mgr, result, BeEnc_untimed_expr_to_timed(self, expr, t));
    }
    return result;
}

be_ptr BeEnc_untimed_to_timed_or_interval(BeEnc_ptr self, be_ptr expr, int from, int to) {
    be_ptr result = Be_Falsity(self->be_mgr);
    // Runs backwards so that the disjunction nests to the right, with the earliest time outermost.
    // The first step also adds the blocks up to to + 1 in one go. An empty interval gives false.
    for (int t = to; t >= from; --t) {
        result = Be_Or(self->be_mgr, BeEnc_untimed_expr_to_timed(self, expr, t), result);
    }
    return result;
}
