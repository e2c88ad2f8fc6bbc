/*
 * Represents types as a tag plus a body whose layout depends on the tag, and creates, prints,
 * compares and converts them. Ordinary types belong to a holder and end with SymbType_destroy;
 * memory-shared ones ignore that call and end through SymbType_destroy_memory_sharing_type.
 * SymbType_make_memory_shared maps an ordinary type to its shared counterpart. The lattice
 * functions recognise equal types by address, so they are meant for shared operands, whereas
 * SymbType_equals compares structure.
 */
#include "core/compile/symb_table/SymbType.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/NFunction.h"
#include "core/compile/symb_table/symb_table.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/node_list.h"
#include "core/utils/object_private.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "core/utils/word_number.h"
#include "quarl/mm.h"
#include "quarl/util.h"

#include <cstring>
#include <string>

typedef struct SymbType_TAG {
    EnvObject __parent__;
    int32_t tag;
    // Read according to the tag. An enum has a private node whose type is the enumeration class
    // and whose car is the value list; a word has its width node; a word array pairs a width node
    // with the element type; an array pairs the element type with its bounds; an integer array has
    // the element type in car; a function has the NFunction itself.
    void* body;
    // When set, SymbType_destroy does nothing, so a holder can call it without knowing which mode
    // the type has.
    bool is_memory_shared;
} SymbType;

namespace {

NodeMgr_ptr node_manager(const SymbType_ptr self) {
    return (NodeMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(self)),
                                             ENV_NODE_MGR);
}

// Valid for tags whose body is a node; for SYMB_TYPE_NFUNCTION the body is another kind of object.
node_ptr body_node(const SymbType_ptr self) {
    return (node_ptr)self->body;
}

// The enumeration class of a value list: 2 with numbers and symbols, 0 with numbers only,
// else 1 (an empty list included).
int classify_enum_values(BrannocEnv_ptr env, node_ptr values) {
    bool has_integers = false;
    bool has_symbols = false;
    for (node_ptr iter = values; iter != nullptr; iter = cdr(iter)) {
        node_ptr value = car(iter);
        switch (node_get_type(value)) {
        case NUMBER:
            has_integers = true;
            break;
        case ATOM:
        case DOT:
        case ARRAY:
        case BIT:
            has_symbols = true;
            break;
        // Truth values are not accepted as enum members: a list that holds one is treated as an
        // internal error.
        case TRUE:
        case FALSE:
            error_unreachable_code();
        default: {
            StreamMgr_ptr streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
            MasterPrinter_ptr printer =
                (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
            StreamMgr_nprint_error(streams, printer, "%N", values);
            StreamMgr_print_error(streams, "\n\n");
            error_unreachable_code();
        }
        }
    }
    if (has_integers && has_symbols) {
        return SYMB_TYPE_ENUM_INT_SYMBOLIC;
    }
    return has_integers ? SYMB_TYPE_ENUM_PURE_INT : SYMB_TYPE_ENUM_PURE_SYMBOLIC;
}

int enum_class(const SymbType_ptr self) {
    // symb_type_create stores the class as the node type of the private enum node, so it is read
    // without walking the values again.
    return node_get_type(body_node(self));
}

SymbType_ptr symb_type_alloc(BrannocEnv_ptr env, SymbTypeKind tag, void* body, bool shared);

// Frees what the type owns, by tag. Word, word array and integer array bodies were handed in ready
// made and fall under the default, so their nodes and element types are left alone.
void symb_type_deinit(SymbType_ptr self) {
    NodeMgr_ptr nodes = node_manager(self);
    switch (self->tag) {
    case SYMB_TYPE_ENUM:
        // The value list belongs to whoever made the type.
        setcar(body_node(self), nullptr);
        NodeMgr_free_node(nodes, body_node(self));
        break;
    case SYMB_TYPE_NFUNCTION:
        NFunction_destroy((NFunction_ptr)self->body);
        break;
    case SYMB_TYPE_ARRAY: {
        node_ptr cells = body_node(self);
        // For a shared element this call does nothing, so an ordinary array may hold one. The
        // bounds node is reached through the outer node and has to be freed before it.
        SymbType_destroy(SYMB_TYPE(car(cells)));
        NodeMgr_free_node(nodes, cdr(cells));
        NodeMgr_free_node(nodes, cells);
        break;
    }
    default:
        break;
    }
    env_object_deinit(ENV_OBJECT(self));
}

void symb_type_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (SymbType_ptr)object;
    // Comes before the free because it still reads the body and the environment from the record.
    symb_type_deinit(self);
    MMfree(self);
}

SymbType_ptr symb_type_alloc(BrannocEnv_ptr env, SymbTypeKind tag, void* body, bool shared) {
    auto self = (SymbType_ptr)MMalloc(sizeof(SymbType));
    env_object_init(ENV_OBJECT(self), env);
    OBJECT(self)->finalize = symb_type_finalize;
    self->tag = tag;
    // Stored as given, with no check and no copy; the tag alone later decides what
    // symb_type_deinit frees.
    self->body = body;
    self->is_memory_shared = shared;
    return self;
}

