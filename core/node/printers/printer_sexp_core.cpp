/*
 * Dumps core nodes as nested parenthesised text that shows the structure of the tree. Null and
 * NODE_NO_VALUE are answered at once. For other nodes dump_body tries a fixed text, then the types
 * that need their own code, then the prefix, name and closing chosen by layout_of, and reports a
 * code that fits none of these. Children return through PrintOut to the print function, or go to
 * another walker when this one does not handle them. A line feed follows each dump except the two
 * early answers.
 */
#include "core/node/printers/print_out.h"
#include "core/node/printers/printer_base_private.h"
#include "core/node/printers/printers.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/opt/opt.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/ustring.h"
#include "core/utils/word_number.h"
#include "quarl/mm.h"

#include <cstdio>

namespace {

// The names of the core codes, as the dump prints them; null for the codes without a name.
const char* const core_names[NODE_TYPE_CORE_COUNT] = {
    nullptr,
    "TRANS",
    "INIT",
    "INVAR",
    "ASSIGN",
    "FAIRNESS",
    "JUSTICE",
    "COMPASSION",
    "SPEC",
    "LTLSPEC",
    "PSLSPEC",
    "INVARSPEC",
    "COMPUTE",
    "DEFINE",
    "ISA",
    "GOTO",
    "CONSTRAINT",
    "MODULE",
    "PROCESS",
    "MODTYPE",
    "LAMBDA",
    "CONSTANTS",
    "PRED",
    "ATTIME",
    "PREDS_LIST",
    "MIRROR",
    nullptr,
    "SYNTAX_ERROR",
    nullptr,
    nullptr,
    "FAILURE",
    "CONTEXT",
    "EU",
    "AU",
    "EBU",
    "ABU",
    "MINU",
    "MAXU",
    "VAR",
    "FROZENVAR",
    "IVAR",
    "BOOLEAN",
    "ARRAY",
    "SCALAR",
    "CONS",
    "BDD",
    "SEMI",
    "EQDEF",
    "TWODOTS",
    "FALSE",
    "TRUE",
    "SELF",
    "CASE",
    "COLON",
    "IFTHENELSE",
    "SIMPWFF",
    "NEXTWFF",
    "LTLWFF",
    "CTLWFF",
    "COMPWFF",
    "ATOM",
    "NUMBER",
    "COMMA",
    "IMPLIES",
    "IFF",
    "OR",
    "XOR",
    "XNOR",
    "AND",
    "NOT",
    "EX",
    "AX",
    "EF",
    "AF",
    "EG",
    "AG",
    "S",
    "U",
    "T",
    "V",
    "EBF",
    "EBG",
    "ABF",
    "ABG",
    "X",
    "G",
    "F",
    "Y",
    "Z",
    "H",
    "O",
    "EQUAL",
    "NOTEQUAL",
    "LT",
    "GT",
    "LE",
    "GE",
    "UNION",
    "SETIN",
    "MOD",
    "PLUS",
    "MINUS",
    "TIMES",
    "DIVIDE",
    "UMINUS",
    "NEXT",
    "SMALLINIT",
    "DOT",
    "BIT",
    "RANGE",
    "UNSIGNED_WORD",
    "SIGNED_WORD",
    "INT",
    "REAL",
    "CONTINUOUS",
    "NUMBER_UNSIGNED_WORD",
    "NUMBER_SIGNED_WORD",
    "NUMBER_FRAC",
    "NUMBER_REAL",
    "NUMBER_EXP",
    "LSHIFT",
    "RSHIFT",
    "LROTATE",
    "RROTATE",
    "BIT_SELECTION",
    "CONCATENATION",
    "CAST_BOOL",
    "CAST_WORD1",
    "CAST_SIGNED",
    "CAST_UNSIGNED",
    "EXTEND",
    "WORDARRAY",
    "WAREAD",
    "WAWRITE",
    "UWCONST",
    "SWCONST",
    "WRESIZE",
    "WSIZEOF",
    "CAST_TOINT",
    "COMPID",
    "ARRAY_TYPE",
    "ARRAY_DEF",
    "NFUNCTION",
    "NFUNCTION_TYPE",
    "FUN",
    "COUNT",
    "FLOOR",
    nullptr,
    "WORDARRAY_TYPE",
    nullptr,
    "CONSTARRAY",
    nullptr,
    "INTARRAY_TYPE",
    "TYPEOF",
    "CAST_TO_UNSIGNED_WORD",
    nullptr,
};

// How a code with a name and children is dumped: prefix, name, " ", children, closing.
struct Layout {
    const char* prefix;
    // When false, only car is dumped and cdr leaves no trace in the output.
    bool both_children;
    const char* closing;
};

// The L_ layouts dump car only, the LR_ layouts car and cdr. With the line feed after each child,
// NOT over the atom a gives "\n(NOT (ATOM a)\n)", and AND over a and b gives "\n(AND (ATOM
// a)\n(ATOM b)\n)".
const Layout L_NEWLINE = {"\n(", false, ")"};
const Layout L_PLAIN = {"(", false, ")"};
const Layout L_SPACED = {"\n (", false, ")\n"};
const Layout LR_NEWLINE = {"\n(", true, ")"};
const Layout LR_TAB = {"\n\t(", true, ")"};
const Layout LR_PLAIN = {"(", true, ")"};
const Layout LR_SPACED = {"\n (", true, ")\n"};
const Layout LR_NEWLINE_CLOSED = {"\n(", true, ")\n"};
const Layout LR_BLANK_CLOSED = {"\n(", true, ") "};

const Layout* layout_of(int type) {
    const NodeTemporalKind kind = Node_temporal_kind(type);
    // Tested before the ranges further down, so a unary temporal operator whose code lies inside
    // one of them still dumps car only.
    if (kind == NODE_CTL_UNARY || kind == NODE_LTL_UNARY) {
        return &L_NEWLINE;
    }
    switch (type) {
    case TRANS:
    case INVAR:
    case ASSIGN:
    case FAIRNESS:
    case JUSTICE:
    case SPEC:
    case LTLSPEC:
    case INVARSPEC:
    case COMPUTE:
    case DEFINE:
    case ISA:
    case PROCESS:
    case CONSTANTS:
    case NOT:
    case UMINUS:
    case SMALLINIT:
    case WSIZEOF:
    case CAST_TOINT:
    case COUNT:
    case FLOOR:
        return &L_NEWLINE;
    case SCALAR:
    case CAST_BOOL:
    case CAST_WORD1:
    case CAST_SIGNED:
    case CAST_UNSIGNED:
        return &L_PLAIN;
    case CONSTRAINT:
    case PREDS_LIST:
    case MIRROR:
    case SIMPWFF:
    case NEXTWFF:
    case LTLWFF:
    case CTLWFF:
    case COMPWFF:
    case COMPID:
        return &L_SPACED;
    case EQDEF:
        return &LR_TAB;
    case DOT:
    case UNSIGNED_WORD:
    case SIGNED_WORD:
    case CONCATENATION:
    case EXTEND:
        return &LR_PLAIN;
    case PRED:
    case ATTIME:
    case IFTHENELSE:
    case COMMA:
    case RANGE:
    case ARRAY_TYPE:
    case ARRAY_DEF:
        return &LR_SPACED;
    case SEMI:
        return &LR_NEWLINE_CLOSED;
    case MODULE:
    case ARRAY:
        return &LR_BLANK_CLOSED;
    default:
        break;
    }
    // The ranges depend on the order of the codes: as core_names lists them, CONTEXT to MAXU also
    // takes in EU, AU, EBU, ABU and MINU. A code inserted between two bounds gets this layout too.
    if (type == INIT || type == COMPASSION || type == MODTYPE || type == CONS || type == TWODOTS ||
        type == CASE || type == COLON || (type >= CONTEXT && type <= MAXU) ||
        (type >= IMPLIES && type <= AND) || (type >= S && type <= ABG) ||
        (type >= EQUAL && type <= DIVIDE) || (type >= LSHIFT && type <= RROTATE) ||
        (type >= WORDARRAY && type <= WRESIZE)) {
        return &LR_NEWLINE;
    }
    // Null sends the node to the no-match report; a name in core_names is not enough to have a
    // code dumped.
    return nullptr;
}

// The codes dumped as one fixed text.
const char* fixed_text(int type) {
    // The children of these nodes are not visited: a BDD or PSLSPEC node only shows that it is
    // there.
    switch (type) {
    case BOOLEAN:
        return "(BOOLEAN)";
    case BDD:
        return "(BDD TO BE PRINTED)";
    case FALSE:
        return "(FALSE)";
    case TRUE:
        return "(TRUE)";
    case SELF:
        return "(SELF)";
    case INT:
        return "(INT)";
    case REAL:
        return "(REAL)";
    case CONTINUOUS:
        return "(CONTINUOUS)";
    case PSLSPEC:
        return "\n(PSL specification)";
    default:
        return nullptr;
    }
}

BrannocEnv_ptr printer_env(PrinterBase_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self));
}

