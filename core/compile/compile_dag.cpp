/*
 * Finds subexpressions that occur repeatedly and replaces them with invented names, to be written
 * out as DEFINEs. The work runs in passes over two tables owned by the caller: count fills the
 * first with occurrences and depths, Converter reads it and fills the second with definitions, and
 * the writer prints these in the order of their introduction. Everything to be dumped has to be
 * counted before the first conversion, because the choice to name a node rests on the totals found
 * at that moment. Both passes normalise their input, so that equal subexpressions are the same
 * node and meet the same record.
 */
#include "core/compile/compile_dag.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/node/anonymizers/NodeAnonymizerBase.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/utils/logger.h"
#include "quarl/mm.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Grows when convert meets a node that already has a definition; the occurrence that introduced
// the name is not counted.
int dag_hits = 0;

namespace {

struct DagInfo {
    uint32_t count;
    // Levels of operators above the leaves: 0 for a, 1 for a + b, 2 for (a + b) * c.
    uint32_t depth;
    bool admissible; // no temporal operator inside: may become a DEFINE
};

struct DagDefinition {
    node_ptr definition; // EQDEF(name, rewritten expression), unshared
    int uses;
    unsigned long sequence; // order of introduction
};

// Runs on across all tables and is not reset, since only the relative order within one table
// matters.
unsigned long definitions_made = 0;

bool is_dag_leaf(int type) {
    switch (type) {
    case FAILURE:
    case ARRAY:
    case FALSE:
    case TRUE:
    case SELF:
    case ATOM:
    case NUMBER:
    case DOT:
    case BIT:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case UWCONST:
    case SWCONST:
    // Its entries are no nodes to walk.
    case ARRAY_VALUE:
        return true;
    default:
        return false;
    }
}

// Relies on the numeric order of the node types: whatever lies from EU to MAXU or from EX to O
// counts as temporal, so a type placed in either range changes which expressions may be named.
bool is_temporal(int type) {
    return (type >= EU && type <= MAXU) || (type >= EX && type <= O);
}

// A bounded temporal operator, whose right child holds its bounds: they are written as numbers
// in place, never as a name.
bool has_bounds(node_ptr node) {
    switch (node_get_type(node)) {
    case EBF:
    case EBG:
    case ABF:
    case ABG:
    case EBU:
    case ABU:
        return true;
    case F:
    case G:
    case H:
    case O:
        return cdr(node) != nullptr;
    default:
        return false;
    }
}

node_ptr normalize(BrannocEnv_ptr env, node_ptr expr) {
    if (expr == nullptr) {
        return nullptr;
    }
    auto normalizer = (MasterNormalizer_ptr)BrannocEnv_get_value(env, ENV_NODE_NORMALIZER);
    return MasterNormalizer_normalize_node(normalizer, expr);
}

// Returns the figures by value, so that the parent can derive its own depth and admissibility.
// Leaves, null among them, get no record and therefore no name.
DagInfo count(node_ptr node, hash_ptr info_map) {
    if (node == nullptr || is_dag_leaf(node_get_type(node))) {
        return DagInfo{1, 0, true};
    }
    // A known node is not entered again, so what lies inside it is not counted a second time: when
    // (a + b) * c occurs twice, the product reaches 2 while its a + b stays at 1.
    auto known = (DagInfo*)find_assoc(info_map, node);
    if (known != nullptr) {
        ++known->count;
        return *known;
    }
    DagInfo left = count(car(node), info_map);
    DagInfo right = has_bounds(node) ? DagInfo{1, 0, true} : count(cdr(node), info_map);
    DagInfo result{1, std::max(left.depth, right.depth) + 1, left.admissible && right.admissible};
    int type = node_get_type(node);
    // A COLON pair or a NEXT gets no record and so no name of its own. Its operands were counted
    // above and may still be named; they are walked again at each occurrence, as the node itself
    // stays unknown.
    if (type == COLON || type == NEXT) {
        return result;
    }
    // Inadmissibility passes up: G p inside an implication also bars the implication from being
    // named, while the operand of G keeps its own record.
    if (is_temporal(type)) {
        result.admissible = false;
        return result;
    }
    auto stored = (DagInfo*)MMalloc(sizeof(DagInfo));
    *stored = result;
    insert_assoc(info_map, node, (node_ptr)stored);
    return result;
}

struct Converter {
    BrannocEnv_ptr env;
    SymbTable_ptr st;
    NodeMgr_ptr nodes;
    hash_ptr info_map;
    hash_ptr defs_map;
    uint32_t counter_threshold;
    uint32_t depth_threshold;