SymbType_ptr symb_type_create(BrannocEnv_ptr env, SymbTypeKind tag, node_ptr body, bool shared) {
    void* stored = body;
    if (tag == SYMB_TYPE_ENUM) {
        NodeMgr_ptr nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
        // Made with NodeMgr_new_node and not looked up, so that this type alone holds the node and
        // can free it. The value list is not copied and must outlive the type.
        stored = NodeMgr_new_node(nodes, classify_enum_values(env, body), body, nullptr);
    }
    return symb_type_alloc(env, tag, stored, shared);
}

SymbType_ptr symb_type_create_array(SymbType_ptr subtype, int lower_bound, int upper_bound,
                                    bool shared) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(subtype));
    NodeMgr_ptr nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    // The bounds are plain ints cast to node pointers, and the element type below is cast as well.
    // These two nodes must therefore not reach code that takes car and cdr for syntax, such as a
    // node printer.
    node_ptr bounds =
        NodeMgr_new_node(nodes, CONS, NODE_FROM_INT(lower_bound), NODE_FROM_INT(upper_bound));
    node_ptr cells = NodeMgr_new_node(nodes, CONS, (node_ptr)subtype, bounds);
    return symb_type_alloc(env, SYMB_TYPE_ARRAY, cells, shared);
}

// Structural comparison of enumeration value lists.
bool values_equal(node_ptr a, node_ptr b) {
    // Covers one and the same node and also two lists that end together, where both are null. The
    // lists are walked in step, so order counts: {a, b} and {b, a} differ.
    if (a == b) {
        return true;
    }
    if (a == nullptr || b == nullptr || node_get_type(a) != node_get_type(b)) {
        return false;
    }
    switch (node_get_type(a)) {
    case ATOM:
        // Names are compared by text, so atoms held in different nodes still match.
        return car(a) != nullptr && car(b) != nullptr &&
               std::strcmp(UStringMgr_get_string_text((string_ptr)car(a)),
                           UStringMgr_get_string_text((string_ptr)car(b))) == 0;
    case NUMBER:
        return node_get_int(a) == node_get_int(b);
    default:
        return values_equal(car(a), car(b)) && values_equal(cdr(a), cdr(b));
    }
}

void append_format(std::string& text, const char* format, int value) {
    // The longest text made here, unsigned word[%d] with an int of 11 characters, takes 26
    // characters and the final zero, so 32 bytes suffice.
    char buffer[32];
    int written = std::snprintf(buffer, sizeof(buffer), format, value);
    SNPRINTF_CHECK(written, sizeof(buffer));
    text += buffer;
}

// Appends to text, so nested types print by recursion: an array over 0..3 of 8-bit unsigned words
// adds "array 0..3 of " and then "unsigned word[8]".
void sprint_aux(const SymbType_ptr self, MasterPrinter_ptr printer, std::string& text) {
    switch (self->tag) {
    case SYMB_TYPE_NONE:
        text += "no-type";
        return;
    case SYMB_TYPE_STATEMENT:
        text += "statement";
        return;
    case SYMB_TYPE_BOOLEAN:
        text += "boolean";
        return;
    case SYMB_TYPE_ENUM:
        // A shared enum stands for its whole class, so the class is printed in place of the
        // values.
        if (self->is_memory_shared) {
            switch (enum_class(self)) {
            case SYMB_TYPE_ENUM_PURE_INT:
                text += "integer-enum";
                return;
            case SYMB_TYPE_ENUM_PURE_SYMBOLIC:
                text += "symbolic-enum";
                return;
            case SYMB_TYPE_ENUM_INT_SYMBOLIC:
                text += "integer-and-symbolic-enum";
                return;
            default:
                error_unreachable_code();
            }
        }
        text += "{";
        for (node_ptr iter = SymbType_get_enum_type_values(self); iter != nullptr;
             iter = cdr(iter)) {
            char* value = sprint_node(printer, car(iter));
            if (value != nullptr) {
                text += value;
                MMfree(value);
            }
            if (cdr(iter) != nullptr) {
                text += ", ";
            }
        }
        text += "}";
        return;
    case SYMB_TYPE_INTEGER:
        text += "integer";
        return;
    case SYMB_TYPE_REAL:
        text += "real";
        return;
    case SYMB_TYPE_NFUNCTION: {
        NFunction_ptr fun = SymbType_get_nfunction_type(self);
        NodeList_ptr args = NFunction_get_args(fun);
        for (ListIter_ptr iter = NodeList_get_first_iter(args); !ListIter_is_end(iter);
             iter = ListIter_get_next(iter)) {
            // A function from integer and boolean to real prints as "integer * boolean -> real";
            // the look-ahead below keeps the star from following the last argument.
            sprint_aux(SYMB_TYPE(NodeList_get_elem_at(args, iter)), printer, text);
            if (!ListIter_is_end(ListIter_get_next(iter))) {
                text += " * ";
            }
        }
        text += " -> ";
        sprint_aux(NFunction_get_return_type(fun), printer, text);
        return;
    }
    case SYMB_TYPE_CONTINUOUS:
        text += "continuous";
        return;
    case SYMB_TYPE_SIGNED_WORD:
        append_format(text, "signed word[%d]", SymbType_get_word_width(self));
        return;
    case SYMB_TYPE_UNSIGNED_WORD:
        append_format(text, "unsigned word[%d]", SymbType_get_word_width(self));
        return;
    case SYMB_TYPE_WORDARRAY:
        append_format(text, "array word[%d]", SymbType_get_wordarray_awidth(self));
        text += " of ";
        sprint_aux(SymbType_get_wordarray_subtype(self), printer, text);
        return;
    case SYMB_TYPE_ARRAY: {
        // Two bounds of up to 11 characters and 12 fixed characters make 34, more than the buffer
        // of append_format would hold.
        char buffer[64];
        int written = std::snprintf(buffer, sizeof(buffer), "array %d..%d of ",
                                    SymbType_get_array_lower_bound(self),
                                    SymbType_get_array_upper_bound(self));
        SNPRINTF_CHECK(written, sizeof(buffer));
        text += buffer;
        sprint_aux(SymbType_get_array_subtype(self), printer, text);
        return;
    }
    case SYMB_TYPE_STRING:
        text += "string";
        return;
    case SYMB_TYPE_SET_BOOL:
        text += "boolean-set";
        return;
    case SYMB_TYPE_SET_INT:
        text += "integer-set";
        return;
    case SYMB_TYPE_SET_SYMB:
        text += "symbolic-set";
        return;
    case SYMB_TYPE_SET_INT_SYMB:
        text += "integer-symbolic-set";
        return;
    case SYMB_TYPE_INTARRAY:
        text += "array integer of ";
        sprint_aux(SymbType_get_intarray_subtype(self), printer, text);
        return;
    case SYMB_TYPE_ERROR:
        text += "error-type";
        return;
    default:
        error_unreachable_code();
    }
}

