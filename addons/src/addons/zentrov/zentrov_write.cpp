/*
 * Writes an SMT problem as text, in VAR, DEFINE and FORMULA lines whose names carry the step they
 * belong to, as in x__AT2. An expression passes three stages: its predicates are normalised,
 * comparisons over finite domains are made Boolean, and Printer walks the result with the current
 * step. Zentrov_write_hierarchy puts the declarations, definitions and formulas of a model in
 * order, and Zentrov_write_model_flat runs it for two steps over a file or the output stream. The
 * step travels down as an argument: NEXT adds one to it and ATTIME fixes it.
 * Zentrov_instantiate_expr_at_time applies the same timing but builds an expression instead of
 * text.
 */
#include "addons/src/addons/zentrov/zentrov_write.h"

#include "addons/src/addons/zentrov/enc/ZentEnc_private.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/FlatHierarchy.h"
#include "core/compile/PredicateNormaliser.h"
#include "core/compile/compile_booleanize.h"
#include "core/compile/compile_coi.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/dependency/FormulaDependency.h"
#include "core/compile/symb_table/SymbCache.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/base/BoolEncClient.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/set/set.h"
#include "core/utils/array.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/node_list.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "core/utils/utils.h"
#include "core/wff/expr_mgr.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Lists and normalisers are released also when a library error leaves the writer.
struct ListDeleter {
    void operator()(NodeList_TAG* list) const { NodeList_destroy(list); }
};
typedef std::unique_ptr<NodeList_TAG, ListDeleter> OwnedList;
struct NormaliserDeleter {
    void operator()(PredicateNormaliser_TAG* normaliser) const {
        PredicateNormaliser_destroy(normaliser);
    }
};

OwnedList owned_list() {
    return OwnedList(NodeList_create());
}

// The expression with its predicates normalised over the table.
node_ptr normalised(SymbTable_ptr st, node_ptr expr) {
    // The normaliser lives for this call alone; just the resulting expression leaves the function.
    std::unique_ptr<PredicateNormaliser_TAG, NormaliserDeleter> normaliser(
        PredicateNormaliser_create(st));
    return PredicateNormaliser_normalise_expr(normaliser.get(), expr);
}

// The cast is unchecked, so T must be the pointer type that was stored under the key.
template <typename T> T env_value(BrannocEnv_ptr env, const char* key) {
    return (T)BrannocEnv_get_value(env, key);
}

// Takes void* so that encoders, type checkers and symbol tables can all be passed. The compiler
// therefore cannot tell whether the argument really is an environment object.
BrannocEnv_ptr env_of(void* object) {
    return EnvObject_get_environment(ENV_OBJECT(object));
}

ErrorMgr_ptr errors_of(BrannocEnv_ptr env) {
    return env_value<ErrorMgr_ptr>(env, ENV_ERROR_MANAGER);
}

// Copies the library's C string and frees it at once, so callers never handle the raw buffer. A
// null text becomes an empty string.
std::string printed(BrannocEnv_ptr env, node_ptr e) {
    char* text = sprint_node(env_value<MasterPrinter_ptr>(env, ENV_WFF_PRINTER), e);
    std::string result = text != nullptr ? text : "";
    free(text);
    return result;
}

// Zentrov_sprint_var_at_time hands over a strdup buffer, which has to go back through free and not
// delete.
std::string timed_name(BrannocEnv_ptr env, node_ptr var, int time) {
    char* text = Zentrov_sprint_var_at_time(env, var, time);
    std::string result = text;
    free(text);
    return result;
}

std::string type_text(BrannocEnv_ptr env, SymbType_ptr type) {
    char* text = SymbType_sprint(type, env_value<MasterPrinter_ptr>(env, ENV_WFF_PRINTER));
    std::string result = text != nullptr ? text : "";
    free(text);
    return result;
}

// Holds what stays fixed during one print run. The step is not a field but an argument of print,
// so a NEXT or ATTIME changes the time of its own operand while the siblings keep theirs. The
// extension may be null.
struct Printer {
    FILE* out;
    TypeChecker_ptr checker;
    BrannocEnv_ptr env;
    ZentrovExtensionPrinter extension;

    SymbType_ptr type(node_ptr e) { return TypeChecker_get_expression_type(checker, e, nullptr); }
    bool is_bool(node_ptr e) { return SymbType_is_boolean(type(e)); }
    // A word of width 1 may be compared with a Boolean; print uses this test to wrap such a word
    // in bool().
    bool is_word1(node_ptr e) {
        SymbType_ptr t = type(e);
        return SymbType_is_word(t) && SymbType_get_word_width(t) == 1;
    }
    void text(const char* s) { fputs(s, out); }
    // The message is flushed to stdout before the internal error is raised. The noreturn mark is
    // what lets the cases that call this stand without a break or return.
    [[noreturn]] void unreachable(const char* message) {
        fprintf(stdout, "%s", message);
        fflush(stdout);
        ErrorMgr_internal_error(errors_of(env), "%s", message);
    }

