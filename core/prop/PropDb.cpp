/*
 * Keeps the properties of a model-checking session in one growing array, looks them up by
 * position, and owns them until the database is cleaned or destroyed. A formula, given as text or
 * as a node, is turned into a property, checked for type and operators, and then appended;
 * printing and verification walk the same array. Verification runs either in array order or by
 * growing cone of influence, for which temporary lists of property and cone pairs are built.
 * Creation and full verification go through function slots that prop_db_init fills, so it must run
 * before other calls. Errors travel as BrannocError exceptions, so code that holds a property or a
 * set has to release it before they pass.
 */
#include "core/prop/PropDb_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/cmp_struct.h"
#include "core/compile/compile_check.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/dependency/FormulaDependency.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/node/node.h"
#include "core/opt/opt.h"
#include "core/parser/parser.h"
#include "core/parser/psl/psl_conv.h"
#include "core/parser/psl/psl_node.h"
#include "core/prop/Prop_private.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/output_stream.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/tuple.h"
#include "quarl/mm.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

// The property list's namespace and the location of its schema.
#define PROP_DB_XML_NAMESPACE "urn:tarnwick:brannoc:properties"

namespace {

// The cast is unchecked: T must be the type that was stored in the environment under this key.
template <typename T> T env_value(const PropDb_ptr self, const char* key) {
    return (T)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(self)), key);
}

BrannocEnv_ptr environment(const PropDb_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self));
}

StreamMgr_ptr streams(const PropDb_ptr self) {
    return env_value<StreamMgr_ptr>(self, ENV_STREAM_MANAGER);
}

ErrorMgr_ptr errors(const PropDb_ptr self) {
    return env_value<ErrorMgr_ptr>(self, ENV_ERROR_MANAGER);
}

OptsHandler_ptr options(const PropDb_ptr self) {
    return env_value<OptsHandler_ptr>(self, ENV_OPTS_HANDLER);
}

Logger_ptr logger(const PropDb_ptr self) {
    return env_value<Logger_ptr>(self, ENV_LOGGER);
}

FlatHierarchy_ptr flat_hierarchy(const PropDb_ptr self) {
    return env_value<FlatHierarchy_ptr>(self, ENV_FLAT_HIERARCHY);
}

// A list of (property, cone) pairs ordered by cone size: the pairs still in it are freed with it
// on every way out, an error of a cone or of a check included.
class OrderedProperties {
public:
    // Takes over the list together with its pairs and their cone sets. The properties inside the
    // pairs are only referred to and stay with the database.
    explicit OrderedProperties(lsList list) : list_(list) {}
    ~OrderedProperties() {
        // The list is null after release(), when the caller has become the owner and nothing may
        // be freed here.
        if (list_ == nullptr) {
            return;
        }
        lsGeneric item;
        while (lsDelBegin(list_, &item) == LS_OK) {
            Set_ReleaseSet((Set_t)Pair_get_second((Pair_ptr)item));
            Pair_destroy((Pair_ptr)item);
        }
        lsDestroy(list_, nullptr);
    }
    // Copying is ruled out because two holders of the same list would free its pairs twice.
    OrderedProperties(const OrderedProperties&) = delete;
    OrderedProperties& operator=(const OrderedProperties&) = delete;

    // Lends the list for filling or draining; it still belongs to this object. A pair that is
    // removed from it is no longer freed by the destructor, so whoever removes it must free it.
    lsList get() const { return list_; }
    // Hands the list to the caller, who must then release each cone, destroy each pair and destroy
    // the list.
    lsList release() {
        lsList list = list_;
        list_ = nullptr;
        return list;
    }

private:
    lsList list_;
};

// Installed in the object's finalize slot by prop_db_init. The contents go first and the memory of
// the object last, since prop_db_deinit still reads its fields.
void prop_db_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = PROP_DB(object);
    prop_db_deinit(self);
    MMfree(self);
}

// The whole text as a decimal integer.
bool parse_int(const char* text, int* value) {
    // Empty text is refused here because strtol would report 0 for it with the end mark on the
    // terminating zero, which looks like a complete number.
    if (text == nullptr || *text == '\0') {
        return false;
    }
    char* end = nullptr;
    // strtol sets errno on overflow but does not reset it on success, so a value left by an
    // earlier call would make a good number fail.
    errno = 0;
    long parsed = std::strtol(text, &end, 10);
    // The end mark must stand on the terminating zero, so "12x" fails at the x. The limits matter
    // where long is wider than int: 3000000000 then fits the long but not the result. Leading
    // blanks and a sign are accepted, as strtol skips them.
    if (errno != 0 || *end != '\0' || parsed < INT_MIN || parsed > INT_MAX) {
        return false;
    }
    *value = (int)parsed;
    return true;
}

