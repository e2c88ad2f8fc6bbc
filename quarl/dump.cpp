// Dumps of diagrams for outside tools: DOT graphs and daVinci terms. Leaves are written by the
// manager's leaf printer.
#include "quarl/quarl_int.h"

#include <cstdio>
#include <vector>

namespace {

// Frees a table on every way out.
struct TableHolder {
    st_table* table;
    ~TableHolder() {
        if (table != nullptr) {
            st_free_table(table);
        }
    }
};

// The identifier of a node within one dump: its address under the mask, in node units.
struct NodeNames {
    uintptr_t mask = ~(uintptr_t)0;

    unsigned long id(const DdNode* node) const {
        return (unsigned long)(((uintptr_t)node & mask) / sizeof(DdNode));
    }

    // The smallest mask that keeps every collected node's address distinct from the first
    // output's.
    void compute(DdNode* first, st_table* visited) {
        uintptr_t reference = (uintptr_t)regular(first);
        long difference = 0;
        StTableIterator* gen = st_init_gen(visited);
        void* key = nullptr;
        void* value = nullptr;
        while (st_gen(gen, &key, &value)) {
            difference |= (long)(reference ^ (uintptr_t)key);
        }
        st_free_gen(gen);
        const long masks[] = {0x0L, 0xfL, 0xffL, 0xfffL, 0xffffL, 0xfffffL, 0xffffffL, 0xfffffffL};
        mask = ~(uintptr_t)0;
        for (long candidate : masks) {
            if (candidate >= difference) {
                mask = (uintptr_t)candidate;
                break;
            }
        }
    }
};

// Collects the regular nodes of every output; null on an allocation failure.
st_table* collect(DecisionDiagramManager* manager, int n, DdNode** f) {
    st_table* visited = st_init_table(st_ptrcmp, st_ptrhash);
    if (visited == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return nullptr;
    }
    for (int i = 0; i < n; i++) {
        if (!quarlCollectNodes(f[i], visited)) {
            st_free_table(visited);
            manager->error_code = ERROR_OUT_OF_MEMORY;
            return nullptr;
        }
    }
    return visited;
}

// Which variable indices the outputs depend on; false on an allocation failure.
bool support_flags(DecisionDiagramManager* manager, int n, DdNode** f, std::vector<char>* flags) {
    DdNode* cube = Quarl_VectorSupport(manager, f, n);
    if (cube == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return false;
    }
    Quarl_Ref(cube);
    flags->assign((size_t)manager->size, 0);
    for (DdNode* node = cube; !quarlIsConstant(node); node = regular(node)->then_child) {
        (*flags)[regular(node)->index] = 1;
    }
    Quarl_RecursiveDeref(manager, cube);
    return true;
}

bool written(int result) {
    return result >= 0;
}

bool write_variable_name(FILE* fp, const char** inames, int index, const char* named,
                         const char* numbered) {
    if (inames != nullptr && inames[index] != nullptr) {
        return written(fprintf(fp, named, inames[index]));
    }
    return written(fprintf(fp, numbered, index));
}

bool write_output_name(FILE* fp, const char** onames, int i) {
    if (onames != nullptr) {
        return written(fprintf(fp, "\"  %s  \"", onames[i]));
    }
    return written(fprintf(fp, "\"F%d\"", i));
}

// Every dumped leaf of the constant table with its label.
bool write_leaf_labels(DecisionDiagramManager* manager, FILE* fp, st_table* visited,
                       const NodeNames& names) {
    for (unsigned int j = 0; j < manager->constants.slots; j++) {
        for (DdNode* node = manager->constants.buckets[j]; node != nullptr; node = node->next) {
            if (!st_lookup(visited, node, nullptr)) {
                continue;
            }
            if (!written(fprintf(fp, "\"%lx\" [label = \"", names.id(node)))) {
                return false;
            }
            manager->print_leaf_fn(manager, fp, node->leaf_value, manager->leaf_user_data);
            if (!written(fprintf(fp, "\"];\n"))) {
                return false;
            }
        }
    }
    return true;
}

// Calls visit on every dumped node of the level's unique subtable, in slot and chain order.
template <typename Visit>
bool for_level_nodes(DecisionDiagramManager* manager, int level, st_table* visited, Visit visit) {
    UniqueSubtable* subtable = &manager->subtables[level];
    DdNode* sentinel = &manager->chain_end;
    for (unsigned int j = 0; j < subtable->slots; j++) {
        for (DdNode* node = subtable->buckets[j]; node != sentinel; node = node->next) {
            if (st_lookup(visited, node, nullptr) && !visit(node)) {
                return false;
            }
        }
    }
    return true;
}

int dump_dot(DecisionDiagramManager* manager, int n, DdNode** f, const char** inames,
             const char** onames, FILE* fp) {
    std::vector<char> support;
    if (!support_flags(manager, n, f, &support)) {
        return 0;
    }
    TableHolder visited{collect(manager, n, f)};
    if (visited.table == nullptr) {
        return 0;
    }
    NodeNames names;
    if (n > 0) {
        names.compute(f[0], visited.table);
    }
    int size = manager->size;
    auto in_support = [&](int level) { return support[(size_t)manager->inv_perm[level]] != 0; };

    if (!written(fprintf(fp, "digraph \"DD\" {\n")) ||
        !written(fprintf(fp, "size = \"7.5,10\"\ncenter = true;\nedge [dir = none];\n")) ||
        !written(fprintf(fp, "{ node [shape = plaintext];\n")) ||
        !written(fprintf(fp, "  edge [style = invis];\n")) ||
        !written(fprintf(fp, "  \"CONST NODES\" [style = invis];\n"))) {
        return 0;
    }
    for (int level = 0; level < size; level++) {
        if (in_support(level) && !write_variable_name(fp, inames, manager->inv_perm[level],
                                                      "\" %s \" -> ", "\" %d \" -> ")) {
            return 0;
        }
    }
    if (!written(fprintf(fp, "\"CONST NODES\"; \n}\n")) ||
        !written(fprintf(fp, "{ rank = same; node [shape = box]; edge [style = invis];\n"))) {
        return 0;
    }
    for (int i = 0; i < n; i++) {
        if (!write_output_name(fp, onames, i) ||
            !written(fprintf(fp, i == n - 1 ? "; }\n" : " -> "))) {
            return 0;
        }
    }
    for (int level = 0; level < size; level++) {
        if (!in_support(level)) {
            continue;
        }
        if (!written(fprintf(fp, "{ rank = same; ")) ||
            !write_variable_name(fp, inames, manager->inv_perm[level], "\" %s \";\n",
                                 "\" %d \";\n") ||
            !for_level_nodes(
                manager, level, visited.table,
                [&](DdNode* node) { return written(fprintf(fp, "\"%lx\";\n", names.id(node))); }) ||
            !written(fprintf(fp, "}\n"))) {
            return 0;
        }
    }
    if (!written(fprintf(fp, "{ rank = same; \"CONST NODES\";\n{ node [shape = box]; ")) ||
        !write_leaf_labels(manager, fp, visited.table, names) || !written(fprintf(fp, "}\n}\n"))) {
        return 0;
    }
    for (int i = 0; i < n; i++) {
        if (!write_output_name(fp, onames, i) ||
            !written(fprintf(fp,
                             is_complement(f[i]) ? " -> \"%lx\" [style = dotted];\n"
                                                 : " -> \"%lx\" [style = solid];\n",
                             names.id(regular(f[i]))))) {
            return 0;
        }
    }
    for (int level = 0; level < size; level++) {
        if (!in_support(level)) {
            continue;
        }
        bool ok = for_level_nodes(manager, level, visited.table, [&](DdNode* node) {
            DdNode* else_child = node->else_child;
            return written(fprintf(fp, "\"%lx\" -> \"%lx\";\n", names.id(node),
                                   names.id(node->then_child))) &&
                   written(fprintf(fp,
                                   is_complement(else_child)
                                       ? "\"%lx\" -> \"%lx\" [style = dotted];\n"
                                       : "\"%lx\" -> \"%lx\" [style = dashed];\n",
                                   names.id(node), names.id(regular(else_child))));
        });
        if (!ok) {
            return 0;
        }
    }
    if (!write_leaf_labels(manager, fp, visited.table, names) || !written(fprintf(fp, "}\n"))) {
        return 0;
    }
    return 1;
}

struct DaVinciWriter {
    DecisionDiagramManager* manager;
    FILE* fp;
    const char** inames;
    const NodeNames& names;
    st_table* done;

