// The hybrid abstraction engine. Theory atoms of the concrete formulas become Boolean input
// variables "a_N" of a temporary layer of the abstract table; the Boolean parts are copied there;
// the resulting BDDs are projected onto the mirrors and predicate variables by the hybrid walks.

#include "addons/src/addons/abstraction/abstraction_hybrid.h"

#include "addons/src/addons/abstraction/AbstractionMgr.h"
#include "addons/src/addons/abstraction/abstraction.h"
#include "addons/src/addons/abstraction/utils/abstraction_utils.h"
#include "addons/src/addons/abstraction/utils/e2e.h"
#include "addons/src/addons/qe/hybrid/BddArray.h"
#include "addons/src/addons/qe/hybrid/qe_hybrid_int.h"
#include "addons/src/addons/qe/qe.h"
#include "addons/src/addons/qe/qe_utils.h"
#include "addons/src/addons/zentrov/enc/TCCZentEnc.h"
#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/PredicateNormaliser.h"
#include "core/compile/compile_booleanize.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/symb_table.h"
#include "core/dd/VarsHandler.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/fsm/bdd/FairnessList.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opts_handler.h"
#include "core/parser/parser.h"
#include "core/set/set.h"
#include "core/utils/assoc.h"
#include "core/utils/error_mgr.h"
#include "core/wff/expr_mgr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

// The engine context of one call; the destructor undoes whatever got done, on every way out.
class HybridAbstraction {
public:
    // Stores the arguments and looks up what the engine needs from both environments; it creates
    // nothing. The resources come later in set_up, because C++ runs a destructor only for an
    // object whose constructor has finished. The four arguments are borrowed and must outlive the
    // object.
    HybridAbstraction(BrannocEnv_ptr concrete, BrannocEnv_ptr abstract, BiMap_ptr predicates,
                      NodeList_ptr mirrors)
        : concrete_(concrete), abstract_(abstract), predicates_(predicates), mirrors_(mirrors) {
        conc_st_ = (SymbTable_ptr)BrannocEnv_get_value(concrete, ENV_SYMB_TABLE);
        abs_st_ = (SymbTable_ptr)BrannocEnv_get_value(abstract, ENV_SYMB_TABLE);
        conc_exprs_ = (ExprMgr_ptr)BrannocEnv_get_value(concrete, ENV_EXPR_MANAGER);
        abs_exprs_ = (ExprMgr_ptr)BrannocEnv_get_value(abstract, ENV_EXPR_MANAGER);
        abs_nodes_ = (NodeMgr_ptr)BrannocEnv_get_value(abstract, ENV_NODE_MGR);
        conc_bool_enc_ = (BoolEnc_ptr)BrannocEnv_get_value(concrete, ENV_BOOL_ENCODER);
        conc_bdd_enc_ = (BddEnc_ptr)BrannocEnv_get_value(concrete, ENV_BDD_ENCODER);
        abs_bool_enc_ = (BoolEnc_ptr)BrannocEnv_get_value(abstract, ENV_BOOL_ENCODER);
        abs_bdd_enc_ = (BddEnc_ptr)BrannocEnv_get_value(abstract, ENV_BDD_ENCODER);
        abs_dd_ = (DDMgr_ptr)BrannocEnv_get_value(abstract, ENV_DD_MGR);
        errors_ = (ErrorMgr_ptr)BrannocEnv_get_value(concrete, ENV_ERROR_MANAGER);
    }

    // Called on a constructed object, so that the destructor undoes a partial set-up.
    void set_up() {
        // Every resource goes straight into its member, so when a later step throws, the
        // destructor finds the earlier ones non-null and releases them. The model layer class has
        // to be committed to the new encoder before predicate_to_bool asks that encoder to
        // normalise an atom.
        normaliser_ = PredicateNormaliser_create(conc_st_);
        enc_ = ZentEnc_create(conc_bdd_enc_, true);
        ZentEnc_stop_at_deadline(enc_);
        abstraction_commit_layer_class(conc_st_, ABSTRACTION_MODEL_CLASS, BASE_ENC(enc_));
        // Collects the variables that survive the elimination, as nodes of the abstract
        // environment: the mirrors ported from the concrete side, then the abstract predicate
        // variables, which are abstract nodes already and need no porting. is_important tests
        // membership in this list.
        important_ = NodeList_create();
        for (ListIter_ptr it = NodeList_get_first_iter(mirrors_); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            NodeList_append(important_,
                            e2e_port_node(concrete_, abstract_, NodeList_get_elem_at(mirrors_, it)));
        }
        NodeList_ptr abs_vars = BiMap_codomain(predicates_);
        for (ListIter_ptr it = NodeList_get_first_iter(abs_vars); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            NodeList_append(important_, NodeList_get_elem_at(abs_vars, it));
        }
        layer_ = abstraction_create_temporary_layer(abs_st_, ABSTRACTION_HYBRID_BA_LAYER, SYMB_LAYER_POS_DEFAULT);
        ba_map_ = BiMap_create();
        cache_ = new_assoc();
    }