// car and cdr are only compared with null. What they point to may not be a node, so nothing here
// reads it.
int dump_lambda(const PrintOut& out, node_ptr n) {
    // All four parts are written even after a failed write.
    int ok = out.str("\n (LAMBDA ");
    ok = out.str(car(n) != nullptr ? "<can be node or bdd>, " : "Nil, ") && ok;
    ok = out.str(cdr(n) != nullptr ? "<can be node or bdd>" : "Nil") && ok;
    ok = out.str(")\n") && ok;
    return ok;
}

int dump_syntax_error(const PrintOut& out, node_ptr n) {
    node_ptr location = car(n);
    node_ptr text = cdr(n);
    auto file = (string_ptr)car(location);
    return out.str("\n (SYNTAX_ERROR ") && out.str("(COLON ") &&
           out.str(file != nullptr ? UStringMgr_get_string_text(file) : "") &&
           out.number(" %d", NODE_TO_INT(cdr(location))) && out.str(") (COLON ") &&
           out.str((const char*)car(text)) && out.str((const char*)cdr(text)) && out.str("))\n");
}

int dump_failure(PrinterBase_ptr self, const PrintOut& out, node_ptr n) {
    auto errmgr = (ErrorMgr_ptr)BrannocEnv_get_value(printer_env(self), ENV_ERROR_MANAGER);
    return out.str("(FAILURE line = ") &&
           out.number("%d", ErrorMgr_failure_get_lineno(errmgr, n)) && out.str(", message = \"") &&
           out.str(ErrorMgr_failure_get_msg(errmgr, n)) && out.str("\", kind = ") &&
           out.number("%d", ErrorMgr_failure_get_kind(errmgr, n)) && out.str(")");
}

