/*
 * Turns expression trees into their source syntax. printer_wff_core_print_node is the centre: it
 * settles the null and special nodes, rejects node types outside its set, then switches on the
 * type and passes operators, calls, names and case chains to small shape helpers. The helpers
 * write through a PrintOut and hand operands back with out.node, giving a priority by which the
 * operand decides whether to enclose itself in parentheses. Writes are chained with &&, so the
 * first one that returns zero stops the rest and that zero travels up to the caller. The create
 * and init functions install this function and the finalizer in a printer object.
 */
#include "core/node/printers/printer_wff_core_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/printers/print_out.h"
#include "core/node/printers/printers.h"
#include "core/opt/opt.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/object_private.h"
#include "core/utils/ustring.h"
#include "core/utils/word_number.h"
#include "quarl/mm.h"

#include <cstdio>
#include <vector>

namespace {

// Names.

bool is_name_step(node_ptr n) {
    // Reads the type at once, so the caller tests for null first, as the loop in print_name does.
    const int type = node_get_type(n);
    return type == DOT || type == ARRAY || type == BIT;
}

// A name such as a.b[1].2, walked down its left children without recursion, so that a name of
// any depth prints: the innermost part first, then each step that extends it.
bool print_name(const PrintOut& out, node_ptr n) {
    // Collects the steps outermost first. For a.b[1].2 the list is the BIT step, the ARRAY step,
    // then the DOT step, and n ends on the atom a.
    std::vector<node_ptr> steps;
    for (; n != nullptr && is_name_step(n); n = car(n)) {
        steps.push_back(n);
    }
    // A chain may end in null, as with a DOT that has no left part; then there is no base to print
    // and the steps alone make up the name.
    if (n != nullptr && !out.node(n, 0)) {
        return false;
    }
    // Reversed, because the outermost step was stored first: after a come .b, then [1], then .2.
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        node_ptr s = *step;
        bool written = false;
        switch (node_get_type(s)) {
        case DOT:
            // A DOT without a left child prints its right child alone, so the name b comes out as
            // b and not as .b.
            written = (car(s) == nullptr || out.str(".")) && out.node(cdr(s), 0);
            break;
        case ARRAY:
            written = out.str("[") && out.node(cdr(s), 0) && out.str("]");
            break;
        default:
            // Only BIT gets here, since is_name_step admits three types and the other two have
            // cases. Its right child is an integer held in the pointer, not a node, so it must not
            // go through out.node.
            written = out.number(".%d", NODE_TO_INT(cdr(s)));
            break;
        }
        if (!written) {
            return false;
        }
    }
    return true;
}

// Operator shapes.

bool enclosed(int priority, int strength, bool always) {
    // Equal strength also encloses, so nesting at one level stays visible. A sum (13) inside a
    // product (15) gives 15 >= 13 and is enclosed; a product inside a sum gives 13 >= 15, false,
    // and prints bare, as in a + b * c. With always set, the operator is enclosed even at priority
    // 0.
    return always || priority >= strength;
}

// No blank is added between operator and operand: op must bring its own, as "EX " does and "!"
// does not. The operand is printed at the operator's own strength, so a NOT directly under a NOT
// prints as !(!a).
int print_prefix(const PrintOut& out, node_ptr n, const char* op, int priority, int strength,
                 bool always) {
    bool paren = enclosed(priority, strength, always);
    return (!paren || out.str("(")) && out.str(op) && out.node(car(n), strength) &&
           (!paren || out.str(")"));
}

// Both operands get the operator's own strength, so a - (b - c) keeps its parentheses and (a - b)
// - c shows them too. With a null left operand the operator and its blanks are dropped and just
// the right operand is printed. A null right operand has no such treatment, so callers that can
// meet one handle it beforehand.
int print_infix(const PrintOut& out, node_ptr n, const char* op, int priority, int strength,
                bool always) {
    bool paren = enclosed(priority, strength, always);
    return (!paren || out.str("(")) &&
           (car(n) == nullptr ||
            (out.node(car(n), strength) && out.str(" ") && out.str(op) && out.str(" "))) &&
           out.node(cdr(n), strength) && (!paren || out.str(")"));
}

