/*
 * Writes PSL operator nodes as PSL text. The print function rejects codes outside the PSL operator
 * range, then tries the infix operators, then picks a layout by node type. Operands come from car
 * and cdr, often through nested pairs, and are printed through PrintOut, which may hand them to
 * another walker. Writes are chained with &&, so the first failed one ends the printing with 0,
 * while an unsupported code ends in an internal error.
 */
#include "core/node/printers/print_out.h"
#include "core/node/printers/printer_base_private.h"
#include "core/node/printers/printers.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/utils/error_mgr.h"
#include "quarl/mm.h"

namespace {

// Callers rely on this not returning: after it their op would be unset, and printer_psl_print_node
// would run off its end.
[[noreturn]] void unsupported(PrinterBase_ptr self, const char* message) {
    auto errmgr = (ErrorMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(self)),
                                                     ENV_ERROR_MANAGER);
    ErrorMgr_internal_error(errmgr, "%s", message);
}

// The null test comes first because a null operand has no type to read. The codes in the range
// have layouts below that write braces of their own.
bool is_sere(node_ptr n) {
    return n != nullptr && node_get_type(n) >= PSL_OP_SERE_BRACES &&
           node_get_type(n) <= PSL_OP_SERE_REPEAT;
}

// A SERE as it is, anything else in the given brackets.
bool sere_or_enclosed(const PrintOut& out, node_ptr n, const char* open, const char* close) {
    // Avoids doubled brackets: braces around the concatenation of a and b give {a; b}, not {{a;
    // b}}, while a plain a gives {a}.
    if (is_sere(n)) {
        return out.node(n);
    }
    return out.str(open) && out.node(n) && out.str(close);
}

const char* binary_operator(int type) {
    static const char* const texts[] = {"before!", "before",  "before!_", "before_", "until!",
                                        "until",   "until!_", "until_",   "abort"};
    // The table is indexed by the distance from PSL_OP_BEFORE_S, so its nine texts must follow the
    // order of the codes: PSL_OP_ABORT, the last, has to lie 8 above the first.
    if (type >= PSL_OP_BEFORE_S && type <= PSL_OP_ABORT) {
        return texts[type - PSL_OP_BEFORE_S];
    }
    switch (type) {
    case PSL_OP_W:
        return "W";
    case PSL_OP_DOUBLE_BAR:
        return "||";
    case PSL_OP_DOUBLE_AMP:
        return "&&";
    case PSL_OP_OR_WORD:
        return "or";
    case PSL_OP_CARET:
        return "^";
    case PSL_OP_TILDE:
        return "~";
    case PSL_OP_DOUBLE_EQ:
        return "==";
    default:
        // Null tells the caller that the node is not infix and needs the switch.
        return nullptr;
    }
}

int print_sere_compound(PrinterBase_ptr self, const PrintOut& out, node_ptr n) {
    // The operator is the type of the node below n, and that node holds the two operands: an AND
    // of a and b under n gives {a & b}.
    node_ptr compound = car(n);
    const char* op;
    switch (node_get_type(compound)) {
    case AND:
        op = " & ";
        break;
    case PSL_OP_DOUBLE_AMP:
        op = " && ";
        break;
    case OR:
        op = " | ";
        break;
    default:
        unsupported(self, "printer_psl_print_node: Unsupported sere compound operator");
    }
    return out.str("{") && out.node(car(compound)) && out.str(op) && out.node(cdr(compound)) &&
           out.str("}");
}

int print_sere_repeated(PrinterBase_ptr self, const PrintOut& out, node_ptr n) {
    // car(n) carries the operator as its type and the repeated expression as its car; cdr(n) is
    // the count. Expression and count may each be null: a with PSL_OP_REP_STAR and 3 gives
    // {a[*3]}, and with both missing {[*]} is left.
    node_ptr repetition = car(n);
    const char* op;
    switch (node_get_type(repetition)) {
    case PSL_OP_REP_STAR:
        op = "*";
        break;
    case PSL_OP_REP_EQ:
        op = "=";
        break;
    case PSL_OP_REP_GOTO:
        op = "->";
        break;
    case PSL_OP_REP_PLUS:
        op = "+";
        break;
    default:
        unsupported(self, "printer_psl_print_node: Unsupported sere repeated operator");
    }
    return out.str("{") && (car(repetition) == nullptr || out.node(car(repetition))) &&
           out.str("[") && out.str(op) && (cdr(n) == nullptr || out.node(cdr(n))) && out.str("]}");
}