bool tag_is(const SymbType_ptr self, SymbTypeKind tag) {
    return self->tag == tag;
}

} // namespace

// Creation and destruction.

SymbType_ptr SymbType_create(BrannocEnv_ptr env, SymbTypeKind tag, node_ptr body) {
    // The caller owns the result and ends it with SymbType_destroy. For an enum the body is the
    // bare value list, which gets wrapped; for other tags it is stored as it is.
    return symb_type_create(env, tag, body, false);
}

// The array takes over an ordinary subtype and destroys it along with itself, so the caller must
// not destroy it too. The environment is taken from the subtype.
SymbType_ptr SymbType_create_array(SymbType_ptr subtype, int lower_bound, int upper_bound) {
    return symb_type_create_array(subtype, lower_bound, upper_bound, false);
}

// The type takes over the function object, which symb_type_deinit destroys.
SymbType_ptr SymbType_create_nfunction(BrannocEnv_ptr env, NFunction_ptr nfunction) {
    return symb_type_alloc(env, SYMB_TYPE_NFUNCTION, nfunction, false);
}

SymbType_ptr SymbType_create_memory_sharing_type(BrannocEnv_ptr env, SymbTypeKind tag,
                                                 node_ptr body) {
    return symb_type_create(env, tag, body, true);
}

// The subtype should be shared as well: ending the array through
// SymbType_destroy_memory_sharing_type does not touch the element, so an ordinary one would stay
// behind.
SymbType_ptr SymbType_create_memory_sharing_array_type(SymbType_ptr subtype, int lower_bound,
                                                       int upper_bound) {
    return symb_type_create_array(subtype, lower_bound, upper_bound, true);
}

void SymbType_destroy(SymbType_ptr self) {
    if (!self->is_memory_shared) {
        Object_destroy(OBJECT(self), nullptr);
    }
}

// The array branch does the finalizer's work itself and does not look at the element, so array and
// element can be destroyed in either order.
void SymbType_destroy_memory_sharing_type(SymbType_ptr self) {
    if (self->tag == SYMB_TYPE_ARRAY) {
        // The element is a shared type of its own.
        NodeMgr_ptr nodes = node_manager(self);
        node_ptr cells = body_node(self);
        NodeMgr_free_node(nodes, cdr(cells));
        NodeMgr_free_node(nodes, cells);
        env_object_deinit(ENV_OBJECT(self));
        MMfree(self);
        return;
    }
    // With the flag still set, SymbType_destroy would return at once.
    self->is_memory_shared = false;
    SymbType_destroy(self);
}

// The result is an ordinary type owned by the caller, even if the source is shared. Array elements
// and functions are copied in depth because symb_type_deinit destroys them; if two types held the
// same ordinary element, it would be freed twice.
SymbType_ptr SymbType_copy(const SymbType_ptr self) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
    switch (self->tag) {
    case SYMB_TYPE_ENUM:
        return SymbType_create(env, SYMB_TYPE_ENUM, SymbType_get_enum_type_values(self));
    case SYMB_TYPE_NFUNCTION:
        return SymbType_create_nfunction(env, NFunction_copy(SymbType_get_nfunction_type(self)));
    case SYMB_TYPE_ARRAY:
        return SymbType_create_array(SymbType_copy(SymbType_get_array_subtype(self)),
                                     SymbType_get_array_lower_bound(self),
                                     SymbType_get_array_upper_bound(self));
    default:
        // For these tags symb_type_deinit does not touch the body, so both types can point to the
        // same one.
        return symb_type_alloc(env, (SymbTypeKind)self->tag, self->body, false);
    }
}