    // Writes e for one step by recursion over the node kinds. A step of 0 or more gives timed
    // names, a negative one gives untimed names or next(...). A new node kind needs a case here or
    // an extension printer, or it ends in the internal error at the bottom.
    void print(node_ptr e, int step) {
        if (e == nullptr) {
            text(" Nil ");
            return;
        }
        // The all-ones pointer is a marker and not a node, so it must be caught before car and cdr
        // read through it.
        if (e == (node_ptr)(~(uintptr_t)0)) {
            text("No value");
            return;
        }
        node_ptr l = car(e);
        node_ptr r = cdr(e);
        // L and R keep the step of the current node; cases that change the step, or that take an
        // operand apart, call print directly.
        auto L = [&] { print(l, step); };
        auto R = [&] { print(r, step); };
        auto binary = [&](const char* open, const char* op, const char* close) {
            text(open);
            L();
            text(op);
            R();
            text(close);
        };
        int kind = node_get_type(e);
        switch (kind) {
        // These are printed as one name and not part by part, because the step suffix and the
        // quotes belong to the complete name.
        case ATOM:
        case DOT:
        case ARRAY:
        case BIT:
            text(timed_name(env, e, step).c_str());
            return;
        case NUMBER:
        case NUMBER_UNSIGNED_WORD:
        case NUMBER_FRAC:
        case NUMBER_REAL:
        case NUMBER_EXP:
            text(printed(env, e).c_str());
            return;
        case TRUE:
            text("TRUE");
            return;
        case FALSE:
            text("FALSE");
            return;
        case FAILURE:
            text("_SOME_DEFAULT_VALUE_");
            return;
        // At step -1 the operand moves on by one, so time 3 is printed as 4. At any other negative
        // step the node's own time is used. At step 5 only a node with time 5 is accepted, and a
        // different time is an internal error.
        case ATTIME: {
            int t = node_get_int(r);
            int timed = step == -1 ? t + 1 : t;
            if (!(step < 0 || step == timed)) {
                ErrorMgr_internal_error(errors_of(env),
                                        "Nested ATTIME node, or an attempt to print "
                                        "timed expression to a different time value");
            }
            print(l, timed);
            return;
        }
        // The raised step takes the place of the operator: next(x) at step 2 comes out as x__AT3.
        case NEXT:
            print(l, step + 1);
            return;
        // The operand is printed at step 0 whatever the surrounding step is.
        case SMALLINIT:
            print(l, 0);
            return;
        // Only the expression is printed and the context on the left is dropped.
        // Zentrov_write_flatten_expr applies a top-level context by flattening before it prints.
        case CONTEXT:
            R();
            return;
        case AND:
            return binary("(", " & ", ")");
        case OR:
            return binary("(", " | ", ")");
        case XOR:
            return binary("(", " xor ", ")");
        case XNOR:
            return binary("(", " xnor ", ")");
        case IMPLIES:
            return binary("(", " implies ", ")");
        case IFF:
            return binary("(", " iff ", ")");
        case NOT:
            text("!(");
            L();
            text(")");
            return;
        // The operator depends on the operand types: two Booleans take <-> or xor, other pairs
        // take = or !=. A one-bit word against a Boolean is wrapped first, so w = b becomes
        // (bool(w) <-> b) and w != b becomes (bool(w) xor b). EQDEF is printed like EQUAL.
        case EQDEF:
        case EQUAL:
        case NOTEQUAL: {
            bool eq = kind != NOTEQUAL;
            if (is_word1(l) && is_bool(r)) {
                return binary("(bool(", eq ? ") <-> " : ") xor ", ")");
            }
            if (is_bool(l) && is_word1(r)) {
                return binary("(", eq ? " <-> bool(" : " xor bool(", "))");
            }
            if (is_bool(l) && is_bool(r)) {
                return binary("(", eq ? " <-> " : " xor ", ")");
            }
            return binary("(", eq ? " = " : " != ", ")");
        }
        case LT:
            return binary("", " < ", "");
        case GT:
            return binary("", " > ", "");
        case LE:
            return binary("", " <= ", "");
        case GE:
            return binary("", " >= ", "");
        // When the tail is FAILURE, the last branch serves as the else value and its condition is
        // not printed. The branches a : 1 and b : 2 followed by FAILURE give ite(a, 1, 2).
        case CASE:
            if (r != nullptr && node_get_type(r) == FAILURE) {
                print(cdr(l), step);
                return;
            }
            text("\nite(");
            print(car(l), step);
            text(", ");
            print(cdr(l), step);
            text(", ");
            R();
            text(")");
            return;
        case COLON:
            return binary("", ", ", "");
        case PLUS:
            return binary("(", " + ", ")");
        case MINUS:
            return binary("(", " - ", ")");
        case TIMES:
            return binary("", " * ", "");
        case UMINUS:
            text("( -");
            L();
            text(")");
            return;
        case LSHIFT:
            return binary("(", " << ", ")");
        case RSHIFT:
            return binary("(", " >> ", ")");
        // The two bounds are paired in the right child, so they are printed one by one around the
        // colon.
        case BIT_SELECTION:
            L();
            text("[");
            print(car(r), step);
            text(":");
            print(cdr(r), step);
            text("]");
            return;
        case CONCATENATION:
            return binary("(", " :: ", ")");
        // Casts are spelled out with one-bit constants: CAST_BOOL of w gives (w = 0b1_1), and
        // CAST_WORD1 of b gives ite(b, 0b1_1, 0b1_0).
        case CAST_BOOL:
            text("(");
            L();
            text(" = 0b1_1)");
            return;
        case CAST_WORD1:
            text("ite(");
            L();
            text(", 0b1_1, 0b1_0)");
            return;
        case WAREAD:
            return binary("READ(", ", ", ")\n");
        case WAWRITE:
            // There are three operands in two children: the right child is a pair holding the
            // second and the third.
            text("WRITE(");
            L();
            text(", ");
            print(car(r), step);
            text(", ");
            print(cdr(r), step);
            text(")\n");
            return;
        case UNSIGNED_WORD:
            text("(WORD ");
            L();
            text(")");
            return;
        case WORDARRAY:
            text("UNABLE TO DEAL WITH WORDARRAY  ");
            return;
        case MOD:
        case DIVIDE:
            unreachable("DIVIDE AND MOD NOT ALLOWED");
        case LROTATE:
        case RROTATE:
            unreachable("ROTATIONAL SHIFT NOT ALLOWED");
        case FLOOR:
            unreachable("FLOOR NOT ALLOWED");
        // Signed words end the run here, just as write_vardecls_at_time refuses variables of that
        // type.
        case SIGNED_WORD:
        case NUMBER_SIGNED_WORD:
            ErrorMgr_internal_error(errors_of(env), "Signed words are not supported by zentrov\n");
        case EU:
        case AU:
        case EBU:
        case ABU:
        case EX:
        case AX:
        case EF:
        case AF:
        case EG:
        case AG:
        case EBF:
        case EBG:
        case ABF:
        case ABG:
        case X:
        case F:
        case G:
        case U:
        case V:
        case Y:
        case Z:
        case H:
        case O:
        case S:
        case T:
        case UNION:
        case SETIN:
            return;
        case IFTHENELSE:
            return binary("\n (IFTHENELSE ", "", ")\n");
        case TRANS:
        case INIT:
        case INVAR:
        case ASSIGN:
            L();
            text(")");
            return;
        case FAIRNESS:
        case SPEC:
        case COMPUTE:
        case ISA:
        case PROCESS: {
            const char* head = kind == FAIRNESS  ? "\n(FAIRNESS "
                               : kind == SPEC    ? "\n(SPEC "
                               : kind == COMPUTE ? "\n(COMPUTE "
                               : kind == ISA     ? "\n(ISA "
                                                 : "\n(PROCESS ";
            text(head);
            L();
            text(")");
            return;
        }
        case DEFINE:
            text("\nDEFINE := ");
            L();
            text(")");
            return;
        case MODULE:
            return binary("\n(MODULE ", "", ") ");
        case MODTYPE:
            return binary("\n(MODTYPE ", "", ")");
        case TWODOTS:
            return binary("\n(TWODOTS ", "", ")");
        case MINU:
            return binary("\n(MINU ", "", ")");
        case MAXU:
            return binary("\n(MAXU ", "", ")");
        case SEMI:
            return binary("\n(SEMI ", "", ")\n");
        case VAR:
            text("\n(VAR ");
            if (l != nullptr && r != nullptr) {
                text("(CAR (BDD TO BE PRINTED))(CDR ");
                R();
                text("))");
            } else if (r != nullptr) {
                text("(CDR ");
                R();
                text("))");
            } else {
                L();
                text(")");
            }
            return;
        case BOOLEAN:
            text("(BOOLEAN)");
            return;
        case INT:
            text("(INT)");
            return;
        case REAL:
            text("(REAL)");
            return;
        case SELF:
            text("(SELF)");
            return;
        case SCALAR:
            text("(SCALAR ");
            L();
            text(")");
            return;
        case BDD:
            text("(BDD TO BE PRINTED)");
            return;
        case CONS:
            return binary("\n# (CONS ", "", "# )");
        default:
            // Only kinds above 256 are offered to the extension, and its return value 0 means that
            // it has printed the node. Any other outcome goes on to the diagnostics and the
            // internal error.
            if (kind > 256 && extension != nullptr && extension(out, e, step) == 0) {
                return;
            }
            fprintf(out, "\n\n ********* No Match \n");
            fprintf(out, "********** Descriptor: %d \n", kind);
            StreamMgr_nprint_error(env_value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER),
                                   env_value<MasterPrinter_ptr>(env, ENV_WFF_PRINTER), "%N", e);
            ErrorMgr_internal_error(errors_of(env), "Unknown symbol");
        }
    }
};