// op, left(R), "..", right(R), " ", L
int print_bounded_prefix(const PrintOut& out, node_ptr n, const char* op, int priority,
                         int strength) {
    // The node holds the operand on the left and the pair of bounds on the right, the reverse of
    // the printed order: bounds 1 and 5 with operand p under EBF give EBF 1..5 p.
    bool paren = enclosed(priority, strength, false);
    node_ptr bounds = cdr(n);
    return (!paren || out.str("(")) && out.str(op) && out.node(car(bounds), strength) &&
           out.str("..") && out.node(cdr(bounds), strength) && out.str(" ") &&
           out.node(car(n), strength) && (!paren || out.str(")"));
}

// E [ left(L) BU left(R)..right(R) right(L) ]
int print_bounded_until(const PrintOut& out, node_ptr n, const char* quantifier) {
    // The square brackets delimit the whole expression, so no priority is taken and no parentheses
    // are added; the strength applies to the operands and bounds. Operands p and q with bounds 1
    // and 5 give E [ p BU 1..5 q ] followed by a blank.
    const int strength = 8;
    node_ptr operands = car(n);
    node_ptr bounds = cdr(n);
    return out.str(quantifier) && out.str(" [ ") && out.node(car(operands), strength) &&
           out.str(" ") && out.str("BU") && out.str(" ") && out.node(car(bounds), strength) &&
           out.str("..") && out.node(cdr(bounds), strength) && out.str(" ") &&
           out.node(cdr(operands), strength) && out.str(" ] ");
}

// The name comes without its parenthesis, which is added here; print_call2 expects the opposite.
// The argument starts again at priority 0 because the parentheses already delimit it.
int print_call(const PrintOut& out, const char* name, node_ptr argument) {
    return out.str(name) && out.str("(") && out.node(argument, 0) && out.str(")");
}

// The name must end with its own opening parenthesis, as "READ(" does, for only the closing one is
// written here.
int print_call2(const PrintOut& out, const char* name, node_ptr n) {
    return out.str(name) && out.node(car(n), 0) && out.str(", ") && out.node(cdr(n), 0) &&
           out.str(")");
}

// Walks the right children in a loop, so a long chain becomes one case block with an arm per line
// instead of nested blocks, and its length adds no recursion. An IFTHENELSE met further down the
// chain is written as one more arm.
int print_case(const PrintOut& out, node_ptr n) {
    if (!out.str("case\n")) {
        return 0;
    }
    node_ptr rest = n;
    for (; printer_wff_core_is_case_arm(rest); rest = cdr(rest)) {
        // An arm is a pair of condition and value, so the arm (c, v) prints as c : v; on its own
        // line.
        node_ptr arm = car(rest);
        if (!(out.node(car(arm), 0) && out.str(" : ") && out.node(cdr(arm), 0) && out.str(";\n"))) {
            return 0;
        }
    }
    // The chain ended in null or in a FAILURE node: the block is closed without a default arm, and
    // the FAILURE itself is not printed.
    if (!printer_wff_core_has_default(rest)) {
        return out.str("esac");
    }
    // Whatever else ends the chain is the default value, written as an arm whose condition is
    // TRUE.
    return out.str("TRUE : ") && out.node(rest, 0) && out.str(";\n") && out.str("esac");
}

// Word values given as lists of bits: word1(b) :: word1(b) ...
int print_unsigned_word(const PrintOut& out, node_ptr n, int priority) {
    // The same node type serves two purposes. With a NUMBER on the left it is a type and prints as
    // word[8] for 8; otherwise the left child is a list of bits.
    if (node_get_type(car(n)) == NUMBER) {
        return out.str("word[") && out.node(car(n), 0) && out.str("]");
    }
    // The same strength as the :: operator, since the bits are joined by it; a word under an
    // operator of strength 16 or 17 is enclosed.
    const int strength = 16;
    bool paren = priority >= strength;
    if (paren && !out.str("(")) {
        return 0;
    }
    bool first = true;
    // Each list cell holds a bit on its left and the next cell on its right. The separator goes in
    // front of every bit but the first, so two bits a and b give word1(a) :: word1(b).
    for (node_ptr bits = car(n); bits != nullptr; bits = cdr(bits)) {
        if (!(out.str(first ? "word1(" : " :: word1(") && out.node(car(bits), strength) &&
              out.str(")"))) {
            return 0;
        }
        first = false;
    }
    return !paren || out.str(")");
}

