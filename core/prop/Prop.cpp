/*
 * Implements the property object, which carries a formula with its kind, check status, number,
 * trace and model machines from parsing through checking to printing. A property is built from
 * text or from a tree; prop_verify then hands it, by kind and for PSL by fragment, to the matching
 * checker. Calls such as Prop_verify and Prop_print go through function slots that prop_init
 * fills. Converted forms of the formula are kept next to the formula they came from and computed
 * again when the expression is a different node. A check runs only while the status is
 * Prop_Unchecked.
 */
#include "core/prop/Prop_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/compile_util.h"
#include "core/dd/dd.h"
#include "core/dd/dd_held.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/ltl/ltl.h"
#include "core/mc/mc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/parser/parser.h"
#include "core/parser/psl/psl_conv.h"
#include "core/parser/psl/psl_node.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/output_stream.h"
#include "core/utils/parser_line.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/utils.h"
#include "core/wff/rewrite/wff_rewrite.h"
#include "core/wff/wff.h"
#include "quarl/mm.h"
#include "quarl/util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The cast is unchecked, so T must be the type that was stored under the key.
template <typename T> T env_value(BrannocEnv_ptr env, const char* key) {
    return (T)BrannocEnv_get_value(env, key);
}

BrannocEnv_ptr environment(const Prop_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self));
}

MasterPrinter_ptr wff_printer(BrannocEnv_ptr env) {
    return env_value<MasterPrinter_ptr>(env, ENV_WFF_PRINTER);
}

StreamMgr_ptr streams(BrannocEnv_ptr env) {
    return env_value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER);
}

// Runs through the finalize slot when Prop_destroy is called. What the property holds is released
// first, then its own memory, which Prop_create took from MMalloc.
void prop_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = PROP(object);
    prop_deinit(self);
    MMfree(self);
}

// The printed text of a node, owned by the caller.
std::string node_text(BrannocEnv_ptr env, node_ptr node) {
    char* text = sprint_node(wff_printer(env), node);
    std::string result = text != nullptr ? text : "";
    MMfree(text);
    return result;
}

// What a printing function writes to a stream, as a text.
template <typename Print> std::string printed(Print print) {
    // Lets code that can only write to a stream yield a string, which prop_print_db_xml needs in
    // order to edit the text before output.
    char* buffer = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&buffer, &size);
    if (file == nullptr) {
        error_unreachable_code();
    }
    OStream_ptr stream = OStream_create(file);
    print(stream);
    OStream_flush(stream);
    OStream_destroy_safe(stream);
    // open_memstream makes buffer and size valid at a flush or a close, so the text is copied only
    // after this point. The buffer comes from the C library and therefore goes back through free,
    // not MMfree.
    std::fclose(file);
    std::string result(buffer, size);
    std::free(buffer);
    return result;
}

// A CDATA section cannot hold "]]>": the section ends after "]]" and a new one starts with ">".
std::string cdata_safe(const std::string& text) {
    std::string result;
    size_t start = 0;
    // With "a]]>b" the match is at 1: "a]]" is copied, the section is closed and reopened, and
    // start becomes 3, so the remaining ">b" opens the new section. A reader that joins the
    // sections gets the original text back.
    for (size_t at = text.find("]]>"); at != std::string::npos; at = text.find("]]>", start)) {
        result.append(text, start, at + 2 - start);
        result += "]]><![CDATA[";
        start = at + 2;
    }
    result.append(text, start, std::string::npos);
    return result;
}

// Runs a reader under an error handler: 0 and the tree when it accepted the text.
template <typename Read> int guarded_read(BrannocEnv_ptr env, Read read) {
    // A BrannocError raised by the reader ends here as status 1, so a rejected text is an ordinary
    // result for the caller. Other exceptions pass through.
    auto errors = env_value<ErrorMgr_ptr>(env, ENV_ERROR_MANAGER);
    int status = 1;
    ErrorMgr_new_long_jmp(errors);
    try {
        status = read();
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
        status = 1;
    }
    return status;
}

} // namespace

// Life cycle.

