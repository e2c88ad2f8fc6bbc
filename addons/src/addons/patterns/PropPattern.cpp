// Properties stated as patterns, their compilation into LTL, and the property database that
// marks them.

#include "addons/src/addons/patterns/patterns.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/node_types.h"
#include "core/prop/PropDb_private.h"
#include "core/prop/Prop_private.h"
#include "core/utils/array.h"
#include "core/utils/error_mgr.h"
#include "core/utils/output_stream.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"

#include <string>

// Keeps the source pattern beside the formula compiled from it, which lives in the base part. The
// base struct comes first so that one pointer can be cast to Object, Prop or PropPattern.
typedef struct PropPattern_TAG {
    Prop_TAG __parent__;
    node_ptr pattern; // possibly a CONTEXT node
} PropPattern;

// Marks pattern properties by their index in the database, not by pointer, so a mark holds good
// just as long as the property keeps that index.
typedef struct PropPDb_TAG {
    PropDb_TAG __parent__;
    array_t* pattern_indices; // int32_t
} PropPDb;

namespace {

BrannocEnv_ptr environment(const void* object) {
    return EnvObject_get_environment(ENV_OBJECT(object));
}

MasterPrinter_ptr printer_of(BrannocEnv_ptr env) {
    return (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
}

// The error manager's parse-error report with the text.
[[noreturn]] void parse_error(BrannocEnv_ptr env, const std::string& text) {
    // The text goes out between the start and finish calls. The finish call does not come back,
    // which lets callers end a switch branch without a return.
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    ErrorMgr_start_parsing_err(errors);
    StreamMgr_print_error(streams, "%s", text.c_str());
    ErrorMgr_finish_parsing_err(errors);
}

[[noreturn]] void unknown_pattern(BrannocEnv_ptr env, int type) {
    parse_error(env, "\nUnknown property pattern type: " + std::to_string(type) + "\n");
}

// A CONTEXT node has the context in car and the expression in cdr. Null passes through, so callers
// must rule it out before asking for a node type.
node_ptr strip_context(node_ptr pattern) {
    return pattern != nullptr && node_get_type(pattern) == CONTEXT ? cdr(pattern) : pattern;
}

class Builder {
public:
    explicit Builder(BrannocEnv_ptr env)
        : nodes_((NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR)) {}
    node_ptr op(int type, node_ptr left, node_ptr right = nullptr) const {
        return NodeMgr_find_node(nodes_, type, left, right);
    }
    // f under k next operators.
    node_ptr next(int k, node_ptr f) const {
        for (int i = 0; i < k; ++i) {
            f = op(X, f);
        }
        return f;
    }
    // p, X of it n times, joined by the operator: p op X(p op X(... p)).
    node_ptr chain(int type, int n, node_ptr p) const {
        node_ptr result = p;
        // Grows from the inside out, and n counts the added steps, so the result spans n + 1 of
        // them. chain(AND, 2, p) goes from p to p AND X p to p AND X(p AND X p). With n zero or
        // negative it is p alone.
        for (int i = 0; i < n; ++i) {
            result = op(type, p, op(X, result));
        }
        return result;
    }
    node_ptr holds(int n, node_ptr p) const { return chain(AND, n, p); }
    node_ptr occurs(int n, node_ptr p) const { return chain(OR, n, p); }

private:
    NodeMgr_ptr nodes_;
};

// Expects a non-null pattern already stripped of its CONTEXT. In the six kinds handled, car holds
// p, or the pair of p and the trigger q for the _AFTER kinds, and cdr holds the pair of bounds.
node_ptr compile(BrannocEnv_ptr env, node_ptr pattern) {
    Builder b(env);
    int type = node_get_type(pattern);
    switch (type) {
    case INITIALLY_HOLDS:
    case INITIALLY_OCCURS: {
        node_ptr p = car(pattern);
        // Bounds are read as integers, with steps counted from 0. INITIALLY_HOLDS(p, 2, 4) becomes
        // a chain of 4 - 2 = 2 added steps under two X operators, so p must hold at steps 2, 3 and
        // 4; the occurs form needs p at one of them at least.
        int a = node_get_int(car(cdr(pattern)));
        int bound = node_get_int(cdr(cdr(pattern)));
        return b.next(a, type == INITIALLY_HOLDS ? b.holds(bound - a, p) : b.occurs(bound - a, p));
    }
    case INITIALLY_HOLDS_AFTER:
    case INITIALLY_OCCURS_AFTER: {
        node_ptr p = car(car(pattern));
        node_ptr q = cdr(car(pattern));
        int a = node_get_int(car(cdr(pattern)));
        int bound = node_get_int(cdr(cdr(pattern)));
        node_ptr body = type == INITIALLY_HOLDS_AFTER ? b.holds(bound - a, p) : b.occurs(bound - a, p);
        // No G surrounds the implication, so q is tested at the first step alone; when it is false
        // there, the formula is true.
        return b.op(IMPLIES, q, b.next(a, body));
    }
    case ALWAYS_HOLDS_AFTER:
    case ALWAYS_OCCURS_AFTER: {
        bool holds = type == ALWAYS_HOLDS_AFTER;
        node_ptr p = car(car(pattern));
        node_ptr q = cdr(car(pattern));
        node_ptr b1 = car(cdr(pattern));
        node_ptr b2 = cdr(cdr(pattern));
        // Two numbers are offsets from a step where q holds. G repeats the implication at each
        // step, so every q opens a window of its own. With bounds 1 and 3, q at step 5 makes the
        // holds form ask for p at steps 6, 7 and 8.
        if (node_get_type(b1) == NUMBER && node_get_type(b2) == NUMBER) {
            int a = node_get_int(b1);
            int bound = node_get_int(b2);
            node_ptr body = holds ? b.holds(bound - a, p) : b.occurs(bound - a, p);
            return b.op(G, b.op(IMPLIES, q, b.next(a, body)));
        }
        if (node_get_type(b1) == DELAY_EVENT && node_get_type(b2) == DELAY_EVENT) {
            if (!holds) {
                parse_error(env,
                            "\nALWAYS_OCCURS_AFTER pattern with delayed events DC(E,t) are not "
                            "yet supported\n");
            }
            node_ptr e1 = car(b1);
            int t1 = node_get_int(cdr(b1));
            node_ptr e2 = car(b2);
            int t2 = node_get_int(cdr(b2));
            // p AND ((p U (e2 AND H(p))) OR G p)
            node_ptr until = b.op(U, p, b.op(AND, e2, b.holds(t2 - t1 + 1, p)));
            node_ptr inner = b.op(AND, p, b.op(OR, until, b.op(G, p)));
            node_ptr left = b.op(U, b.op(NOT, e1), b.op(AND, e1, b.next(t1, inner)));
            // The left side waits for the first e1, which may fall on the same step as q. The G
            // NOT e1 alternative makes that wait weak: a q that no e1 ever follows satisfies the
            // formula, where the until alone would fail.
            return b.op(G, b.op(IMPLIES, q, b.op(OR, left, b.op(G, b.op(NOT, e1)))));
        }
        node_ptr e1 = b1;
        node_ptr e2 = b2;
        node_ptr not_e2 = b.op(NOT, e2);
        node_ptr inner;
        if (holds) {
            // The p outside the until is needed because U is satisfied at once when e2 already
            // holds, which would let e1 and e2 coincide without p. With e1 at step 3 and e2 first
            // at step 5, p is required at 3 and 4 but not at 5. The G alternative covers an e2
            // that never comes.
            node_ptr stay = b.op(AND, p, not_e2);
            inner = b.op(AND, p, b.op(OR, b.op(U, stay, e2), b.op(G, stay)));
        } else {
            node_ptr stay = b.op(AND, b.op(NOT, p), not_e2);
            inner = b.op(OR, p, b.op(OR, b.op(U, stay, e2), b.op(G, stay)));
        }
        node_ptr left = b.op(U, b.op(NOT, e1), b.op(AND, e1, inner));
        return b.op(G, b.op(IMPLIES, q, b.op(OR, left, b.op(G, b.op(NOT, e1)))));
    }
    default:
        unknown_pattern(env, type);
    }
}

void print_bound(OStream_ptr stream, MasterPrinter_ptr printer, node_ptr bound) {
    if (node_get_type(bound) == DELAY_EVENT) {
        OStream_nprintf(stream, printer, "DELAY_EVENT(%N, %N)", car(bound), cdr(bound));
    } else {
        OStream_nprintf(stream, printer, "%N", bound);
    }
}

// Prints the pattern as stated, not the compiled formula, so it works before compilation too. The
// switch needs the inner node type, hence the context is split off first and added back as a
// suffix.
void prop_pattern_print(const Prop_ptr prop, OStream_ptr stream) {
    node_ptr pattern = PROP_PATTERN(prop)->pattern;
    if (pattern == nullptr) {
        prop_print(prop, stream);
        return;
    }
    BrannocEnv_ptr env = environment(prop);
    MasterPrinter_ptr printer = printer_of(env);
    node_ptr context = node_get_type(pattern) == CONTEXT ? car(pattern) : nullptr;
    node_ptr expr = strip_context(pattern);
    int type = node_get_type(expr);
    switch (type) {
    case INITIALLY_HOLDS:
    case INITIALLY_OCCURS:
        OStream_nprintf(stream, printer,
                        type == INITIALLY_HOLDS ? "INITIALLY_HOLDS(%N, %N, %N)"
                                                : "INITIALLY_OCCURS(%N, %N, %N)",
                        car(expr), car(cdr(expr)), cdr(cdr(expr)));
        break;
    case INITIALLY_HOLDS_AFTER:
    case INITIALLY_OCCURS_AFTER:
        OStream_nprintf(stream, printer,
                        type == INITIALLY_HOLDS_AFTER ? "INITIALLY_HOLDS_AFTER(%N, %N, %N, %N)"
                                                      : "INITIALLY_OCCURS_AFTER(%N, %N, %N, %N)",
                        car(car(expr)), cdr(car(expr)), car(cdr(expr)), cdr(cdr(expr)));
        break;
    case ALWAYS_HOLDS_AFTER:
    case ALWAYS_OCCURS_AFTER: {
        OStream_nprintf(stream, printer,
                        type == ALWAYS_HOLDS_AFTER ? "ALWAYS_HOLDS_AFTER(%N, %N, "
                                                   : "ALWAYS_OCCURS_AFTER(%N, %N, ",
                        car(car(expr)), cdr(car(expr)));
        node_ptr b1 = car(cdr(expr));
        node_ptr b2 = cdr(cdr(expr));
        // A delayed event prints in its pattern form, alone or with another bound.
        print_bound(stream, printer, b1);
        OStream_printf(stream, ", ");
        print_bound(stream, printer, b2);
        OStream_printf(stream, ")");
        break;
    }
    default:
        unknown_pattern(env, type);
    }
    if (context != nullptr) {
        OStream_nprintf(stream, printer, " IN %N", context);
    }
}

void prop_pattern_print_truncated(const Prop_ptr prop, OStream_ptr stream) {
    node_ptr pattern = PROP_PATTERN(prop)->pattern;
    if (pattern == nullptr) {
        prop_print_truncated(prop, stream);
        return;
    }
    BrannocEnv_ptr env = environment(prop);
    node_ptr context = node_get_type(pattern) == CONTEXT ? car(pattern) : nullptr;
    int type = node_get_type(strip_context(pattern));
    const char* text = nullptr;
    switch (type) {
    case INITIALLY_HOLDS:
        text = "INITIALLY_HOLDS( [...] )";
        break;
    case INITIALLY_HOLDS_AFTER:
        text = "INITIALLY_HOLDS_AFTER( [...] )";
        break;
    case INITIALLY_OCCURS:
        text = "INITIALLY_OCCURS( [...] )";
        break;
    case INITIALLY_OCCURS_AFTER:
        text = "INITIALLY_OCCURS_AFTER( [...] )";
        break;
    case ALWAYS_HOLDS_AFTER:
        text = "ALWAYS_HOLDS_AFTER( [...] )";
        break;
    case ALWAYS_OCCURS_AFTER:
        text = "ALWAYS_OCCURS_AFTER( [...] )";
        break;
    default:
        unknown_pattern(env, type);
    }
    OStream_printf(stream, "%s", text);
    if (context != nullptr) {
        OStream_nprintf(stream, printer_of(env), " IN %N", context);
    }
}

// Puts the pattern on the indexed line and the property as prop_print writes it on the next. An
// index of 7 prints as 007, and a trace number of 0 means there is no trace.
void prop_pattern_print_db_tabular(const Prop_ptr prop, OStream_ptr stream) {
    if (PROP_PATTERN(prop)->pattern == nullptr) {
        prop_print_db_tabular(prop, stream);
        return;
    }
    OStream_printf(stream, "%.3d :", prop->index);
    prop_pattern_print(prop, stream);
    OStream_printf(stream, "\n");
    OStream_printf(stream, "    :");
    prop_print(prop, stream);
    OStream_printf(stream, "\n");
    OStream_printf(stream, "  [%-15s", Prop_get_type_as_string(prop));
    if (prop->type == Prop_Compute) {
        char* number = Prop_get_number_as_string(prop);
        OStream_printf(stream, "%-15s", number);
        MMfree(number);
    } else {
        OStream_printf(stream, "%-15s", Prop_get_status_as_string(prop));
    }
    if (prop->trace != 0) {
        OStream_printf(stream, "%-7d", prop->trace);
    } else {
        OStream_printf(stream, "N/A    ");
    }
    if (prop->name != nullptr) {
        OStream_nprintf(stream, printer_of(environment(prop)), "%N", prop->name);
    } else {
        OStream_printf(stream, "N/A");
    }
    OStream_printf(stream, "]\n");
}

void prop_pattern_print_db_xml(const Prop_ptr prop, OStream_ptr stream) {
    (void)stream;
    parse_error(environment(prop), "\nDump in XML not yet implemented\n");
}

// Takes down the base part before freeing the struct that contains it. The pattern node is not
// released here.
void prop_pattern_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = PROP(object);
    prop_deinit(self);
    MMfree(self);
}

void prop_p_db_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = PROP_PDB(object);
    array_free(self->pattern_indices);
    prop_db_deinit(PROP_DB(self));
    MMfree(self);
}