int dump_declaration(const PrintOut& out, node_ptr n) {
    int type = node_get_type(n);
    // FUN is the fall-through choice, so a further declaration type would need its own opening
    // here.
    const char* opening = type == VAR         ? "\n(VAR "
                          : type == FROZENVAR ? "\n (FROZENVAR "
                          : type == IVAR      ? "\n (IVAR "
                                              : "\n(FUN ";
    if (!out.str(opening)) {
        return 0;
    }
    bool body;
    // With both children present, car is shown as a fixed text and not walked; with cdr alone the
    // CAR part is dropped.
    if (car(n) != nullptr && cdr(n) != nullptr) {
        body = out.str("(CAR ") && out.str("(BDD TO BE PRINTED)") && out.str(")(CDR ") &&
               out.node(cdr(n)) && out.str(")");
    } else if (cdr(n) != nullptr) {
        body = out.str("(CDR ") && out.node(cdr(n)) && out.str(")");
    } else {
        // Also reached when both children are null, where the null car prints as " Nil ".
        body = out.node(car(n));
    }
    return body && out.str(")\n");
}

int dump_word_constant(PrinterBase_ptr self, const PrintOut& out, node_ptr n) {
    bool is_signed = node_get_type(n) == NUMBER_SIGNED_WORD;
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(printer_env(self), ENV_OPTS_HANDLER);
    // car(n) is a word constant and not a node, so it is turned into text here. The output word
    // format option is read at each dump, so a change applies from the next constant on.
    return out.str(is_signed ? "\n(NUMBER_SIGNED_WORD " : "\n(NUMBER_UNSIGNED_WORD ") &&
           out.str(WordNumber_to_based_string((WordNumber_ptr)car(n), get_output_word_format(opts),
                                              is_signed)) &&
           out.str(")");
}

int dump_no_match(const PrintOut& out, int type) {
    // The label is written apart from the number because number() has room for 19 characters and
    // the terminator, and the label alone has 23. The report counts as normal output: when its
    // writes succeed, printing goes on with the next node.
    return out.str("\n\n ********* No Match \n") && out.str("********** Descriptor: ") &&
           out.number("%d \n", type);
}