// The left child is a word number and not a node, hence the cast. The base is read from the
// options for each constant, so a change of the output word format shows in the next constant
// printed; the sign flag follows from the node type alone.
int print_word_constant(PrinterBase_ptr self, const PrintOut& out, node_ptr n) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    return out.str(WordNumber_to_based_string((WordNumber_ptr)car(n), get_output_word_format(opts),
                                              node_get_type(n) == NUMBER_SIGNED_WORD));
}

// When the operand is a signed word constant with its sign set, a blank follows the minus, which
// keeps the operator apart from the constant's own text. Other operands follow directly.
int print_uminus(const PrintOut& out, node_ptr n, int priority) {
    node_ptr operand = car(n);
    bool negative_word = false;
    if (operand != nullptr && node_get_type(operand) == NUMBER_SIGNED_WORD) {
        negative_word = WordNumber_get_sign((WordNumber_ptr)car(operand));
    }
    return print_prefix(out, n, negative_word ? "- " : "-", priority, 17, false);
}

int print_failure(PrinterBase_ptr self, const PrintOut& out, node_ptr n) {
    auto errmgr = (ErrorMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(self)),
                                                     ENV_ERROR_MANAGER);
    return out.str("FAILURE(\"") && out.str(ErrorMgr_failure_get_msg(errmgr, n)) &&
           out.str("\", line ") && out.number("%d", ErrorMgr_failure_get_lineno(errmgr, n)) &&
           out.str(")");
}

// Accepts the closed range from CONSTANTS to CAST_TO_UNSIGNED_WORD, less the types listed below. A
// type in that range which is not listed counts as supported, so it needs a case in
// printer_wff_core_print_node or it ends in the unreachable default there.
bool is_supported(int type) {
    if (type < CONSTANTS || type > CAST_TO_UNSIGNED_WORD) {
        return false;
    }
    switch (type) {
    case PRED:
    case PREDS_LIST:
    case MIRROR:
    case DEFINE_PROPERTY:
    case SYNTAX_ERROR:
    case UNUSED_CODE_128:
    case UNUSED_CODE_129:
    case FROZENVAR:
    case BDD:
    case SEMI:
    case COLON:
    case SIMPWFF:
    case NEXTWFF:
    case LTLWFF:
    case CTLWFF:
    case COMPWFF:
    case COMMA:
    case RANGE:
    case SIGNED_WORD:
    case WORDARRAY:
    case COMPID:
    case ARRAY_TYPE:
    case ITYPE:
    case ARRAY_VALUE:
    case UNUSED_CODE_251:
        return false;
    default:
        return true;
    }
}

// Releases what the base holds before freeing the memory, since deinit still uses the object. The
// memory must come from MMalloc, as it does in PrinterWffCore_create.
void printer_wff_core_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (PrinterBase_ptr)object;
    printer_base_deinit(self);
    MMfree(self);
}

} // namespace

// Accepts null and answers false, which lets the loop in print_case run off the end of a chain
// without a test of its own.
bool printer_wff_core_is_case_arm(node_ptr rest) {
    return rest != nullptr && (node_get_type(rest) == CASE || node_get_type(rest) == IFTHENELSE);
}

// Meant for the node left after the last arm; it does not look for arms itself, so a CASE node
// passed here would count as a default.
bool printer_wff_core_has_default(node_ptr rest) {
    return rest != nullptr && node_get_type(rest) != FAILURE;
}

