/*
 * Turns an all-SMT problem into an EXISTS formula and writes such formulas as numbered
 * abstraction-problem files. Variables outside the important set become the quantified ones, and
 * each file declares the formula's variables before the formula itself. The number of the next
 * file is kept in the environment, so qe_output_init has to run before the first file is written.
 */
#include "addons/src/addons/qe/qe.h"
#include "addons/src/addons/qe/qe_utils.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/node_types.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opts_handler.h"
#include "core/set/set.h"

#include <cstdint>
#include <string>

namespace {

int output_index(BrannocEnv_ptr env) {
    return (int)(intptr_t)BrannocEnv_get_value(env, QE_OUTPUT_IDX);
}

// "DIR/qeNNN.aprob": the index in three or more digits.
std::string output_name(const char* directory, int index) {
    // The first call only measures, and the extra byte holds the terminator that the resize drops
    // again. Directory "out" and index 7 give "out/qe007.aprob": 15 characters, written into 16
    // bytes.
    int size = snprintf(nullptr, 0, "%s/qe%03d.aprob", directory, index);
    std::string name((size_t)size + 1, '\0');
    snprintf(&name[0], name.size(), "%s/qe%03d.aprob", directory, index);
    name.resize((size_t)size);
    return name;
}

} // namespace

void qe_output_init(BrannocEnv_ptr env) {
    // The number itself is stored in the pointer value, so nothing has to be allocated or freed.
    BrannocEnv_set_or_replace_value(env, QE_OUTPUT_IDX, (void*)(intptr_t)1);
}

void qe_output_quit(BrannocEnv_ptr env) {
    BrannocEnv_remove_value(env, QE_OUTPUT_IDX);
}

node_ptr qe_allsmt_to_qformula(BrannocEnv_ptr env, Set_t important, node_ptr formula) {
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    Set_t vars = Set_Difference(qe_get_variables(env, formula), important);
    node_ptr list = nullptr;
    for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
        node_ptr var = (node_ptr)Set_GetMember(vars, it);
        // The list nests to the left: a, b, c become CONS (CONS (a, b), c). A single variable
        // stands without a CONS, and with nothing to quantify the list is null.
        list = list == nullptr ? var : NodeMgr_find_node(nodes, CONS, list, var);
    }
    Set_ReleaseSet(vars);
    return NodeMgr_find_node(nodes, EXISTS, list, formula);
}

void qe_output_allsmt(BrannocEnv_ptr env, Set_t important, node_ptr formula) {
    qe_output_qformula(env, qe_allsmt_to_qformula(env, important, formula));
}

void qe_output_qformula(BrannocEnv_ptr env, node_ptr qformula) {
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    // Without a registered output directory option, writing is silently skipped.
    if (!OptsHandler_is_option_registered(opts, QE_OUTPUT_DIR)) {
        return;
    }
    const char* directory = OptsHandler_get_string_option_value(opts, QE_OUTPUT_DIR);
    int index = output_index(env);
    std::string name = output_name(directory != nullptr ? directory : "", index);
    FILE* file = fopen(name.c_str(), "w");
    if (file == nullptr) {
        return;
    }
    qe_write_aprob_file(env, qformula, file);
    fclose(file);
    // The index advances only after a file was opened, so a failed open leaves the number for the
    // next attempt.
    BrannocEnv_set_or_replace_value(env, QE_OUTPUT_IDX, (void*)(intptr_t)(index + 1));
}

void qe_write_aprob_file(BrannocEnv_ptr env, node_ptr qformula, FILE* stream) {
    auto st = (SymbTable_ptr)BrannocEnv_get_value(env, ENV_SYMB_TABLE);
    auto printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
    Set_t vars = qe_get_variables(env, qformula);
    for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
        node_ptr var = (node_ptr)Set_GetMember(vars, it);
        // NEXT members get no declaration, and no type is looked up for them.
        if (node_get_type(var) == NEXT) {
            continue;
        }
        fprintf(stream, "VAR ");
        print_node(printer, stream, var);
        fprintf(stream, " : ");
        SymbType_print(SymbTable_get_var_type(st, var), printer, stream);
        fprintf(stream, ";\n");
    }
    Set_ReleaseSet(vars);
    fprintf(stream, "\nABSTRACT\n");
    print_node(printer, stream, qformula);
    fprintf(stream, ";");
}
