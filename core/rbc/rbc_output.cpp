// Writing circuits as S-expressions, daVinci graph terms and GDL graphs.

#include "core/rbc/rbc_private.h"

#include "core/utils/fatal_reports.h"
#include "core/utils/stack.h"
#include "quarl/mm.h"

#include <cstdio>

namespace {

// Room for the longest name: a four-character prefix, an int of at most eleven characters and the
// terminating null make 16.
const int name_size = 20;

void do_nothing(Rbc_ptr, char*, int) {}

// S-expressions: every occurrence of a shared sub-circuit is written again.

int sexpr_set(Rbc_ptr, char* data, int sign) {
    // The parenthesis opened here is closed by sexpr_last, which gets the same sign.
    if (sign) {
        std::fputs("(NOT ", (FILE*)data);
    }
    // Asks for the vertex to be entered even if it was written before, which is what repeats
    // shared sub-circuits.
    return -1;
}

void sexpr_first(Rbc_ptr f, char* data, int) {
    FILE* stream = (FILE*)data;
    // Counts the sons written so far. It restarts on each entry, since a shared vertex is entered
    // more than once.
    f->scratchNum = 0;
    switch (f->symbol) {
    case RBCTOP:
        std::fputs("TRUE", stream);
        break;
    case RBCVAR:
        std::fprintf(stream, "X%d", Rbc_GetVarIndex(f));
        break;
    case RBCAND:
        std::fputs("(AND ", stream);
        break;
    case RBCIFF:
        std::fputs("(IFF ", stream);
        break;
    case RBCITE:
        std::fputs("(ITE ", stream);
        break;
    default:
        error_unreachable_code();
    }
}

void sexpr_back(Rbc_ptr f, char* data, int) {
    // Separates sons without a trailing blank: with two sons, the count is 1 after the first and a
    // space follows, then 2 after the second and nothing does, giving (AND X1 X2).
    if (++f->scratchNum < (int)f->sonCount) {
        std::fputc(' ', (FILE*)data);
    }
}

void sexpr_last(Rbc_ptr f, char* data, int sign) {
    FILE* stream = (FILE*)data;
    // The operator's parenthesis closes before that of the negation around it, as in (NOT (AND X1
    // X2)). Constants and variables opened none of their own.
    if (f->symbol == RBCAND || f->symbol == RBCIFF || f->symbol == RBCITE) {
        std::fputc(')', stream);
    }
    if (sign) {
        std::fputc(')', stream);
    }
}

// Names of the written vertices, in scratchRef; the traversal below frees them.

char* vertex_name(Rbc_ptr f, int edge) {
    // The buffer is handed over to the vertex's scratchRef and lives until free_names.
    char* name = (char*)MMalloc(name_size);
    int written;
    switch (f->symbol) {
    case RBCTOP:
        written = std::snprintf(name, name_size, "true");
        break;
    case RBCVAR:
        written = std::snprintf(name, name_size, "x%d", Rbc_GetVarIndex(f));
        break;
    case RBCAND:
        // A vertex is named once, on the first edge that reaches it, so the number of that edge
        // makes the name unique. Variables need no edge number, as their index already tells them
        // apart.
        written = std::snprintf(name, name_size, "and_%d", edge);
        break;
    case RBCIFF:
        written = std::snprintf(name, name_size, "iff_%d", edge);
        break;
    case RBCITE:
        written = std::snprintf(name, name_size, "ite_%d", edge);
        break;
    default:
        error_unreachable_code();
    }
    SNPRINTF_CHECK(written, name_size);
    return name;
}

// Zero lets each vertex be entered once, so that a shared vertex's name is freed a single time.
int names_set(Rbc_ptr, char*, int) {
    return 0;
}

void names_first(Rbc_ptr f, char*, int) {
    MMfree(f->scratchRef);
    // The writers take a non-null scratchRef for a name, so no freed pointer may stay behind.
    f->scratchRef = nullptr;
}

// Has to start from the same root as the traversal that gave the names, or some of them would not
// be reached.
void free_names(Rbc_ptr f) {
    Dag_DfsCallbacks callbacks = {names_set, names_first, do_nothing, do_nothing};
    Dag_Dfs(f, &callbacks, nullptr);
}

bool is_inner(Rbc_ptr f) {
    return f->symbol == RBCAND || f->symbol == RBCIFF || f->symbol == RBCITE;
}

// daVinci terms.

struct DaVinciData {
    FILE* stream;
    int edges;
};

// Called for inner vertices only, so the default stands for RBCITE. The conjunction reaches the
// stream as a slash and two backslashes, the pair being an escaped backslash within the quoted
// term.
const char* davinci_label(int symbol) {
    switch (symbol) {
    case RBCAND:
        return "/\\\\";
    case RBCIFF:
        return "<-->";
    default:
        return "ITE";
    }
}

const char* davinci_colour(int symbol) {
    switch (symbol) {
    case RBCAND:
        return "#EEEEFF";
    case RBCIFF:
        return "#CCCCD7";
    default:
        return "#DDEEDD";
    }
}

// Writes one edge and, on the first arrival at a vertex, the vertex inside it. An AND of X1 and X2
// gives e_1 holding and_1, which holds e_2 with x1 and e_3 with x2. A complemented edge is dashed
// grey, a plain one blue.
int davinci_set(Rbc_ptr f, char* data, int sign) {
    DaVinciData* cd = (DaVinciData*)data;
    FILE* stream = cd->stream;
    cd->edges++;
    if (sign) {
        std::fprintf(stream,
                     "l(\"e_%d\",e(\"\",[a(\"EDGECOLOR\",\"#e0e0e0\"),a(\"EDGEPATTERN\","
                     "\"dashed\")],",
                     cd->edges);
    } else {
        std::fprintf(stream, "l(\"e_%d\",e(\"\",[a(\"EDGECOLOR\",\"blue\")],", cd->edges);
    }
    // A vertex already written is only referred to, and returning 1 keeps the traversal from
    // entering it. The three parentheses close the reference, the edge and the edge's label term.
    if (f->scratchRef != nullptr) {
        std::fprintf(stream, "r(\"%s\")))", f->scratchRef);
        return 1;
    }
    // The name is stored before the sons are written, so that later edges to this vertex find it
    // and become references.
    f->scratchRef = vertex_name(f, cd->edges);
    if (!is_inner(f)) {
        const char* label = f->symbol == RBCTOP ? "TRUE" : f->scratchRef;
        std::fprintf(stream,
                     "l(\"%s\",n(\"\",[a(\"OBJECT\",\"%s\"),a(\"COLOR\",\"#FFDDDD\"),"
                     "a(\"BORDER\",\"double\"),a(\"_GO\",\"box\")],[]))))",
                     f->scratchRef, label);
        // A leaf is complete with its empty son list, so it is not entered and davinci_last does
        // not close it again.
        return 1;
    }
    std::fprintf(stream,
                 "l(\"%s\",n(\"\",[a(\"OBJECT\",\"%s\"),a(\"COLOR\",\"%s\"),"
                 "a(\"FONTFAMILY\",\"lucida\"),a(\"_GO\",\"ellipse\")],[",
                 f->scratchRef, davinci_label(f->symbol), davinci_colour(f->symbol));
    f->scratchNum = 0;
    return -1;
}

void davinci_back(Rbc_ptr f, char* data, int) {
    if (++f->scratchNum < (int)f->sonCount) {
        std::fputc(',', ((DaVinciData*)data)->stream);
    }
}

// Closes what davinci_set left open for an inner vertex: the list of sons, the node, its label
// term, the edge and the edge's label term.
void davinci_last(Rbc_ptr, char* data, int) {
    std::fputs("]))))", ((DaVinciData*)data)->stream);
}

// GDL graphs.

struct GdlData {
    FILE* stream;
    int edges;
    Stack_ptr entered; // the vertices being written, the parent of the next edge on top
};

// Writes the edge from the parent to every vertex reached, but the node line only on the first
// arrival. An AND of X1 and X2 gives node and_1, edge and_1 to x1, node x1, edge and_1 to x2, node
// x2.
int gdl_set(Rbc_ptr f, char* data, int) {
    GdlData* cd = (GdlData*)data;
    cd->edges++;
    const bool isNew = f->scratchRef == nullptr;
    if (isNew) {
        f->scratchRef = vertex_name(f, cd->edges);
    }
    // The stack is empty only at the root, which has no incoming edge to write.
    if (!Stack_is_empty(cd->entered)) {
        Rbc_ptr parent = (Rbc_ptr)Stack_top(cd->entered);
        std::fprintf(cd->stream, "edge: { sourcename: \"%s\" targetname: \"%s\" }\n",
                     parent->scratchRef, f->scratchRef);
    }
    if (!isNew) {
        return 1;
    }
    std::fprintf(cd->stream, "    node: { title: \"%s\" }\n", f->scratchRef);
    if (!is_inner(f)) {
        return 1;
    }
    // Only vertices that are entered are pushed, so each push is matched by one pop in gdl_last
    // and the top is again the parent when the next son comes.
    Stack_push(cd->entered, f);
    return -1;
}

void gdl_last(Rbc_ptr, char* data, int) {
    Stack_pop(((GdlData*)data)->entered);
}

} // namespace