// Letters, digits, underscore and dot count as plain, so a.b_1 stays bare and a[1] needs quotes.
bool needs_quotes(const std::string& name) {
    for (char c : name) {
        // The cast is needed because isalnum is undefined for negative char values.
        if (!(std::isalnum((unsigned char)c) || c == '_' || c == '.')) {
            return true;
        }
    }
    return false;
}

// Sorts the variables and DEFINEs of the named layers into the caller's lists. The lists are
// appended to and not cleared, so several calls can collect into one list. A null layers array
// adds nothing.
void retrieve_symb_from_layers(SymbTable_ptr st, array_t* layers, NodeList_ptr state,
                               NodeList_ptr frozen, NodeList_ptr input, NodeList_ptr other) {
    if (layers == nullptr) {
        return;
    }
    for (int i = 0; i < array_n(layers); ++i) {
        SymbLayer_ptr layer = SymbTable_get_layer(st, array_fetch(const char*, layers, i));
        // A name for which the table has no layer is passed over.
        if (layer == nullptr) {
            continue;
        }
        SymbLayerIter iter;
        for (SymbLayer_gen_iter(layer, &iter, STT_VAR | STT_DEFINE);
             !SymbLayer_iter_is_end(layer, &iter); SymbLayer_iter_next(layer, &iter)) {
            node_ptr sym = SymbLayer_iter_get_symbol(layer, &iter);
            // A DEFINE matches none of the three variable tests and so ends up in other. A null
            // target means that the caller does not want that class, and the symbol is dropped.
            NodeList_ptr target = SymbTable_is_symbol_state_var(st, sym)    ? state
                                  : SymbTable_is_symbol_input_var(st, sym)  ? input
                                  : SymbTable_is_symbol_frozen_var(st, sym) ? frozen
                                                                            : other;
            if (target != nullptr) {
                NodeList_append(target, sym);
            }
        }
    }
}