void prop_init(Prop_ptr self, BrannocEnv_ptr env) {
    // Gives every field a defined value, since the memory from MMalloc is not cleared. The index
    // is 0 and the status Prop_NoStatus, so a new property is not yet ready for prop_verify.
    env_object_init(ENV_OBJECT(self), env);
    self->index = 0;
    self->prop = nullptr;
    self->name = nullptr;
    self->cone = Set_MakeEmpty();
    self->type = Prop_NoType;
    self->status = Prop_NoStatus;
    self->number = PROP_NUMBER_UNCHECKED;
    self->trace = 0;
    self->scalar_fsm = nullptr;
    self->bool_fsm = nullptr;
    self->bdd_fsm = nullptr;
    self->be_fsm = nullptr;
    // Each null source marks the form beside it as not yet computed.
    self->core_source = nullptr;
    self->core = nullptr;
    self->coi_source = nullptr;
    self->coi_core = nullptr;
    self->expansion_source = nullptr;
    self->expansion = nullptr;
    self->psl_ltl_source = nullptr;

    OBJECT(self)->finalize = prop_finalize;
    self->get_expr = prop_get_expr;
    self->get_type_as_string = prop_get_type_as_string;
    self->print = prop_print;
    self->print_truncated = prop_print_truncated;
    self->print_db_tabular = prop_print_db_tabular;
    self->print_db_xml = prop_print_db_xml;
    self->verify = prop_verify;
    self->convert_to_invar = prop_convert_to_invar;
    self->set_environment_fsms = prop_set_environment_fsms;
}

// The machines and the cone belong to the property and are released here. The formula, the name
// and the remembered forms are shared nodes and are left alone.
void prop_deinit(Prop_ptr self) {
    if (self->be_fsm != nullptr) {
        BeFsm_destroy(self->be_fsm);
    }
    if (self->bdd_fsm != nullptr) {
        BddFsm_destroy(self->bdd_fsm);
    }
    if (self->bool_fsm != nullptr) {
        BoolSexpFsm_destroy(self->bool_fsm);
    }
    if (self->scalar_fsm != nullptr) {
        SexpFsm_destroy(self->scalar_fsm);
    }
    Set_ReleaseSet(self->cone);
    env_object_deinit(ENV_OBJECT(self));
}

Prop_ptr Prop_create(BrannocEnv_ptr env) {
    auto self = (Prop_ptr)MMalloc(sizeof(Prop_TAG));
    prop_init(self, env);
    return self;
}

// Index -1 marks a property without a number of its own, which Prop_print takes into account. The
// status is Prop_Unchecked at once, so the result can go straight to prop_verify.
Prop_ptr Prop_create_partial(BrannocEnv_ptr env, node_ptr formula, PropType type) {
    Prop_ptr self = Prop_create(env);
    self->index = -1;
    self->status = Prop_Unchecked;
    self->prop = formula;
    self->type = type;
    return self;
}

// Each list entry gets a new property, even if the same formula occurs twice. An empty list gives
// an empty set.
Set_t Prop_set_from_formula_list(BrannocEnv_ptr env, node_ptr list, PropType type) {
    Set_t result = Set_MakeEmpty();
    for (; list != nullptr; list = cdr(list)) {
        result = Set_AddMember(result, (Set_Element_t)Prop_create_partial(env, car(list), type));
    }
    return result;
}

// The result keeps index 0 and Prop_NoStatus from prop_init. Its status must be set to
// Prop_Unchecked before a check, or prop_verify returns without doing anything. A text that does
// not parse gives null after a message.
Prop_ptr Prop_create_from_string(BrannocEnv_ptr env, const char* text, PropType type) {
    StreamMgr_ptr out = streams(env);
    switch (type) {
    case Prop_NoType:
        StreamMgr_print_error(out, "Required to parse a property of unknonw type.\n");
        StreamMgr_flush_streams(out);
        error_unreachable_code();
    // This kind and Prop_NoType name no grammar to parse with, so asking for them is a programming
    // error and ends the call. The streams are flushed first so that the message gets out.
    case Prop_CompId:
        StreamMgr_print_error(out, "Required to parse a property of Prop_CompId. Use "
                                   "PropDb_prop_parse_name instead\n");
        StreamMgr_flush_streams(out);
        error_unreachable_code();
    case Prop_Ctl:
    case Prop_Ltl:
    case Prop_Psl:
    case Prop_Invar:
    case Prop_Compute:
        break;
    default:
        StreamMgr_print_error(out, "Required to parse a property of unsupported type.\n");
        return nullptr;
    }
    node_ptr formula = nullptr;
    if (!prop_parse_formula(env, text, type, &formula)) {
        StreamMgr_print_error(out, "Parsing error: expected an \"%s\" expression.\n",
                              PropType_to_string(type));
        return nullptr;
    }
    Prop_ptr self = Prop_create(env);
    self->prop = formula;
    self->type = type;
    return self;
}

