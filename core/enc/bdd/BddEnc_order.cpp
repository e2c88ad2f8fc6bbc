// The BDD encoding's variable order: imposing a wanted order, forcing order groups or an order
// file, listing and writing the order, and counting dynamic reorderings.

#include "core/enc/bdd/BddEnc_private.h"

#include "core/cinit/cinit.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/dd/VarsHandler.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/parser/parser_ord.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/utils.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The index wanted at each level, built position by position.
struct Shuffle {
    BddEnc_ptr self;
    int size;
    std::vector<bool> placed;
    std::vector<int> requested_level; // by index
    // The next level to fill. It starts at 1 because the constructor has already given level 0 to
    // index 0, which no request can move.
    int position = 1;
    // Set once some index is placed at a level other than the one it holds now. While it stays
    // false, the manager's order is left alone.
    bool changed = false;

    // Writes into the encoding's own shuffle_order array, so a later Shuffle on the same encoding
    // overwrites what this one built. Index 0 is marked as placed unless n is 0, when there is no
    // entry to mark.
    Shuffle(BddEnc_ptr enc, int n)
        : self(enc), size(n), placed((size_t)n), requested_level((size_t)n) {
        array_insert(int, self->shuffle_order, 0, 0);
        if (n > 0) {
            placed[0] = true;
        }
    }

    // Gives index the next free level. An index that is out of range or was placed before is
    // dropped without using up a level, so the first request for it wins and callers need not
    // filter. With size 5, placing 3, 1, 3 and 7 leaves shuffle_order as 0, 3, 1 and position at
    // 3.
    void place(int index) {
        if (index < 0 || index >= size || placed[(size_t)index]) {
            return;
        }
        placed[(size_t)index] = true;
        requested_level[(size_t)index] = position;
        array_insert(int, self->shuffle_order, position, index);
        // Compares with the level held now, so placing has to be finished before dd_set_order
        // moves anything.
        if (dd_get_level_at_index(self->dd, index) != position) {
            changed = true;
        }
        ++position;
    }
};

// One column of a table row: the number right-aligned in width, then a blank. The logger's
// format has no "*" width, so the column is formatted here.
std::string column(int width, int value) {
    // A number wider than width is kept whole and pushes the row out instead of being cut: with
    // width 3, 42 is padded by one blank and 1234 by none.
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < width) {
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    }
    return text + " ";
}

// Decimal digits of n: 9 gives 1, 10 gives 2 and 250 gives 3. Zero and negative numbers have no
// usable logarithm and get 1.
int digits_of(int n) {
    return n >= 1 ? (int)std::log10((double)n) + 1 : 1;
}

void log_before(BddEnc_ptr self, int n, int width) {
    DDMgr_ptr dd = self->dd;
    if (n < 1) {
        Logger_log(bdd_enc_logger(self), "\nBddEnc: Before Level: \t\n");
        return;
    }
    Logger_ptr logger = bdd_enc_logger(self);
    Logger_log(logger, "BddEnc:        Index: \t");
    for (int i = 0; i < n; ++i) {
        Logger_log(logger, "%s", column(width, i).c_str());
    }
    Logger_log(logger, "\nBddEnc: Before Level: \t");
    for (int i = 0; i < n; ++i) {
        Logger_log(logger, "%s", column(width, dd_get_level_at_index(dd, i)).c_str());
    }
    Logger_log(logger, "\n");
}

// The "After Level" row is read from the manager, so this has to follow dd_set_order, while the
// "Req Level" row comes from what place recorded. The two can then be compared index by index.
void log_after(BddEnc_ptr self, const Shuffle& shuffle, int width) {
    Logger_ptr logger = bdd_enc_logger(self);
    int n = shuffle.size;
    if (!shuffle.changed) {
        Logger_log(logger, "(No reordering was needed)\n");
        return;
    }
    Logger_log(logger, "BddEnc:   Lev2Index:  \t");
    for (int p = 0; p < n; ++p) {
        Logger_log(logger, "%s", column(width, array_fetch(int, self->shuffle_order, p)).c_str());
    }
    Logger_log(logger, "\n");
    std::string requested;
    for (int i = 0; i < n; ++i) {
        requested += column(width, shuffle.requested_level[(size_t)i]);
    }
    Logger_log(logger, "BddEnc:    Req Level: \t%s\n", requested.c_str());
    Logger_log(logger, "BddEnc:  After Level: \t");
    for (int i = 0; i < n; ++i) {
        Logger_log(logger, "%s", column(width, dd_get_level_at_index(self->dd, i)).c_str());
    }
    Logger_log(logger, "\n");
}

