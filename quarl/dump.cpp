// Dumps of diagrams for outside tools: DOT graphs, BLIF models, daVinci terms, DDcal equations
// and factored forms. Leaves are written by the manager's leaf printer.
#include "quarl/quarl_int.h"

#include <cstdio>
#include <vector>

namespace {

// Frees a table on every way out.
struct TableHolder {
    // The holder owns the table and may hold null, so the result of st_init_table or collect can
    // be stored before it is checked. Only one holder may own a given table, since a copy would
    // free it a second time.
    st_table* table;
    ~TableHolder() {
        if (table != nullptr) {
            st_free_table(table);
        }
    }
};

// The identifier of a node within one dump: its address under the mask, in node units.
struct NodeNames {
    // All bits are kept until compute runs, so id already works on a fresh object and then uses
    // the full address.
    uintptr_t mask = ~(uintptr_t)0;

    // The pointer must be regular, because a complement mark would be part of the address.
    // Dividing by the node size shortens the number and keeps ids distinct: two nodes lie at least
    // one node size apart, and masking away the high bits they share leaves that gap unchanged.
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
        // Each XOR marks the bits in which one node differs from the reference, and the OR gathers
        // them. Bits that stay clear are the same in all the collected addresses and can be
        // dropped from the ids.
        while (st_gen(gen, &key, &value)) {
            difference |= (long)(reference ^ (uintptr_t)key);
        }
        st_free_gen(gen);
        const long masks[] = {0x0L, 0xfL, 0xffL, 0xfffL, 0xffffL, 0xfffffL, 0xffffffL, 0xfffffffL};
        mask = ~(uintptr_t)0;
        // Every candidate is a run of low ones, so the first one not below the difference covers
        // all differing bits. With the reference at 0x55001040 and other nodes at 0x55001080 and
        // 0x550010c0, the XORs are 0xc0 and 0x80, the OR is 0xc0 and the mask becomes 0xff. A
        // single node gives difference 0, mask 0 and id 0. When the difference exceeds the largest
        // candidate, the full mask stays.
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
    // One table serves all the outputs, so a node shared between them is entered once. On success
    // the caller owns the table and must free it.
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
    // The cube is referenced for as long as it is walked and released afterwards. The flags
    // outlive it because they hold plain values and no node pointers.
    Quarl_Ref(cube);
    flags->assign((size_t)manager->size, 0);
    // The support comes as a cube, a chain along then children with one node per variable, so this
    // walk meets each support variable once and ends at the constant. The flags are indexed by
    // variable index, not by level; callers that go by level translate through inv_perm first.
    for (DdNode* node = cube; !quarlIsConstant(node); node = regular(node)->then_child) {
        (*flags)[regular(node)->index] = 1;
    }
    Quarl_RecursiveDeref(manager, cube);
    return true;
}

// A write succeeded: no error from the call and none on the stream, whose writes may fail
// after the call returned.
bool written(FILE* fp, int result) {
    return result >= 0 && ferror(fp) == 0;
}

// Records a first visit of node; false, with the manager's error set, when the table cannot grow.
bool mark_visited(DecisionDiagramManager* manager, st_table* done, DdNode* node) {
    // The value stored is null because only the presence of the key matters: the table is used as
    // a set.
    if (st_insert(done, node, nullptr) == ST_NO_MEMORY) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return false;
    }
    return true;
}

// The leaf's label by the manager's printer; false when the stream has failed.
bool write_leaf(DecisionDiagramManager* manager, FILE* fp, DdNode* leaf) {
    // The printer returns nothing that is checked here, so the stream's error flag is the only
    // sign that its output failed.
    manager->print_leaf_fn(manager, fp, leaf->leaf_value, manager->leaf_user_data);
    return ferror(fp) == 0;
}

// Both formats are passed to fprintf, so named must take exactly one string and numbered exactly
// one int. The fallback to the number works per variable: inames may be null as a whole or have
// null entries.
bool write_variable_name(FILE* fp, const char** inames, int index, const char* named,
                         const char* numbered) {
    if (inames != nullptr && inames[index] != nullptr) {
        return written(fp, fprintf(fp, named, inames[index]));
    }
    return written(fp, fprintf(fp, numbered, index));
}