// Shared by create and clean. The finalizer is set after prop_db_init so that this value is the
// one that stands; PropDb_is_pattern_db recognises the database by it.
void prop_p_db_init(PropPDb_ptr self, BrannocEnv_ptr env) {
    prop_db_init(PROP_DB(self), env);
    OBJECT(self)->finalize = prop_p_db_finalize;
    self->pattern_indices = array_alloc(int32_t, 1);
}

} // namespace

PropPattern_ptr PropPattern_create(BrannocEnv_ptr env) {
    auto self = (PropPattern_ptr)MMalloc(sizeof(PropPattern));
    Prop_ptr prop = PROP(self);
    prop_init(prop, env);
    OBJECT(self)->finalize = prop_pattern_finalize;
    // Replaced after prop_init so that printing through a Prop pointer reaches the pattern
    // versions.
    prop->print = prop_pattern_print;
    prop->print_truncated = prop_pattern_print_truncated;
    prop->print_db_tabular = prop_pattern_print_db_tabular;
    prop->print_db_xml = prop_pattern_print_db_xml;
    self->pattern = nullptr;
    return self;
}

PropPattern_ptr PropPattern_create_partial(BrannocEnv_ptr env, node_ptr pattern) {
    PropPattern_ptr self = PropPattern_create(env);
    self->pattern = pattern;
    return self;
}