int printer_wff_core_print_node(PrinterBase_ptr self, node_ptr n, int priority) {
    PrintOut out(self);
    // An absent node prints nothing and counts as success, so the cases below can pass optional
    // children to out.node unchecked.
    if (n == nullptr) {
        return 1;
    }
    // Compared as a pointer, ahead of the type lookup that follows.
    if (n == NODE_NO_VALUE) {
        return out.str("*no value*");
    }
    int type = node_get_type(n);
    if (!is_supported(type)) {
        auto errmgr = (ErrorMgr_ptr)BrannocEnv_get_value(
            EnvObject_get_environment(ENV_OBJECT(self)), ENV_ERROR_MANAGER);
        ErrorMgr_internal_error(errmgr, "printer_wff_core_print_node: not supported type = %d",
                                type);
    }

    switch (type) {
    case EQDEF:
        return print_infix(out, n, ":=", priority, 1, false);
    case TWODOTS:
        return print_infix(out, n, "..", priority, 3, false);
    case IMPLIES:
        return print_infix(out, n, "->", priority, 4, true);
    case IFF:
        return print_infix(out, n, "<->", priority, 4, true);
    case XOR:
        return print_infix(out, n, "xor", priority, 4, true);
    case XNOR:
        return print_infix(out, n, "xnor", priority, 4, true);
    case OR:
        return print_infix(out, n, "|", priority, 5, true);
    case AND:
        // A missing operand is taken as true and left out: with both absent the result is TRUE,
        // with one absent the other stands alone. This has to come before print_infix, which would
        // write a dangling & when just the right operand is missing.
        if (car(n) == nullptr && cdr(n) == nullptr) {
            return out.str("TRUE");
        }
        if (cdr(n) == nullptr) {
            return out.node(car(n), 0);
        }
        if (car(n) == nullptr) {
            return out.node(cdr(n), 0);
        }
        return print_infix(out, n, "&", priority, 6, true);

    case EX:
        return print_prefix(out, n, "EX ", priority, 8, false);
    case AX:
        return print_prefix(out, n, "AX ", priority, 8, false);
    case EF:
        return print_prefix(out, n, "EF ", priority, 8, false);
    case AF:
        return print_prefix(out, n, "AF ", priority, 8, false);
    case EG:
        return print_prefix(out, n, "EG ", priority, 8, false);
    case AG:
        return print_prefix(out, n, "AG ", priority, 8, false);
    case X:
        return print_prefix(out, n, " X ", priority, 8, false);
    case Y:
        return print_prefix(out, n, " Y ", priority, 8, false);
    case Z:
        return print_prefix(out, n, " Z ", priority, 8, false);
    case G:
    case F:
    case H:
    case O: {
        const char* op = type == G ? " G " : type == F ? " F " : type == H ? " H " : " O ";
        // Without a right child the operator is unbounded. Otherwise the right child is the pair
        // of bounds, and bounds 1 and 5 with operand p give G [1,5] p.
        if (cdr(n) == nullptr) {
            return print_prefix(out, n, op, priority, 8, false);
        }
        node_ptr bounds = cdr(n);
        return out.str(op) && out.str("[") && out.node(car(bounds), 8) && out.str(",") &&
               out.node(cdr(bounds), 8) && out.str("] ") && out.node(car(n), 0);
    }
    case VAR:
        return print_prefix(out, n, "VAR ", priority, 8, false);
    case IVAR:
        return print_prefix(out, n, "IVAR ", priority, 8, false);
    case FUN:
        return print_prefix(out, n, "FUN ", priority, 8, false);
    case EBF:
        return print_bounded_prefix(out, n, "EBF ", priority, 8);
    case EBG:
        return print_bounded_prefix(out, n, "EBG ", priority, 8);
    case ABF:
        return print_bounded_prefix(out, n, "ABF ", priority, 8);
    case ABG:
        return print_bounded_prefix(out, n, "ABG ", priority, 8);
    case S:
        return print_infix(out, n, "S", priority, 8, true);
    case U:
        return print_infix(out, n, "U", priority, 8, true);
    case T:
        return print_infix(out, n, "T", priority, 8, true);
    case V:
        return print_infix(out, n, "V", priority, 8, true);
    case EU:
    case AU:
        // Brackets enclose the operands, so the priority of the context is not consulted, as in
        // the bounded forms and in MIN and MAX below.
        return out.str(type == EU ? "E" : "A") && out.str(" [ ") && out.node(car(n), 8) &&
               out.str(" U ") && out.node(cdr(n), 8) && out.str(" ] ");
    case EBU:
        return print_bounded_until(out, n, "E");
    case ABU:
        return print_bounded_until(out, n, "A");
    case MINU:
    case MAXU:
        return out.str(type == MINU ? "MIN" : "MAX") && out.str(" [ ") && out.node(car(n), 8) &&
               out.str(" , ") && out.node(cdr(n), 8) && out.str(" ] ");

    case EQUAL:
        return print_infix(out, n, "=", priority, 9, false);
    case NOTEQUAL:
        return print_infix(out, n, "!=", priority, 9, false);
    case LT:
        return print_infix(out, n, "<", priority, 9, false);
    case GT:
        return print_infix(out, n, ">", priority, 9, false);
    case LE:
        return print_infix(out, n, "<=", priority, 9, false);
    case GE:
        return print_infix(out, n, ">=", priority, 9, false);
    case SETIN:
        return print_infix(out, n, "in", priority, 10, false);
    case UNION:
        return print_infix(out, n, "union", priority, 11, false);
    case LSHIFT:
        return print_infix(out, n, "<<", priority, 12, false);
    case RSHIFT:
        return print_infix(out, n, ">>", priority, 12, false);
    case LROTATE:
        return print_infix(out, n, "<<<", priority, 12, false);
    case RROTATE:
        return print_infix(out, n, ">>>", priority, 12, false);
    case PLUS:
    case MINUS: {
        const char* op = type == PLUS ? "+" : "-";
        // One node type covers the sign and the binary operator. A missing right child means a
        // sign, which binds at 17 like NOT; with two operands it binds at 13.
        if (cdr(n) == nullptr) {
            return print_prefix(out, n, op, priority, 17, false);
        }
        return print_infix(out, n, op, priority, 13, false);
    }
    case MOD:
        // Weaker than * and / here: a product as operand of mod prints bare, as in a mod b * c,
        // while a mod inside a product is enclosed, as in (a mod b) * c.
        return print_infix(out, n, "mod", priority, 14, false);
    case TIMES:
        return print_infix(out, n, "*", priority, 15, false);
    case DIVIDE:
        return print_infix(out, n, "/", priority, 15, false);
    case CONCATENATION:
        return print_infix(out, n, "::", priority, 16, false);
    case NOT:
        return print_prefix(out, n, "!", priority, 17, false);
    case UMINUS:
        return print_uminus(out, n, priority);

    case CONSTANTS:
        return out.str("CONSTANTS ") && out.node(car(n), 0) && out.str(";");
    case ATTIME:
        // The right child comes first: left p and right 3 give @3{p}.
        return out.str("@") && out.node(cdr(n), 0) && out.str("{") && out.node(car(n), 0) &&
               out.str("}");
    case FAILURE:
        return print_failure(self, out, n);
    case CONTEXT:
        // The expression is on the right and its context on the left, so left m and right p give p
        // IN m; without a context only p is printed.
        return out.node(cdr(n), 0) &&
               (car(n) == nullptr || (out.str(" IN ") && out.node(car(n), 0)));
    case BOOLEAN:
        return out.str("boolean");
    case INT:
        return out.str("integer");
    case REAL:
        return out.str("real");
    case CONTINUOUS:
        return out.str("continuous");
    case ARRAY:
        return print_name(out, n);
    case SCALAR:
        return out.str("{") && out.node(car(n), 0) && out.str("}");
    case CONS:
        // The tail is printed as a further list, so three elements give a, b, c with no comma
        // after the last.
        return out.node(car(n), 0) && (cdr(n) == nullptr || (out.str(", ") && out.node(cdr(n), 0)));
    case FALSE:
        return out.str("FALSE");
    case TRUE:
        return out.str("TRUE");
    case SELF:
        return out.str("self");
    case CASE:
        return print_case(out, n);
    case IFTHENELSE:
        // Condition and first value share the left child; the right child is the alternative. The
        // form brings its own parentheses, so the priority is ignored. Unlike CASE, an IFTHENELSE
        // at the top prints in this form and not as a case block.
        return out.str(" (") && out.node(car(car(n)), 0) && out.str(" ? ") &&
               out.node(cdr(car(n)), 0) && out.str(" : ") && out.node(cdr(n), 0) && out.str(") ");
    case ATOM:
        // The left child is a string, not a node. A non-null right child holds an integer suffix,
        // so x with 3 prints as x_3; since 0 stored this way equals null, x with 0 prints as plain
        // x.
        return out.str(UStringMgr_get_string_text((string_ptr)car(n))) &&
               (cdr(n) == nullptr || out.number("_%d", NODE_TO_INT(cdr(n))));
    case NUMBER:
        return out.number("%d", NODE_TO_INT(car(n)));
    case NEXT:
        return print_call(out, "next", car(n));
    case SMALLINIT:
        return print_call(out, "init", car(n));
    case CAST_BOOL:
        return print_call(out, "bool", car(n));
    case CAST_WORD1:
        return print_call(out, "word1", car(n));
    case CAST_SIGNED:
        return print_call(out, "signed", car(n));
    case CAST_UNSIGNED:
        return print_call(out, "unsigned", car(n));
    case FLOOR:
        return print_call(out, "floor", car(n));
    case EXTEND:
        return out.str("extend") && out.str("(") && out.node(car(n), 0) && out.str(" , ") &&
               out.node(cdr(n), 0) && out.str(")");
    case DOT:
    case BIT:
        return print_name(out, n);
    case UNSIGNED_WORD:
        return print_unsigned_word(out, n, priority);
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
        return print_word_constant(self, out, n);
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
        // These constants are kept as text and written as stored, with no numeric conversion that
        // could round them.
        return out.str(UStringMgr_get_string_text((string_ptr)car(n)));
    case BIT_SELECTION:
        // 18 lies above every operator strength used here, the highest being 17, so an operator
        // under a selection is enclosed, as in (a + b)[7 : 0].
        return out.node(car(n), 18) && out.str("[") && out.node(car(cdr(n)), 0) && out.str(" : ") &&
               out.node(cdr(cdr(n)), 0) && out.str("]");
    case WAREAD:
        return print_call2(out, "READ(", n);
    case WAWRITE:
        // Three arguments packed in two pairs: the first on the left, the other two in the right
        // child.
        return out.str("WRITE(") && out.node(car(n), 0) && out.str(", ") &&
               out.node(car(cdr(n)), 0) && out.str(", ") && out.node(cdr(cdr(n)), 0) &&
               out.str(")");
    case UWCONST:
        return print_call2(out, "uwconst(", n);
    case SWCONST:
        return print_call2(out, "swconst(", n);
    case WRESIZE:
        return print_call2(out, "resize(", n);
    case WSIZEOF:
        return print_call(out, "sizeof", car(n));
    case CAST_TOINT:
        return print_call(out, "toint", car(n));
    case COUNT:
        return print_call(out, "count", car(n));
    case TYPEOF:
        return print_call(out, "typeof", car(n));
    case ARRAY_DEF:
        return out.str("[") && out.node(car(n), 0) && out.str("]");
    case NFUNCTION:
    case NFUNCTION_TYPE:
        return out.node(car(n), 0) && out.str("(") && out.node(cdr(n), 0) && out.str(")");
    case WORDARRAY_TYPE:
        // The element type on the right is printed as a node, so a width of 5 over an unsigned
        // word type of 8 gives array word[5] of word[8].
        return out.str("array word[") && out.node(car(n), 0) && out.str("] of ") &&
               out.node(cdr(n), 0);
    case CONSTARRAY:
        return print_call2(out, "CONSTARRAY(", n);
    case INTARRAY_TYPE:
        return out.str("array integer of ") && out.node(car(n), 0);
    case CAST_TO_UNSIGNED_WORD:
        // The width is on the right and the operand on the left, so operand x with width 8 gives
        // word[8](x).
        return out.str("word[") && out.node(cdr(n), 0) && out.str("]") && out.str("(") &&
               out.node(car(n), 0) && out.str(")");
    default:
        error_unreachable_code();
    }
}

void printer_wff_core_init(PrinterBase_ptr self, BrannocEnv_ptr env, const char* name) {
    // The base is set up first with the range of core node types; the two function pointers are
    // then stored in the object it has prepared. A derived printer that calls this function puts
    // its own print_node in place afterwards. The finalizer installed here also frees the object
    // itself.
    printer_base_init(self, env, name, NODE_TYPE_CORE_FIRST, NODE_TYPE_CORE_COUNT, true);
    OBJECT(self)->finalize = printer_wff_core_finalize;
    self->print_node = printer_wff_core_print_node;
}

PrinterBase_ptr PrinterWffCore_create(BrannocEnv_ptr env, const char* name) {
    auto self = (PrinterBase_ptr)MMalloc(sizeof(PrinterBase));
    printer_wff_core_init(self, env, name);
    return self;
}