// The DOT dump names an output once in the top row and again as the start of its edge. Both must
// produce the same quoted text, spaces included, or DOT would treat them as two nodes. Entries of
// onames are not tested, so when the array is given each one must be a string.
bool write_output_name(FILE* fp, const char** onames, int i) {
    if (onames != nullptr) {
        return written(fp, fprintf(fp, "\"  %s  \"", onames[i]));
    }
    return written(fp, fprintf(fp, "\"F%d\"", i));
}

// Every dumped leaf of the constant table with its label.
bool write_leaf_labels(DecisionDiagramManager* manager, FILE* fp, st_table* visited,
                       const NodeNames& names) {
    for (unsigned int j = 0; j < manager->constants.slots; j++) {
        // Chains of the constant table end in null, unlike those of the variable subtables, which
        // end at the manager's sentinel node.
        for (DdNode* node = manager->constants.buckets[j]; node != nullptr; node = node->next) {
            // The table holds the leaves of the whole manager, so those that the dumped outputs
            // don't reach are passed over.
            if (!st_lookup(visited, node, nullptr)) {
                continue;
            }
            if (!written(fp, fprintf(fp, "\"%lx\" [label = \"", names.id(node)))) {
                return false;
            }
            if (!write_leaf(manager, fp, node) || !written(fp, fprintf(fp, "\"];\n"))) {
                return false;
            }
        }
    }
    return true;
}