// Goes from a concrete type to the package's shared one. Enums lose their values on the way: {1,
// 2} becomes integer and {a, b} the pure symbolic enum type, so an array 0..3 of {1, 2} turns into
// an array 0..3 of integer.
SymbType_ptr SymbType_make_memory_shared(const SymbType_ptr self) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
    switch (self->tag) {
    case SYMB_TYPE_BOOLEAN:
        return SymbTablePkg_boolean_type(env);
    case SYMB_TYPE_ENUM:
        switch (enum_class(self)) {
        case SYMB_TYPE_ENUM_PURE_INT:
            return SymbTablePkg_integer_type(env);
        case SYMB_TYPE_ENUM_PURE_SYMBOLIC:
            return SymbTablePkg_pure_symbolic_enum_type(env);
        case SYMB_TYPE_ENUM_INT_SYMBOLIC:
            return SymbTablePkg_int_symbolic_enum_type(env);
        default:
            error_unreachable_code();
        }
    case SYMB_TYPE_INTEGER:
        return SymbTablePkg_integer_type(env);
    case SYMB_TYPE_REAL:
        return SymbTablePkg_real_type(env);
    case SYMB_TYPE_CONTINUOUS:
        return SymbTablePkg_continuous_type(env);
    case SYMB_TYPE_STRING:
        return SymbTablePkg_string_type(env);
    case SYMB_TYPE_SIGNED_WORD:
        return SymbTablePkg_signed_word_type(env, (uint32_t)SymbType_get_word_width(self));
    case SYMB_TYPE_UNSIGNED_WORD:
        return SymbTablePkg_unsigned_word_type(env, (uint32_t)SymbType_get_word_width(self));
    case SYMB_TYPE_WORDARRAY:
        return SymbTablePkg_wordarray_type(
            env, (uint32_t)SymbType_get_wordarray_awidth(self),
            SymbType_make_memory_shared(SymbType_get_wordarray_subtype(self)));
    case SYMB_TYPE_ARRAY:
        // The element is converted first, so that the shared array is built over a shared element.
        return SymbTablePkg_array_type(
            SymbType_make_memory_shared(SymbType_get_array_subtype(self)),
            SymbType_get_array_lower_bound(self), SymbType_get_array_upper_bound(self));
    case SYMB_TYPE_INTARRAY:
        return SymbTablePkg_intarray_type(
            env, SymbType_make_memory_shared(SymbType_get_intarray_subtype(self)));
    case SYMB_TYPE_NFUNCTION:
        std::printf("Uninterpreted functions should be not converted to a memory shared type");
        error_unreachable_code();
    // Set, statement, no-type and error tags have no mapping here, so such types must not be
    // passed.
    default:
        error_unreachable_code();
    }
}

// Queries.

SymbTypeKind SymbType_get_tag(const SymbType_ptr self) {
    return (SymbTypeKind)self->tag;
}

bool SymbType_is_enum(const SymbType_ptr self) {
    return tag_is(self, SYMB_TYPE_ENUM);
}

bool SymbType_is_pure_int_enum(const SymbType_ptr self) {
    // The tag is tested first because enum_class reads the body as a node, which would be wrong
    // for a function type, for example.
    return tag_is(self, SYMB_TYPE_ENUM) && enum_class(self) == SYMB_TYPE_ENUM_PURE_INT;
}

bool SymbType_is_pure_symbolic_enum(const SymbType_ptr self) {
    return tag_is(self, SYMB_TYPE_ENUM) && enum_class(self) == SYMB_TYPE_ENUM_PURE_SYMBOLIC;
}

bool SymbType_is_int_symbolic_enum(const SymbType_ptr self) {
    return tag_is(self, SYMB_TYPE_ENUM) && enum_class(self) == SYMB_TYPE_ENUM_INT_SYMBOLIC;
}

bool SymbType_is_single_value_enum(const SymbType_ptr self) {
    return tag_is(self, SYMB_TYPE_ENUM) && llength(SymbType_get_enum_type_values(self)) == 1;
}

bool SymbType_is_boolean(const SymbType_ptr self) {
    return tag_is(self, SYMB_TYPE_BOOLEAN);
}

bool SymbType_is_integer(const SymbType_ptr self) {
    return tag_is(self, SYMB_TYPE_INTEGER);
}

bool SymbType_is_real(const SymbType_ptr self) {
    return tag_is(self, SYMB_TYPE_REAL);
}

bool SymbType_is_continuous(const SymbType_ptr self) {
    return tag_is(self, SYMB_TYPE_CONTINUOUS);
}