// A new group record of a forced order: the block reserved for it afterwards.
struct ForcedGroup {
    SymbLayer_ptr layer;
    // Kept as an index and not as a level, since the shuffle changes levels but not indices.
    int first_index;
    // 2 for a state variable, which brings its next variable along, otherwise 1.
    int block_size;
    // Counted in levels, not in variables: three state variables make 6.
    int size;
};

} // namespace

// Builds a complete permutation in two passes: the variables in vars come first, then the indices
// left over. With 6 indices and a list asking for 4 and then 2, neither of them a state variable,
// the order becomes 0, 4, 2, 1, 3, 5.
void bdd_enc_shuffle_variables_order(BddEnc_ptr self, NodeList_ptr vars) {
    SymbTable_ptr table = bdd_enc_symb_table(self);
    NodeMgr_ptr nodes = bdd_enc_nodes(self);
    int n = dd_get_size(self->dd);
    int width = digits_of(n);
    bool logging = bdd_enc_verbose_above(self, 5);
    if (logging) {
        log_before(self, n, width);
    }
    Shuffle shuffle(self, n);
    for (ListIter_ptr iter = NodeList_get_first_iter(vars); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        node_ptr var = NodeList_get_elem_at(vars, iter);
        int index = BddEnc_get_var_index_from_name(self, var);
        shuffle.place(index);
        // A state variable whose NEXT form is not in the list takes its next variable along to the
        // following level. If NEXT(var) is listed, it must wait for its own turn: placing it here
        // would make the later request a repeat, which place drops.
        if (node_get_type(var) != NEXT && SymbTable_is_symbol_state_var(table, var) &&
            !NodeList_belongs_to(vars, NodeMgr_find_node(nodes, NEXT, var, nullptr))) {
            shuffle.place(array_fetch(int, self->cur_to_next_perm, index));
        }
    }
    for (int index = 1; index < n && shuffle.position < n; ++index) {
        shuffle.place(index);
    }
    // By now shuffle_order holds one index for each level from 0 to n - 1. It has to be complete,
    // because dd_set_order gets a bare int array with no length.
    if (shuffle.changed) {
        dd_set_order(self->dd, reinterpret_cast<int*>(self->shuffle_order->data));
    }
    if (logging) {
        log_after(self, shuffle, width);
    }
}