// Writes the formula only on success; on false the caller's variable is unchanged. A reader that
// returns 0 but yields no tree counts as a failure too.
bool prop_parse_formula(BrannocEnv_ptr env, const char* text, PropType type, node_ptr* formula) {
    const char* argv[2] = {nullptr, text};
    node_ptr tree = nullptr;
    int status;
    if (type == Prop_Psl) {
        status =
            guarded_read(env, [&] { return Parser_read_psl_from_string(env, 2, argv, &tree); });
        if (status == 0 && tree != nullptr) {
            auto nodes = env_value<NodeMgr_ptr>(env, ENV_NODE_MGR);
            // A PSL result always leaves here wrapped in a context, with a null one if the text
            // named none, so later code can split it the same way each time.
            if (node_get_type(tree) == CONTEXT) {
                node_ptr context = CompileFlatten_concat_contexts(env, nullptr, car(tree));
                tree = PslNode_new_context(nodes, context, cdr(tree));
            } else {
                tree = PslNode_new_context(nodes, nullptr, tree);
            }
        }
    } else {
        // The other kinds are read as a command: the text is placed between the keyword of its
        // kind and a closing semicolon.
        argv[0] = "";
        status = guarded_read(env, [&] {
            return Parser_ReadCmdFromString(env, 2, argv, PropType_to_parsing_string(type), ";\n",
                                            &tree);
        });
        if (status == 0 && tree != nullptr) {
            // The tree is the whole command; the formula is its left child.
            tree = car(tree);
        }
    }
    if (status != 0 || tree == nullptr) {
        return false;
    }
    *formula = tree;
    return true;
}

Prop_ptr Prop_copy(const Prop_ptr self) {
    Prop_ptr copy = Prop_create(environment(self));
    copy->index = self->index;
    copy->prop = self->prop;
    // Both hold a share of one frozen set.
    copy->cone = Set_Copy(Set_Freeze(self->cone));
    copy->type = self->type;
    copy->status = self->status;
    copy->number = self->number;
    copy->trace = self->trace;
    copy->name = self->name;
    // The remembered forms stay valid in the copy because they are keyed by the address of the
    // formula, and the copy shares that same node.
    copy->core_source = self->core_source;
    copy->core = self->core;
    copy->coi_source = self->coi_source;
    copy->coi_core = self->coi_core;
    copy->expansion_source = self->expansion_source;
    copy->expansion = self->expansion;
    copy->psl_ltl_source = self->psl_ltl_source;
    // Every property destroys its machines in prop_deinit, so the copy goes through the setters
    // and does not take over the pointers directly.
    if (self->scalar_fsm != nullptr) {
        prop_set_scalar_sexp_fsm(copy, self->scalar_fsm, true);
    }
    if (self->bool_fsm != nullptr) {
        prop_set_bool_sexp_fsm(copy, self->bool_fsm, true);
    }
    if (self->bdd_fsm != nullptr) {
        prop_set_bdd_fsm(copy, self->bdd_fsm, true);
    }
    if (self->be_fsm != nullptr) {
        prop_set_be_fsm(copy, self->be_fsm, true);
    }
    OBJECT(copy)->finalize = OBJECT(self)->finalize;
    copy->get_expr = self->get_expr;
    copy->get_type_as_string = self->get_type_as_string;
    copy->print = self->print;
    copy->print_truncated = self->print_truncated;
    copy->print_db_tabular = self->print_db_tabular;
    copy->print_db_xml = self->print_db_xml;
    copy->verify = self->verify;
    copy->set_environment_fsms = self->set_environment_fsms;
    return copy;
}