// The kind's message for a parse request of a kind that has no reader; false for readable kinds.
bool report_unparsable_kind(const PropDb_ptr self, PropType type) {
    switch (type) {
    case Prop_NoType:
        StreamMgr_print_error(streams(self), "Required to parse a property of unknonw type.\n");
        return true;
    case Prop_CompId:
        StreamMgr_print_error(streams(self), "Required to parse a property of Prop_CompId. Use "
                                             "PropDb_prop_parse_name instead\n");
        return true;
    case Prop_Ctl:
    case Prop_Ltl:
    case Prop_Psl:
    case Prop_Invar:
    case Prop_Compute:
        return false;
    }
    // Reached by a value outside the cases above, such as a number cast to PropType.
    StreamMgr_print_error(streams(self), "Required to parse a property of unsupported type.\n");
    return true;
}

// Runs the work under an error handler: false when an error ended it.
template <typename Work> bool guarded(const PropDb_ptr self, Work work) {
    ErrorMgr_ptr errmgr = errors(self);
    ErrorMgr_new_long_jmp(errmgr);
    try {
        work();
        ErrorMgr_cancel_long_jmp(errmgr);
    } catch (const BrannocError&) {
        return false;
    }
    return true;
}

// Prop_NoStatus and Prop_NoType act as wildcards, so passing both matches every property.
bool matches(Prop_ptr prop, Prop_Status status, PropType type) {
    return (status == Prop_NoStatus || Prop_get_status(prop) == status) &&
           (type == Prop_NoType || Prop_get_type(prop) == type);
}

} // namespace

// Life cycle.

void prop_db_init(PropDb_ptr self, BrannocEnv_ptr env) {
    // The base object is set up before the finalize slot is written, so that the slot is not
    // overwritten by the base initialisation.
    env_object_init(ENV_OBJECT(self), env);
    // The 1 is only the initial room of the array; it holds no element yet, so array_n gives 0 and
    // the first property gets index 0.
    self->prop_database = array_alloc(Prop_ptr, 1);
    self->print_fmt = PROPDB_PRINT_FMT_TABULAR;
    OBJECT(self)->finalize = prop_db_finalize;
    // Both slots start with the base behaviour; a subclass replaces them after calling this
    // function. The public functions PropDb_prop_create_and_add and PropDb_verify_all do nothing
    // but call through them.
    self->prop_create_and_add = prop_db_prop_create_and_add;
    self->verify_all = prop_db_verify_all;
}

// Undoes prop_db_init but leaves the memory of the object itself, which lets PropDb_clean reuse
// it. Every stored property is destroyed, so pointers obtained from lookups or property lists are
// dangling afterwards.
void prop_db_deinit(PropDb_ptr self) {
    for (int i = 0; i < array_n(self->prop_database); ++i) {
        Prop_destroy(array_fetch(Prop_ptr, self->prop_database, i));
    }
    array_free(self->prop_database);
    self->prop_database = nullptr;
    env_object_deinit(ENV_OBJECT(self));
}

PropDb_ptr PropDb_create(BrannocEnv_ptr env) {
    auto self = (PropDb_ptr)MMalloc(sizeof(PropDb_TAG));
    prop_db_init(self, env);
    return self;
}