    bool term(DdNode* node) {
        if (st_lookup(done, node, nullptr)) {
            return written(fprintf(fp, "r(\"%lx\")", names.id(node)));
        }
        if (st_insert(done, node, nullptr) == ST_NO_MEMORY) {
            manager->error_code = ERROR_OUT_OF_MEMORY;
            return false;
        }
        if (node->index == CONST_INDEX) {
            if (!written(
                    fprintf(fp, "l(\"%lx\",n(\"constant\",[a(\"OBJECT\",\"", names.id(node)))) {
                return false;
            }
            manager->print_leaf_fn(manager, fp, node->leaf_value, manager->leaf_user_data);
            return written(fprintf(fp, "\")],[]))"));
        }
        int index = (int)node->index;
        bool ok = inames != nullptr && inames[index] != nullptr
                      ? written(fprintf(fp, "l(\"%lx\",n(\"internal\",[a(\"OBJECT\",\"%s\"),",
                                        names.id(node), inames[index]))
                      : written(fprintf(fp, "l(\"%lx\",n(\"internal\",[a(\"OBJECT\",\"%d\"),",
                                        names.id(node), index));
        DdNode* else_child = node->else_child;
        return ok &&
               written(fprintf(fp, "a(\"_GO\",\"ellipse\")],[e(\"then\",[a(\"EDGECOLOR\","
                                   "\"blue\"),a(\"_DIR\",\"none\")],")) &&
               term(node->then_child) &&
               written(fprintf(fp, "),e(\"else\",[a(\"EDGECOLOR\",\"%s\"),a(\"_DIR\",\"none\")],",
                               is_complement(else_child) ? "red" : "green")) &&
               term(regular(else_child)) && written(fprintf(fp, ")]))"));
    }
};

int dump_davinci(DecisionDiagramManager* manager, int n, DdNode** f, const char** inames,
                 const char** onames, FILE* fp) {
    NodeNames names;
    {
        TableHolder visited{collect(manager, n, f)};
        if (visited.table == nullptr) {
            return 0;
        }
        if (n > 0) {
            names.compute(f[0], visited.table);
        }
    }
    TableHolder done{st_init_table(st_ptrcmp, st_ptrhash)};
    if (done.table == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return 0;
    }
    DaVinciWriter writer{manager, fp, inames, names, done.table};
    if (!written(fprintf(fp, "["))) {
        return 0;
    }
    for (int i = 0; i < n; i++) {
        bool ok = onames != nullptr
                      ? written(fprintf(fp, "l(\"%s\",n(\"root\",[a(\"OBJECT\",\"%s\")],",
                                        onames[i], onames[i]))
                      : written(fprintf(fp, "l(\"f%d\",n(\"root\",[a(\"OBJECT\",\"f%d\")],", i, i));
        if (!ok ||
            !written(fprintf(fp, "[e(\"edge\",[a(\"EDGECOLOR\",\"%s\"),a(\"_DIR\",\"none\")],",
                             is_complement(f[i]) ? "red" : "blue")) ||
            !writer.term(regular(f[i])) || !written(fprintf(fp, ")]))%s", i == n - 1 ? "" : ","))) {
            return 0;
        }
    }
    return written(fprintf(fp, "]\n")) ? 1 : 0;
}

} // namespace

int Quarl_DumpDot(DecisionDiagramManager* manager, int n, DdNode** f, const char** inames,
                  const char** onames, FILE* fp) {
    return dump_dot(manager, n, f, inames, onames, fp);
}

int Quarl_DumpDaVinci(DecisionDiagramManager* manager, int n, DdNode** f, const char** inames,
                      const char** onames, FILE* fp) {
    return dump_davinci(manager, n, f, inames, onames, fp);
}