void Prop_destroy(Prop_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

// Accessors.

BrannocEnv_ptr Prop_get_environment(const Prop_ptr self) {
    return environment(self);
}

int Prop_get_index(const Prop_ptr self) {
    return self->index;
}

void Prop_set_index(Prop_ptr self, int index) {
    self->index = index;
}

node_ptr Prop_get_name(const Prop_ptr self) {
    return self->name;
}

void Prop_set_name(Prop_ptr self, node_ptr name) {
    self->name = name;
}

// The text is newly allocated and the caller frees it with MMfree.
char* Prop_get_name_as_string(const Prop_ptr self) {
    return sprint_node(wff_printer(environment(self)), self->name);
}

Prop_Status Prop_get_status(const Prop_ptr self) {
    return self->status;
}

void Prop_set_status(Prop_ptr self, Prop_Status status) {
    self->status = status;
}

int Prop_get_number(const Prop_ptr self) {
    return self->number;
}

void Prop_set_number(Prop_ptr self, int number) {
    self->number = number;
}

// Stores a marker instead of a count. Prop_get_number_as_string turns the markers into words, so
// test for them before using the number in arithmetic.
void Prop_set_number_infinite(Prop_ptr self) {
    self->number = PROP_NUMBER_INFINITE;
}

void Prop_set_number_undefined(Prop_ptr self) {
    self->number = PROP_NUMBER_UNDEFINED;
}

int Prop_get_trace(const Prop_ptr self) {
    return self->trace;
}

void Prop_set_trace(Prop_ptr self, int trace) {
    self->trace = trace;
}

PropType Prop_get_type(const Prop_ptr self) {
    return self->type;
}

// The set is still the property's: the caller must not release it.
Set_t Prop_get_cone(const Prop_ptr self) {
    return self->cone;
}

// The cone handed over is the property's; a frozen cone handed over again is one more share of
// the cone the property holds.
void Prop_set_cone(Prop_ptr self, Set_t cone) {
    // Setting the same unfrozen cone again must not release it, as the property goes on using it.
    // In the other cases the old share is given up before the new one is stored.
    if (self->cone != cone || Set_IsFrozen(cone)) {
        Set_ReleaseSet(self->cone);
    }
    self->cone = cone;
}

// Formula forms.

node_ptr Prop_get_expr(const Prop_ptr self) {
    return self->get_expr(self);
}

// The core forms are shared nodes, so a form computed once stands for as long as the expression.
node_ptr Prop_get_expr_core(const Prop_ptr self) {
    BrannocEnv_ptr env = environment(self);
    node_ptr formula = Prop_get_expr(self);
    // A null formula is never taken as a hit, since core_source is also null before the first
    // computation.
    if (formula != nullptr && formula == self->core_source) {
        return self->core;
    }
    node_ptr core = formula;
    // PSL is turned into the core language first, because the two steps after it work on that
    // form.
    if (self->type == Prop_Psl) {
        core = PslNode_convert_psl_to_core(env, core);
    }
    core = Compile_pop_distrib_ops(env, Compile_remove_ltl_bop(env, core));
    self->core_source = formula;
    self->core = core;
    return core;
}

// The core form keeps its context node. Flattening wants the formula and the context apart, so
// they are split here; a core form without a context is returned as it is.
node_ptr Prop_get_flattened_expr(const Prop_ptr self, SymbTable_ptr symb_table) {
    node_ptr core = Prop_get_expr_core(self);
    if (core != nullptr && node_get_type(core) == CONTEXT) {
        return Compile_FlattenSexp(symb_table, cdr(core), car(core));
    }
    return core;
}

node_ptr Prop_get_expr_core_for_coi(const Prop_ptr self) {
    BrannocEnv_ptr env = environment(self);
    node_ptr formula = Prop_get_expr(self);
    // Works like the memory in Prop_get_expr_core but with its own pair of fields, since the two
    // forms can differ for the same formula.
    if (formula != nullptr && formula == self->coi_source) {
        return self->coi_core;
    }
    node_ptr core = formula;
    if (self->type == Prop_Psl) {
        // PSL only has its forall replicators expanded here and is not converted to the core
        // language.
        core = prop_get_psl_expansion(self);
    }
    core = Compile_pop_distrib_ops(env, core);
    self->coi_source = formula;
    self->coi_core = core;
    return core;
}

// Texts.

char* Prop_get_text(const Prop_ptr self) {
    node_ptr formula = Prop_get_expr(self);
    // The context is left out of this text; Prop_get_context_text supplies it separately.
    if (formula != nullptr && node_get_type(formula) == CONTEXT) {
        formula = cdr(formula);
    }
    return sprint_node(wff_printer(environment(self)), formula);
}

// "Main" is returned both for a formula without a context node and for one whose context is null.
// It is copied, so the caller frees the result in either case.
char* Prop_get_context_text(const Prop_ptr self) {
    node_ptr formula = Prop_get_expr(self);
    if (formula != nullptr && node_get_type(formula) == CONTEXT && car(formula) != nullptr) {
        return sprint_node(wff_printer(environment(self)), car(formula));
    }
    return util_strsav("Main");
}

const char* Prop_get_type_as_string(const Prop_ptr self) {
    return self->get_type_as_string(self);
}

// The texts are constants and must not be freed, unlike those of Prop_get_number_as_string. A
// status outside the enumeration ends in the unreachable-code error.
const char* Prop_get_status_as_string(const Prop_ptr self) {
    switch (self->status) {
    case Prop_NoStatus:
        return "NoStatus";
    case Prop_Unchecked:
        return "Unchecked";
    case Prop_True:
        return "True";
    case Prop_False:
        return "False";
    case Prop_Number:
        return "Number";
    }
    error_unreachable_code();
}

char* Prop_get_number_as_string(const Prop_ptr self) {
    switch (self->number) {
    case PROP_NUMBER_UNCHECKED:
        return util_strsav("Unchecked");
    case PROP_NUMBER_INFINITE:
        return util_strsav("Infinite");
    case PROP_NUMBER_UNDEFINED:
        return util_strsav("Undefined");
    default:
        break;
    }
    // A 32-bit number needs at most 11 characters, as in -2147483648, plus the terminator, so 16
    // bytes are enough.
    char buffer[16];
    int written = std::snprintf(buffer, sizeof(buffer), "%d", self->number);
    SNPRINTF_CHECK(written, sizeof(buffer));
    return util_strsav(buffer);
}

// Kinds.

int Prop_check_type(const Prop_ptr self, PropType expected) {
    // The result is an error code, not a truth value: 0 when the kind matches, 1 after a message
    // when it does not.
    if (self->type == expected) {
        return 0;
    }
    StreamMgr_ptr out = streams(environment(self));
    // An expected kind outside the enumeration has no name to print, so the other message shows
    // its number.
    if (expected >= Prop_NoType && expected <= Prop_CompId) {
        StreamMgr_print_error(out,
                              "Error: specified property type is %s, but type %s was expected.\n",
                              Prop_get_type_as_string(self), PropType_to_string(expected));
    } else {
        StreamMgr_print_error(
            out, "Error: specified property type is %s, but a different type (%d) was expected.\n",
            Prop_get_type_as_string(self), (int)expected);
    }
    return 1;
}

node_ptr prop_get_psl_expansion(const Prop_ptr self) {
    node_ptr formula = Prop_get_expr(self);
    // Expands the forall replicators once per formula. Prop_is_psl_ltl, Prop_is_psl_obe and the
    // cone-of-influence form all start from this result. A null formula is passed on every time,
    // as it cannot serve as a key.
    if (formula == nullptr || formula != self->expansion_source) {
        self->expansion = PslNode_remove_forall_replicators(environment(self), formula);
        self->expansion_source = formula;
    }
    return self->expansion;
}

// Records, without checking, that the current formula is in the LTL fragment. Prop_is_psl_ltl then
// answers true at once until the expression becomes another node.
void prop_set_psl_ltl(Prop_ptr self) {
    self->psl_ltl_source = Prop_get_expr(self);
}

bool Prop_is_psl_ltl(const Prop_ptr self) {
    if (self->type != Prop_Psl) {
        return false;
    }
    node_ptr formula = Prop_get_expr(self);
    // Only a positive answer is remembered. A refused formula is walked again on each call, and
    // PslNode_is_handled_psl may print its report again.
    if (formula != nullptr && formula == self->psl_ltl_source) {
        return true;
    }
    if (!PslNode_is_handled_psl(environment(self), prop_get_psl_expansion(self))) {
        return false;
    }
    self->psl_ltl_source = formula;
    return true;
}

// Nothing is remembered here and nothing is printed. A kind other than PSL gives false.
bool Prop_is_psl_obe(const Prop_ptr self) {
    if (self->type != Prop_Psl) {
        return false;
    }
    return PslNode_is_obe(prop_get_psl_expansion(self));
}

bool Prop_needs_rewriting(SymbTable_ptr symb_table, const Prop_ptr self) {
    // A PSL property in the LTL fragment is checked as its LTL form, inputs and all.
    if (self->type == Prop_Psl && !Prop_is_psl_ltl(self)) {
        return false;
    }
    node_ptr core = Prop_get_expr_core(self);
    // The rewriting test takes the formula and its context as separate arguments, so a context
    // node is split; otherwise the context is null.
    if (core != nullptr && node_get_type(core) == CONTEXT) {
        return Wff_Rewrite_is_rewriting_needed(symb_table, cdr(core), car(core));
    }
    return Wff_Rewrite_is_rewriting_needed(symb_table, core, nullptr);
}

bool Prop_invariant_reads_transitions(const Prop_ptr self, BddEnc_ptr enc) {
    // A formula that needs no rewriting is answered here, before any diagram is built.
    if (!Prop_needs_rewriting(BaseEnc_get_symb_table(BASE_ENC(enc)), self)) {
        return false;
    }
    // Over the legal values of the variables only: the codes no value has do not count.
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    DdHeld legal(dd, BddEnc_get_state_frozen_input_vars_mask_bdd(enc));
    DdHeld states(dd, BddEnc_get_state_frozen_vars_mask_bdd(enc));
    DdHeld next_states(dd, BddEnc_state_var_to_next_state_var(enc, states.get()));
    // The mask covers current state, frozen and input variables; the next-state variables need one
    // too. It is obtained by shifting the state mask and joined in, so the comparison below
    // ignores illegal codes on both sides of a step.
    legal.reset(bdd_and(dd, legal.get(), next_states.get()));
    DdHeld formula(dd, BddEnc_expr_to_bdd(enc, Prop_get_expr_core(self), nullptr));
    formula.reset(bdd_and(dd, formula.get(), legal.get()));
    DdHeld inputs(dd, BddEnc_get_input_vars_cube(enc));
    DdHeld next(dd, BddEnc_get_next_state_vars_cube(enc));
    DdHeld cube(dd, bdd_and(dd, inputs.get(), next.get()));
    // Quantifies away the inputs and the next-state variables. For s & i with a state variable s
    // and an input i this leaves s, which differs from s & i, so the result is true. For s & (i |
    // !i) it leaves s again, but that equals the formula, so the result is false although i is
    // written there.
    DdHeld states_only(dd, bdd_forsome(dd, formula.get(), cube.get()));
    // Quantifying also dropped the limits on inputs and next states. They are put back, otherwise
    // the two diagrams would differ for that reason alone.
    states_only.reset(bdd_and(dd, states_only.get(), legal.get()));
    // Decision diagrams in one manager are canonical, so comparing the pointers compares the
    // functions.
    return states_only.get() != formula.get();
}

// Printing.

void Prop_print(const Prop_ptr self, OStream_ptr stream, PropDb_PrintMethod method) {
    // Each method falls back on the next when its data is missing: a property without a name
    // prints its index, and one with index -1, as Prop_create_partial makes, prints its shortened
    // formula.
    switch (method) {
    case PROPDB_PRINT_METHOD_FORMULA:
        self->print(self, stream);
        return;
    case PROPDB_PRINT_METHOD_NAME:
        if (self->name != nullptr) {
            OStream_nprintf(stream, wff_printer(environment(self)), "'%N'", self->name);
            return;
        }
        [[fallthrough]];
    case PROPDB_PRINT_METHOD_INDEX:
        if (self->index != -1) {
            OStream_printf(stream, "[%d] ", self->index);
            return;
        }
        [[fallthrough]];
    case PROPDB_PRINT_METHOD_TRUNCATED:
        self->print_truncated(self, stream);
        return;
    }
    error_unreachable_code();
}

void Prop_print_db(const Prop_ptr self, OStream_ptr stream, PropDb_PrintFmt format) {
    switch (format) {
    case PROPDB_PRINT_FMT_TABULAR:
        self->print_db_tabular(self, stream);
        return;
    case PROPDB_PRINT_FMT_XML:
        self->print_db_xml(self, stream);
        return;
    }
    ErrorMgr_internal_error(env_value<ErrorMgr_ptr>(environment(self), ENV_ERROR_MANAGER),
                            "Unsupported print format");
}

// Verification and conversion.

void Prop_verify(Prop_ptr self) {
    self->verify(self);
}

// Null means that the property has no invariant form. Otherwise the result is a new property and
// self is unchanged.
Prop_ptr Prop_convert_to_invar(Prop_ptr self) {
    return self->convert_to_invar(self);
}

// The slots of Prop.

node_ptr prop_get_expr(const Prop_ptr self) {
    return self->prop;
}

const char* prop_get_type_as_string(const Prop_ptr self) {
    return PropType_to_string(self->type);
}

void prop_print(const Prop_ptr self, OStream_ptr stream) {
    MasterPrinter_ptr printer = wff_printer(environment(self));
    node_ptr formula = Prop_get_expr(self);
    // A formula p under a context m prints as "p IN m". A null context leaves just the formula
    // with its trailing space.
    if (formula != nullptr && node_get_type(formula) == CONTEXT) {
        OStream_nprintf(stream, printer, "%N ", cdr(formula));
        if (car(formula) != nullptr) {
            OStream_nprintf(stream, printer, "IN %N", car(formula));
        }
        return;
    }
    OStream_nprintf(stream, printer, "%N ", formula);
}

void prop_print_truncated(const Prop_ptr self, OStream_ptr stream) {
    enum { TRUNCATED_LENGTH = 40 };
    BrannocEnv_ptr env = environment(self);
    node_ptr formula = Prop_get_expr(self);
    node_ptr context = nullptr;
    if (formula != nullptr && node_get_type(formula) == CONTEXT) {
        context = car(formula);
        formula = cdr(formula);
    }
    std::string text = node_text(env, formula);
    // A text of exactly 40 characters is printed whole. One of 41 is cut to its first 40 and gains
    // the 6 characters of the marker, so it comes out longer than it was.
    if (text.size() > TRUNCATED_LENGTH) {
        text = text.substr(0, TRUNCATED_LENGTH) + " [...]";
    }
    OStream_printf(stream, "%s", text.c_str());
    if (context != nullptr) {
        OStream_nprintf(stream, wff_printer(env), "IN %N", context);
    }
}

void prop_print_db_tabular(const Prop_ptr self, OStream_ptr stream) {
    MasterPrinter_ptr printer = wff_printer(environment(self));
    // The index is padded with zeros to three digits: 7 prints as 007, while 1234 is not cut.
    OStream_printf(stream, "%.3d :", self->index);
    prop_print(self, stream);
    OStream_printf(stream, "\n");
    OStream_printf(stream, "  [%-15s", Prop_get_type_as_string(self));
    // A compute property has a number as its result, so that takes the place of the status in this
    // column.
    if (self->type == Prop_Compute) {
        char* number = Prop_get_number_as_string(self);
        OStream_printf(stream, "%-15s", number);
        MMfree(number);
    } else {
        OStream_printf(stream, "%-15s", Prop_get_status_as_string(self));
    }
    if (self->trace != 0) {
        OStream_printf(stream, "%-7d", self->trace);
    } else {
        // Four spaces after N/A make 7 characters, the width used for a trace number, which keeps
        // the columns in line.
        OStream_printf(stream, "N/A    ");
    }
    if (self->name != nullptr) {
        OStream_nprintf(stream, printer, "%N", self->name);
    } else {
        OStream_printf(stream, "N/A");
    }
    OStream_printf(stream, "]\n");
}

void prop_print_db_xml(const Prop_ptr self, OStream_ptr stream) {
    BrannocEnv_ptr env = environment(self);
    const char* status = nullptr;
    // These names belong to the XML output and differ from those of Prop_get_status_as_string:
    // Prop_NoStatus is UNKNOWN here and NoStatus there. Changing one list does not change the
    // other.
    switch (self->status) {
    case Prop_NoStatus:
        status = "UNKNOWN";
        break;
    case Prop_Unchecked:
        status = "UNCHECKED";
        break;
    case Prop_True:
        status = "TRUE";
        break;
    case Prop_False:
        status = "FALSE";
        break;
    case Prop_Number:
        status = "NUMBER";
        break;
    default:
        error_unreachable_code();
    }
    FILE* file = OStream_get_stream(stream);
    OStream_printf(stream, "  <property>\n");
    OStream_printf(stream, "    <name>");
    if (self->name != nullptr) {
        std::string name = node_text(env, self->name);
        // The escaping function writes to the file directly, past the output stream. Without the
        // flush, text still held by the stream could come out after the name.
        OStream_flush(stream);
        Utils_str_escape_xml_file(name.c_str(), file);
    }
    OStream_printf(stream, "</name>\n");
    OStream_printf(stream, "    <index>%d</index>\n", self->index);
    // The formula is first captured as text, so that a "]]>" inside it can be split before it
    // enters the CDATA section.
    std::string formula =
        printed([self](OStream_ptr text) { Prop_print(self, text, PROPDB_PRINT_METHOD_FORMULA); });
    OStream_printf(stream, "    <formula><![CDATA[\n");
    OStream_printf(stream, "%s", cdata_safe(formula).c_str());
    OStream_printf(stream, "\n]]>\n");
    OStream_printf(stream, "</formula>\n");
    OStream_printf(stream, "    <type>");
    // Flushed for the same reason as before the name: the next call writes straight to the file.
    OStream_flush(stream);
    Utils_str_escape_xml_file(Prop_get_type_as_string(self), file);
    OStream_printf(stream, "</type>\n");
    OStream_printf(stream, "    <status>%s</status>\n", status);
    OStream_printf(stream, "    <bound>-1</bound>\n");
    OStream_printf(stream, "    <trace>%d</trace>\n", self->trace);
    OStream_printf(stream, " </property>\n\n");
}

// The line of the property in the model, that of its formula under the context; 0 when unknown.
int prop_line(const Prop_ptr self) {
    // Uses the stored formula and not the get_expr slot. A context node is skipped, because the
    // line wanted is that of the formula itself.
    node_ptr formula = self->prop;
    if (formula != nullptr && node_get_type(formula) == CONTEXT) {
        formula = cdr(formula);
    }
    return formula != nullptr ? node_get_lineno(formula) : 0;
}

void prop_verify(Prop_ptr self) {
    // A property that already has a result, or was never marked as ready, is left alone without a
    // message.
    if (self->status != Prop_Unchecked) {
        return;
    }
    // What the check builds and reports without a line of its own belongs to the property's.
    const int line = prop_line(self);
    // With an unknown line (0) the scope keeps the parser's current line instead of setting a
    // meaningless one.
    ParserLineScope line_scope(line > 0 ? line : EntryPoints_get_yylineno());
    BrannocEnv_ptr env = environment(self);
    auto opts = env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER);
    bool as_ctl = false;
    switch (self->type) {
    case Prop_Ltl:
        Ltl_CheckLtlSpec(env, self);
        return;
    case Prop_Psl:
        // The LTL fragment is tried first, so a PSL property without temporal operators, which
        // fits both fragments, goes to the LTL check.
        if (Prop_is_psl_ltl(self)) {
            Ltl_CheckLtlSpec(env, self);
            return;
        }
        // PSL outside both fragments is reported as an unsupported feature. What passes is checked
        // as CTL.
        if (!Prop_is_psl_obe(self)) {
            ErrorMgr_error_psl_not_supported_feature(
                env_value<ErrorMgr_ptr>(env, ENV_ERROR_MANAGER));
        }
        as_ctl = true;
        break;
    case Prop_Ctl:
        as_ctl = true;
        break;
    case Prop_Invar:
        Mc_CheckInvar(env, self);
        return;
    case Prop_Compute:
        Mc_CheckCompute(env, self);
        return;
    default:
        error_unreachable_code();
    }
    if (as_ctl) {
        // The AG-only check is used only together with forward search. If that option is off, a
        // warning is given and the ordinary CTL check does the work.
        if (opt_ag_only(opts)) {
            if (opt_forward_search(opts)) {
                Mc_CheckAGOnlySpec(env, self);
            } else {
                ErrorMgr_warning_ag_only_without_reachables(
                    env_value<ErrorMgr_ptr>(env, ENV_ERROR_MANAGER));
                Mc_CheckCTLSpec(env, self);
            }
        } else {
            Mc_CheckCTLSpec(env, self);
        }
    }
}