int print_replicator(const PrintOut& out, node_ptr n) {
    node_ptr range = cdr(n);
    // cdr(n) pairs an optional index range with the values, as in forall i [0:3] in {v}. BOOLEAN
    // values are written without the braces.
    node_ptr values = cdr(range);
    return out.str(node_get_type(n) == PSL_OP_FORALL ? "forall " : "forany ") && out.node(car(n)) &&
           (car(range) == nullptr || (out.str(" [") && out.node(car(range)) && out.str("]"))) &&
           out.str(" in ") &&
           (values != nullptr && node_get_type(values) == BOOLEAN
                ? out.node(values)
                : out.str("{") && out.node(values) && out.str("}"));
}

int printer_psl_print_node(PrinterBase_ptr self, node_ptr n, int priority) {
    PrintOut out(self, priority); // children keep the received priority
    // The type is read without a null test, since this walker is registered as not handling the
    // null node.
    int type = node_get_type(n);
    if (type < PSL_OP_SERE_BRACES || type > PSL_OP_SELECT) {
        unsupported(self, "printer_psl_print_node: not supported type");
    }
    // Infix operators always get parentheses, so the received priority is not needed to group
    // them.
    if (const char* op = binary_operator(type)) {
        return out.str("(") && out.node(car(n)) && out.str(" ") && out.str(op) && out.str(" ") &&
               out.node(cdr(n)) && out.str(")");
    }
    switch (type) {
    case PSL_OP_SERE_BRACES:
        return sere_or_enclosed(out, car(n), "{", "}");
    case PSL_OP_SERE_CONCAT:
        return out.str("{") && out.node(car(n)) && out.str("; ") && out.node(cdr(n)) &&
               out.str("}");
    case PSL_OP_SERE_FUSION:
        return out.str("{") && out.node(car(n)) && out.str(" : ") && out.node(cdr(n)) &&
               out.str("}");
    case PSL_OP_SERE_COMPOUND:
        return print_sere_compound(self, out, n);
    case PSL_OP_SERE_REPEAT:
        return print_sere_repeated(self, out, n);
    case PSL_OP_BRACE_CONCAT:
        return out.str("{") && out.node(car(n)) && out.str("}");
    case PSL_OP_REPLICATED:
        return out.str("( ") && out.node(car(n)) && out.str(" : ") && out.node(cdr(n)) &&
               out.str(" )");
    case PSL_OP_INFINITY:
        return out.str("inf");
    case PSL_OP_FORALL:
    case PSL_OP_FORANY:
        return print_replicator(out, n);
    case PSL_OP_SUFFIX_OVERLAP:
    case PSL_OP_SUFFIX_DIAMOND:
    case PSL_OP_SUFFIX_NEXT: {
        const char* op = type == PSL_OP_SUFFIX_OVERLAP   ? " |-> "
                         : type == PSL_OP_SUFFIX_DIAMOND ? " <>-> "
                                                         : " |=> ";
        // car(n) pairs the two sides; cdr(n) is only tested for null and decides on the "!", as in
        // (a |=> b!).
        return out.str("(") && out.node(car(car(n))) && out.str(op) && out.node(cdr(car(n))) &&
               (cdr(n) == nullptr || out.str("!")) && out.str(")");
    }
    case PSL_OP_ALWAYS:
    case PSL_OP_NEVER:
    case PSL_OP_EVENTUALLY_S: {
        const char* op = type == PSL_OP_ALWAYS  ? "always "
                         : type == PSL_OP_NEVER ? "never "
                                                : "eventually! ";
        return out.str(op) && sere_or_enclosed(out, car(n), "(", ")");
    }
    case PSL_OP_WITHIN_S:
    case PSL_OP_WITHIN:
    case PSL_OP_WITHIN_SI:
    case PSL_OP_WITHIN_I: {
        // This table and those of the cases below are indexed from the first code of their group,
        // so texts and codes must keep the same order.
        static const char* const ops[] = {"within!", "within", "within!_", "within_"};
        return out.str(ops[type - PSL_OP_WITHIN_S]) && out.str(" (") && out.node(car(car(n))) &&
               out.str(", ") && out.node(cdr(car(n))) && out.str(") ") && out.node(cdr(n));
    }
    case PSL_OP_WHILENOT_S:
    case PSL_OP_WHILENOT:
    case PSL_OP_WHILENOT_SI:
    case PSL_OP_WHILENOT_I: {
        static const char* const ops[] = {"whilenot!", "whilenot", "whilenot!_", "whilenot_"};
        return out.str(ops[type - PSL_OP_WHILENOT_S]) && out.str(" (") && out.node(car(n)) &&
               out.str(") ") && out.node(cdr(n));
    }
    case PSL_OP_NEXT_EVENT_A_S:
    case PSL_OP_NEXT_EVENT_A:
    case PSL_OP_NEXT_EVENT_E_S:
    case PSL_OP_NEXT_EVENT_E: {
        static const char* const ops[] = {"next_event_a!", "next_event_a", "next_event_e!",
                                          "next_event_e"};
        // The parts are printed in another order than they are stored: cdr(cdr(n)), then
        // car(cdr(n)) in square brackets, then car(n), as in next_event_a! (b) [1:3] (f).
        return out.str(ops[type - PSL_OP_NEXT_EVENT_A_S]) && out.str(" (") &&
               out.node(cdr(cdr(n))) && out.str(")") && out.str(" [") && out.node(car(cdr(n))) &&
               out.str("]") && out.str(" (") && out.node(car(n)) && out.str(")");
    }
    case PSL_OP_NEXT_EVENT_S:
    case PSL_OP_NEXT_EVENT:
        // The bracketed part is optional here, but cdr(n) itself must be a pair: with a null car
        // it gives next_event (b) (f).
        return out.str(type == PSL_OP_NEXT_EVENT_S ? "next_event!" : "next_event") &&
               out.str(" (") && out.node(cdr(cdr(n))) && out.str(")") &&
               (car(cdr(n)) == nullptr ||
                (out.str(" [") && out.node(car(cdr(n))) && out.str("]"))) &&
               out.str(" (") && out.node(car(n)) && out.str(")");
    case PSL_OP_NEXT_A_S:
    case PSL_OP_NEXT_E_S:
    case PSL_OP_NEXT_A:
    case PSL_OP_NEXT_E:
    case PSL_OP_NEXT_S:
    case PSL_OP_NEXT: {
        static const char* const ops[] = {"next_a!", "next_e!", "next_a",
                                          "next_e",  "next!",   "next"};
        // A missing pair and a pair with a null car both print no brackets, giving next (f)
        // instead of next [3] (f).
        node_ptr bound = cdr(n);
        return out.str(ops[type - PSL_OP_NEXT_A_S]) &&
               (bound == nullptr || car(bound) == nullptr ||
                (out.str(" [") && out.node(car(bound)) && out.str("]"))) &&
               out.str(" (") && out.node(car(n)) && out.str(")");
    }
    case PSL_OP_X_S:
    case PSL_OP_X:
        // The spacing depends on the count: X(f) without one, X [3] (f) with one.
        return out.str(type == PSL_OP_X_S ? "X!" : "X") &&
               (cdr(n) == nullptr || (out.str(" [") && out.node(car(cdr(n))) && out.str("] "))) &&
               out.str("(") && out.node(car(n)) && out.str(")");
    case PSL_OP_RANGE:
        return out.node(car(n)) && out.str(":") && out.node(cdr(n));
    case PSL_OP_ITE:
        // Written without parentheses of its own, unlike the infix operators: a ? b : c.
        return out.node(car(car(n))) && out.str(" ? ") && out.node(cdr(car(n))) && out.str(" : ") &&
               out.node(cdr(n));
    case PSL_OP_SELECT:
        return out.str("select(") && out.node(car(n)) && out.str(", ") && out.node(car(cdr(n))) &&
               out.str(", ") && out.node(cdr(cdr(n))) && out.str(")");
    default: // the repetition operators, which appear only inside a repeated SERE
        unsupported(self, "printer_psl_print_node: not supported type");
    }
}

} // namespace

PrinterBase_ptr PrinterPsl_create(BrannocEnv_ptr env, const char* name) {
    auto self = (PrinterBase_ptr)MMalloc(sizeof(PrinterBase));
    printer_base_init(self, env, name, NODE_TYPE_PSL_FIRST, NODE_TYPE_PSL_COUNT, false);
    self->print_node = printer_psl_print_node;
    return self;
}