// Calls visit on every dumped node of the level's unique subtable, in slot and chain order.
template <typename Visit>
bool for_level_nodes(DecisionDiagramManager* manager, int level, st_table* visited, Visit visit) {
    // The subtable holds every node of the level in the manager, so the visited table picks out
    // those of this dump. A false result from visit stops the walk and is handed back, which lets
    // a failed write end the dump at once. The visitor must not change the subtable while its
    // chains are being followed.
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

// The graph is written in a fixed order: the column of variable names, the row of outputs, one row
// per support level, the leaves, and then the edges. The visited table must live until the end,
// since it filters the nodes in both passes over the levels and in the leaf labels.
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
    // Rows are laid out by level while the support flags go by variable index, hence the
    // translation.
    auto in_support = [&](int level) { return support[(size_t)manager->inv_perm[level]] != 0; };

    if (!written(fp, fprintf(fp, "digraph \"DD\" {\n")) ||
        !written(fp, fprintf(fp, "size = \"7.5,10\"\ncenter = true;\nedge [dir = none];\n")) ||
        !written(fp, fprintf(fp, "{ node [shape = plaintext];\n")) ||
        !written(fp, fprintf(fp, "  edge [style = invis];\n")) ||
        !written(fp, fprintf(fp, "  \"CONST NODES\" [style = invis];\n"))) {
        return 0;
    }
    // The names are joined by invisible edges into a chain that ends at CONST NODES, which makes
    // DOT stack them in the current variable order. With a above b the text reads " a " -> " b "
    // -> "CONST NODES".
    for (int level = 0; level < size; level++) {
        if (in_support(level) && !write_variable_name(fp, inames, manager->inv_perm[level],
                                                      "\" %s \" -> ", "\" %d \" -> ")) {
            return 0;
        }
    }
    if (!written(fp, fprintf(fp, "\"CONST NODES\"; \n}\n")) ||
        !written(fp, fprintf(fp, "{ rank = same; node [shape = box]; edge [style = invis];\n"))) {
        return 0;
    }
    // The outputs form an invisible chain too, which keeps them in array order from left to right.
    // Two unnamed outputs give "F0" -> "F1"; } where the last one closes the group in place of an
    // arrow.
    for (int i = 0; i < n; i++) {
        if (!write_output_name(fp, onames, i) ||
            !written(fp, fprintf(fp, i == n - 1 ? "; }\n" : " -> "))) {
            return 0;
        }
    }
    // Putting the variable's name in the same rank as its nodes ties the row to the column of
    // names written above. Levels outside the support have no dumped nodes and get no row.
    for (int level = 0; level < size; level++) {
        if (!in_support(level)) {
            continue;
        }
        if (!written(fp, fprintf(fp, "{ rank = same; ")) ||
            !write_variable_name(fp, inames, manager->inv_perm[level], "\" %s \";\n",
                                 "\" %d \";\n") ||
            !for_level_nodes(
                manager, level, visited.table,
                [&](DdNode* node) { return written(fp, fprintf(fp, "\"%lx\";\n", names.id(node))); }) ||
            !written(fp, fprintf(fp, "}\n"))) {
            return 0;
        }
    }
    if (!written(fp, fprintf(fp, "{ rank = same; \"CONST NODES\";\n{ node [shape = box]; ")) ||
        !write_leaf_labels(manager, fp, visited.table, names) || !written(fp, fprintf(fp, "}\n}\n"))) {
        return 0;
    }
    // The complement mark of an output can't be seen in the node's id, so the style carries it:
    // dotted for a complemented output, solid for a regular one.
    for (int i = 0; i < n; i++) {
        if (!write_output_name(fp, onames, i) ||
            !written(fp, fprintf(fp,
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
        // A then edge gets no style and is drawn solid. An else edge is dashed when regular and
        // dotted when complemented. Only the else child is tested and stripped, as then children
        // are taken to be regular in all the writers here.
        bool ok = for_level_nodes(manager, level, visited.table, [&](DdNode* node) {
            DdNode* else_child = node->else_child;
            return written(fp, fprintf(fp, "\"%lx\" -> \"%lx\";\n", names.id(node),
                                   names.id(node->then_child))) &&
                   written(fp, fprintf(fp,
                                   is_complement(else_child)
                                       ? "\"%lx\" -> \"%lx\" [style = dotted];\n"
                                       : "\"%lx\" -> \"%lx\" [style = dashed];\n",
                                   names.id(node), names.id(regular(else_child))));
        });
        if (!ok) {
            return 0;
        }
    }
    if (!write_leaf_labels(manager, fp, visited.table, names) || !written(fp, fprintf(fp, "}\n"))) {
        return 0;
    }
    return 1;
}

// Writes nodes as nested daVinci terms, each one inside the edge that first reaches it. The id
// mapping is held by reference and must outlive the writer.
struct DaVinciWriter {
    DecisionDiagramManager* manager;
    FILE* fp;
    const char** inames;
    const NodeNames& names;
    st_table* done;

    // The first visit writes a full l(...) term with the children nested in it, and later visits
    // write only r("id"), which refers back to that term. This keeps the text proportional to the
    // number of nodes even where subgraphs are shared. The node must be regular; the colour of the
    // edge leading to it tells of a complement.
    bool term(DdNode* node) {
        if (st_lookup(done, node, nullptr)) {
            return written(fp, fprintf(fp, "r(\"%lx\")", names.id(node)));
        }
        // The node is marked before its term is written, so done must start empty for each dump.
        if (!mark_visited(manager, done, node)) {
            return false;
        }
        if (node->index == CONST_INDEX) {
            if (!written(fp, fprintf(fp, "l(\"%lx\",n(\"constant\",[a(\"OBJECT\",\"",
                                     names.id(node)))) {
                return false;
            }
            return write_leaf(manager, fp, node) && written(fp, fprintf(fp, "\")],[]))"));
        }
        int index = (int)node->index;
        bool ok = inames != nullptr && inames[index] != nullptr
                      ? written(fp, fprintf(fp, "l(\"%lx\",n(\"internal\",[a(\"OBJECT\",\"%s\"),",
                                        names.id(node), inames[index]))
                      : written(fp, fprintf(fp, "l(\"%lx\",n(\"internal\",[a(\"OBJECT\",\"%d\"),",
                                        names.id(node), index));
        DdNode* else_child = node->else_child;
        // The recursion runs between writes, so the brackets are split across them: the literal
        // after the then child closes its edge, and the last one closes the else edge, the edge
        // list, n( and l(. A change to one literal has to be balanced in the others.
        return ok &&
               written(fp, fprintf(fp, "a(\"_GO\",\"ellipse\")],[e(\"then\",[a(\"EDGECOLOR\","
                                   "\"blue\"),a(\"_DIR\",\"none\")],")) &&
               term(node->then_child) &&
               written(fp, fprintf(fp, "),e(\"else\",[a(\"EDGECOLOR\",\"%s\"),a(\"_DIR\",\"none\")],",
                               is_complement(else_child) ? "red" : "green")) &&
               term(regular(else_child)) && written(fp, fprintf(fp, ")]))"));
    }
};

int dump_davinci(DecisionDiagramManager* manager, int n, DdNode** f, const char** inames,
                 const char** onames, FILE* fp) {
    // The names are declared outside the block so that the mask survives, while the table it was
    // computed from is freed before writing starts.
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
    // A new table is needed here. The collected one already holds all the nodes, and the writer
    // would print a bare reference for each output instead of its term.
    TableHolder done{st_init_table(st_ptrcmp, st_ptrhash)};
    if (done.table == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return 0;
    }
    DaVinciWriter writer{manager, fp, inames, names, done.table};
    if (!written(fp, fprintf(fp, "["))) {
        return 0;
    }
    // One writer serves all the outputs, so a node already written under an earlier root appears
    // under a later one as a reference. The terms are separated by commas, with none after the
    // last.
    for (int i = 0; i < n; i++) {
        bool ok = onames != nullptr
                      ? written(fp, fprintf(fp, "l(\"%s\",n(\"root\",[a(\"OBJECT\",\"%s\")],",
                                        onames[i], onames[i]))
                      : written(fp, fprintf(fp, "l(\"f%d\",n(\"root\",[a(\"OBJECT\",\"f%d\")],", i, i));
        if (!ok ||
            !written(fp, fprintf(fp, "[e(\"edge\",[a(\"EDGECOLOR\",\"%s\"),a(\"_DIR\",\"none\")],",
                             is_complement(f[i]) ? "red" : "blue")) ||
            !writer.term(regular(f[i])) || !written(fp, fprintf(fp, ")]))%s", i == n - 1 ? "" : ","))) {
            return 0;
        }
    }
    return written(fp, fprintf(fp, "]\n")) ? 1 : 0;
}

// The ".names" sections of a BLIF model: children before parents, each node once.
struct BlifBodyWriter {
    DecisionDiagramManager* manager;
    FILE* fp;
    const char** inames;
    const NodeNames& names;
    st_table* done;

    // Returns true at once for a node whose section is already written. The parameter hides the
    // method's name, which is why the recursive calls go through this.
    bool node(DdNode* node) {
        if (st_lookup(done, node, nullptr)) {
            return true;
        }
        if (!mark_visited(manager, done, node)) {
            return false;
        }
        // In BLIF a table without inputs whose single row is 1 is the constant one, and a table
        // without rows is the constant zero.
        if (node == manager->true_leaf) {
            return written(fp, fprintf(fp, ".names %lx\n1\n", names.id(node)));
        }
        if (node == manager->false_leaf) {
            return written(fp, fprintf(fp, ".names %lx\n", names.id(node)));
        }
        // A leaf with any other value has no form in a two-valued model, so the dump fails here,
        // without setting the manager's error code.
        if (node->index == CONST_INDEX) {
            return false;
        }
        DdNode* else_child = node->else_child;
        // Both children must be complete before this node's .names line begins, because each of
        // them writes whole sections of its own to the same stream.
        if (!this->node(node->then_child) || !this->node(regular(else_child)) ||
            !write_variable_name(fp, inames, (int)node->index, ".names %s", ".names %d")) {
            return false;
        }
        // The columns are the variable, the then child and the else child. Row 11- gives 1 when
        // the variable and the then child are 1; row 0-1 does so when the variable is 0 and the
        // else child is 1. For a complemented else edge the row becomes 0-0, which reads the child
        // inverted and needs no extra inverter section.
        return written(fp, fprintf(fp,
                               is_complement(else_child) ? " %lx %lx %lx\n11- 1\n0-0 1\n"
                                                         : " %lx %lx %lx\n11- 1\n0-1 1\n",
                               names.id(node->then_child), names.id(regular(else_child)),
                               names.id(node)));
    }
};

int dump_blif_body(DecisionDiagramManager* manager, int n, DdNode** f, const char** inames,
                   const char** onames, FILE* fp) {
    TableHolder done{st_init_table(st_ptrcmp, st_ptrhash)};
    if (done.table == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return 0;
    }
    // The mask is not computed here, so the ids come from full addresses. They are longer than in
    // the other dumps but need no collecting pass first.
    NodeNames names;
    BlifBodyWriter writer{manager, fp, inames, names, done.table};
    for (int i = 0; i < n; i++) {
        if (!writer.node(regular(f[i]))) {
            return 0;
        }
    }
    // Each output gets a section of its own that connects its name to its node: row 1 1 copies the
    // value and row 0 1 inverts it for a complemented output. Two outputs can thus share a node
    // and still have separate names.
    for (int i = 0; i < n; i++) {
        bool ok = onames != nullptr
                      ? written(fp, fprintf(fp, ".names %lx %s\n", names.id(regular(f[i])), onames[i]))
                      : written(fp, fprintf(fp, ".names %lx f%d\n", names.id(regular(f[i])), i));
        if (!ok || !written(fp, fprintf(fp, is_complement(f[i]) ? "0 1\n" : "1 1\n"))) {
            return 0;
        }
    }
    return 1;
}

// Writes the header and the input and output lists around the sections made by dump_blif_body. The
// names used there must match these lists, so both take the same inames and onames and fall back
// to the same forms, the index for an input and f with the position for an output.
int dump_blif(DecisionDiagramManager* manager, int n, DdNode** f, const char** inames,
              const char** onames, const char* model_name, FILE* fp) {
    std::vector<char> support;
    if (!support_flags(manager, n, f, &support)) {
        return 0;
    }
    bool ok = model_name != nullptr ? written(fp, fprintf(fp, ".model %s\n.inputs", model_name))
                                    : written(fp, fprintf(fp, ".model DD\n.inputs"));
    if (!ok) {
        return 0;
    }
    // Inputs are listed by variable index and not by level, so reordering the variables doesn't
    // change this line.
    for (int index = 0; index < manager->size; index++) {
        if (support[(size_t)index] && !write_variable_name(fp, inames, index, " %s", " %d")) {
            return 0;
        }
    }
    if (!written(fp, fprintf(fp, "\n.outputs"))) {
        return 0;
    }
    for (int i = 0; i < n; i++) {
        ok = onames != nullptr ? written(fp, fprintf(fp, " %s", onames[i]))
                               : written(fp, fprintf(fp, " f%d", i));
        if (!ok) {
            return 0;
        }
    }
    // The line break ends the .outputs list and has to come before the first .names section.
    if (!written(fp, fprintf(fp, "\n")) || !dump_blif_body(manager, n, f, inames, onames, fp)) {
        return 0;
    }
    return written(fp, fprintf(fp, ".end\n")) ? 1 : 0;
}

// A variable of a DDcal equation: its input name, or v and its index.
bool write_ddcal_name(FILE* fp, const char** inames, int index, const char* after) {
    // The suffix is written straight after the name, so passing ' gives the negated literal: v3
    // becomes v3'.
    if (inames != nullptr && inames[index] != nullptr) {
        return written(fp, fprintf(fp, "%s%s", inames[index], after));
    }
    return written(fp, fprintf(fp, "v%d%s", index, after));
}

// Writes one equation per node, children first, so that each n name is defined before it is used.
// Unlike the daVinci terms the equations are flat, and a node seen again needs no text at all.
struct DDcalWriter {
    DecisionDiagramManager* manager;
    FILE* fp;
    const char** inames;
    const NodeNames& names;
    st_table* done;

    bool node(DdNode* node) {
        if (st_lookup(done, node, nullptr)) {
            return true;
        }
        if (!mark_visited(manager, done, node)) {
            return false;
        }
        if (node->index == CONST_INDEX) {
            // Only the leaves for true and false are accepted; any other value fails the dump.
            if (node != manager->true_leaf && node != manager->false_leaf) {
                return false;
            }
            return written(fp, fprintf(fp, "n%lx = ", names.id(node))) &&
                   write_leaf(manager, fp, node) && written(fp, fprintf(fp, "\n"));
        }
        DdNode* else_child = node->else_child;
        int index = (int)node->index;
        // A node on variable 2 with then child 3 and complemented else child 4 is written, if its
        // own id is 5, as n5 = v2 * n3 + v2' * n4'. The mark after the last term carries the
        // complement of the else edge.
        return this->node(node->then_child) && this->node(regular(else_child)) &&
               written(fp, fprintf(fp, "n%lx = ", names.id(node))) &&
               write_ddcal_name(fp, inames, index, "") &&
               written(fp, fprintf(fp, " * n%lx + ", names.id(node->then_child))) &&
               write_ddcal_name(fp, inames, index, "'") &&
               written(fp, fprintf(fp, " * n%lx%s\n", names.id(regular(else_child)),
                               is_complement(else_child) ? "'" : ""));
    }
};

// Names are written without quotes, as both the equations and the factored forms use them as
// identifiers.
bool write_plain_output_name(FILE* fp, const char** onames, int i) {
    if (onames != nullptr) {
        return written(fp, fprintf(fp, "%s", onames[i]));
    }
    return written(fp, fprintf(fp, "f%d", i));
}

int dump_ddcal(DecisionDiagramManager* manager, int n, DdNode** f, const char** inames,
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
    std::vector<char> support;
    if (!support_flags(manager, n, f, &support)) {
        return 0;
    }
    int size = manager->size;
    for (int level = 0; level < size; level++) {
        int index = manager->inv_perm[level];
        if (support[(size_t)index] && !write_ddcal_name(fp, inames, index, "")) {
            return 0;
        }
        if (!written(fp, fprintf(fp, level == size - 1 ? "\n" : " * "))) {
            return 0;
        }
    }
    // The table used for the mask is gone by now, and the writer needs an empty one to see which
    // equations are still to be written.
    TableHolder done{st_init_table(st_ptrcmp, st_ptrhash)};
    if (done.table == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return 0;
    }
    DDcalWriter writer{manager, fp, inames, names, done.table};
    // The equations for an output's nodes come before the one that defines the output, which may
    // follow at once if an earlier output already wrote them all. A complemented output gets a '
    // after its node's name.
    for (int i = 0; i < n; i++) {
        if (!writer.node(regular(f[i])) || !write_plain_output_name(fp, onames, i) ||
            !written(fp, fprintf(fp, " = n%lx%s\n", names.id(regular(f[i])),
                             is_complement(f[i]) ? "'" : ""))) {
            return 0;
        }
    }
    // The dump ends with the list of outputs in brackets, such as [f0 f1] for two unnamed ones.
    if (!written(fp, fprintf(fp, "["))) {
        return 0;
    }
    for (int i = 0; i < n; i++) {
        if ((i > 0 && !written(fp, fprintf(fp, " "))) || !write_plain_output_name(fp, onames, i)) {
            return 0;
        }
    }
    return written(fp, fprintf(fp, "]\n")) ? 1 : 0;
}

// Writes nested expressions without node names. There is no table of finished nodes, so a shared
// node is written out again at each place that uses it, and the text can grow far beyond the
// number of nodes.
struct FactoredFormWriter {
    DecisionDiagramManager* manager;
    FILE* fp;
    const char** inames;

    bool variable(int index, const char* prefix) {
        if (inames != nullptr && inames[index] != nullptr) {
            return written(fp, fprintf(fp, "%s%s", prefix, inames[index]));
        }
        return written(fp, fprintf(fp, "%sx%d", prefix, index));
    }

    // The sum-of-products form of a regular inner node.
    bool form(DdNode* node) {
        // The callers and the tests below keep ones and zeros from getting here, so a leaf at this
        // point has some other value and can't be written as a formula.
        if (node->index == CONST_INDEX) {
            return false;
        }
        DdNode* one = manager->true_leaf;
        // Zero can appear as the complemented true leaf or as the manager's separate false leaf,
        // so an else child is compared with both.
        DdNode* zero = complement(one);
        DdNode* then_child = node->then_child;
        DdNode* else_child = node->else_child;
        int index = (int)node->index;
        if (then_child != manager->false_leaf) {
            // When the else child is 1 the variable can be left out, because x * g + !x equals g +
            // !x. The opening bracket then goes without the multiplication sign as well.
            if (else_child != one && !variable(index, "")) {
                return false;
            }
            if (then_child != one &&
                (!written(fp, fprintf(fp, "%s(", else_child == one ? "" : " * ")) ||
                 !form(then_child) || !written(fp, fprintf(fp, ")")))) {
                return false;
            }
            if (else_child == zero || else_child == manager->false_leaf) {
                return true;
            }
            if (!written(fp, fprintf(fp, " + "))) {
                return false;
            }
        }
        // When the then child is 1 the negated variable can be left out in the same way, since x +
        // !x * h equals x + h.
        if (then_child != one && !variable(index, "!")) {
            return false;
        }
        // A complemented else child is written as a negated bracket around its regular node, for
        // example !x * !(h), because form accepts only regular nodes.
        if (regular(else_child) != one &&
            (!written(fp, fprintf(fp, "%s%s(", then_child == one ? "" : " * ",
                              is_complement(else_child) ? "!" : "")) ||
             !form(regular(else_child)) || !written(fp, fprintf(fp, ")")))) {
            return false;
        }
        return true;
    }
};

int dump_factored_form(DecisionDiagramManager* manager, int n, DdNode** f, const char** inames,
                       const char** onames, FILE* fp) {
    FactoredFormWriter writer{manager, fp, inames};
    DdNode* one = manager->true_leaf;
    for (int i = 0; i < n; i++) {
        if (!write_plain_output_name(fp, onames, i) || !written(fp, fprintf(fp, " = "))) {
            return 0;
        }
        bool ok;
        // Constant outputs are settled here since form fails on a leaf. Both representations of
        // zero give CONST0.
        if (f[i] == one) {
            ok = written(fp, fprintf(fp, "CONST1"));
        } else if (f[i] == complement(one) || f[i] == manager->false_leaf) {
            ok = written(fp, fprintf(fp, "CONST0"));
        } else if (is_complement(f[i])) {
            // The brackets make the negation apply to the whole sum and not just to its first
            // term.
            ok = written(fp, fprintf(fp, "!(")) && writer.form(regular(f[i])) &&
                 written(fp, fprintf(fp, ")"));
        } else {
            ok = writer.form(f[i]);
        }
        // Line breaks go between outputs only, so the text ends without one.
        if (!ok || (i < n - 1 && !written(fp, fprintf(fp, "\n")))) {
            return 0;
        }
    }
    return 1;
}

} // namespace

// Returns 1 on success and 0 on failure. A failed dump may leave partial text in the stream, which
// stays open for the caller to close.
int Quarl_DumpDot(DecisionDiagramManager* manager, int n, DdNode** f, const char** inames,
                  const char** onames, FILE* fp) {
    return dump_dot(manager, n, f, inames, onames, fp);
}

int Quarl_DumpDaVinci(DecisionDiagramManager* manager, int n, DdNode** f, const char** inames,
                      const char** onames, FILE* fp) {
    return dump_davinci(manager, n, f, inames, onames, fp);
}

// A null mname gives the model the name DD.
int Quarl_DumpBlif(DecisionDiagramManager* manager, int n, DdNode** f, const char** inames,
                   const char** onames, const char* mname, FILE* fp) {
    return dump_blif(manager, n, f, inames, onames, mname, fp);
}

// Writes only the .names sections, so the caller has to supply the .model, .inputs, .outputs and
// .end lines around them.
int Quarl_DumpBlifBody(DecisionDiagramManager* manager, int n, DdNode** f, const char** inames,
                       const char** onames, FILE* fp) {
    return dump_blif_body(manager, n, f, inames, onames, fp);
}

int Quarl_DumpDDcal(DecisionDiagramManager* manager, int n, DdNode** f, const char** inames,
                    const char** onames, FILE* fp) {
    return dump_ddcal(manager, n, f, inames, onames, fp);
}

// Both kinds of zero leaf are understood, but an output that reaches a leaf other than zero or one
// makes the call return 0.
int Quarl_DumpFactoredForm(DecisionDiagramManager* manager, int n, DdNode** f,
                           const char** inames, const char** onames, FILE* fp) {
    return dump_factored_form(manager, n, f, inames, onames, fp);
}