    // Rebuilds the expression from the bottom. Operands are converted before the node itself can
    // get a name, so an inner definition has a lower sequence number than an outer one that refers
    // to it.
    node_ptr convert(node_ptr node) const {
        if (node == nullptr) {
            return nullptr;
        }
        int type = node_get_type(node);
        if (is_dag_leaf(type) || type == NFUNCTION) {
            return node;
        }
        if (defs_map != nullptr) {
            auto known = (DagDefinition*)find_assoc(defs_map, node);
            if (known != nullptr) {
                ++dag_hits;
                ++known->uses;
                return car(known->definition);
            }
        }
        // Looked up by the original node, since the rebuilt one may contain names and was not
        // counted. With a counter threshold of 3 and a depth threshold of 2, a + b is named at
        // three occurrences but not at two, whereas (a + b) * c, of depth 2, is named at two.
        auto info = info_map != nullptr ? (DagInfo*)find_assoc(info_map, node) : nullptr;
        node_ptr right = has_bounds(node) ? cdr(node) : convert(cdr(node));
        node_ptr rebuilt = NodeMgr_find_node(nodes, type, convert(car(node)), right);
        // A name is introduced only where its definition can be recorded, or the dump would
        // refer to an undefined name.
        if (defs_map != nullptr && info != nullptr && info->admissible &&
            (info->count >= counter_threshold ||
             (info->count > 1 && info->depth >= depth_threshold))) {
            node_ptr name = SymbTable_get_fresh_symbol_name(st, "__expr");
            auto definition = (DagDefinition*)MMalloc(sizeof(DagDefinition));
            // A cell of its own rather than a shared one, so that Compile_destroy_dag_info can
            // free it without touching other expressions.
            definition->definition = NodeMgr_new_node(nodes, EQDEF, name, rebuilt);
            definition->uses = 1;
            definition->sequence = definitions_made++;
            insert_assoc(defs_map, node, (node_ptr)definition);
            return name;
        }
        return rebuilt;
    }
};

// Walking the table gives no order to rely on; sorting by sequence puts a definition before those
// that refer to it. A null table gives an empty list.
std::vector<DagDefinition*> definitions_in_order(hash_ptr defs_map) {
    std::vector<DagDefinition*> result;
    if (defs_map == nullptr) {
        return result;
    }
    assoc_foreach(
        defs_map,
        [](void* key, void* value, void* arg) {
            (void)key;
            ((std::vector<DagDefinition*>*)arg)->push_back((DagDefinition*)value);
            return ST_CONTINUE;
        },
        &result);
    std::sort(result.begin(), result.end(), [](const DagDefinition* a, const DagDefinition* b) {
        return a->sequence < b->sequence;
    });
    return result;
}

} // namespace

// Counts add up over calls with the same table: a subexpression met once in each of two
// expressions ends with 2.
void Compile_make_dag_info(BrannocEnv_ptr env, node_ptr expr, hash_ptr info_map) {
    count(normalize(env, expr), info_map);
}

node_ptr Compile_convert_to_dag(BrannocEnv_ptr env, SymbTable_ptr symb_table, node_ptr expr,
                                hash_ptr info_map, hash_ptr defs_map) {
    auto options = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    Converter converter{env,
                        symb_table,
                        (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR),
                        info_map,
                        defs_map,
                        (uint32_t)opt_get_daggifier_counter_threshold(options),
                        (uint32_t)opt_get_daggifier_depth_threshold(options)};
    return converter.convert(normalize(env, expr));
}

void Compile_write_dag_defines(BrannocEnv_ptr env, FILE* out, hash_ptr defs_map) {
    Compile_write_dag_defines_mapped(env, out, defs_map, nullptr);
}

void Compile_write_dag_defines_mapped(BrannocEnv_ptr env, FILE* out, hash_ptr defs_map,
                                      NodeAnonymizerBase_ptr anonymizer) {
    auto options = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    auto logger = (Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER);
    auto printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
    bool first = true;
    for (DagDefinition* definition : definitions_in_order(defs_map)) {
        if (definition->uses == 0) {
            continue;
        }
        if (first) {
            std::fprintf(out, "-- Symbols introduced by the dumper:\n");
            first = false;
        }
        if (opt_verbose_level_gt(options, 0)) {
            Logger_log(logger, "-- occurrences: %d\n", definition->uses + 1);
        }
        std::fprintf(out, "DEFINE ");
        node_ptr written = definition->definition;
        if (anonymizer != nullptr) {
            written = NodeAnonymizerBase_map_expr(anonymizer, written);
        }
        print_node(printer, out, written);
        std::fprintf(out, " ;\n\n");
    }
}

// The tables keep their entries, which afterwards point to freed records, so the caller must clear
// or free them before another lookup. Of a definition only the EQDEF cell is released; its body is
// a shared node of the node manager.
void Compile_destroy_dag_info(BrannocEnv_ptr env, hash_ptr info_map, hash_ptr defs_map) {
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    if (info_map != nullptr) {
        assoc_foreach(
            info_map,
            [](void* key, void* value, void* arg) {
                (void)key;
                (void)arg;
                MMfree(value);
                return ST_CONTINUE;
            },
            nullptr);
    }
    for (DagDefinition* definition : definitions_in_order(defs_map)) {
        NodeMgr_free_node(nodes, definition->definition);
        MMfree(definition);
    }
}

int Compile_get_dag_defines_count(hash_ptr defs_map) {
    return defs_map != nullptr ? defs_map->entry_count : 0;
}