bool SymbType_is_infinite_precision(const SymbType_ptr self) {
    return tag_is(self, SYMB_TYPE_INTEGER) || tag_is(self, SYMB_TYPE_REAL) ||
           tag_is(self, SYMB_TYPE_CONTINUOUS);
}

bool SymbType_is_back_comp(const SymbType_ptr self) {
    return tag_is(self, SYMB_TYPE_BOOLEAN) || tag_is(self, SYMB_TYPE_ENUM) ||
           tag_is(self, SYMB_TYPE_INTEGER);
}

bool SymbType_is_signed_word(const SymbType_ptr self) {
    return tag_is(self, SYMB_TYPE_SIGNED_WORD);
}

bool SymbType_is_unsigned_word(const SymbType_ptr self) {
    return tag_is(self, SYMB_TYPE_UNSIGNED_WORD);
}

bool SymbType_is_word(const SymbType_ptr self) {
    return tag_is(self, SYMB_TYPE_SIGNED_WORD) || tag_is(self, SYMB_TYPE_UNSIGNED_WORD);
}

bool SymbType_is_word_1(const SymbType_ptr self) {
    // A signed word of width 1 does not count.
    return tag_is(self, SYMB_TYPE_UNSIGNED_WORD) && SymbType_get_word_width(self) == 1;
}

bool SymbType_is_wordarray(const SymbType_ptr self) {
    return tag_is(self, SYMB_TYPE_WORDARRAY);
}

bool SymbType_is_array(const SymbType_ptr self) {
    return tag_is(self, SYMB_TYPE_ARRAY);
}

bool SymbType_is_intarray(const SymbType_ptr self) {
    return tag_is(self, SYMB_TYPE_INTARRAY);
}

bool SymbType_is_set(const SymbType_ptr self) {
    // Relies on the set tags being adjacent in SymbTypeKind, from SYMB_TYPE_SET_BOOL to
    // SYMB_TYPE_SET_INT_SYMB; an enumerator put between them would count as a set.
    return self->tag >= SYMB_TYPE_SET_BOOL && self->tag <= SYMB_TYPE_SET_INT_SYMB;
}

bool SymbType_is_string(const SymbType_ptr self) {
    return tag_is(self, SYMB_TYPE_STRING);
}

bool SymbType_is_function(const SymbType_ptr self) {
    return tag_is(self, SYMB_TYPE_NFUNCTION);
}

bool SymbType_is_statement(const SymbType_ptr self) {
    return tag_is(self, SYMB_TYPE_STATEMENT);
}

bool SymbType_is_error(const SymbType_ptr self) {
    return tag_is(self, SYMB_TYPE_ERROR);
}

bool SymbType_is_memory_shared(const SymbType_ptr self) {
    return self->is_memory_shared;
}

// Accessors.

int SymbType_get_word_width(const SymbType_ptr self) {
    // Meant for the two word tags. Neither this nor the getters below check the tag, so the caller
    // has to.
    return node_get_int(body_node(self));
}

int SymbType_get_word_line_number(const SymbType_ptr self) {
    return node_get_lineno(body_node(self));
}

int SymbType_get_wordarray_awidth(const SymbType_ptr self) {
    // The width sits in a number node, unlike the bounds of SYMB_TYPE_ARRAY, which are bare ints
    // behind a cast.
    return node_get_int(car(body_node(self)));
}

SymbType_ptr SymbType_get_wordarray_subtype(const SymbType_ptr self) {
    return SYMB_TYPE(cdr(body_node(self)));
}

SymbType_ptr SymbType_get_array_subtype(const SymbType_ptr self) {
    return SYMB_TYPE(car(body_node(self)));
}

int SymbType_get_array_lower_bound(const SymbType_ptr self) {
    // Undoes the cast made in symb_type_create_array; node_get_int would take the bound for the
    // address of a node.
    return NODE_TO_INT(car(cdr(body_node(self))));
}

int SymbType_get_array_upper_bound(const SymbType_ptr self) {
    return NODE_TO_INT(cdr(cdr(body_node(self))));
}

SymbType_ptr SymbType_get_intarray_subtype(const SymbType_ptr self) {
    return SYMB_TYPE(car(body_node(self)));
}

node_ptr SymbType_get_enum_type_values(const SymbType_ptr self) {
    // This is the list the type was made with, and results of SymbType_copy point to it too, so it
    // must not be changed or freed through this pointer.
    return car(body_node(self));
}

NFunction_ptr SymbType_get_nfunction_type(const SymbType_ptr self) {
    // Still owned by the type and destroyed with it; a caller that needs it for longer has to use
    // NFunction_copy.
    return (NFunction_ptr)self->body;
}

// Printing.

void SymbType_print(const SymbType_ptr self, MasterPrinter_ptr printer, FILE* output_stream) {
    char* text = SymbType_sprint(self, printer);
    std::fputs(text, output_stream);
    MMfree(text);
}

// The result is a heap copy that the caller releases with MMfree, as SymbType_print does.
char* SymbType_sprint(const SymbType_ptr self, MasterPrinter_ptr printer) {
    std::string text;
    text.reserve(1000);
    sprint_aux(self, printer, text);
    return util_strsav(text.c_str());
}