void Rbc_OutputSexpr(Rbc_Manager_ptr rbcm, Rbc_ptr f, FILE* stream) {
    Rbc_Dfs_clean_exported(f, rbcm);
    Dag_DfsCallbacks callbacks = {sexpr_set, sexpr_first, sexpr_back, sexpr_last};
    Dag_Dfs(f, &callbacks, (char*)stream);
}

void Rbc_OutputDaVinci(Rbc_Manager_ptr rbcm, Rbc_ptr f, FILE* stream) {
    // A scratchRef left by an earlier traversal would be taken for the name of a vertex already
    // written, so the fields are cleaned first.
    Rbc_Dfs_clean_exported(f, rbcm);
    std::fputs("[ l(\"root\",n(\"\",[a(\"OBJECT\",\"\"),a(\"_GO\",\"box\")],[ ", stream);
    // The counter is raised before use, so the first edge is number 1.
    DaVinciData cd = {stream, 0};
    Dag_DfsCallbacks callbacks = {davinci_set, do_nothing, davinci_back, davinci_last};
    Dag_Dfs(f, &callbacks, (char*)&cd);
    std::fputs("])) ]", stream);
    // Names are needed until the last edge is written, since any later edge may refer back to an
    // earlier vertex.
    free_names(f);
}

void Rbc_OutputGdl(Rbc_Manager_ptr rbcm, Rbc_ptr f, FILE* stream) {
    Rbc_Dfs_clean_exported(f, rbcm);
    std::fputs("graph: {\n", stream);
    GdlData cd = {stream, 0, Stack_create()};
    Dag_DfsCallbacks callbacks = {gdl_set, do_nothing, do_nothing, gdl_last};
    Dag_Dfs(f, &callbacks, (char*)&cd);
    Stack_destroy(cd.entered);
    std::fputs("}", stream);
    free_names(f);
}