// With a null stream the expression is still normalised and booleanised, but nothing is written.
void write_invar(FILE* out, ZentEnc_ptr enc, SymbLayer_ptr layer, node_ptr invar, int step) {
    Zentrov_booleanize_write_flatten_expr(out, enc, layer, invar, step);
}

} // namespace

// Gives the name of a variable at a time, in a buffer the caller must release with free. From 0
// upwards the time becomes a suffix; a negative time gives the bare name or next(...).
char* Zentrov_sprint_var_at_time(BrannocEnv_ptr env, node_ptr var, int time) {
    std::string name;
    // Quotes in the printed name are removed first, so that the suffix lands inside the single
    // pair of quotes added later.
    for (char c : printed(env, var)) {
        if (c != '"') {
            name += c;
        }
    }
    bool quote = needs_quotes(name);
    std::string result;
    if (time < 0) {
        // A name that already carries a step loses it here: x__AT5 becomes x for the untimed
        // current state and next(x) for any other negative time.
        size_t cut = name.find("__AT");
        if (cut != std::string::npos) {
            name.resize(cut);
        }
        std::string shown = quote ? "\"" + name + "\"" : name;
        result = time == ZENTROV_UNTIMED_CURRENT ? shown : "next(" + shown + ")";
    } else {
        // x at time 2 gives x__AT2, while a[1] at time 2 gives "a[1]__AT2" with the quotes around
        // the whole.
        std::string timed = name + "__AT" + std::to_string(time);
        result = quote ? "\"" + timed + "\"" : timed;
    }
    return strdup(result.c_str());
}

// The checker supplies the operand types and also the environment for names and error messages, so
// it must be a live object.
void print_sexp_zentrov_custom(FILE* out, TypeChecker_ptr checker, node_ptr expr, int step,
                               ZentrovExtensionPrinter printer) {
    Printer p{out, checker, env_of(checker), printer};
    p.print(expr, step);
}

// Splits conjunctions so that each conjunct gets its own FORMULA line: a & (TRUE & b) writes two
// lines, one for a and one for b. A null expression writes nothing, which also ends the walk at
// the tail of a CONS list. The result is 0 on every normal return.
int Zentrov_write_flatten_expr(FILE* out, TypeChecker_ptr checker, node_ptr expr, int step) {
    if (out == nullptr || expr == nullptr) {
        return 0;
    }
    switch (node_get_type(expr)) {
    case CONS:
    case AND:
        Zentrov_write_flatten_expr(out, checker, car(expr), step);
        Zentrov_write_flatten_expr(out, checker, cdr(expr), step);
        return 0;
    // The right child is flattened in the context on the left before printing. The flattened
    // result is not split again, so a conjunction in it stays one FORMULA.
    case CONTEXT:
        fprintf(out, "\n# FIX MULTIPLE INVARS\nFORMULA ");
        print_sexp_zentrov_custom(
            out, checker,
            Compile_FlattenSexp(TypeChecker_get_symb_table(checker), cdr(expr), car(expr)), step,
            nullptr);
        fprintf(out, "\n");
        return 0;
    // TRUE constrains nothing, so it gets no line.
    case TRUE:
        return 0;
    default:
        fprintf(out, "FORMULA ");
        print_sexp_zentrov_custom(out, checker, expr, step, nullptr);
        fprintf(out, "\n");
        return 0;
    }
}