// Sizes and equality.

int SymbType_calculate_type_size(const SymbType_ptr self) {
    // Gives the number of bits that encode one value. Types without a case below, such as integer
    // or arrays, must not be passed.
    switch (self->tag) {
    case SYMB_TYPE_BOOLEAN:
        return 1;
    case SYMB_TYPE_SIGNED_WORD:
    case SYMB_TYPE_UNSIGNED_WORD:
        return SymbType_get_word_width(self);
    case SYMB_TYPE_ENUM: {
        int values = llength(SymbType_get_enum_type_values(self));
        // The loop below would give 0 bits for a single value; an empty or one-value enum is
        // counted as 1 bit instead.
        if (values <= 1) {
            return 1;
        }
        int bits = 0;
        // Counts the binary digits of the highest index. With 5 values the rest goes 4, 2, 1, 0
        // and gives 3 bits; with 4 values it goes 3, 1, 0 and gives 2.
        for (unsigned rest = (unsigned)(values - 1); rest != 0; rest >>= 1) {
            ++bits;
        }
        return bits;
    }
    default:
        error_unreachable_code();
    }
}

// Works on types that need not be shared. Enum values must agree in order as well, and signed and
// unsigned words of the same width differ by their tag.
bool SymbType_equals(const SymbType_ptr self, const SymbType_ptr other) {
    if (self == other) {
        return true;
    }
    if (self->tag != other->tag) {
        return false;
    }
    switch (self->tag) {
    case SYMB_TYPE_BOOLEAN:
    case SYMB_TYPE_INTEGER:
    case SYMB_TYPE_REAL:
    case SYMB_TYPE_CONTINUOUS:
    case SYMB_TYPE_STRING:
        return true;
    case SYMB_TYPE_ENUM:
        return values_equal(SymbType_get_enum_type_values(self),
                            SymbType_get_enum_type_values(other));
    case SYMB_TYPE_NFUNCTION:
        return NFunction_equals(SymbType_get_nfunction_type(self),
                                SymbType_get_nfunction_type(other));
    case SYMB_TYPE_SIGNED_WORD:
    case SYMB_TYPE_UNSIGNED_WORD:
        return SymbType_get_word_width(self) == SymbType_get_word_width(other);
    case SYMB_TYPE_WORDARRAY:
        return SymbType_get_wordarray_awidth(self) == SymbType_get_wordarray_awidth(other) &&
               SymbType_equals(SymbType_get_wordarray_subtype(self),
                               SymbType_get_wordarray_subtype(other));
    case SYMB_TYPE_ARRAY:
        return SymbType_get_array_lower_bound(self) == SymbType_get_array_lower_bound(other) &&
               SymbType_get_array_upper_bound(self) == SymbType_get_array_upper_bound(other) &&
               SymbType_equals(SymbType_get_array_subtype(self), SymbType_get_array_subtype(other));
    case SYMB_TYPE_INTARRAY:
        return SymbType_equals(SymbType_get_intarray_subtype(self),
                               SymbType_get_intarray_subtype(other));
    // Reached for two distinct objects with a tag not listed above, such as a set type; one and
    // the same object was accepted at the top.
    default: {
        ErrorMgr_ptr errors = (ErrorMgr_ptr)BrannocEnv_get_value(
            EnvObject_get_environment(ENV_OBJECT(self)), ENV_ERROR_MANAGER);
        ErrorMgr_internal_error(errors, "SymbType_equals: Unknown type combination.");
    }
    }
}

// The lattice.

SymbType_ptr SymbType_convert_right_to_left(SymbType_ptr left, SymbType_ptr right) {
    // The result is the left type if the right one fits it, else null. Direction matters: (real,
    // integer) gives real, while (integer, real) gives null. Types without a rule below, such as
    // booleans and words, accept just themselves, and that is recognised by address, so both
    // arguments should be shared types.
    if (left == right) {
        return left;
    }
    if (SymbType_is_real(left)) {
        return SymbType_is_integer(right) ? left : nullptr;
    }
    if (SymbType_is_int_symbolic_enum(left)) {
        return SymbType_is_integer(right) || SymbType_is_pure_symbolic_enum(right) ? left : nullptr;
    }
    if (SymbType_is_continuous(left)) {
        return SymbType_is_integer(right) || SymbType_is_real(right) ? left : nullptr;
    }
    // Arrays need equal bounds, and their elements must fit in the same direction: array 0..3 of
    // real takes array 0..3 of integer, but not array 0..4 of integer.
    if (SymbType_is_array(left) || SymbType_is_array(right)) {
        if (!SymbType_is_array(left) || !SymbType_is_array(right) ||
            SymbType_get_array_lower_bound(left) != SymbType_get_array_lower_bound(right) ||
            SymbType_get_array_upper_bound(left) != SymbType_get_array_upper_bound(right)) {
            return nullptr;
        }
        SymbType_ptr element = SymbType_convert_right_to_left(SymbType_get_array_subtype(left),
                                                              SymbType_get_array_subtype(right));
        if (element == nullptr) {
            return nullptr;
        }
        return SymbTablePkg_array_type(element, SymbType_get_array_lower_bound(left),
                                       SymbType_get_array_upper_bound(left));
    }
    // The integer-symbolic set takes the other sets as well, while none of those takes a different
    // set.
    if (left->tag == SYMB_TYPE_SET_INT_SYMB) {
        return SymbType_is_set(right) ? left : nullptr;
    }
    return nullptr;
}