    // Takes things down against the order of set-up. A layer leaves the BDD encoder first, then
    // the Boolean encoder, and only then its symbol table, since the encoders still refer to its
    // symbols until that point. The null tests and flags make this work after a set-up or commit
    // that stopped halfway.
    ~HybridAbstraction() {
        if (abstract_layers_ != nullptr) {
            if (abstract_layers_in_bdd_) {
                BaseEnc_remove_layer(BASE_ENC(conc_bdd_enc_), ABSTRACTION_HYBRID_ABSTRACT_LAYERS);
            }
            if (abstract_layers_in_bool_) {
                BaseEnc_remove_layer(BASE_ENC(conc_bool_enc_), ABSTRACTION_HYBRID_ABSTRACT_LAYERS);
            }
            SymbTable_remove_layer(conc_st_, abstract_layers_);
        }
        if (important_ != nullptr) {
            NodeList_destroy(important_);
        }
        if (in_abs_bdd_) {
            BaseEnc_remove_layer(BASE_ENC(abs_bdd_enc_), ABSTRACTION_HYBRID_BA_LAYER);
        }
        if (in_abs_bool_) {
            BaseEnc_remove_layer(BASE_ENC(abs_bool_enc_), ABSTRACTION_HYBRID_BA_LAYER);
        }
        if (cache_ != nullptr) {
            free_assoc(cache_);
        }
        if (ba_map_ != nullptr) {
            BiMap_destroy(ba_map_);
        }
        if (layer_ != nullptr) {
            SymbTable_remove_layer(abs_st_, layer_);
        }
        if (enc_ != nullptr) {
            ZentEnc_destroy(enc_);
        }
        if (normaliser_ != nullptr) {
            PredicateNormaliser_destroy(normaliser_);
        }
    }
    HybridAbstraction(const HybridAbstraction&) = delete;
    HybridAbstraction& operator=(const HybridAbstraction&) = delete;

    // Flattened with DEFINEs expanded, master-normalised, then predicate-normalised.
    node_ptr canonical(node_ptr expr) {
        // The maps are searched by node, so two spellings of one expression must end up as the
        // same node before a lookup. Everything here works on the concrete environment, and the
        // result is a concrete node that still needs port before it may enter an abstract
        // expression.
        auto master = (MasterNormalizer_ptr)BrannocEnv_get_value(concrete_, ENV_NODE_NORMALIZER);
        node_ptr flat = Compile_FlattenSexpExpandDefine(conc_st_, expr, nullptr);
        return PredicateNormaliser_normalise_expr(normaliser_,
                                                  MasterNormalizer_normalize_node(master, flat));
    }
    // The conjunction of the present parts; null when none is.
    node_ptr conj(node_ptr a, node_ptr b) {
        // Null stands for an absent FSM section and acts as the neutral element. For example,
        // conj(null, invar) gives invar itself, and conj(null, null) stays null, which
        // hybrid_abstraction turns into the constant true.
        if (a == nullptr) {
            return b;
        }
        if (b == nullptr) {
            return a;
        }
        return ExprMgr_and(conc_exprs_, a, b);
    }
    // The Boolean abstraction, an expression of the abstract environment.
    node_ptr boolean_abstraction(node_ptr formula) {
        // Passes this object as the user pointer, which predicate_to_bool casts back through
        // context_of. As a side effect the call can declare variables in the temporary layer and
        // add entries to the atom map, so it belongs before commit_ba_layer.
        return Qe_Hybrid_boolean_abstraction(formula, conc_exprs_, conc_st_, abs_exprs_, abs_st_,
                                             predicate_to_bool, this);
    }

    void commit_ba_layer() {
        // Each flag is set only after its commit has returned, so the destructor removes the layer
        // just from the encoders that took it. The Boolean encoder goes first because the BDD
        // encoder builds on its bits.
        BaseEnc_commit_layer(BASE_ENC(abs_bool_enc_), ABSTRACTION_HYBRID_BA_LAYER);
        in_abs_bool_ = true;
        BaseEnc_commit_layer(BASE_ENC(abs_bdd_enc_), ABSTRACTION_HYBRID_BA_LAYER);
        in_abs_bdd_ = true;
    }

    void commit_abstract_layers() {
        // Declares the abstract model's variables in the concrete symbol table too, for the
        // backjumping walk, whose constraints mix predicate variables with concrete atoms. The
        // layer must be filled before the commits, and both commits must precede eliminate, which
        // commits the same layer to its own checker.
        abstract_layers_ = abstraction_create_temporary_layer(conc_st_, ABSTRACTION_HYBRID_ABSTRACT_LAYERS,
                                                  SYMB_LAYER_POS_TOP);
        e2e_declare_from_layer_class(abs_st_, ABSTRACTION_MODEL_CLASS, conc_st_, abstract_layers_);
        BaseEnc_commit_layer(BASE_ENC(conc_bool_enc_), ABSTRACTION_HYBRID_ABSTRACT_LAYERS);
        abstract_layers_in_bool_ = true;
        BaseEnc_commit_layer(BASE_ENC(conc_bdd_enc_), ABSTRACTION_HYBRID_ABSTRACT_LAYERS);
        abstract_layers_in_bdd_ = true;
    }