// The dump of a node without the line feed that follows every node.
int dump_body(PrinterBase_ptr self, const PrintOut& out, node_ptr n) {
    int type = node_get_type(n);
    if (const char* text = fixed_text(type)) {
        return out.str(text);
    }
    // Several of these types need their own code because a child is not a node: ATOM holds a
    // string, NUMBER an integer stored in the pointer, GOTO and BIT an integer in cdr. Passing
    // such a child to out.node would treat it as a node pointer.
    switch (type) {
    case GOTO:
        return out.str("\n (GOTO ") && out.node(car(n)) &&
               out.number(" %d)\n", NODE_TO_INT(cdr(n)));
    case LAMBDA:
        return dump_lambda(out, n);
    case SYNTAX_ERROR:
        return dump_syntax_error(out, n);
    case FAILURE:
        return dump_failure(self, out, n);
    case VAR:
    case FROZENVAR:
    case IVAR:
    case FUN:
        return dump_declaration(out, n);
    case ATOM:
        return out.str("(ATOM ") && out.str(UStringMgr_get_string_text((string_ptr)car(n))) &&
               out.str(")");
    case NUMBER:
        return out.str("\n(NUMBER ") && out.number("%d", NODE_TO_INT(car(n))) && out.str(")");
    case NEXT:
        return out.str("\n(NEXT (") && out.node(car(n)) && out.str(")) ");
    case BIT:
        return out.str("\n(BIT ") && out.node(car(n)) && out.number(" %d)", NODE_TO_INT(cdr(n)));
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
        return dump_word_constant(self, out, n);
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
        return out.str(type == NUMBER_FRAC   ? "\n(NUMBER_FRAC "
                       : type == NUMBER_REAL ? "\n(NUMBER_REAL "
                                             : "\n(NUMBER_EXP ") &&
               out.str(UStringMgr_get_string_text((string_ptr)car(n))) && out.str(")");
    case BIT_SELECTION:
        return out.str("(BIT_SELECTION ") && out.node(car(n)) && out.node(car(cdr(n))) &&
               out.node(cdr(cdr(n))) && out.str(")");
    case NFUNCTION:
    case NFUNCTION_TYPE:
        // A second parenthesis is opened around cdr(n), hence the double closing.
        return out.str(type == NFUNCTION ? "\n(NFUNCTION " : "\n(NFUNCTION_TYPE ") &&
               out.node(car(n)) && out.str("(") && out.node(cdr(n)) && out.str("))");
    default:
        break;
    }
    const Layout* layout = layout_of(type);
    if (layout == nullptr) {
        return dump_no_match(out, type);
    }
    // The name is found by the distance from NODE_TYPE_CORE_FIRST, so core_names must keep the
    // order of the codes.
    return out.str(layout->prefix) && out.str(core_names[type - NODE_TYPE_CORE_FIRST]) &&
           out.str(" ") && out.node(car(n)) && (!layout->both_children || out.node(cdr(n))) &&
           out.str(layout->closing);
}

// Priority plays no part, as the parentheses of the dump already show the nesting.
int printer_sexp_core_print_node(PrinterBase_ptr self, node_ptr n, int priority) {
    (void)priority;
    PrintOut out(self);
    // Null children arrive here as well: CONS over the atom a and null gives "\n(CONS (ATOM a)\n
    // Nil )".
    if (n == nullptr) {
        return out.str(" Nil ");
    }
    if (n == NODE_NO_VALUE) {
        return out.str("No value");
    }
    int ok = dump_body(self, out, n);
    // The write stands to the left of && so that it runs even after a failed body; ok still
    // carries that failure to the caller.
    ok = out.str("\n") && ok;
    return ok;
}

} // namespace

PrinterBase_ptr PrinterSexpCore_create(BrannocEnv_ptr env, const char* name) {
    auto self = (PrinterBase_ptr)MMalloc(sizeof(PrinterBase));
    // The last argument makes this walker accept the null node; otherwise null children would be
    // passed to the master instead of printing as " Nil ".
    printer_base_init(self, env, name, NODE_TYPE_CORE_FIRST, NODE_TYPE_CORE_COUNT, true);
    self->print_node = printer_sexp_core_print_node;
    return self;
}