// Tries both directions and does not look for a third type: integer and a pure symbolic enum give
// null here, where SymbType_get_minimal_common gives the integer-symbolic enum.
SymbType_ptr SymbType_get_greater(SymbType_ptr type1, SymbType_ptr type2) {
    SymbType_ptr result = SymbType_convert_right_to_left(type1, type2);
    return result != nullptr ? result : SymbType_convert_right_to_left(type2, type1);
}

// Looks for a type that both operands can be raised to, which may be neither of them. Null means
// that there is none, as for boolean and integer.
SymbType_ptr SymbType_get_minimal_common(SymbType_ptr type1, SymbType_ptr type2) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(type1));
    if (type1 == type2) {
        return type1;
    }
    auto int_or_real = [](SymbType_ptr t) { return SymbType_is_integer(t) || SymbType_is_real(t); };
    // The same type has returned above by address, so for shared operands this is a mix of integer
    // and real. Two separate integer objects would come out as real, hence the need for shared
    // ones.
    if (int_or_real(type1) && int_or_real(type2)) {
        return SymbTablePkg_real_type(env);
    }
    if ((SymbType_is_continuous(type1) && SymbType_is_infinite_precision(type2)) ||
        (SymbType_is_continuous(type2) && SymbType_is_infinite_precision(type1))) {
        return SymbTablePkg_continuous_type(env);
    }
    auto int_or_symbolic = [](SymbType_ptr t) {
        return SymbType_is_integer(t) || SymbType_is_pure_symbolic_enum(t) ||
               SymbType_is_int_symbolic_enum(t);
    };
    // Two different types are left at this point, for instance integer and a pure symbolic enum,
    // and the mixed enum type holds the values of both.
    if (int_or_symbolic(type1) && int_or_symbolic(type2)) {
        return SymbTablePkg_int_symbolic_enum_type(env);
    }
    if (SymbType_is_array(type1) || SymbType_is_array(type2)) {
        if (!SymbType_is_array(type1) || !SymbType_is_array(type2) ||
            SymbType_get_array_lower_bound(type1) != SymbType_get_array_lower_bound(type2) ||
            SymbType_get_array_upper_bound(type1) != SymbType_get_array_upper_bound(type2)) {
            return nullptr;
        }
        // Elements may meet at a third type: array 0..1 of integer and array 0..1 of a pure
        // symbolic enum give array 0..1 of the integer-symbolic enum.
        SymbType_ptr element = SymbType_get_minimal_common(SymbType_get_array_subtype(type1),
                                                           SymbType_get_array_subtype(type2));
        if (element == nullptr) {
            return nullptr;
        }
        return SymbTablePkg_array_type(element, SymbType_get_array_lower_bound(type1),
                                       SymbType_get_array_upper_bound(type1));
    }
    if (SymbType_is_set(type1) || SymbType_is_set(type2)) {
        // Two different set types meet in the integer-symbolic set, the one
        // SymbType_convert_right_to_left lets take the others.
        return SymbTablePkg_integer_symbolic_set_type(env);
    }
    return nullptr;
}

// Null means that there is no set type for the operand, as for reals and words. A pure integer
// enum gives null too, while its shared form, integer, gives the integer set, so use
// SymbType_make_memory_shared first.
SymbType_ptr SymbType_make_set_type(SymbType_ptr self) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
    if (SymbType_is_boolean(self)) {
        return SymbTablePkg_boolean_set_type(env);
    }
    if (SymbType_is_integer(self)) {
        return SymbTablePkg_integer_set_type(env);
    }
    if (SymbType_is_pure_symbolic_enum(self)) {
        return SymbTablePkg_symbolic_set_type(env);
    }
    if (SymbType_is_int_symbolic_enum(self)) {
        return SymbTablePkg_integer_symbolic_set_type(env);
    }
    if (SymbType_is_set(self)) {
        return self;
    }
    return nullptr;
}

// Undoes SymbType_make_set_type, for example from boolean-set back to boolean. A type that is no
// set comes back unchanged, so callers need no test.
SymbType_ptr SymbType_make_from_set_type(SymbType_ptr self) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
    switch (self->tag) {
    case SYMB_TYPE_SET_BOOL:
        return SymbTablePkg_boolean_type(env);
    case SYMB_TYPE_SET_INT:
        return SymbTablePkg_integer_type(env);
    case SYMB_TYPE_SET_SYMB:
        return SymbTablePkg_pure_symbolic_enum_type(env);
    case SYMB_TYPE_SET_INT_SYMB:
        return SymbTablePkg_int_symbolic_enum_type(env);
    default:
        return self;
    }
}

// Syntax nodes and word values.