Prop_ptr prop_convert_to_invar(Prop_ptr self) {
    // An invariant states that p holds in every reachable state, which is what AG p says in CTL
    // and G p in LTL. Only these two shapes are converted; PSL, compute and invariant properties
    // give null.
    int wanted;
    switch (self->type) {
    case Prop_Ctl:
        wanted = AG;
        break;
    case Prop_Ltl:
        wanted = G;
        break;
    case Prop_Psl:
    case Prop_Invar:
    case Prop_Compute:
        return nullptr;
    default:
        error_unreachable_code();
    }
    node_ptr formula = Prop_get_expr(self);
    // The operator must be the outermost one directly under a context node: AG p qualifies, while
    // AG p & AG q has AND on top and gives null.
    if (formula == nullptr || node_get_type(formula) != CONTEXT || cdr(formula) == nullptr ||
        node_get_type(cdr(formula)) != wanted) {
        return nullptr;
    }
    BrannocEnv_ptr env = environment(self);
    node_ptr context = car(formula);
    node_ptr body = car(cdr(formula));
    // The body must be propositional; a nested temporal operator, as in G F p, cannot be stated as
    // an invariant.
    if (!Wff_is_propositional(env_value<SymbTable_ptr>(env, ENV_SYMB_TABLE), body, context, true)) {
        return nullptr;
    }
    auto nodes = env_value<NodeMgr_ptr>(env, ENV_NODE_MGR);
    // Only the context and the body carry over. The new property has index -1, no name and the
    // status Prop_Unchecked.
    return Prop_create_partial(env, NodeMgr_find_node(nodes, CONTEXT, context, body), Prop_Invar);
}