    void read_order_file();
    void write_order_file();
    bdd_ptr eliminate(const QeHybridOpts& options, node_ptr formula, bdd_ptr whole,
                      BddArray_ptr parts);

    BrannocEnv_ptr abstract() const { return abstract_; }
    BrannocEnv_ptr concrete() const { return concrete_; }
    ExprMgr_ptr abs_exprs() const { return abs_exprs_; }
    BddEnc_ptr abs_bdd_enc() const { return abs_bdd_enc_; }
    DDMgr_ptr abs_dd() const { return abs_dd_; }

    // Callbacks of the hybrid elimination.
    static node_ptr predicate_to_bool(node_ptr atom, void* user);
    static bool is_important(node_ptr var, void* user);
    static bool boolean_atom(node_ptr var, void* user);
    static node_ptr var_to_constraint(node_ptr var, void* user);
    static node_ptr backjumping_var_to_constraint(node_ptr var, void* user);
    static node_ptr backjumping_bool_to_predicate(node_ptr atom, void* user);

private:
    // The two environments have separate node managers, so a node must be rebuilt in the target
    // one before it is combined or compared with nodes there. port goes from concrete to abstract
    // and port_back the other way.
    node_ptr port(node_ptr node) { return e2e_port_node(concrete_, abstract_, node); }
    node_ptr port_back(node_ptr node) { return e2e_port_node(abstract_, concrete_, node); }
    // Gives the temporary layer a declaration matching the concrete symbol, so that the ported
    // name has a meaning in the abstract table. No record of earlier calls is kept here, so a
    // variable that occurs in several atoms can be passed more than once.
    void declare_copy(node_ptr var) { e2e_declare_from_symbol(conc_st_, var, abs_st_, layer_); }
    node_ptr mirror_term(node_ptr term);
    [[noreturn]] void order_file_error() { ErrorMgr_brannoc_exit(errors_, 1); }
    node_ptr order_file_variable(char first, char second, node_ptr parsed);

    BrannocEnv_ptr concrete_;
    BrannocEnv_ptr abstract_;
    BiMap_ptr predicates_;
    NodeList_ptr mirrors_;
    SymbTable_ptr conc_st_ = nullptr;
    SymbTable_ptr abs_st_ = nullptr;
    ExprMgr_ptr conc_exprs_ = nullptr;
    ExprMgr_ptr abs_exprs_ = nullptr;
    NodeMgr_ptr abs_nodes_ = nullptr;
    BoolEnc_ptr conc_bool_enc_ = nullptr;
    BddEnc_ptr conc_bdd_enc_ = nullptr;
    BoolEnc_ptr abs_bool_enc_ = nullptr;
    BddEnc_ptr abs_bdd_enc_ = nullptr;
    DDMgr_ptr abs_dd_ = nullptr;
    ErrorMgr_ptr errors_ = nullptr;
    PredicateNormaliser_ptr normaliser_ = nullptr;
    ZentEnc_ptr enc_ = nullptr;
    NodeList_ptr important_ = nullptr;
    SymbLayer_ptr layer_ = nullptr;
    BiMap_ptr ba_map_ = nullptr; // concrete theory atom <-> abstract Boolean variable
    hash_ptr cache_ = nullptr;
    // These flags and the pair for the abstract layers record which commits succeeded. They are
    // separate from the layer pointers because a layer can exist in the symbol table while no
    // encoder, or only the Boolean one, has it.
    bool in_abs_bool_ = false;
    bool in_abs_bdd_ = false;
    SymbLayer_ptr abstract_layers_ = nullptr;
    bool abstract_layers_in_bool_ = false;
    bool abstract_layers_in_bdd_ = false;
};

HybridAbstraction& context_of(void* user) {
    return *(HybridAbstraction*)user;
}

node_ptr strip_next(node_ptr var) {
    return node_get_type(var) == NEXT ? car(var) : var;
}

// Rebuilds a concrete term bottom-up in the abstract node manager and declares the variables it
// meets. Null is passed through because unary nodes have an empty right side. For next(x) = y the
// EQUAL node is rebuilt from its two sides, with x and y declared and NEXT wrapped again around
// the ported x.
node_ptr HybridAbstraction::mirror_term(node_ptr term) {
    if (term == nullptr) {
        return nullptr;
    }
    int type = node_get_type(term);
    switch (type) {
    case ARRAY:
    case ATOM:
    case DOT:
    case BIT:
        // BIT nodes hold a number, not a node, on the right: they are names like the others.
        if (SymbTable_is_symbol_var(conc_st_, term)) {
            declare_copy(term);
        } else if (SymbTable_is_symbol_declared(conc_st_, term)) {
            declare_copy(term);
        }
        return port(term);
    case NEXT:
        declare_copy(car(term));
        return NodeMgr_find_node(abs_nodes_, NEXT, port(car(term)), nullptr);
    case SMALLINIT:
        // The wrapper node is dropped and only its operand is carried over, so the abstract term
        // contains no SMALLINIT.
        return mirror_term(car(term));
    default:
        if (node_is_leaf(term)) {
            return port(term);
        }
        return NodeMgr_find_node(abs_nodes_, type, mirror_term(car(term)), mirror_term(cdr(term)));
    }
}