// Merges the wanted groups into the list of encoded boolean variables, imposes the result, and
// then reserves one block per new group. Variables outside the groups keep their relative order
// from the layers.
void BddEnc_force_order(BddEnc_ptr self, OrdGroups_ptr groups) {
    SymbTable_ptr table = bdd_enc_symb_table(self);
    bool interleave;
    BddEncListHeld layers(bdd_enc_scalar_layers(self));
    BddEncListHeld all(bdd_enc_append_bool_vars_from_layers(self, layers.get(), &interleave));
    BddEncListHeld wanted(NodeList_create());
    std::vector<std::vector<node_ptr>> new_groups;
    int next_unvisited = 0;
    for (ListIter_ptr iter = NodeList_get_first_iter(all.get()); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        node_ptr var = NodeList_get_elem_at(all.get(), iter);
        int group = OrdGroups_get_var_group(groups, var);
        if (group < 0) {
            if (!NodeList_belongs_to(wanted.get(), var)) {
                NodeList_append(wanted.get(), var);
            }
            continue;
        }
        // The first variable met from a group pulls in that group and the lower-numbered ones not
        // yet visited, so groups come out in number order. If the first grouped variable belongs
        // to group 2, groups 0, 1 and 2 are appended in turn. Later members of those groups find
        // next_unvisited at 3 and add nothing.
        for (; next_unvisited <= group; ++next_unvisited) {
            NodeList_ptr members = OrdGroups_get_vars_in_group(groups, next_unvisited);
            bool made = false;
            for (ListIter_ptr m = NodeList_get_first_iter(members); !ListIter_is_end(m);
                 m = ListIter_get_next(m)) {
                node_ptr member = NodeList_get_elem_at(members, m);
                // Members that are not encoded, or are already in the list, are passed over. The
                // group's record is made with its first accepted member, so group.front() below
                // has something to return.
                if (!NodeList_belongs_to(all.get(), member) ||
                    NodeList_belongs_to(wanted.get(), member)) {
                    continue;
                }
                NodeList_append(wanted.get(), member);
                if (!made) {
                    new_groups.emplace_back();
                    made = true;
                }
                new_groups.back().push_back(member);
            }
        }
    }
    if (interleave) {
        bdd_enc_dissolve_committed_groups(self);
    }
    std::vector<ForcedGroup> records;
    for (const std::vector<node_ptr>& group : new_groups) {
        node_ptr first = group.front();
        // The kind of the first member decides the block size for the whole group.
        int block_size = SymbTable_is_symbol_state_var(table, first) ? 2 : 1;
        records.push_back(ForcedGroup{SymbTable_variable_get_layer(table, first),
                                      bdd_enc_var_index(self, first), block_size,
                                      (int)group.size() * block_size});
    }
    if (bdd_enc_verbose_above(self, 4)) {
        Logger_log(bdd_enc_logger(self), "BddEnc: Reshuffling all layers....");
    }
    bdd_enc_shuffle_variables_order(self, wanted.get());
    if (bdd_enc_verbose_above(self, 1)) {
        Logger_log(bdd_enc_logger(self), "done\n");
    }
    // The handler's levels are brought up to date after the shuffle and before the blocks are
    // created on the new levels.
    VarsHandler_update_levels(self->vars_handler);
    for (const ForcedGroup& record : records) {
        // The level is looked up from the index only now; one taken before the shuffle would be
        // out of date.
        bdd_enc_create_block(self, record.layer,
                             dd_get_level_at_index(self->dd, record.first_index), record.size,
                             record.block_size, true);
    }
}

// The file stays open for the caller. Parser and groups are released on success and on a
// BrannocError, which is passed on; groups is still null if parsing itself fails.
void BddEnc_force_order_from_file(BddEnc_ptr self, FILE* file) {
    ParserOrd_ptr parser = ParserOrd_create(bdd_enc_environment(self));
    OrdGroups_ptr groups = nullptr;
    try {
        ParserOrd_parse_from_file(parser, file);
        groups = enc_utils_create_vars_ord_groups(bdd_enc_bool_enc(self),
                                                  ParserOrd_get_vars_list(parser));
        BddEnc_force_order(self, groups);
    } catch (const BrannocError&) {
        if (groups != nullptr) {
            OrdGroups_destroy(groups);
        }
        ParserOrd_destroy(parser);
        throw;
    }
    OrdGroups_destroy(groups);
    ParserOrd_destroy(parser);
}

// Walks the levels from top to bottom and returns a new list that the caller must destroy. NEXT
// variables are left out. Without dump_bits a bit stands for its scalar variable, listed once at
// the place of its topmost bit: bits of x at levels 1 and 5 with y at level 3 give x, y.
NodeList_ptr BddEnc_get_var_ordering(const BddEnc_ptr self, bool dump_bits) {
    BoolEnc_ptr bool_enc = bdd_enc_bool_enc(self);
    NodeList_ptr result = NodeList_create();
    int size = dd_get_size(self->dd);
    for (int level = 1; level < size; ++level) {
        int index = dd_get_index_at_level(self->dd, level);
        if (!BddEnc_has_var_at_index(self, index)) {
            continue;
        }
        node_ptr name = BddEnc_get_var_name_from_index(self, index);
        if (name == nullptr || node_get_type(name) == NEXT) {
            continue;
        }
        if (!dump_bits && BoolEnc_is_var_bit(bool_enc, name)) {
            name = BoolEnc_get_scalar_var_from_bit(bool_enc, name);
        }
        if (!NodeList_belongs_to(result, name)) {
            NodeList_append(result, name);
        }
    }
    return result;
}

