/*
 * Gives the symbols of a symbol table short names built from their kind, type and a running
 * number. Translation resolves an identifier in the table, normalizes the result and looks it up
 * in the base's map, so a name met again keeps its first replacement. The two functions installed
 * at creation, translate and build_anonymous, plug this behaviour into the base anonymizer. The
 * counters live in the instance and only grow, which keeps numbers within one kind from repeating.
 */
#include "core/compile/symb_table/NodeAnonymizerST.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/node/anonymizers/NodeAnonymizerBase_private.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "quarl/mm.h"

#include <cstdio>
#include <cstring>

// The parent has to stay the first member: the hooks receive a base pointer and cast it straight
// to this type.
typedef struct NodeAnonymizerST_TAG {
    NodeAnonymizerDot __parent__;

    // Borrowed: the finalizer leaves the table alone, so it must outlive the anonymizer.
    SymbTable_ptr symb_table;
    // One counter per kind of name; the variable ones are shared by state, input and frozen
    // variables.
    int word_vars;
    int infinite_precision_vars;
    int enum_vars;
    int boolean_vars;
    int constants;
    int defines;
    int variable_arrays;
    int array_defines;
    int word_array_vars;
    int functions;
    int int_array_vars;
} NodeAnonymizerST;

namespace {

// Room for the longest pattern used here, "dw%d_%d": 2 letters, two ints of at most 11 characters,
// the underscore and the final zero make 26 bytes.
const size_t NAME_SIZE = 32;

// Returns a new MMalloc buffer. A format with a single %d simply ignores the second number, so one
// overload serves both "c_%d" and "dw%d_%d".
char* format_name(const char* format, int first, int second = 0) {
    auto buffer = (char*)MMalloc(NAME_SIZE);
    int written = std::snprintf(buffer, NAME_SIZE, format, first, second);
    SNPRINTF_CHECK(written, NAME_SIZE);
    return buffer;
}

char* format_name(const char* format, const char* text, int number) {
    auto buffer = (char*)MMalloc(NAME_SIZE);
    int written = std::snprintf(buffer, NAME_SIZE, format, text, number);
    SNPRINTF_CHECK(written, NAME_SIZE);
    return buffer;
}

char* variable_name(NodeAnonymizerST_ptr self, node_ptr name) {
    SymbTable_ptr st = self->symb_table;
    // A variable that is neither input nor frozen counts as a state variable.
    char kind = SymbTable_is_symbol_input_var(st, name)    ? 'i'
                : SymbTable_is_symbol_frozen_var(st, name) ? 'f'
                                                           : 's';
    SymbType_ptr type = SymbTable_get_var_type(st, name);
    if (SymbType_is_word(type)) {
        // A local array rather than a literal, because its first character is overwritten. Widths
        // share one counter: an 8-bit input word followed by a 16-bit state word gives iw8_0 and
        // then sw16_1.
        char format[] = "?w%d_%d";
        format[0] = kind;
        return format_name(format, SymbType_get_word_width(type), self->word_vars++);
    }
    const char* format;
    int* counter;
    if (SymbType_is_boolean(type)) {
        format = "?b_%d";
        counter = &self->boolean_vars;
    } else if (SymbType_is_enum(type)) {
        format = "?s_%d";
        counter = &self->enum_vars;
    } else if (SymbType_is_infinite_precision(type)) {
        format = "?i_%d";
        counter = &self->infinite_precision_vars;
    } else if (SymbType_is_wordarray(type)) {
        format = "?wa_%d";
        counter = &self->word_array_vars;
    } else if (SymbType_is_intarray(type)) {
        format = "?ia_%d";
        counter = &self->int_array_vars;
    } else {
        BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
        // Control does not come back from this report, so below it both format and counter are
        // set.
        ErrorMgr_rpterr((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                        "Unknown type for obfuscation.");
    }
    // The chosen format is a string literal and can't be changed in place, so it is copied before
    // the kind replaces the question mark: "?b_%d" becomes "sb_%d", and a counter at 1 gives sb_1.
    char buffer[NAME_SIZE];
    std::snprintf(buffer, sizeof(buffer), "%s", format);
    buffer[0] = kind;
    return format_name(buffer, (*counter)++);
}

char* define_name(NodeAnonymizerST_ptr self, node_ptr name) {
    SymbTable_ptr st = self->symb_table;
    // A DEFINE has no declared type, so the type is that of its body, checked in the context the
    // table keeps for it.
    SymbType_ptr type = TypeChecker_get_expression_type(SymbTable_get_type_checker(st),
                                                        SymbTable_get_define_body(st, name),
                                                        SymbTable_get_define_context(st, name));
    if (type != nullptr && SymbType_is_word(type)) {
        return format_name("dw%d_%d", SymbType_get_word_width(type), self->defines++);
    }
    // Stays "u" when the checker gives no type or one that none of the tests below knows. All
    // DEFINEs share one counter whatever their type: a boolean one after an 8-bit word gives dw8_0
    // and then db_1.
    const char* letter = "u";
    if (type != nullptr) {
        if (SymbType_is_boolean(type)) {
            letter = "b";
        } else if (SymbType_is_enum(type)) {
            letter = "s";
        } else if (SymbType_is_infinite_precision(type)) {
            letter = "i";
        } else if (SymbType_is_wordarray(type)) {
            letter = "wa";
        } else if (SymbType_is_array(type)) {
            letter = "a";
        } else if (SymbType_is_intarray(type)) {
            letter = "ia";
        }
    }
    return format_name("d%s_%d", letter, self->defines++);
}

char* st_build_anonymous(NodeAnonymizerBase_ptr base, node_ptr name, const char* prefix) {
    // A prefix with text in it overrides the naming by kind; only a null or empty one reaches the
    // table lookups below.
    if (prefix != nullptr && prefix[0] != '\0') {
        return node_anonymizer_base_build_anonymous(base, name, prefix);
    }
    auto self = (NodeAnonymizerST_ptr)base;
    SymbTable_ptr st = self->symb_table;
    // The tests run in order and the first kind that fits decides, so a symbol advances a single
    // counter.
    if (SymbTable_is_symbol_var(st, name)) {
        return variable_name(self, name);
    }
    if (SymbTable_is_symbol_constant(st, name)) {
        return format_name("c_%d", self->constants++);
    }
    if (SymbTable_is_symbol_variable_array(st, name)) {
        return format_name("a%d", self->variable_arrays++);
    }
    if (SymbTable_is_symbol_define(st, name)) {
        return define_name(self, name);
    }
    if (SymbTable_is_symbol_array_define(st, name)) {
        return format_name("m%d", self->array_defines++);
    }
    if (SymbTable_is_symbol_function(st, name)) {
        return format_name("f_%d", self->functions++);
    }
    std::printf("Unsupported symbol category");
    // Flushed at once so that the text is out before the next call, which gives control back to no
    // one.
    std::fflush(stdout);
    error_unreachable_code();
}

node_ptr st_translate(NodeAnonymizerBase_ptr base, node_ptr id, const char* prefix) {
    auto self = (NodeAnonymizerST_ptr)base;
    // The result object belongs to the table and is reused by its next resolution, so the resolved
    // name is taken from it right away. The null context means that id must already carry its full
    // path.
    ResolveSymbol_ptr resolved = SymbTable_resolve_symbol(self->symb_table, id, nullptr);
    if (ResolveSymbol_is_undefined(resolved)) {
        return id;
    }
    node_ptr name = node_anonymizer_base_normalize(base, ResolveSymbol_get_resolved_name(resolved));
    // Looking in the map first keeps one replacement per symbol and leaves the counters untouched
    // for known names.
    if (BiMap_domain_contains(base->map, name)) {
        return BiMap_get(base->map, name);
    }
    return node_anonymizer_base_make_name(base, name, name, prefix);
}

void node_anonymizer_st_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (NodeAnonymizerST_ptr)object;
    node_anonymizer_dot_deinit(NODE_ANONYMIZER_DOT(self));
    MMfree(self);
}

} // namespace

NodeAnonymizerST_ptr NodeAnonymizerST_create(BrannocEnv_ptr env, const char* default_prefix,
                                             size_t memoization_threshold,
                                             SymbTable_ptr symb_table) {
    auto self = (NodeAnonymizerST_ptr)MMalloc(sizeof(NodeAnonymizerST));
    // Starts all counters at 0. It must come before the parent's initialization, whose fields it
    // would otherwise wipe.
    std::memset((void*)self, 0, sizeof(NodeAnonymizerST));
    node_anonymizer_dot_init(NODE_ANONYMIZER_DOT(self), env, default_prefix, memoization_threshold);
    // The hooks are set after the parent's initialization so that these versions are the ones left
    // in place.
    OBJECT(self)->finalize = node_anonymizer_st_finalize;
    NODE_ANONYMIZER_BASE(self)->translate = st_translate;
    NODE_ANONYMIZER_BASE(self)->build_anonymous = st_build_anonymous;
    self->symb_table = symb_table;
    return self;
}

void NodeAnonymizerST_destroy(NodeAnonymizerST_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}