// Maps one atom of a concrete formula to an abstract Boolean expression. An atom the BDD side can
// encode by itself is copied with its variables; any other atom is replaced by a Boolean variable
// whose link to the atom is kept in the map, to be resolved during the elimination.
node_ptr HybridAbstraction::predicate_to_bool(node_ptr atom, void* user) {
    HybridAbstraction& ctx = context_of(user);
    if (Compile_is_expr_booleanizable(ctx.conc_st_, atom, false, ctx.cache_)) {
        switch (node_get_type(atom)) {
        case ARRAY:
        case ATOM:
        case DOT:
        case BIT:
            ctx.declare_copy(atom);
            return ctx.port(atom);
        case NEXT:
            ctx.declare_copy(car(atom));
            return NodeMgr_find_node(ctx.abs_nodes_, NEXT, ctx.port(car(atom)), nullptr);
        case TRUE:
        case FALSE:
            return ctx.port(atom);
        default:
            // A booleanizable relation between finite terms keeps its operator and has both sides
            // copied, so it needs no new variable. An atom over finite-range variables, such as y
            // = 2 with y in 0..3, ends up here.
            return NodeMgr_find_node(ctx.abs_nodes_, node_get_type(atom), ctx.mirror_term(car(atom)),
                                     ctx.mirror_term(cdr(atom)));
        }
    }
    // Normalising before the lookup lets atoms that differ only in spelling share one variable,
    // which keeps the BDDs smaller and spares the elimination a theory fact linking the two. An
    // atom that normalises to a constant needs no variable and is returned as that constant.
    node_ptr normal = ZentEnc_normalize_expr(ctx.enc_, atom);
    if (node_get_type(normal) == TRUE || node_get_type(normal) == FALSE) {
        return ctx.port(normal);
    }
    node_ptr known = BiMap_get(ctx.ba_map_, normal);
    if (known != nullptr) {
        return known;
    }
    // The index asked for is the current number of mapped atoms: the first new atom asks for 0,
    // the third for 2. The variable is an input one, so it has no next form; an atom about next
    // values gets a variable of its own instead.
    node_ptr var =
        abstraction_make_fresh_indexed_symbol(ctx.abs_st_, "a_", BiMap_size(ctx.ba_map_));
    SymbLayer_declare_input_var(ctx.layer_, var, SymbTablePkg_boolean_type(ctx.abstract_));
    BiMap_put(ctx.ba_map_, normal, var);
    return var;
}

bool HybridAbstraction::is_important(node_ptr var, void* user) {
    // The list holds current-state names only. Stripping NEXT makes x and next(x) count alike, so
    // both the current and the next copy of a mirror or predicate variable are kept.
    return NodeList_belongs_to(context_of(user).important_, strip_next(var));
}

bool HybridAbstraction::boolean_atom(node_ptr var, void* user) {
    // True for whatever has no entry among the atom variables, so copied concrete Booleans,
    // mirrors and predicate variables count as plain Booleans. Only a variable standing for a
    // theory atom gives false.
    return !BiMap_codomain_contains(context_of(user).ba_map_, strip_next(var));
}

node_ptr HybridAbstraction::var_to_constraint(node_ptr var, void* user) {
    return BiMap_inverse_get(context_of(user).ba_map_, var);
}

node_ptr HybridAbstraction::backjumping_var_to_constraint(node_ptr var, void* user) {
    HybridAbstraction& ctx = context_of(user);
    // An atom variable becomes its concrete theory atom. Other variables, next ones included, are
    // carried to the concrete environment under their own name, which resolves for predicate
    // variables because commit_abstract_layers declared them in the concrete table.
    if (node_get_type(var) != NEXT && BiMap_codomain_contains(ctx.ba_map_, var)) {
        return BiMap_inverse_get(ctx.ba_map_, var);
    }
    return ctx.port_back(var);
}

node_ptr HybridAbstraction::backjumping_bool_to_predicate(node_ptr atom, void* user) {
    HybridAbstraction& ctx = context_of(user);
    node_ptr predicate = BiMap_inverse_get(ctx.ba_map_, atom);
    return predicate != nullptr ? predicate : ctx.port_back(atom);
}