// Rebuilds e so that comparisons over finite domains become Boolean, while those over numbers of
// infinite precision, words or arrays keep their form for the solver. Null gives null, which lets
// one-operand kinds such as UMINUS share the branch for two operands. The layer is only handed on
// to Compile_expr2bexpr.
node_ptr zentrov_booleanize_enum_preds(BddEnc_ptr bdd_enc, SymbLayer_ptr det_layer, node_ptr e) {
    if (e == nullptr) {
        return nullptr;
    }
    BrannocEnv_ptr env = env_of(bdd_enc);
    NodeMgr_ptr nodes = env_value<NodeMgr_ptr>(env, ENV_NODE_MGR);
    SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(bdd_enc));
    auto rec = [&](node_ptr x) { return zentrov_booleanize_enum_preds(bdd_enc, det_layer, x); };
    int kind = node_get_type(e);
    switch (kind) {
    // Nothing below these kinds is visited. A COLON that belongs to a CASE does not come this way,
    // since the CASE branch rebuilds that pair itself.
    case FAILURE:
    case ARRAY:
    case FALSE:
    case TRUE:
    case COLON:
    case ATOM:
    case NUMBER:
    case NEXT:
    case DOT:
    case BIT:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
        return e;
    // The right child is the time and is kept as it is; only the operand is rewritten.
    case ATTIME:
        return NodeMgr_find_node(nodes, ATTIME, rec(car(e)), cdr(e));
    case SMALLINIT:
        return rec(car(e));
    case NOT:
        return NodeMgr_find_node(nodes, NOT, rec(car(e)), nullptr);
    // Condition, value and tail are rewritten separately. A FAILURE tail comes back unchanged, so
    // Printer still recognises the last branch.
    case CASE:
        return NodeMgr_find_node(
            nodes, CASE, NodeMgr_find_node(nodes, COLON, rec(car(car(e))), rec(cdr(car(e)))),
            rec(cdr(e)));
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case AND:
    case MOD:
    case PLUS:
    case MINUS:
    case TIMES:
    case DIVIDE:
    case UMINUS:
    case LSHIFT:
    case RSHIFT:
    case BIT_SELECTION:
    case CONCATENATION:
    case CAST_BOOL:
    case CAST_WORD1:
    case FLOOR:
        return NodeMgr_find_node(nodes, kind, rec(car(e)), rec(cdr(e)));
    case EQDEF:
    case EQUAL:
    case NOTEQUAL:
    case LT:
    case GT:
    case LE:
    case GE:
    case SETIN: {
        // Decides whether the comparison stays with the solver. With an enumerative s, s = open is
        // turned into Boolean form; with a real r, r < 3 keeps its operator and only its operands
        // are rewritten.
        bool theory = false;
        Set_t deps = Formula_GetDependencies(st, e, nullptr);
        for (Set_Iterator_t it = Set_GetFirstIter(deps); !Set_IsEndIter(it) && !theory;
             it = Set_GetNextIter(it)) {
            auto var = (node_ptr)Set_GetMember(deps, it);
            // A dependency that is not a variable is skipped, so SymbTable_get_var_type is asked
            // about variables alone.
            if (!SymbTable_is_symbol_var(st, var)) {
                continue;
            }
            SymbType_ptr type = SymbTable_get_var_type(st, var);
            theory = SymbType_is_infinite_precision(type) || SymbType_is_word(type) ||
                     SymbType_is_intarray(type);
        }
        Set_ReleaseSet(deps);
        // The variables alone do not settle it: a comparison such as i < 2.5 with a ranged i has
        // no infinite-precision variable, yet its real constant keeps it with the solver. The loop
        // does not run when the variables have already decided.
        Set_t constants = Formula_GetConstants(st, e, nullptr);
        TypeChecker_ptr checker = SymbTable_get_type_checker(st);
        for (Set_Iterator_t it = Set_GetFirstIter(constants); !Set_IsEndIter(it) && !theory;
             it = Set_GetNextIter(it)) {
            auto c = (node_ptr)Set_GetMember(constants, it);
            theory = SymbType_is_real(TypeChecker_get_expression_type(checker, c, nullptr));
        }
        Set_ReleaseSet(constants);
        if (!theory) {
            // The comparison is converted as one unit, not operand by operand.
            return Compile_expr2bexpr(bdd_enc, det_layer, e);
        }
        return NodeMgr_find_node(nodes, kind, rec(car(e)), rec(cdr(e)));
    }
    default: {
        // A node kind that is missing from the switch ends here. The message and the node are
        // printed before the internal error is raised.
        std::string message = std::string(__FILE__) + ":" + std::to_string(__LINE__) +
                              ":zentrov_booleanize_enum_preds: Unknown expression\n";
        StreamMgr_ptr streams = env_value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER);
        StreamMgr_print_error(streams, "%s", message.c_str());
        StreamMgr_nprint_error(streams, env_value<MasterPrinter_ptr>(env, ENV_WFF_PRINTER), "%N\n",
                               e);
        ErrorMgr_internal_error(errors_of(env), "%s", message.c_str());
    }
    }
}

// Runs the three stages in their fixed order: normalise, booleanise, write. A null expression
// writes nothing, so a model part that is absent can be passed without a test.
int Zentrov_booleanize_write_flatten_expr(FILE* out, ZentEnc_ptr enc, SymbLayer_ptr det_layer,
                                          node_ptr expr, int step) {
    if (expr == nullptr) {
        return 0;
    }
    SymbTable_ptr st = zent_enc_symb_table(enc);
    node_ptr normal = normalised(st, expr);
    node_ptr boolean = zentrov_booleanize_enum_preds(ZentEnc_get_bdd_enc(enc), det_layer, normal);
    return Zentrov_write_flatten_expr(out, SymbTable_get_type_checker(st), boolean, step);
}