void PropPattern_destroy(PropPattern_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

node_ptr PropPattern_get_pattern(PropPattern_ptr self) {
    return self->pattern;
}

// Changes the pattern alone; a formula compiled from the former one stays until
// PropPattern_CompilePattern runs again.
void PropPattern_set_pattern(PropPattern_ptr self, node_ptr pattern) {
    self->pattern = pattern;
}

int PropPattern_get_kind(PropPattern_ptr self) {
    if (self->pattern == nullptr) {
        return -1;
    }
    return node_get_type(strip_context(self->pattern));
}

// The pattern must not be null, since compile reads its node type. The status is reset because a
// result obtained for an earlier formula says nothing about the new one.
void PropPattern_CompilePattern(PropPattern_ptr self) {
    Prop_ptr prop = PROP(self);
    prop->prop = compile(environment(self), strip_context(self->pattern));
    prop->type = Prop_Ltl;
    prop->status = Prop_Unchecked;
    prop->index = -1;
}

PropPDb_ptr PropPDb_create(BrannocEnv_ptr env) {
    auto self = (PropPDb_ptr)MMalloc(sizeof(PropPDb));
    prop_p_db_init(self, env);
    return self;
}

void PropPDb_destroy(PropPDb_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

// Empties the database in place, so pointers to it stay valid. The environment is read first
// because it is reached through the base that prop_db_deinit takes down.
void PropPDb_clean(PropPDb_ptr self) {
    BrannocEnv_ptr env = environment(self);
    array_free(self->pattern_indices);
    prop_db_deinit(PROP_DB(self));
    prop_p_db_init(self, env);
}

int PropPDb_add(PropPDb_ptr self, Prop_ptr prop) {
    // The base add runs first because the mark uses the index the property has afterwards; if it
    // fails, no mark is made.
    if (PropDb_add(PROP_DB(self), prop) != 0) {
        return 1;
    }
    int size = array_n(self->pattern_indices);
    array_insert_last(int32_t, self->pattern_indices, (int32_t)Prop_get_index(prop));
    // Growth is judged by the count. A 1 from this line means the property is in the base database
    // but unmarked.
    return array_n(self->pattern_indices) == size + 1 ? 0 : 1;
}

bool PropPDb_property_is_pattern(PropPDb_ptr self, Prop_ptr prop) {
    int index = Prop_get_index(prop);
    // A negative index, such as the -1 left by compiling, is no database position and cannot be
    // marked.
    if (index < 0) {
        return false;
    }
    for (int i = 0; i < array_n(self->pattern_indices); ++i) {
        if (array_fetch(int32_t, self->pattern_indices, i) == index) {
            return true;
        }
    }
    return false;
}

bool PropDb_is_pattern_db(PropDb_ptr db) {
    // The finalizer's address serves as a type tag, so a derived database that installs its own
    // finalizer would no longer be recognised.
    return OBJECT(db)->finalize == prop_p_db_finalize;
}