// The abstract variable one order-file line names; any failure ends through the error manager.
node_ptr HybridAbstraction::order_file_variable(char first, char second, node_ptr parsed) {
    // The two-letter tag selects how the expression is read: AA is a concrete predicate, BA a
    // theory atom, MM a Boolean variable or one bit of a scalar. The result is the matching
    // abstract variable; an unknown tag ends in the error at the bottom.
    node_ptr expr = car(parsed);
    if (first == 'A' && second == 'A') {
        node_ptr var = BiMap_get(predicates_, canonical(expr));
        if (var == nullptr) {
            order_file_error();
        }
        return var;
    }
    if (first == 'B' && second == 'A') {
        node_ptr var = BiMap_get(ba_map_, canonical(expr));
        if (var == nullptr) {
            order_file_error();
        }
        return var;
    }
    if (first == 'M' && second == 'M') {
        node_ptr raw = node_get_type(expr) == CONTEXT ? cdr(expr) : expr;
        node_ptr name = raw;
        // One bit of a scalar written as x.3 parses as DOT with a NUMBER on the right. The branch
        // canonicalises x alone, requires it to be a variable, and then asks the Boolean encoder
        // for the name of its bit 3. A plain Boolean name takes the other branch.
        if (node_get_type(raw) == DOT && cdr(raw) != nullptr && node_get_type(cdr(raw)) == NUMBER) {
            node_ptr scalar = canonical(car(raw));
            if (!SymbTable_is_symbol_var(conc_st_, scalar)) {
                order_file_error();
            }
            name = BoolEnc_make_var_bit(conc_bool_enc_, scalar, NODE_TO_INT(car(cdr(raw))));
        } else {
            name = canonical(expr);
        }
        if (!SymbTable_is_symbol_bool_var(conc_st_, name)) {
            order_file_error();
        }
        return port(name);
    }
    order_file_error();
}

void HybridAbstraction::read_order_file() {
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(concrete_, ENV_OPTS_HANDLER);
    const char* path = OptsHandler_get_string_option_value(opts, ABSTRACTION_HYBRID_INPUT_ORDER_FILE);
    FILE* file = path != nullptr ? fopen(path, "r") : nullptr;
    if (file == nullptr) {
        ErrorMgr_error_msg(errors_, "Unable to open the order file \"%s\".\n",
                           path != nullptr ? path : "");
        order_file_error();
    }
    NodeList_ptr order = NodeList_create();
    try {
        char text[1025];
        char first = 0;
        char second = 0;
        char end = 0;
        int read;
        // For the line "AA x > 3" the call yields first A, second A, text "x > 3" and end as the
        // newline, four items in all. The width 1024 leaves one byte of the buffer for the
        // terminator. A longer line, or a last line without its newline, fails the test below and
        // is refused.
        while ((read = fscanf(file, "%c%c %1024[^\n]%c", &first, &second, text, &end)) != EOF) {
            if (read != 4 || end != '\n') {
                order_file_error();
            }
            node_ptr parsed = nullptr;
            if (Parser_ReadNextExprFromString(concrete_, text, &parsed) != 0 || parsed == nullptr) {
                order_file_error();
            }
            NodeList_append(order, order_file_variable(first, second, parsed));
        }
        // The shuffle runs after the whole file has been accepted, so a bad line leaves the order
        // as it was. The level update must follow it, because the handler's levels describe the
        // order before the shuffle.
        bdd_enc_shuffle_variables_order(abs_bdd_enc_, order);
        VarsHandler_update_levels(BddEnc_get_dd_vars_handler(abs_bdd_enc_));
    } catch (...) {
        NodeList_destroy(order);
        fclose(file);
        throw;
    }
    NodeList_destroy(order);
    fclose(file);
}

void HybridAbstraction::write_order_file() {
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(concrete_, ENV_OPTS_HANDLER);
    const char* path =
        OptsHandler_get_string_option_value(opts, ABSTRACTION_HYBRID_OUTPUT_ORDER_FILE);
    // A link planted at the path is not followed.
    int fd = path != nullptr ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644) : -1;
    FILE* file = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (file == nullptr) {
        // fdopen takes over the descriptor only when it succeeds. On failure the descriptor is
        // still open and has to be closed here, whereas after success the fclose at the end closes
        // both.
        if (fd >= 0) {
            close(fd);
        }
        ErrorMgr_error_msg(errors_, "Unable to open the order file \"%s\" for writing.\n",
                           path != nullptr ? path : "");
        order_file_error();
    }
    auto conc_printer = (MasterPrinter_ptr)BrannocEnv_get_value(concrete_, ENV_WFF_PRINTER);
    auto abs_printer = (MasterPrinter_ptr)BrannocEnv_get_value(abstract_, ENV_WFF_PRINTER);
    int size = dd_get_size(abs_dd_);
    for (int level = 1; level < size; ++level) {
        int index = dd_get_index_at_level(abs_dd_, level);
        // Indices without an encoded variable are passed over, and so are next variables: each
        // state variable is listed once, under its current name.
        if (!BddEnc_has_var_at_index(abs_bdd_enc_, index)) {
            continue;
        }
        node_ptr name = BddEnc_get_var_name_from_index(abs_bdd_enc_, index);
        if (name == nullptr || node_get_type(name) == NEXT) {
            continue;
        }
        // Predicate variables and atom variables are written as the concrete expression they stand
        // for. The number in an a_N name depends on the order in which atoms are met, so the
        // expression identifies the variable across runs where the name might not. The tags are
        // the ones order_file_variable accepts.
        node_ptr pred = BiMap_inverse_get(predicates_, name);
        node_ptr atom = BiMap_inverse_get(ba_map_, name);
        if (pred != nullptr) {
            fprintf(file, "AA ");
            print_node(conc_printer, file, pred);
        } else if (atom != nullptr) {
            fprintf(file, "BA ");
            print_node(conc_printer, file, atom);
        } else {
            fprintf(file, "MM ");
            print_node(abs_printer, file, name);
        }
        fprintf(file, "\n");
    }
    fclose(file);
}