node_ptr SymbType_to_node(const SymbType_ptr self, NodeMgr_ptr nodemgr) {
    // The nodes are looked up with NodeMgr_find_node and so are shared within nodemgr; the caller
    // must not free them. A no-type or error type gives null, which callers have to expect.
    switch (self->tag) {
    case SYMB_TYPE_NONE:
    case SYMB_TYPE_ERROR:
        return nullptr;
    case SYMB_TYPE_BOOLEAN:
        return NodeMgr_find_node(nodemgr, BOOLEAN, nullptr, nullptr);
    case SYMB_TYPE_ENUM:
        return NodeMgr_find_node(nodemgr, SCALAR, SymbType_get_enum_type_values(self), nullptr);
    case SYMB_TYPE_INTEGER:
        return NodeMgr_find_node(nodemgr, INT, nullptr, nullptr);
    case SYMB_TYPE_REAL:
        return NodeMgr_find_node(nodemgr, REAL, nullptr, nullptr);
    case SYMB_TYPE_CONTINUOUS:
        return NodeMgr_find_node(nodemgr, CONTINUOUS, nullptr, nullptr);
    case SYMB_TYPE_SIGNED_WORD:
        // The body already is the width node, so it goes into the tree as it is.
        return NodeMgr_find_node(nodemgr, SIGNED_WORD, body_node(self), nullptr);
    case SYMB_TYPE_UNSIGNED_WORD:
        return NodeMgr_find_node(nodemgr, UNSIGNED_WORD, body_node(self), nullptr);
    case SYMB_TYPE_WORDARRAY:
        return NodeMgr_find_node(
            nodemgr, WORDARRAY_TYPE,
            NodeMgr_find_node(nodemgr, NUMBER, NODE_FROM_INT(SymbType_get_wordarray_awidth(self)),
                              nullptr),
            SymbType_to_node(SymbType_get_wordarray_subtype(self), nodemgr));
    case SYMB_TYPE_ARRAY: {
        // The bounds are bare ints in the type and have to be wrapped in number nodes before they
        // can stand in a tree. Bounds 0 and 3 give a TWODOTS node over the numbers 0 and 3,
        // followed by the element's tree.
        node_ptr lower = NodeMgr_find_node(
            nodemgr, NUMBER, NODE_FROM_INT(SymbType_get_array_lower_bound(self)), nullptr);
        node_ptr upper = NodeMgr_find_node(
            nodemgr, NUMBER, NODE_FROM_INT(SymbType_get_array_upper_bound(self)), nullptr);
        return NodeMgr_find_node(nodemgr, ARRAY_TYPE,
                                 NodeMgr_find_node(nodemgr, TWODOTS, lower, upper),
                                 SymbType_to_node(SymbType_get_array_subtype(self), nodemgr));
    }
    case SYMB_TYPE_INTARRAY:
        return NodeMgr_find_node(nodemgr, INTARRAY_TYPE,
                                 SymbType_to_node(SymbType_get_intarray_subtype(self), nodemgr),
                                 nullptr);
    case SYMB_TYPE_NFUNCTION: {
        NFunction_ptr fun = SymbType_get_nfunction_type(self);
        NodeList_ptr args = NFunction_get_args(fun);
        node_ptr arg_nodes = nullptr;
        for (ListIter_ptr iter = NodeList_get_first_iter(args); !ListIter_is_end(iter);
             iter = ListIter_get_next(iter)) {
            arg_nodes = NodeMgr_find_node(
                nodemgr, CONS,
                SymbType_to_node(SYMB_TYPE(NodeList_get_elem_at(args, iter)), nodemgr), arg_nodes);
        }
        return NodeMgr_find_node(nodemgr, NFUNCTION_TYPE, arg_nodes,
                                 SymbType_to_node(NFunction_get_return_type(fun), nodemgr));
    }
    // Set, string and statement types have no syntax node here and must not be passed.
    default:
        std::printf("Not implemented yet");
        error_unreachable_code();
    }
}

node_ptr SymbType_generate_all_word_values(const SymbType_ptr self) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
    int width = SymbType_get_word_width(self);
    // 2^width constants: only small widths can be listed.
    if (width < 1 || width >= 64) {
        // Shifting a 64-bit value by 64 or more is undefined in C++, hence the upper limit. The
        // list doubles with each further bit, so callers need to stay far below it.
        ErrorMgr_internal_error((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                                "SymbType_generate_all_word_values: invalid width %d", width);
    }
    NodeMgr_ptr nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    WordNumberMgr_ptr words = (WordNumberMgr_ptr)BrannocEnv_get_value(env, ENV_WORD_NUMBER_MGR);
    node_ptr values = nullptr;
    // Built from the largest down, so that the list ascends.
    for (uint64_t count = (uint64_t)1 << width; count > 0; --count) {
        WordNumber_ptr number = WordNumberMgr_integer_to_word_number(words, count - 1, width);
        values = NodeMgr_cons(
            nodes, NodeMgr_find_node(nodes, NUMBER_UNSIGNED_WORD, (node_ptr)number, nullptr),
            values);
    }
    return values;
}