namespace {

// Puts the process selector variable (or its bits) in front of the order.
void put_process_selector_first(BddEnc_ptr self, NodeList_ptr order, bool dump_bits) {
    BrannocEnv_ptr env = bdd_enc_environment(self);
    if (!BrannocEnv_has_value(env, "proc_selector_vname")) {
        return;
    }
    auto selector = (node_ptr)BrannocEnv_get_value(env, "proc_selector_vname");
    if (selector == nullptr || !SymbTable_is_symbol_var(bdd_enc_symb_table(self), selector)) {
        return;
    }
    // A selector that is already in the list keeps its place there.
    if (!dump_bits) {
        if (!NodeList_belongs_to(order, selector)) {
            NodeList_prepend(order, selector);
        }
        return;
    }
    // Bits missing from the order are prepended one by one, so they end up in reverse: b0, b1, b2
    // stand as b2, b1, b0 before the rest.
    BddEncListHeld bits(BoolEnc_get_var_bits(bdd_enc_bool_enc(self), selector));
    for (ListIter_ptr iter = NodeList_get_first_iter(bits.get()); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        node_ptr bit = NodeList_get_elem_at(bits.get(), iter);
        if (!NodeList_belongs_to(order, bit)) {
            NodeList_prepend(order, bit);
        }
    }
}

} // namespace

// A null or empty name sends the order to the manager's output stream, one name per line.
int BddEnc_write_var_ordering(BddEnc_ptr self, const char* output_order_file_name, bool dump_bits) {
    OptsHandler_ptr opts = bdd_enc_options(self);
    ErrorMgr_ptr errors = bdd_enc_errors(self);
    bool to_file = output_order_file_name != nullptr && output_order_file_name[0] != '\0';
    if (to_file) {
        // The file name is also recorded in the options, and set again only when it differs from
        // the one stored.
        const char* current = get_output_order_file(opts);
        if (current == nullptr || std::string(current) != output_order_file_name) {
            set_output_order_file(opts, output_order_file_name);
        }
    }
    BddEncListHeld order(BddEnc_get_var_ordering(self, dump_bits));
    put_process_selector_first(self, order.get(), dump_bits);
    FILE* out = StreamMgr_get_output_stream(bdd_enc_streams(self));
    if (to_file) {
        out = Utils_open_for_writing(output_order_file_name, "w");
        if (out == nullptr) {
            ErrorMgr_rpterr(errors, "output_order: unable to open file %s", output_order_file_name);
        }
    }
    MasterPrinter_ptr printer = bdd_enc_wff_printer(self);
    for (ListIter_ptr iter = NodeList_get_first_iter(order.get()); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        print_node(printer, out, NodeList_get_elem_at(order.get(), iter));
        std::fprintf(out, "\n");
    }
    if (to_file) {
        // Buffered text may reach the disk only on closing, so a write failure can first show up
        // here.
        if (std::fclose(out) != 0) {
            ErrorMgr_rpterr(errors, "cannot close %s", output_order_file_name);
        }
        if (bdd_enc_verbose_above(self, 0)) {
            Logger_log(bdd_enc_logger(self), "%s: variable order output to file %s\n",
                       BrannocCore_get_tool_name(), output_order_file_name);
        }
    } else {
        // The output stream belongs to the stream manager, so it is flushed but not closed.
        std::fflush(out);
    }
    return 0;
}

// The manager's own counter is not cleared; the value noted at the last reset is subtracted. With
// 7 noted and 10 now, the result is 3.
int BddEnc_get_reordering_count(const BddEnc_ptr self) {
    return dd_get_reorderings(self->dd) - self->reorderings_at_reset;
}

void BddEnc_reset_reordering_count(BddEnc_ptr self) {
    self->reorderings_at_reset = dd_get_reorderings(self->dd);
}