// Destroys the checker however the walk ends; an error inside the walk ends the program
// through the error manager.
bdd_ptr HybridAbstraction::eliminate(const QeHybridOpts& options, node_ptr formula, bdd_ptr whole,
                                     BddArray_ptr parts) {
    bool backjumping = options.backjumping_enabled;
    // The checker is created before the try block, so each handler has one to destroy. Exactly one
    // of whole and parts is non-null on entry, as FormulaBdds::build leaves them, and it selects
    // the walk over one BDD or the walk over a list of conjuncts.
    TCCZentEnc_ptr tcc = TCCZentEnc_create(conc_bdd_enc_, backjumping);
    bdd_ptr result = nullptr;
    try {
        ZentEnc_stop_at_deadline(ZENT_ENC(tcc));
        abstraction_commit_layer_class(conc_st_, ABSTRACTION_MODEL_CLASS, BASE_ENC(tcc));
        if (backjumping) {
            BaseEnc_commit_layer(BASE_ENC(tcc), ABSTRACTION_HYBRID_ABSTRACT_LAYERS);
        }
        zent_tcc_env checker = TCCZentEnc_get_tcc_environment(tcc);
        if (!backjumping) {
            // Without backjumping the checker is told each theory atom up front. The walk then
            // turns an atom variable into its constraint through var_to_constraint, so the map
            // must be complete by now.
            BiMapIter iter;
            for (BiMap_gen_iter(ba_map_, &iter); !BiMap_iter_is_end(ba_map_, &iter);
                 BiMap_iter_next(&iter)) {
                zent_tcc_add_constraint(
                    checker, TCCZentEnc_expr_to_term(tcc, BiMap_iter_get_domain_element(ba_map_,
                                                                                        &iter)));
            }
            result = parts == nullptr
                         ? Qe_Hybrid_BddThAbstract(whole, abs_bdd_enc_, tcc, is_important,
                                                   boolean_atom, var_to_constraint, this)
                         : Qe_Hybrid_BddListThAbstract(parts, abs_bdd_enc_, tcc, is_important,
                                                       boolean_atom, var_to_constraint,
                                                       options.dagostino_enabled, this);
        } else {
            // With backjumping, the formula is translated back into concrete terms, each atom
            // variable replaced by its atom, and asserted once before the walk. A nonzero answer
            // means the checker did not accept it; the time-out check comes first so that running
            // out of time is not reported as an internal error.
            node_ptr refinement = Qe_Hybrid_refinement(formula, abs_exprs_, abs_st_, conc_exprs_,
                                                       conc_st_, backjumping_bool_to_predicate, this);
            if (zent_tcc_assert_formula(checker, TCCZentEnc_expr_to_term(tcc, refinement)) != 0) {
                ZentEnc_interrupt_when_out_of_time(ZENT_ENC(tcc));
                ErrorMgr_internal_error(errors_,
                                        "the constraint checker refused the predicate definitions");
            }
            if (parts == nullptr) {
                result = Qe_Hybrid_BddThAbstract_backjumping(
                    whole, abs_bdd_enc_, tcc, is_important, boolean_atom,
                    backjumping_var_to_constraint, options.dagostino_enabled, this);
            } else {
                // Only the partitioned walk with backjumping needs this set, which holds the
                // surviving variables as concrete nodes. Set_AddMember returns the resulting set,
                // so its value must be assigned back on each turn.
                Set_t important = Set_MakeEmpty();
                for (ListIter_ptr it = NodeList_get_first_iter(important_); !ListIter_is_end(it);
                     it = ListIter_get_next(it)) {
                    important = Set_AddMember(important, port_back(NodeList_get_elem_at(important_, it)));
                }
                try {
                    qe_output_allsmt(concrete_, important, refinement);
                } catch (...) {
                    Set_ReleaseSet(important);
                    throw;
                }
                Set_ReleaseSet(important);
                result = Qe_Hybrid_BddListThAbstract_backjumping(
                    parts, abs_bdd_enc_, tcc, is_important, boolean_atom,
                    backjumping_var_to_constraint, options.dagostino_enabled, this);
            }
        }
    } catch (const BrannocError&) {
        TCCZentEnc_destroy(tcc);
        ErrorMgr_brannoc_exit(errors_, 1);
    } catch (...) {
        TCCZentEnc_destroy(tcc);
        throw;
    }
    TCCZentEnc_destroy(tcc);
    return result;
}

