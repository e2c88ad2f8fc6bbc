// The options of the refinement loop and the abstraction of property formulas: a generic walk
// over the node types of properties, whose atoms become the manager's predicates and mirrors.

#include "addons/src/addons/cegar/cegar.h"

#include "addons/src/addons/abstraction/utils/abstraction_utils.h"
#include "addons/src/addons/abstraction/utils/e2e.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opts_handler.h"
#include "core/utils/error_mgr.h"
#include "core/utils/stream_mgr.h"
#include "core/wff/expr_mgr.h"

#include <vector>

namespace {

// A macro and not a function, so that __FILE__, __LINE__ and __func__ name the place of the
// failing check.
#define INVALID_CODE(env) abstraction_invalid_code((env), __FILE__, __LINE__, __func__)

template <typename T> T value(BrannocEnv_ptr env, const char* key) {
    return (T)BrannocEnv_get_value(env, key);
}

// The elements of a CONS list.
std::vector<node_ptr> list_elements(node_ptr list) {
    std::vector<node_ptr> result;
    for (; list != nullptr && node_get_type(list) == CONS; list = cdr(list)) {
        result.push_back(car(list));
    }
    // A last cdr that is no CONS counts as an element: CONS(a, CONS(b, c)) gives a, b, c, while
    // CONS(a, null) gives a alone and null gives nothing.
    if (list != nullptr) {
        result.push_back(list);
    }
    return result;
}

bool is_boolean(BrannocEnv_ptr env, node_ptr expr) {
    SymbTable_ptr st = value<SymbTable_ptr>(env, ENV_SYMB_TABLE);
    SymbType_ptr type = TypeChecker_get_expression_type(SymbTable_get_type_checker(st), expr, nullptr);
    return type != nullptr && SymbType_is_boolean(type);
}

// An atom as the abstract variable of its predicate or the abstract side of its mirror.
node_ptr abstract_atom(AbstractionMgr_ptr mgr, PredicateNormaliser_ptr normaliser, node_ptr atom) {
    BrannocEnv_ptr concrete = AbstractionMgr_get_concrete_environment(mgr);
    BrannocEnv_ptr abstract = AbstractionMgr_get_abstract_environment(mgr);
    switch (node_get_type(atom)) {
    case ARRAY:
    case ATOM:
    case DOT:
    case BIT:
        // A concrete variable gets its mirror at its first occurrence; later ones find it and are
        // only ported.
        if (!AbstractionMgr_has_mirror(mgr, atom)) {
            AbstractionMgr_add_mirror(mgr, atom);
        }
        return e2e_port_node(concrete, abstract, atom);
    case TRUE:
    case FALSE:
        return e2e_port_node(concrete, abstract, atom);
    default: {
        // The normal form is the key under which the manager knows the predicate, so the test, the
        // insertion and the lookup must all take pred and not atom.
        node_ptr pred = PredicateNormaliser_normalise_expr(normaliser, atom);
        if (!AbstractionMgr_has_predicate(mgr, pred)) {
            AbstractionMgr_add_predicate(mgr, pred);
        }
        return AbstractionMgr_get_abstract_variable(mgr, pred);
    }
    }
}

} // namespace

CegarOpts Cegar_get_default(OptsHandler_ptr opts) {
    CegarOpts result{};
    result.abstraction = Abstraction_get_default(opts);
    // Same method as the "itp" default registered in Cegar_init; the two have to change together.
    result.method = CEGAR_REFINEMENT_ITP;
    return result;
}

CegarOpts Cegar_get_opts(OptsHandler_ptr opts) {
    CegarOpts result{};
    result.abstraction = Abstraction_get_opts(opts);
    result.method = OptsHandler_get_enum_option_value(opts, CEGAR_REFINEMENT);
    return result;
}