void PropDb_destroy(PropDb_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

void PropDb_clean(PropDb_ptr self) {
    // The environment has to be read before prop_db_deinit takes the base object down, as
    // prop_db_init needs it again. Cleaning also puts the print format back to tabular.
    BrannocEnv_ptr env = environment(self);
    prop_db_deinit(self);
    prop_db_init(self, env);
}

// Adding.

int PropDb_add(PropDb_ptr self, Prop_ptr prop) {
    // An index of -1 means not yet numbered, and the property gets the position it is about to
    // take, so the size must be read before the insertion. With three properties stored, the new
    // one gets 3. An index set earlier is kept as it is.
    if (Prop_get_index(prop) == -1) {
        Prop_set_index(prop, PropDb_get_size(self));
    }
    int size = PropDb_get_size(self);
    array_insert_last(Prop_ptr, self->prop_database, prop);
    // 0 means that the array grew by exactly one; the caller keeps the property to dispose of when
    // the result is 1.
    return PropDb_get_size(self) == size + 1 ? 0 : 1;
}

int PropDb_prop_create_and_add(PropDb_ptr self, SymbTable_ptr symb_table, node_ptr formula,
                               PropType type) {
    return self->prop_create_and_add(self, symb_table, formula, type);
}

// Builds, checks and appends one property, giving its index, or -1 when it is ill typed or cannot
// be added. Other failed checks leave as an exception. Until PropDb_add succeeds this function is
// the only owner, so every failing way out destroys the property first.
int prop_db_prop_create_and_add(PropDb_ptr self, SymbTable_ptr symb_table, node_ptr formula,
                                PropType type) {
    BrannocEnv_ptr env = environment(self);
    OptsHandler_ptr opts = options(self);
    // The current size is the position the property will take if it is added. It is set on the
    // property right away, so that messages issued during the checks can name it.
    int index = PropDb_get_size(self);
    // Marks the formulas that must not read input variables: CTL and COMPUTE from the start, and
    // PSL once its expansion proves to be of the OBE kind.
    bool as_ctl = type == Prop_Ctl || type == Prop_Compute;
    bool checked = true;
    Prop_ptr prop = Prop_create_partial(env, formula, type);
    Prop_set_index(prop, index);
    if (type == Prop_Psl) {
        // The expansion ends through the error manager on a bad replicator.
        try {
            PslNode_ptr expanded = prop_get_psl_expansion(prop);
            // The expanded formula decides how a PSL property is treated: a handled one is marked
            // as LTL, an OBE one gets the input check of CTL, and for the rest a warning is given.
            if (PslNode_is_handled_psl(env, expanded)) {
                prop_set_psl_ltl(prop);
            } else if (PslNode_is_obe(expanded)) {
                as_ctl = true;
            } else {
                ErrorMgr_warning_psl_not_supported_feature(errors(self), formula, index);
                // An unsupported PSL property is still added to the database, but without the
                // type, next-operator and input checks below.
                checked = false;
            }
        } catch (const BrannocError&) {
            Prop_destroy(prop);
            throw;
        }
    }
    if (checked) {
        // The type check, and the printing of a property too deep to print, may end through the
        // error manager.
        bool well_typed = false;
        try {
            well_typed = TypeChecker_check_property(SymbTable_get_type_checker(symb_table), prop);
            if (!well_typed) {
                StreamMgr_print_error(streams(self), "ERROR: Property \"");
                Prop_print(prop, StreamMgr_get_error_ostream(streams(self)),
                           (PropDb_PrintMethod)get_prop_print_method(opts));
                // The \b steps back over the last character that Prop_print wrote, so that the
                // closing quote takes its place.
                StreamMgr_print_error(streams(self), "\b\" is not correct or not well typed.\n");
            }
        } catch (const BrannocError&) {
            Prop_destroy(prop);
            throw;
        }
        // An ill-typed formula is an ordinary failure, told by -1 after the message, while errors
        // raised inside the checker have already left through the catch above.
        if (!well_typed) {
            Prop_destroy(prop);
            return -1;
        }
        // The next-operator and input checks end through the error manager.
        try {
            bool has_input = false;
            node_ptr core = Prop_get_expr_core(prop);
            if (as_ctl) {
                if (opt_verbose_level_gt(opts, 5)) {
                    Logger_log(logger(self),
                               "Checking %s property (index %d) for input variables. \n",
                               Prop_get_type_as_string(prop), index);
                }
                Set_t dependencies = Formula_GetDependencies(symb_table, core, nullptr);
                // The result is only remembered here, so that the set can be released before the
                // error is raised. The next-operator checks run in between, hence a formula with
                // both problems is reported for its next operator.
                has_input =
                    SymbTable_list_contains_input_var(symb_table, Set_Set2List(dependencies));
                Set_ReleaseSet(dependencies);
            }
            // A CONTEXT node carries the scope in its car and the formula in its cdr. The checks
            // below take the two apart; a formula without such a node is checked with a null
            // context.
            node_ptr context = node_get_type(core) == CONTEXT ? car(core) : nullptr;
            node_ptr body = node_get_type(core) == CONTEXT ? cdr(core) : core;
            // LTL formulas and invariants pass true to the next-operator check and get a second
            // one for next applied to inputs. CTL, COMPUTE and PSL formulas pass false.
            if (type == Prop_Ltl || type == Prop_Invar) {
                Compile_check_next(symb_table, body, context, true);
                Compile_check_input_next(symb_table, body, context);
            } else {
                Compile_check_next(symb_table, body, context, false);
            }
            if (has_input) {
                ErrorMgr_error_property_contains_input_vars(errors(self), prop);
            }
        } catch (const BrannocError&) {
            Prop_destroy(prop);
            throw;
        }
    }
    const char* kind = PropType_to_string(type);
    if (opt_verbose_level_gt(opts, 3)) {
        Logger_log(logger(self), "Attempting to add %s property (index %d) to property list.\n",
                   kind, index);
    }
    if (PropDb_add(self, prop) != 0) {
        if (opt_verbose_level_gt(opts, 3)) {
            Logger_log(logger(self), "Failing to add %s property (index %d) to property list.\n",
                       kind, index);
        }
        Prop_destroy(prop);
        return -1;
    }
    if (opt_verbose_level_gt(opts, 3)) {
        Logger_log(logger(self), "%s property (index %d) successfully added to property list.\n",
                   kind, index);
    }
    return index;
}

// Each list element is a pair with the formula in its car and an optional name in its cdr. Filling
// stops at the first property that gives -1 and returns 1; the properties added before it stay in
// the database. Indices follow the order of the lists, so CTL properties come first and invariants
// last.
int PropDb_fill(PropDb_ptr self, SymbTable_ptr symb_table, node_ptr ctl, node_ptr compute,
                node_ptr ltl, node_ptr psl, node_ptr invar) {
    const node_ptr lists[] = {ctl, compute, ltl, psl, invar};
    const PropType types[] = {Prop_Ctl, Prop_Compute, Prop_Ltl, Prop_Psl, Prop_Invar};
    for (int k = 0; k < 5; ++k) {
        for (node_ptr list = lists[k]; list != nullptr; list = cdr(list)) {
            node_ptr pair = car(list);
            int index = PropDb_prop_create_and_add(self, symb_table, car(pair), types[k]);
            if (index == -1) {
                return 1;
            }
            if (cdr(pair) != nullptr) {
                Prop_set_name(PropDb_get_prop_at_index(self, index), cdr(pair));
            }
        }
    }
    return 0;
}

// Gives the index of the new property or -1 after a message. The name is attached only after a
// successful addition, and a null name leaves the property as it was created.
int PropDb_prop_parse_and_add(PropDb_ptr self, SymbTable_ptr symb_table, const char* text,
                              PropType type, node_ptr name) {
    if (report_unparsable_kind(self, type)) {
        return -1;
    }
    node_ptr formula = nullptr;
    if (!prop_parse_formula(environment(self), text, type, &formula)) {
        StreamMgr_print_error(streams(self), "Parsing error: expected an \"%s\" expression.\n",
                              PropType_to_string(type));
        return -1;
    }
    int index = PropDb_prop_create_and_add(self, symb_table, formula, type);
    if (index != -1 && name != nullptr) {
        Prop_set_name(PropDb_get_prop_at_index(self, index), name);
    }
    return index;
}

// Lookup.

int PropDb_get_size(const PropDb_ptr self) {
    return array_n(self->prop_database);
}

// Null for an index outside the array, which the callers use as their validity test. The property
// stays owned by the database.
Prop_ptr PropDb_get_prop_at_index(const PropDb_ptr self, int index) {
    if (index < 0 || index >= PropDb_get_size(self)) {
        return nullptr;
    }
    return array_fetch(Prop_ptr, self->prop_database, index);
}

Prop_ptr PropDb_get_last(const PropDb_ptr self) {
    return array_fetch_last(Prop_ptr, self->prop_database);
}

// The caller destroys the list but not the properties in it. The kind must match exactly:
// Prop_NoType is no wildcard here.
lsList PropDb_get_props_of_type(const PropDb_ptr self, PropType type) {
    lsList result = lsCreate();
    for (int i = 0; i < PropDb_get_size(self); ++i) {
        Prop_ptr prop = PropDb_get_prop_at_index(self, i);
        if (Prop_get_type(prop) == type) {
            lsNewEnd(result, (lsGeneric)prop, nullptr);
        }
    }
    return result;
}

// Reads numbers and ranges separated by commas or colons: "1,3-5:7" gives the properties 1, 3, 4,
// 5 and 7. The caller releases the returned set. On a bad piece the set is released before the
// error is reported, as control is not expected to come back from ErrorMgr_rpterr.
Set_t PropDb_get_props_at_indices(const PropDb_ptr self, ErrorMgr_ptr errmgr, const char* indices) {
    Set_t result = Set_MakeEmpty();
    std::string text = indices;
    size_t start = 0;
    // The test is <= so that the piece after a final separator is read too. That piece is empty,
    // so "1," is an error, and so is an empty text.
    while (start <= text.size()) {
        size_t end = text.find_first_of(",:", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string piece = text.substr(start, end - start);
        start = end + 1;
        // The first dash splits the piece. "-3" therefore has an empty lower bound and is refused,
        // and "3-5-7" fails on its upper bound "5-7". A piece without a dash is a range of one.
        size_t dash = piece.find('-');
        std::string first = dash == std::string::npos ? piece : piece.substr(0, dash);
        std::string last = dash == std::string::npos ? piece : piece.substr(dash + 1);
        int from = 0;
        int to = 0;
        if (!parse_int(first.c_str(), &from)) {
            Set_ReleaseSet(result);
            ErrorMgr_error_invalid_number(errmgr, first.c_str());
            ErrorMgr_rpterr(errmgr, nullptr);
        }
        if (!parse_int(last.c_str(), &to)) {
            Set_ReleaseSet(result);
            ErrorMgr_error_invalid_number(errmgr, last.c_str());
            ErrorMgr_rpterr(errmgr, nullptr);
        }
        if (to < from) {
            Set_ReleaseSet(result);
            ErrorMgr_rpterr(errmgr, "Range error: %d-%d", from, to);
        }
        // The walk ends at the first index that is not stored, so a huge upper bound costs no more
        // steps than there are properties.
        for (int i = from; i <= to; ++i) {
            Prop_ptr prop = PropDb_get_prop_at_index(self, i);
            if (prop == nullptr) {
                Set_ReleaseSet(result);
                ErrorMgr_rpterr(errmgr,
                                "Property index %d is not valid (must be in the range [0,%d])", i,
                                PropDb_get_size(self) - 1);
            }
            result = Set_AddMember(result, (Set_Element_t)prop);
        }
    }
    return result;
}

int PropDb_get_prop_name_index(const PropDb_ptr self, node_ptr name) {
    for (int i = 0; i < PropDb_get_size(self); ++i) {
        // Names are compared as node pointers, not as text, so the name must be the very node the
        // property holds. When several properties have the same name, the one with the lowest
        // index is found.
        if (Prop_get_name(PropDb_get_prop_at_index(self, i)) == name) {
            return i;
        }
    }
    return -1;
}

int PropDb_prop_parse_name(const PropDb_ptr self, const char* text) {
    BrannocEnv_ptr env = environment(self);
    node_ptr tree = nullptr;
    int status = 1;
    // A failed parse can show as an error, a nonzero status or a null tree. All three end in the
    // same message and -1.
    if (!guarded(self, [&] { status = Parser_ReadIdentifierExprFromString(env, text, &tree); })) {
        status = 1;
    }
    if (status != 0 || tree == nullptr) {
        StreamMgr_print_error(streams(self), "Parsing error: expected a property name.\n");
        return -1;
    }
    // The parsed identifier is rebuilt through CompileFlatten_concat_contexts before the lookup,
    // because the search compares node pointers. The result is -1 without a message when no
    // property has this name.
    return PropDb_get_prop_name_index(self,
                                      CompileFlatten_concat_contexts(env, nullptr, car(tree)));
}

int PropDb_get_prop_index_from_string(const PropDb_ptr self, const char* text) {
    int size = PropDb_get_size(self);
    if (size <= 0) {
        // The flattening state serves only to choose the message: either the model has no
        // properties, or the hierarchy was not flattened yet.
        if (cmp_struct_get_flatten_hrc(cmps) != 0) {
            StreamMgr_print_error(streams(self), "Error: there isn't any property available.\n");
        } else {
            StreamMgr_print_error(streams(self), "The hierarchy must be flattened before. Use the "
                                                 "\"flatten_hierarchy\" command.\n");
        }
        return -1;
    }
    int index = 0;
    if (!parse_int(text, &index)) {
        StreamMgr_print_error(
            streams(self), "Error: property index \"%s\" is not a valid value (must be integer).\n",
            text);
        return -1;
    }
    // With four properties stored, "3" is accepted and "4" is refused.
    if (index < 0 || index >= size) {
        StreamMgr_print_error(
            streams(self),
            "Error: property index \"%d\" is not valid (must be in the range [0,%d]).\n", index,
            size - 1);
        return -1;
    }
    return index;
}

int PropDb_get_prop_index_from_trace_index(const PropDb_ptr self, int trace_index) {
    for (int i = 0; i < PropDb_get_size(self); ++i) {
        // Properties store trace numbers one higher than the index given here: asking for trace
        // index 2 finds the property whose stored number is 3.
        if (Prop_get_trace(PropDb_get_prop_at_index(self, i)) == trace_index + 1) {
            return i;
        }
    }
    return -1;
}

bool PropDb_is_prop_registered(PropDb_ptr self, Prop_ptr prop) {
    int index = Prop_get_index(prop);
    // The pointer is compared too, so a copy that carries the index of a stored property does not
    // count as registered.
    return index >= 0 && PropDb_get_prop_at_index(self, index) == prop;
}

// Printing.

PropDb_PrintFmt PropDb_get_print_fmt(const PropDb_ptr self) {
    return self->print_fmt;
}

// Returns the former format so that a caller can switch for one listing and restore it, as
// PropDb_show_property does.
PropDb_PrintFmt PropDb_set_print_fmt(const PropDb_ptr self, PropDb_PrintFmt new_fmt) {
    PropDb_PrintFmt old = self->print_fmt;
    self->print_fmt = new_fmt;
    return old;
}

void PropDb_print_list_header(const PropDb_ptr self, OStream_ptr stream) {
    switch (self->print_fmt) {
    case PROPDB_PRINT_FMT_TABULAR:
        OStream_printf(stream,
                       "**** PROPERTY LIST [ Type, Status, Counter-example Number, Name ] ****\n");
        OStream_printf(stream,
                       "--------------------------  PROPERTY LIST  -------------------------\n");
        return;
    // The root element is opened here and closed by PropDb_print_list_footer, so XML output is
    // well formed only when both calls surround the rows.
    case PROPDB_PRINT_FMT_XML:
        OStream_printf(stream, "<?xml version=\"1.0\"?>\n");
        OStream_printf(stream, "<properties xmlns=\"" PROP_DB_XML_NAMESPACE "\"\n");
        OStream_printf(stream,
                       "            xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n");
        OStream_printf(stream, "            xsi:schemaLocation=\"" PROP_DB_XML_NAMESPACE
                               " properties.xsd\">\n\n");
        return;
    }
    // Reached only by a format value outside the enumeration, since both known formats return
    // above.
    ErrorMgr_internal_error(errors(self), "Unsupported prop print format");
}

void PropDb_print_list_footer(const PropDb_ptr self, OStream_ptr stream) {
    switch (self->print_fmt) {
    case PROPDB_PRINT_FMT_TABULAR:
        return;
    case PROPDB_PRINT_FMT_XML:
        OStream_printf(stream, "</properties>\n");
        return;
    }
    ErrorMgr_internal_error(errors(self), "Unsupported prop print format");
}

int PropDb_print_prop_at_index(const PropDb_ptr self, OStream_ptr stream, int index) {
    Prop_ptr prop = PropDb_get_prop_at_index(self, index);
    if (prop == nullptr) {
        return 1;
    }
    Prop_print_db(prop, stream, self->print_fmt);
    return 0;
}

void PropDb_print_all_status_type(const PropDb_ptr self, OStream_ptr stream, Prop_Status status,
                                  PropType type) {
    for (int i = 0; i < PropDb_get_size(self); ++i) {
        Prop_ptr prop = PropDb_get_prop_at_index(self, i);
        if (matches(prop, status, type)) {
            Prop_print_db(prop, stream, self->print_fmt);
        }
    }
}

void PropDb_print_all_type(const PropDb_ptr self, OStream_ptr stream, PropType type) {
    PropDb_print_all_status_type(self, stream, Prop_NoStatus, type);
}

void PropDb_print_all_status(const PropDb_ptr self, OStream_ptr stream, Prop_Status status) {
    PropDb_print_all_status_type(self, stream, status, Prop_NoType);
}

void PropDb_print_all(const PropDb_ptr self, OStream_ptr stream) {
    PropDb_print_all_status_type(self, stream, Prop_NoStatus, Prop_NoType);
    // The loop above prints nothing for an empty database, so a note takes its place. In XML it is
    // a comment, which keeps the document well formed.
    if (PropDb_get_size(self) != 0) {
        return;
    }
    switch (self->print_fmt) {
    case PROPDB_PRINT_FMT_TABULAR:
        OStream_printf(stream, "The properties DB is empty.\n");
        return;
    case PROPDB_PRINT_FMT_XML:
        OStream_printf(stream, "  <!-- The properties DB is empty. -->\n");
        return;
    }
    ErrorMgr_internal_error(errors(self), "Invalid print format");
}

// Prints the count alone, or a complete listing with header and footer. A kind or a status takes
// precedence over prop_no, which counts only when both are left open; there -1 stands for all
// properties. The result is 1 only when prop_no is not a stored index, and the header and footer
// are printed even then.
int PropDb_show_property(const PropDb_ptr self, bool print_props_num, PropDb_PrintFmt fmt,
                         PropType type, Prop_Status status, int prop_no, FILE* outstream) {
    if (print_props_num) {
        std::fprintf(outstream, "Current number of stored properties: %d\n", PropDb_get_size(self));
        return 0;
    }
    PropDb_PrintFmt old = PropDb_set_print_fmt(self, fmt);
    OStream_ptr stream = OStream_create(outstream);
    PropDb_print_list_header(self, stream);
    int result = 0;
    if (type == Prop_NoType) {
        if (status == Prop_NoStatus) {
            if (prop_no == -1) {
                PropDb_print_all(self, stream);
            } else {
                result = PropDb_print_prop_at_index(self, stream, prop_no);
            }
        } else {
            PropDb_print_all_status(self, stream, status);
        }
    } else {
        PropDb_print_all_status_type(self, stream, status, type);
    }
    PropDb_print_list_footer(self, stream);
    PropDb_set_print_fmt(self, old);
    OStream_flush(stream);
    OStream_destroy_safe(stream);
    return result;
}

// Verification.

void PropDb_verify_prop_at_index(const PropDb_ptr self, int index) {
    Prop_ptr prop = PropDb_get_prop_at_index(self, index);
    if (prop == nullptr) {
        StreamMgr_print_error(streams(self),
                              "Property indexed by %d not present in the database.\n", index);
        StreamMgr_print_error(streams(self), "Valid index are in the range [0..%d]\n",
                              PropDb_get_size(self) - 1);
        // The call is expected not to return: the line after this block verifies the property
        // without another null test.
        ErrorMgr_brannoc_exit(errors(self), 1);
    }
    Prop_verify(prop);
}

void PropDb_verify_all(const PropDb_ptr self) {
    self->verify_all(self);
}

void prop_db_verify_all(const PropDb_ptr self) {
    // The kinds are verified one after another in this fixed order, whatever the order of the
    // properties in the array.
    PropDb_verify_all_type(self, Prop_Ctl);
    PropDb_verify_all_type(self, Prop_Compute);
    PropDb_verify_all_type(self, Prop_Ltl);
    PropDb_verify_all_type(self, Prop_Psl);
    PropDb_verify_all_type(self, Prop_Invar);
}

int PropDb_verify_all_type(const PropDb_ptr self, PropType type) {
    // The size is read anew in each round, so a property appended while another one is verified is
    // reached as well.
    for (int i = 0; i < PropDb_get_size(self); ++i) {
        Prop_ptr prop = PropDb_get_prop_at_index(self, i);
        if (Prop_get_type(prop) == type) {
            Prop_verify(prop);
        }
    }
    return PropDb_get_size(self);
}

void PropDb_verify_all_type_wrapper(const PropDb_ptr self, PropType type) {
    if (opt_use_coi_size_sorting(options(self))) {
        PropDb_ordered_verify_all_type(self, flat_hierarchy(self), type);
    } else {
        PropDb_verify_all_type(self, type);
    }
}

void PropDb_ordered_verify_all(const PropDb_ptr self, FlatHierarchy_ptr hierarchy) {
    PropDb_ordered_verify_all_type(self, hierarchy, Prop_NoType);
}

void PropDb_ordered_verify_all_type(const PropDb_ptr self, FlatHierarchy_ptr hierarchy,
                                    PropType type) {
    // The order is fixed before the first check, so a property added during the run is not
    // verified by it.
    OrderedProperties ordered(PropDb_get_ordered_properties(self, hierarchy));
    lsGeneric item;
    while (lsDelBegin(ordered.get(), &item) == LS_OK) {
        auto pair = (Pair_ptr)item;
        auto prop = (Prop_ptr)Pair_get_first(pair);
        // The pair is already off the list, so its cone and itself are freed before the check. If
        // Prop_verify raises an error, only the pairs still in the list remain, and the destructor
        // of ordered frees those.
        Set_ReleaseSet((Set_t)Pair_get_second(pair));
        Pair_destroy(pair);
        if (type == Prop_NoType || Prop_get_type(prop) == type) {
            Prop_verify(prop);
        }
    }
}

// A result of 0 tells that the run was completed, not that the properties hold; the verdicts are
// kept in the properties. Without a kind, the formula is ignored and either the property at index
// or the whole database is verified. With a kind, index is ignored.
int PropDb_check_property(const PropDb_ptr self, PropType type, const char* formula, int index) {
    if (type == Prop_NoType) {
        bool done = guarded(self, [&] {
            if (index != -1) {
                PropDb_verify_prop_at_index(self, index);
            } else if (opt_use_coi_size_sorting(options(self))) {
                PropDb_ordered_verify_all(self, flat_hierarchy(self));
            } else {
                PropDb_verify_all(self);
            }
        });
        return done ? 0 : 1;
    }
    if (formula != nullptr) {
        // The formula becomes a permanent member of the database, and the index it received
        // selects it for verification.
        int added = PropDb_prop_parse_and_add(self, env_value<SymbTable_ptr>(self, ENV_SYMB_TABLE),
                                              formula, type, nullptr);
        if (added == -1) {
            return 1;
        }
        PropDb_verify_prop_at_index(self, added);
        return 0;
    }
    return guarded(self, [&] { PropDb_verify_all_type_wrapper(self, type); }) ? 0 : 1;
}

// Ordering by cone of influence.

lsList PropDb_get_ordered_properties(const PropDb_ptr self, FlatHierarchy_ptr hierarchy) {
    OptsHandler_ptr opts = options(self);
    if (opt_verbose_level_ge(opts, 2)) {
        Logger_log(logger(self), "Ordering properties by COI size\n");
    }
    SymbTable_ptr symb_table = FlatHierarchy_get_symb_table(hierarchy);
    // The holder frees the pairs gathered so far if computing a later cone raises an error.
    OrderedProperties ordered(lsCreate());
    lsList result = ordered.get();
    for (int i = 0; i < PropDb_get_size(self); ++i) {
        Prop_ptr prop = PropDb_get_prop_at_index(self, i);
        Set_t cone = Prop_compute_cone(prop, hierarchy, symb_table);
        int size = Set_GiveCardinality(cone);
        Pair_ptr pair = Pair_create(prop, cone);
        lsGen gen = lsStart(result);
        lsGeneric item;
        bool inserted = false;
        while (!inserted && lsNext(gen, &item, nullptr) == LS_OK) {
            // The strict comparison keeps properties with equally large cones in database order.
            // Cone sizes 5, 2, 5, 3 for properties 0 to 3 give the order 1, 3, 0, 2: the second 5
            // finds nothing larger and goes to the end, and 3 goes in front of the first 5.
            if (Set_GiveCardinality((Set_t)Pair_get_second((Pair_ptr)item)) > size) {
                // lsNext stepped past the larger item: insert in front of it.
                lsPrev(gen, &item, nullptr);
                lsInBefore(gen, pair, nullptr);
                inserted = true;
            }
        }
        lsFinish(gen);
        if (!inserted) {
            lsNewEnd(result, pair, nullptr);
        }
    }
    if (opt_verbose_level_ge(opts, 2)) {
        Logger_log(logger(self), "Properties ordering done\n");
    }
    return ordered.release();
}

// Reduces the ordered pairs to a plain list of properties, freeing cones and pairs on the way.
// Prop_NoType keeps every property. The caller destroys only the list.
lsList PropDb_get_ordered_props_of_type(const PropDb_ptr self, FlatHierarchy_ptr hierarchy,
                                        PropType type) {
    lsList ordered = PropDb_get_ordered_properties(self, hierarchy);
    lsList result = lsCreate();
    lsGeneric item;
    while (lsDelBegin(ordered, &item) == LS_OK) {
        auto pair = (Pair_ptr)item;
        auto prop = (Prop_ptr)Pair_get_first(pair);
        if (type == Prop_NoType || Prop_get_type(prop) == type) {
            lsNewEnd(result, prop, nullptr);
        }
        Set_ReleaseSet((Set_t)Pair_get_second(pair));
        Pair_destroy(pair);
    }
    lsDestroy(ordered, nullptr);
    return result;
}

// Either way the caller gets a new list of borrowed properties, so it can treat both results
// alike.
lsList PropDb_prepare_prop_list(const PropDb_ptr self, PropType type) {
    if (opt_use_coi_size_sorting(options(self))) {
        return PropDb_get_ordered_props_of_type(self, flat_hierarchy(self), type);
    }
    return PropDb_get_props_of_type(self, type);
}

// Returns pairs of a cone and the set of properties that have exactly this cone. If properties 0
// and 2 depend on {a} and property 1 on {a, b}, the result is ({a}, {0, 2}) and ({a, b}, {1}).
// Groups come out by growing cone size because the ordered list is read from its start. The caller
// owns the list, the pairs and both sets in each pair.
lsList PropDb_get_coi_grouped_properties(const PropDb_ptr self, FlatHierarchy_ptr hierarchy) {
    lsList ordered = PropDb_get_ordered_properties(self, hierarchy);
    lsList groups = lsCreate();
    lsGeneric item;
    while (lsDelBegin(ordered, &item) == LS_OK) {
        auto pair = (Pair_ptr)item;
        auto prop = (Prop_ptr)Pair_get_first(pair);
        auto cone = (Set_t)Pair_get_second(pair);
        Pair_destroy(pair);
        Pair_ptr group = nullptr;
        lsGen gen = lsStart(groups);
        lsGeneric candidate;
        while (group == nullptr && lsNext(gen, &candidate, nullptr) == LS_OK) {
            if (Set_Equals((Set_t)Pair_get_first((Pair_ptr)candidate), cone)) {
                group = (Pair_ptr)candidate;
            }
        }
        lsFinish(gen);
        if (group != nullptr) {
            // Set_AddMember returns the set to use from now on, so the result has to be stored
            // back in the group.
            Set_t members = Set_AddMember((Set_t)Pair_get_second(group), (Set_Element_t)prop);
            Pair_set_second(group, members);
            // The group already holds an equal cone as its key, so this one is surplus. In the
            // other branch the cone becomes the key of the new group and must not be released.
            Set_ReleaseSet(cone);
        } else {
            lsNewEnd(groups, Pair_create(cone, Set_MakeSingleton((Set_Element_t)prop)), nullptr);
        }
    }
    lsDestroy(ordered, nullptr);
    return groups;
}