// Declares the variables of a list at one step. A null or empty list leaves no trace, not even the
// comment line, and symbols that are not variables are skipped.
void write_vardecls_at_time(FILE* out, BddEnc_ptr bdd_enc, NodeList_ptr vars, int step) {
    if (out == nullptr || vars == nullptr || NodeList_get_length(vars) == 0) {
        return;
    }
    BrannocEnv_ptr env = env_of(bdd_enc);
    SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(bdd_enc));
    BoolEnc_ptr bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(bdd_enc));
    fprintf(out, "# VARs at step %d\n", step);
    for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        node_ptr var = NodeList_get_elem_at(vars, it);
        if (!SymbTable_is_symbol_var(st, var)) {
            continue;
        }
        SymbType_ptr type = SymbTable_get_var_type(st, var);
        // Tested before the other types, because a signed word would otherwise fall through to the
        // branch that declares bits.
        if (SymbType_is_signed_word(type)) {
            ErrorMgr_internal_error(errors_of(env), "Signed words are not supported by zentrov\n");
        }
        if (SymbType_is_boolean(type) || SymbType_is_integer(type) || SymbType_is_real(type) ||
            SymbType_is_continuous(type) || SymbType_is_unsigned_word(type)) {
            fprintf(out, "VAR %s : %s\n", timed_name(env, var, step).c_str(),
                    type_text(env, type).c_str());
        } else {
            // A type without a VAR form of its own, such as an enumeration, is declared through
            // its Boolean encoding bits. The nested call writes its own comment line, then one VAR
            // line for each bit, and the bit list is released here.
            OwnedList bits(BoolEnc_get_var_bits(bool_enc, var));
            write_vardecls_at_time(out, bdd_enc, bits.get(), step);
        }
    }
}

// Writes one DEFINE line per name, with its body flattened in the context the DEFINE was declared
// in. The closing blank line is written even when there are no defines.
void write_defines_at_time(FILE* out, BddEnc_ptr bdd_enc, SymbLayer_ptr det_layer,
                           NodeList_ptr defines, int step) {
    if (out == nullptr) {
        return;
    }
    BrannocEnv_ptr env = env_of(bdd_enc);
    SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(bdd_enc));
    TypeChecker_ptr checker = SymbTable_get_type_checker(st);
    if (defines != nullptr && NodeList_get_length(defines) > 0) {
        fprintf(out, "# DEFINEs at step %d\n", step);
        for (ListIter_ptr it = NodeList_get_first_iter(defines); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            node_ptr name = NodeList_get_elem_at(defines, it);
            node_ptr body = Compile_FlattenSexp(st, SymbTable_get_define_body(st, name),
                                                SymbTable_get_define_context(st, name));
            // The type check runs before anything is written for this name, so an ill-typed body
            // raises the error without leaving half a line. A null body is exempt here and is
            // reported below, where only that one DEFINE is skipped.
            if (body != nullptr && !TypeChecker_is_expression_wellformed(checker, body, nullptr)) {
                ErrorMgr_internal_error(errors_of(env),
                                        "Expression violates the type system(in write-zentrov)\n");
            }
            if (body == nullptr) {
                StreamMgr_print_error(env_value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER),
                                      "write_defines_at_time: Flattening failed\n");
                continue;
            }
            node_ptr normal = normalised(st, body);
            node_ptr boolean = zentrov_booleanize_enum_preds(bdd_enc, det_layer, normal);
            // The declared type is that of the flattened body, taken before normalising and
            // booleanising, while the text after := is the booleanised form.
            fprintf(
                out, "DEFINE %s : %s := (", timed_name(env, name, step).c_str(),
                type_text(env, TypeChecker_get_expression_type(checker, body, nullptr)).c_str());
            print_sexp_zentrov_custom(out, checker, boolean, step, nullptr);
            fprintf(out, ")\n");
        }
    }
    fprintf(out, "\n");
}

// The predicates form a list linked through cdr, and each element gives exactly one FORMULA line.
// Conjunctions are not split here, unlike in Zentrov_write_flatten_expr. A null list writes
// nothing, not even the heading.
void write_predicate_defns_at_time(FILE* out, BddEnc_ptr bdd_enc, SymbLayer_ptr det_layer,
                                   node_ptr predicates, int step) {
    if (predicates == nullptr || out == nullptr) {
        return;
    }
    SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(bdd_enc));
    TypeChecker_ptr checker = SymbTable_get_type_checker(st);
    fprintf(out, "\n# PREDICATES and MIRRORS BEHAVIOUR at step %d\n", step);
    for (node_ptr list = predicates; list != nullptr; list = cdr(list)) {
        node_ptr normal = normalised(st, car(list));
        fprintf(out, "FORMULA ");
        print_sexp_zentrov_custom(
            out, checker, zentrov_booleanize_enum_preds(bdd_enc, det_layer, normal), step, nullptr);
        fprintf(out, "\n");
    }
}

// Declares input, then frozen, then state variables of the layers at one step. The null last
// argument of the collecting call drops the DEFINEs.
void Zentrov_write_all_vars_in_layers(FILE* out, ZentEnc_ptr enc, array_t* layers, int step) {
    if (out == nullptr) {
        return;
    }
    OwnedList state = owned_list();
    OwnedList frozen = owned_list();
    OwnedList input = owned_list();
    retrieve_symb_from_layers(zent_enc_symb_table(enc), layers, state.get(), frozen.get(),
                              input.get(), nullptr);
    BddEnc_ptr bdd_enc = ZentEnc_get_bdd_enc(enc);
    write_vardecls_at_time(out, bdd_enc, input.get(), step);
    write_vardecls_at_time(out, bdd_enc, frozen.get(), step);
    write_vardecls_at_time(out, bdd_enc, state.get(), step);
}