// Shows the variables bdd depends on as an expression; a null bdd prints nothing. The support is a
// BDD of its own, held here and freed once the expression is made.
void debug_print_bdd_support(BrannocEnv_ptr env, bdd_ptr bdd) {
    if (bdd == nullptr) {
        return;
    }
    DDMgr_ptr dd = value<DDMgr_ptr>(env, ENV_DD_MGR);
    bdd_ptr support = bdd_support(dd, bdd);
    node_ptr expr = BddEnc_bdd_to_expr(value<BddEnc_ptr>(env, ENV_BDD_ENCODER), support);
    bdd_free(dd, support);
    StreamMgr_nprint_output(value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER),
                            value<MasterPrinter_ptr>(env, ENV_WFF_PRINTER), "bdd support = %N\n",
                            expr);
}

// Types at which the walks stop. ARRAY, DOT and BIT do have children, but the walks take them as
// whole variables and must not look inside.
bool cegar_is_leaf(int type) {
    switch (type) {
    case FAILURE:
    case ARRAY:
    case FALSE:
    case TRUE:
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
        return true;
    default:
        return false;
    }
}

// The number of arguments, with 0 for a leaf and -1 for a CONS list, whose length depends on the
// node. A type listed nowhere ends in INVALID_CODE, so a new operator must be entered here before
// the walks, cegar_argument and make_term can take it.
int cegar_arity(BrannocEnv_ptr env, int type) {
    if (cegar_is_leaf(type)) {
        return 0;
    }
    switch (type) {
    case EBU:
    case ABU:
    case NOT:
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
    case G:
    case F:
    case Y:
    case Z:
    case H:
    case O:
    case UMINUS:
    case NEXT:
    case SMALLINIT:
    case CAST_BOOL:
    case CAST_WORD1:
    case CAST_SIGNED:
    case CAST_UNSIGNED:
    case WSIZEOF:
    case CAST_TOINT:
        return 1;
    case ATTIME:
    case EU:
    case AU:
    case EQDEF:
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case AND:
    case S:
    case U:
    case EQUAL:
    case NOTEQUAL:
    case LT:
    case GT:
    case LE:
    case GE:
    case UNION:
    case SETIN:
    case MOD:
    case PLUS:
    case MINUS:
    case TIMES:
    case DIVIDE:
    case LSHIFT:
    case RSHIFT:
    case LROTATE:
    case RROTATE:
    case CONCATENATION:
    case EXTEND:
    case WAREAD:
    case WAWRITE:
    case WRESIZE:
        return 2;
    case CASE:
    case IFTHENELSE:
    case BIT_SELECTION:
        return 3;
    case CONS:
        return -1;
    default:
        INVALID_CODE(env);
    }
}

node_ptr cegar_argument(BrannocEnv_ptr env, node_ptr node, int position) {
    int type = node_get_type(node);
    int arity = cegar_arity(env, type);
    if (arity == -1) {
        std::vector<node_ptr> elements = list_elements(node);
        if (position < 0 || position >= (int)elements.size()) {
            INVALID_CODE(env);
        }
        return elements[(size_t)position];
    }
    if (position < 0 || position >= arity) {
        INVALID_CODE(env);
    }
    if (arity == 3) {
        // A bit selection keeps the word in its car and the two bounds in the node under its cdr.
        if (type == BIT_SELECTION) {
            return position == 0 ? car(node) : position == 1 ? car(cdr(node)) : cdr(cdr(node));
        }
        // CASE and IFTHENELSE nest the other way round: car(car) is the condition, cdr(car) the
        // value and cdr the else part.
        return position == 0 ? car(car(node)) : position == 1 ? cdr(car(node)) : cdr(node);
    }
    return position == 0 ? car(node) : cdr(node);
}