// A formula as one BDD or an array of conjunct BDDs, released on every way out.
struct FormulaBdds {
    DDMgr_ptr dd;
    bdd_ptr whole = nullptr;
    BddArray_ptr parts = nullptr;
    explicit FormulaBdds(DDMgr_ptr manager) : dd(manager) {}
    ~FormulaBdds() {
        if (whole != nullptr) {
            bdd_free(dd, whole);
        }
        if (parts != nullptr) {
            BddArray_destroy(parts);
        }
    }
    FormulaBdds(const FormulaBdds&) = delete;
    FormulaBdds& operator=(const FormulaBdds&) = delete;

    // Fills exactly one of the two members: whole without partitioning, parts with it. Call it
    // once per object, since an earlier value would be overwritten without being released.
    void build(BddEnc_ptr enc, node_ptr formula, const QeHybridOpts& options) {
        if (!options.partitioning_enabled) {
            whole = BddEnc_expr_to_bdd(enc, formula, nullptr);
            return;
        }
        parts = BddArray_create_from_expr(enc, formula);
        if (options.threshold_enabled) {
            // Grouping yields a new array, so the old one is destroyed and replaced. Until then
            // parts still points to the old array, and the destructor can release it if the
            // grouping throws.
            BddArray_ptr grouped = BddArray_apply_threshold(parts, options.threshold_value);
            BddArray_destroy(parts);
            parts = grouped;
        }
    }
};

struct HeldBdd {
    DDMgr_ptr dd;
    bdd_ptr bdd = nullptr;
    explicit HeldBdd(DDMgr_ptr manager) : dd(manager) {}
    ~HeldBdd() {
        if (bdd != nullptr) {
            bdd_free(dd, bdd);
        }
    }
    HeldBdd(const HeldBdd&) = delete;
    HeldBdd& operator=(const HeldBdd&) = delete;
};

// Runs the timer around a step, stopping it however the step ends.
class TimerRun {
public:
    // Keeps the name as a pointer without copying the text, so the string must outlive the object.
    TimerRun(BrannocEnv_ptr env, const char* name) : env_(env), name_(name) {
        Qe_utils_start_timer(env, name);
    }
    ~TimerRun() { Qe_utils_stop_timer(env_, name_); }
    TimerRun(const TimerRun&) = delete;
    TimerRun& operator=(const TimerRun&) = delete;

private:
    BrannocEnv_ptr env_;
    const char* name_;
};

