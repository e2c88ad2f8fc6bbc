// Variables, order and reordering of the manager, the names of the reordering methods, and the
// list and output helpers.

#include "core/cinit/brannoc_env.h"
#include "core/dd/dd_pkg.h"
#include "core/dd/dd_private.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

DecisionDiagramManager* mgr(DDMgr_ptr dd) {
    return dd->dd;
}

struct MethodName {
    int method;
    const char* name;
};

// Both conversion functions search this one table from the top, so a new method needs just one
// row, and with a repeated method or name the first row would win.
const MethodName method_names[] = {
    {REORDER_SAME, "same"},
    {REORDER_NONE, ""},
    {REORDER_RANDOM, "random"},
    {REORDER_RANDOM_PIVOT, "random_pivot"},
    {REORDER_SIFT, "sift"},
    {REORDER_SIFT_CONVERGE, "sift_converge"},
    {REORDER_SYMM_SIFT, "symmetry_sift"},
    {REORDER_SYMM_SIFT_CONV, "symmetry_sift_converge"},
    {REORDER_WINDOW2, "window2"},
    {REORDER_WINDOW3, "window3"},
    {REORDER_WINDOW4, "window4"},
    {REORDER_WINDOW2_CONV, "window2_converge"},
    {REORDER_WINDOW3_CONV, "window3_converge"},
    {REORDER_WINDOW4_CONV, "window4_converge"},
    {REORDER_GROUP_SIFT, "group_sift"},
    {REORDER_GROUP_SIFT_CONV, "group_sift_converge"},
    {REORDER_ANNEALING, "annealing"},
    {REORDER_GENETIC, "genetic"},
    {REORDER_LINEAR, "linear"},
    {REORDER_LINEAR_CONVERGE, "linear_converge"},
    {REORDER_EXACT, "exact"},
};

// Where the unrecognised-method report says it comes from.
const char* const METHOD_REPORT_SOURCE = "core/dd/dd";
const int METHOD_REPORT_LINE = 423;

void log_block(DDMgr_ptr dd, const char* what, dd_block_ptr group) {
    // The fields of group are read only at this verbosity, so the block must still exist when this
    // is called. The casts to int match the %d conversions, as a variadic call does not adapt its
    // arguments to the format.
    if (opt_verbose_level_gt(dd_options(dd), 5)) {
        Logger_log(dd_logger(dd), "%s: low=%d, idx=%d, size=%d\n", what, (int)group->first_level,
                   (int)group->first_index, (int)group->size);
    }
}

} // namespace

// The returned name points to a string literal, so it stays valid and must not be freed. A method
// missing from the table does not come back as a value: the message goes to stderr and
// BrannocError is thrown.
const char* DynOrderTypeConvertToString(int method) {
    for (const MethodName& entry : method_names) {
        if (entry.method == method) {
            return entry.name;
        }
    }
    std::fprintf(stderr, "Fatal error: file %s, line %d\n%s\n", METHOD_REPORT_SOURCE,
                 METHOD_REPORT_LINE, "unrecognized method");
    std::fflush(stdout);
    throw BrannocError(2);
}

// The comparison is exact and case-sensitive. An unknown name raises no error and comes back as
// REORDER_NONE, so a caller that must reject bad input has to test for that value.
int StringConvertToDynOrderType(const char* name) {
    for (const MethodName& entry : method_names) {
        if (std::strcmp(entry.name, name) == 0) {
            return entry.method;
        }
    }
    return REORDER_NONE;
}

dd_block_ptr dd_new_var_block(DDMgr_ptr dd, int index, int size) {
    // INT_MAX as the index yields no block and no error, so callers have to be ready for a null
    // result. A null from the package itself is reported instead.
    if (index == INT_MAX) {
        return nullptr;
    }
    dd_block_ptr group =
        Quarl_MakeTreeNode(mgr(dd), (unsigned int)index, (unsigned int)size, GROUP_FIXED);
    if (group == nullptr) {
        dd_report(dd, "dd_new_var_block: group = NULL");
    }
    log_block(dd, "dd_new_var_block", group);
    return group;
}

int dd_free_var_block(DDMgr_ptr dd, dd_block_ptr group) {
    // The log line comes first because it reads the block's fields, which must not be touched
    // after the group is dissolved.
    log_block(dd, "dd_free_var_block", group);
    // The pointer result is turned into a flag: 1 when Mtr_DissolveGroup returns null, 0
    // otherwise.
    return Mtr_DissolveGroup(group) == nullptr ? 1 : 0;
}

int dd_get_index_at_level(DDMgr_ptr dd, int level) {
    // Maps a level to the variable standing there, the inverse of dd_get_level_at_index. With the
    // order x2, x0, x1, level 0 gives index 2, and index 2 gives level 0. A negative answer marks
    // a level outside the order and is reported here, while dd_get_level_at_index hands on what it
    // gets.
    int index = Quarl_ReadInvPerm(mgr(dd), level);
    if (index < 0) {
        ErrorMgr_rpterr(dd_error_manager(dd), "dd_get_index_at_level: level %d out of bound.",
                        level);
    }
    return index;
}

int dd_get_level_at_index(DDMgr_ptr dd, int index) {
    return Quarl_ReadPerm(mgr(dd), index);
}

int dd_get_size(DDMgr_ptr dd) {
    return Quarl_ReadSize(mgr(dd));
}

int dd_set_order(DDMgr_ptr dd, int* permutation) {
    // The package's status goes back unexamined, so the caller has to check it, unlike with
    // dd_reorder, which reports a 0 itself.
    return Quarl_ShuffleHeap(mgr(dd), permutation);
}