// Inverse of cegar_argument for arities 1 to 3. The arguments must be nodes of env, whose managers
// build the result; leaves and lists, arity 0 and -1, end in INVALID_CODE.
node_ptr make_term(BrannocEnv_ptr env, int type, const node_ptr* args, int count) {
    NodeMgr_ptr nodes = value<NodeMgr_ptr>(env, ENV_NODE_MGR);
    ExprMgr_ptr exprs = value<ExprMgr_ptr>(env, ENV_EXPR_MANAGER);
    int arity = cegar_arity(env, type);
    if (arity != count) {
        INVALID_CODE(env);
    }
    switch (arity) {
    case 1:
        return NodeMgr_find_node(nodes, type, args[0], nullptr);
    case 2:
        return NodeMgr_find_node(nodes, type, args[0], args[1]);
    case 3:
        if (type == BIT_SELECTION) {
            return ExprMgr_word_bit_select(exprs, args[0], ExprMgr_range(exprs, args[1], args[2]));
        }
        return ExprMgr_ite(exprs, args[0], args[1], args[2],
                           value<SymbTable_ptr>(env, ENV_SYMB_TABLE));
    default:
        INVALID_CODE(env);
    }
}

// Copies the Boolean and temporal structure into the abstract environment and hands leaves and
// operators with a non-Boolean argument to abstract_atom. In G (x = 3 & b), G and & are rebuilt, x
// = 3 becomes the variable of its predicate, as x and 3 are not Boolean, and b is mirrored.
node_ptr abstract_property(AbstractionMgr_ptr mgr, PredicateNormaliser_ptr normaliser,
                           node_ptr expr) {
    BrannocEnv_ptr concrete = AbstractionMgr_get_concrete_environment(mgr);
    BrannocEnv_ptr abstract = AbstractionMgr_get_abstract_environment(mgr);
    ErrorMgr_ptr errors = value<ErrorMgr_ptr>(concrete, ENV_ERROR_MANAGER);
    int type = node_get_type(expr);
    if (type == FAILURE) {
        ErrorMgr_warning_failure_node(errors, expr);
        ErrorMgr_brannoc_exit(errors, 1);
    }
    int arity = cegar_arity(concrete, type);
    if (arity == 0) {
        return abstract_atom(mgr, normaliser, expr);
    }
    // A FAILURE else part marks the last branch of a chain. With case a : p; TRUE : q; esac the
    // inner node gives just q, so the abstract formula becomes a ? p : q and this FAILURE does not
    // reach the exit above.
    if ((type == CASE || type == IFTHENELSE) && node_is_failure(cdr(expr))) {
        node_ptr cond = car(car(expr));
        if (node_get_type(cond) != TRUE) {
            StreamMgr_print_error(value<StreamMgr_ptr>(concrete, ENV_STREAM_MANAGER),
                                  "at line %d CASE has no explicit default condition\n",
                                  node_get_lineno(cdr(expr)));
        }
        return abstract_property(mgr, normaliser, cdr(car(expr)));
    }
    if (arity == -1) {
        std::vector<node_ptr> elements = list_elements(expr);
        for (node_ptr element : elements) {
            if (!is_boolean(concrete, element)) {
                return abstract_atom(mgr, normaliser, expr);
            }
        }
        // A list of Boolean formulas has no abstract counterpart.
        INVALID_CODE(concrete);
    }
    std::vector<node_ptr> args((size_t)arity);
    for (int i = 0; i < arity; ++i) {
        args[(size_t)i] = cegar_argument(concrete, expr, i);
        // The arguments are tested before any is abstracted, so that no predicate is registered
        // for a part of what turns out to be an atom.
        if (args[(size_t)i] != nullptr && !is_boolean(concrete, args[(size_t)i])) {
            return abstract_atom(mgr, normaliser, expr);
        }
    }
    std::vector<node_ptr> abstracted((size_t)arity);
    // The recursion registers mirrors and predicates as it goes, so running from the last argument
    // to the first fixes their order: in a & b, b comes first.
    for (int i = arity - 1; i >= 0; --i) {
        abstracted[(size_t)i] =
            args[(size_t)i] == nullptr ? nullptr : abstract_property(mgr, normaliser, args[(size_t)i]);
    }
    return make_term(abstract, type, abstracted.data(), arity);
}