// The abstract initial states and transitions; the engine's temporary layers are gone when this
// returns.
void hybrid_abstraction(QeHybridOpts options, BrannocEnv_ptr concrete, BrannocEnv_ptr abstract,
                        BiMap_ptr predicates, NodeList_ptr mirrors, SexpFsm_ptr fsm,
                        HeldBdd& abs_init, HeldBdd& abs_trans) {
    // The context is declared before all BDD holders of this function. Locals are destroyed in
    // reverse, so BDDs over the temporary variables are released before the context removes their
    // layer. The two results belong to the caller and outlive the context.
    HybridAbstraction ctx(concrete, abstract, predicates, mirrors);
    ctx.set_up();
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(concrete, ENV_OPTS_HANDLER);
    ExprMgr_ptr abs_exprs = ctx.abs_exprs();
    NodeMgr_ptr abs_nodes = (NodeMgr_ptr)BrannocEnv_get_value(abstract, ENV_NODE_MGR);

    // Holds, for each predicate, the Boolean abstraction of its current and its next form, in the
    // map's iteration order. The later loop finds them by position, so the predicate map must not
    // change in between.
    std::vector<std::pair<node_ptr, node_ptr>> pairs;
    BiMapIter iter;
    for (BiMap_gen_iter(predicates, &iter); !BiMap_iter_is_end(predicates, &iter);
         BiMap_iter_next(&iter)) {
        node_ptr pred = BiMap_iter_get_domain_element(predicates, &iter);
        node_ptr pred_next = abstraction_make_next(concrete, pred);
        pairs.emplace_back(ctx.boolean_abstraction(pred),
                           ctx.boolean_abstraction(ctx.canonical(pred_next)));
    }
    node_ptr init = SexpFsm_get_init(fsm);
    node_ptr invar = SexpFsm_get_invar(fsm);
    node_ptr trans = SexpFsm_get_trans(fsm);
    node_ptr input = SexpFsm_get_input(fsm);
    node_ptr init_part = ctx.conj(init, invar);
    node_ptr bi = init_part != nullptr ? ctx.boolean_abstraction(ctx.canonical(init_part))
                                       : ExprMgr_true(abs_exprs);
    // A transition joins two states that both satisfy the invariant, so the invariant enters the
    // transition formula once as it is and once over next variables. The initial formula
    // constrains a single state and takes only the current form.
    node_ptr next_invar =
        invar != nullptr ? abstraction_make_next(concrete, ctx.canonical(invar)) : nullptr;
    node_ptr trans_part = ctx.conj(ctx.conj(ctx.conj(trans, invar), input), next_invar);
    node_ptr bt = trans_part != nullptr ? ctx.boolean_abstraction(ctx.canonical(trans_part))
                                        : ExprMgr_true(abs_exprs);
    // All calls that declare temporary variables are above this line, so the encoders receive the
    // complete layer. The order file is read next because it names these variables, and before any
    // formula BDD is built, so that the building already profits from the order.
    ctx.commit_ba_layer();
    if (OptsHandler_is_option_registered(opts, ABSTRACTION_HYBRID_INPUT_ORDER_FILE)) {
        ctx.read_order_file();
    }

    // q ties each predicate variable to the abstraction of its predicate, and r does so for the
    // next copies. With one predicate x > 3 over a real x, variable P and atom variables a_0 for x
    // > 3 and a_1 for next(x) > 3, q is P <-> a_0 and r is next(P) <-> a_1. The elimination then
    // removes a_0 and a_1 and leaves P and next(P).
    node_ptr q = ExprMgr_true(abs_exprs);
    node_ptr r = ExprMgr_true(abs_exprs);
    size_t k = 0;
    for (BiMap_gen_iter(predicates, &iter); !BiMap_iter_is_end(predicates, &iter);
         BiMap_iter_next(&iter), ++k) {
        node_ptr var = BiMap_iter_get_codomain_element(predicates, &iter);
        q = ExprMgr_and(abs_exprs, q, ExprMgr_iff(abs_exprs, var, pairs[k].first));
        r = ExprMgr_and(abs_exprs, r,
                        ExprMgr_iff(abs_exprs, NodeMgr_find_node(abs_nodes, NEXT, var, nullptr),
                                    pairs[k].second));
    }
    node_ptr fi = ExprMgr_and(abs_exprs, bi, q);
    node_ptr ft = ExprMgr_and(abs_exprs, ExprMgr_and(abs_exprs, bt, q), r);

    FormulaBdds init_bdds(ctx.abs_dd());
    FormulaBdds trans_bdds(ctx.abs_dd());
    {
        TimerRun timer(concrete, ABSTRACTION_HYBRID_BA2BDD);
        trans_bdds.build(ctx.abs_bdd_enc(), ft, options);
        init_bdds.build(ctx.abs_bdd_enc(), fi, options);
    }
    if (OptsHandler_is_option_registered(opts, ABSTRACTION_HYBRID_OUTPUT_ORDER_FILE)) {
        ctx.write_order_file();
    }
    // Needed only with backjumping, and before the first eliminate call, which commits this layer
    // to its checker. The layer stays for both eliminations and is removed by the context's
    // destructor.
    if (options.backjumping_enabled) {
        ctx.commit_abstract_layers();
    }
    TimerRun timer(concrete, ABSTRACTION_HYBRID_QE);
    abs_trans.bdd = ctx.eliminate(options, ft, trans_bdds.whole, trans_bdds.parts);
    abs_init.bdd = ctx.eliminate(options, fi, init_bdds.whole, init_bdds.parts);
}

} // namespace

BddFsm_ptr Abstraction_Hybrid_overapprox_bddfsm_from_sexpfsm(QeHybridOpts options,
                                                             BrannocEnv_ptr concrete,
                                                             BrannocEnv_ptr abstract,
                                                             BiMap_ptr predicates,
                                                             NodeList_ptr mirrors,
                                                             SexpFsm_ptr fsm) {
    auto dd = (DDMgr_ptr)BrannocEnv_get_value(abstract, ENV_DD_MGR);
    // The holders sit outside hybrid_abstraction so that the results survive the removal of its
    // temporary layers. They also release the transition BDD if the elimination for the initial
    // states throws after it was computed.
    HeldBdd abs_init(dd);
    HeldBdd abs_trans(dd);
    hybrid_abstraction(options, concrete, abstract, predicates, mirrors, fsm, abs_init, abs_trans);
    // Made once the temporary layer left the encoding: the FSM's variable cubes are the model's.
    return abstraction_bddfsm_from_bdd(abstract, abs_init.bdd, abs_trans.bdd,
                                       JusticeList_create(dd), CompassionList_create(dd));
}

bdd_ptr Abstraction_Hybrid_bdd_from_expr(BrannocEnv_ptr concrete, BrannocEnv_ptr abstract,
                                         BiMap_ptr predicates, NodeList_ptr mirrors,
                                         node_ptr expr, const void* options) {
    (void)concrete;
    (void)abstract;
    (void)predicates;
    (void)mirrors;
    (void)expr;
    (void)options;
    return nullptr;
}