// Writes a model unrolled over a number of states, so there are steps - 1 transitions at most.
// With steps 2 and first_trans_step 0, state variables and invariants appear at steps 0 and 1,
// model inputs at step 0, and one transition as 0-1. Either stream may be null, and both may be
// the same one.
int Zentrov_write_hierarchy(FILE* init_out, FILE* step_out, ZentEnc_ptr enc,
                            SymbLayer_ptr det_layer, array_t* model_layers, array_t* other_layers,
                            node_ptr predicates, FlatHierarchy_ptr hierarchy, int first_trans_step,
                            int steps) {
    SymbTable_ptr st = zent_enc_symb_table(enc);
    BddEnc_ptr bdd_enc = ZentEnc_get_bdd_enc(enc);
    OwnedList owned[] = {owned_list(), owned_list(), owned_list(), owned_list(),
                         owned_list(), owned_list(), owned_list()};
    // These pointers are views into the owning array above and are valid until the function
    // returns.
    NodeList_ptr ms = owned[0].get();
    NodeList_ptr mf = owned[1].get();
    NodeList_ptr mi = owned[2].get();
    NodeList_ptr defines = owned[3].get();
    NodeList_ptr os = owned[4].get();
    NodeList_ptr of = owned[5].get();
    NodeList_ptr oi = owned[6].get();
    // Both calls append to the same defines list, so DEFINEs of the model layers come before those
    // of the other layers.
    retrieve_symb_from_layers(st, model_layers, ms, mf, mi, defines);
    retrieve_symb_from_layers(st, other_layers, os, of, oi, defines);
    node_ptr init = FlatHierarchy_get_init(hierarchy);
    node_ptr invar = FlatHierarchy_get_invar(hierarchy);
    node_ptr trans = FlatHierarchy_get_trans(hierarchy);
    if (step_out != nullptr) {
        for (int t = 0; t < steps; ++t) {
            write_vardecls_at_time(step_out, bdd_enc, ms, t);
        }
        fprintf(step_out, "\n");
        // Stops one step earlier than the state variables: an input belongs to a transition, and
        // the last state has none leaving it.
        for (int t = 0; t + 1 < steps; ++t) {
            write_vardecls_at_time(step_out, bdd_enc, mi, t);
        }
        fprintf(step_out, "\n");
        if (steps >= 1) {
            for (int t = 0; t < steps; ++t) {
                write_vardecls_at_time(step_out, bdd_enc, os, t);
            }
            fprintf(step_out, "\n");
            // DEFINEs come after the declarations above because their bodies may name those
            // variables.
            for (int t = 0; t < steps; ++t) {
                write_defines_at_time(step_out, bdd_enc, det_layer, defines, t);
            }
        } else {
            fprintf(step_out, "\n");
        }
    }
    if (init_out != nullptr) {
        fprintf(init_out, "\n# INITIAL CONDITION\n");
        // On a shared stream the step part has already declared step 0 and will write the
        // invariants and predicates, so only the initial condition is added. Taking the other
        // branch would declare x__AT0 twice.
        if (init_out == step_out) {
            Zentrov_booleanize_write_flatten_expr(init_out, enc, det_layer, init, 0);
        } else {
            // A separate initial stream gets its own step 0: declarations, DEFINEs, initial
            // condition, invariant and predicates.
            write_vardecls_at_time(init_out, bdd_enc, ms, 0);
            write_defines_at_time(init_out, bdd_enc, det_layer, defines, 0);
            write_vardecls_at_time(init_out, bdd_enc, os, 0);
            Zentrov_booleanize_write_flatten_expr(init_out, enc, det_layer, init, 0);
            write_invar(init_out, enc, det_layer, invar, 0);
            write_predicate_defns_at_time(init_out, bdd_enc, det_layer, predicates, 0);
        }
        fprintf(init_out, "\n");
    }
    if (step_out == nullptr) {
        // Without a step stream the invariants still pass through normalising and booleanising,
        // where the layer is handed on, but no text results.
        for (int t = 0; t < steps; ++t) {
            write_invar(nullptr, enc, det_layer, invar, t);
        }
    } else {
        for (int t = 0; t < steps; ++t) {
            fprintf(step_out, "\n# INVARIANT at step %d\n", t);
            write_invar(step_out, enc, det_layer, invar, t);
        }
        // The transition relation at step a links a and a + 1, since NEXT raises the step by one.
        // With steps 4 and first_trans_step 1 this writes 1-2 and 2-3; a single state has no
        // transition.
        for (int a = first_trans_step; a < steps - 1; ++a) {
            fprintf(step_out, "\n# TRANS at step %d-%d\n", a, a + 1);
            Zentrov_booleanize_write_flatten_expr(step_out, enc, det_layer, trans, a);
        }
        for (int t = 0; t < steps; ++t) {
            write_predicate_defns_at_time(step_out, bdd_enc, det_layer, predicates, t);
        }
    }
    return 0;
}