// Linear sifting changes the variables' basis, while the library permutes and quantifies by
// variable index: it would give wrong results, so the library never runs it.
static void refuse_linear_method(DDMgr_ptr dd, const char* caller, int method) {
    // Both callers run this before they pass the method to the package. The name lookup in the
    // message cannot fail, since both linear methods have a row in method_names.
    if (method == REORDER_LINEAR || method == REORDER_LINEAR_CONVERGE) {
        ErrorMgr_rpterr(dd_error_manager(dd),
                        "%s: the reordering method \"%s\" changes the variables' basis and "
                        "cannot be used here",
                        caller, DynOrderTypeConvertToString(method));
    }
}

void dd_autodyn_enable(DDMgr_ptr dd, int method) {
    refuse_linear_method(dd, "dd_autodyn_enable", method);
    Quarl_AutodynEnable(mgr(dd), method);
}

void dd_autodyn_disable(DDMgr_ptr dd) {
    Quarl_AutodynDisable(mgr(dd));
}

int dd_reordering_status(DDMgr_ptr dd, int* method) {
    return Quarl_ReorderingStatus(mgr(dd), method);
}

int dd_get_ordering_method(DDMgr_ptr dd) {
    // The variable is filled in by the status call, whose own return value is dropped here. Use
    // dd_reordering_status to get both.
    int method;
    (void)Quarl_ReorderingStatus(mgr(dd), &method);
    return method;
}

int dd_get_reorderings(DDMgr_ptr dd) {
    // bdd_build compares two readings of this same package counter to tell an interrupted call
    // from a failed one.
    return Quarl_ReadReorderings(mgr(dd));
}

int dd_reorder(DDMgr_ptr dd, int method, int minsize) {
    refuse_linear_method(dd, "dd_reorder", method);
    int result = Quarl_ReduceHeap(mgr(dd), method, minsize);
    // Zero is the package's failure value, so it is reported before the result is returned.
    if (result == 0) {
        dd_report(dd, "dd_reorder: reordering of ADD/BDD fails.");
    }
    return result;
}

int dd_checkzeroref(DDMgr_ptr dd) {
    return Quarl_CheckZeroRef(mgr(dd));
}

int get_dd_nodes_allocated(DDMgr_ptr dd) {
    return (int)Quarl_ReadKeys(mgr(dd));
}

// Builds a new list with the results of f in the same order and leaves the given list's cells
// alone. An empty list gives null. The diagrams returned by f are stored without a further
// reference, so their ownership is whatever f gave them.
node_ptr map_dd(DDMgr_ptr dd, DdMapFun f, node_ptr list) {
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(dd_environment(dd), ENV_NODE_MGR);
    node_ptr result = nullptr;
    node_ptr last_cell = nullptr;
    for (; list != nullptr; list = cdr(list)) {
        node_ptr cell = NodeMgr_cons(nodes, NODE_PTR(f(dd, (DdNode*)car(list))), nullptr);
        if (last_cell != nullptr) {
            // Appending behind the last cell keeps the order without a final reversal. For a list
            // a, b, the first pass sets result to the cell of f(a), and the second links the cell
            // of f(b) behind it.
            setcdr(last_cell, cell);
        } else {
            result = cell;
        }
        last_cell = cell;
    }
    return result;
}

void walk_dd(DDMgr_ptr dd, DdWalkFun f, node_ptr list) {
    // The next cell is read after f returns, so f must not release or relink the cell it is being
    // called for.
    for (; list != nullptr; list = cdr(list)) {
        f(dd, (DdNode*)car(list));
    }
}

// The caller opens and closes the file, here and in the other dump functions below, and gets the
// package's status back unchanged.
int dd_dump_dot(DDMgr_ptr dd, int count, add_ptr* f, const char** input_names,
                const char** output_names, FILE* file) {
    return Quarl_DumpDot(mgr(dd), count, f, input_names, output_names, file);
}

int dd_dump_davinci(DDMgr_ptr dd, int count, add_ptr* f, const char** input_names,
                    const char** output_names, FILE* file) {
    return Quarl_DumpDaVinci(mgr(dd), count, f, input_names, output_names, file);
}

int bdd_DumpBlif(DDMgr_ptr dd, int count, bdd_ptr* f, const char** input_names,
                 const char** output_names, const char* model_name, FILE* file) {
    return Quarl_DumpBlif(mgr(dd), count, f, input_names, output_names, model_name, file);
}

int bdd_DumpBlifBody(DDMgr_ptr dd, int count, bdd_ptr* f, const char** input_names,
                     const char** output_names, FILE* file) {
    return Quarl_DumpBlifBody(mgr(dd), count, f, input_names, output_names, file);
}

int dd_printminterm(DDMgr_ptr dd, bdd_ptr f) {
    return Quarl_PrintMinterm(mgr(dd), f);
}

// The environment argument is unused, and the result is 0 whatever Quarl_PrintInfo returns, so it
// tells nothing about write errors.
int dd_print_stats(BrannocEnv_ptr, DDMgr_ptr dd, FILE* stream) {
    Quarl_PrintInfo(mgr(dd), stream);
    std::fprintf(stream, "\nMore detailed information about the semantics ");
    std::fprintf(stream, "and values of these parameters\n");
    std::fprintf(stream, "can be found in the documentation of the ");
    std::fprintf(stream, "decision-diagram package.\n");
    return 0;
}