// Writes the flat model for two states to the named file, or to the output stream when the name is
// null. Returns 1 when the file cannot be opened, when there is no SMT encoding, or when a library
// error stops the writing.
int Zentrov_write_model_flat(BrannocEnv_ptr env, FlatHierarchy_ptr hierarchy,
                             const char* file_name) {
    auto opts = env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER);
    auto streams = env_value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER);
    auto logger = env_value<Logger_ptr>(env, ENV_LOGGER);
    if (opt_verbose_level_gt(opts, 0)) {
        Logger_log(logger, "Writing SMT model into file \"%s\"..",
                   file_name != nullptr ? file_name : "stdout");
    }
    FILE* out = StreamMgr_get_output_stream(streams);
    if (file_name != nullptr) {
        out = Utils_open_for_writing(file_name, "w");
        if (out == nullptr) {
            StreamMgr_print_error(streams, "Unable to open file \"%s\".\n", file_name);
            return 1;
        }
    }
    // The global SMT encoding is made on first need, over the global BDD encoding.
    if (Zent_get_zent_encoding(env) == nullptr && BrannocEnv_has_value(env, ENV_BDD_ENCODER)) {
        Zent_init_zent_encoding(env);
    }
    ZentEnc_ptr enc = Zent_get_zent_encoding(env);
    // Still null when the environment has no BDD encoder to build on. The file opened above has to
    // be closed on this way out; the output stream belongs to the stream manager and stays open.
    if (enc == nullptr) {
        StreamMgr_print_error(streams, "SMT model not built. Use the 'go_zent' command.\n");
        if (file_name != nullptr) {
            fclose(out);
        }
        return 1;
    }
    SymbTable_ptr st = FlatHierarchy_get_symb_table(hierarchy);
    array_t* layers =
        SymbTable_get_class_layer_names(st, SymbTable_get_default_layers_class_name(st));
    // This layer exists for this call alone and is handed down to Compile_expr2bexpr.
    SymbLayer_ptr layer =
        SymbTable_create_layer(st, ZENTROV_DET_LAYER_NAME, SYMB_LAYER_POS_DEFAULT);
    ErrorMgr_ptr errors = errors_of(env);
    int result = 0;
    ErrorMgr_new_long_jmp(errors);
    try {
        // Passing the same stream twice selects the shared branch, in which step 0 is declared
        // once. Two steps are enough to show the transition relation once, as 0-1.
        Zentrov_write_hierarchy(out, out, enc, layer, layers, nullptr, nullptr, hierarchy, 0, 2);
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
        result = 1;
    }
    // Placed after the try block so that the layer goes on success and after a BrannocError alike.
    // Left in the table, it would still be there when the next call creates a layer of the same
    // name.
    SymbTable_remove_layer(st, layer);
    if (opt_verbose_level_gt(opts, 0)) {
        Logger_log(logger, ".. done.\n");
    }
    // The flush matters for the output stream, which is not closed here.
    fflush(out);
    if (file_name != nullptr) {
        fclose(out);
    }
    return result;
}

// Builds the expression for one time, with variable atoms replaced by atoms that have timed names:
// next(x) at time 2 becomes x__AT3. Null gives null, so nodes with one operand can take the
// default branch.
node_ptr Zentrov_instantiate_expr_at_time(SymbTable_ptr st, node_ptr e, int time) {
    if (e == nullptr) {
        return nullptr;
    }
    BrannocEnv_ptr env = env_of(st);
    NodeMgr_ptr nodes = env_value<NodeMgr_ptr>(env, ENV_NODE_MGR);
    switch (node_get_type(e)) {
    // The ATTIME node itself disappears and its time moves into the names below it, so x with time
    // 4 becomes x__AT4. The rule is the one in Printer: at time -1 the node's time goes up by one,
    // and from 0 upwards the two times must agree.
    case ATTIME: {
        int t = node_get_int(cdr(e));
        int timed = time == -1 ? t + 1 : t;
        if (!(time < 0 || time == timed)) {
            ErrorMgr_internal_error(errors_of(env), "Nested ATTIME node, or an attempt to "
                                                    "instantiate timed expression to a different "
                                                    "time value");
        }
        return Zentrov_instantiate_expr_at_time(st, car(e), timed);
    }
    // Returned as they are, because the default branch would go on into their children, and what a
    // number holds there is a value and not a sub-expression.
    case FAILURE:
    case FALSE:
    case TRUE:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
        return e;
    case ATOM: {
        // A symbolic constant has no time: an enumeration value open keeps its name at every step,
        // while a variable gets the suffix.
        if (SymbTable_is_symbol_constant(st, e)) {
            return NodeMgr_find_node(nodes, ATOM, car(e), cdr(e));
        }
        std::string name = timed_name(env, e, time);
        // The left child of an atom is a string from the string manager and not a node. That is
        // why the new name is looked up there, and why atoms must not reach the default branch.
        return NodeMgr_find_node(nodes, ATOM,
                                 (node_ptr)UStringMgr_find_string(
                                     env_value<UStringMgr_ptr>(env, ENV_STRING_MGR), name.c_str()),
                                 nullptr);
    }
    case NEXT:
        return Zentrov_instantiate_expr_at_time(st, car(e), time + 1);
    default:
        // Other kinds keep their type, and both children are instantiated at the same time.
        return NodeMgr_find_node(nodes, node_get_type(e),
                                 Zentrov_instantiate_expr_at_time(st, car(e), time),
                                 Zentrov_instantiate_expr_at_time(st, cdr(e), time));
    }
}
