/*
 * Wraps the library's symbol types as objects of the expression API and builds new ones inside an
 * environment. The queries pass the wrapped symbol type to a SymbType function, while printing
 * also needs the library environment, which it gets through the Manager. The factories take their
 * environment as a parameter instead: they make a symbol type in it and hand that to a new
 * TypeImpl, which destroys it later unless the library shares it.
 */
#include "expression_api/type.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/compile_instantiation.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "expression_api/environment.h"
#include "expression_api/manager.h"
#include "quarl/mm.h"

namespace brannoc {

std::ostream& operator<<(std::ostream& out, const Type& type) {
    return out << type.to_string();
}

TypeImpl::~TypeImpl() {
    // A shared symbol type may serve other holders, so only an unshared one is destroyed; a null
    // pointer is accepted and skipped.
    if (type_ != nullptr && !SymbType_is_memory_shared(type_)) {
        SymbType_destroy(type_);
    }
}

Type* TypeImpl::clone() const {
    return new TypeImpl(SymbType_copy(type_));
}

void TypeImpl::print(std::ostream& out) const {
    out << to_string();
}

std::string TypeImpl::to_string() const {
    BrannocEnv_ptr env = Manager::environment()->get_brannoc_environment();
    // The printed text is a buffer that has to be released with MMfree, so it is copied into a
    // std::string first; a null text gives an empty string.
    char* text =
        SymbType_sprint(type_, (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER));
    std::string result = text != nullptr ? text : "";
    MMfree(text);
    return result;
}

bool TypeImpl::equals(const Type& other) const {
    if (&other == this) {
        return true;
    }
    // An object of another Type implementation never equals this one. Pointer identity comes first
    // and spares the library comparison when both wrap the same symbol type.
    const TypeImpl* impl = dynamic_cast<const TypeImpl*>(&other);
    return impl != nullptr && (impl->type_ == type_ || SymbType_equals(type_, impl->type_));
}

bool TypeImpl::is_signed_word() const {
    return SymbType_is_signed_word(type_);
}

bool TypeImpl::is_unsigned_word() const {
    return SymbType_is_unsigned_word(type_);
}

bool TypeImpl::is_boolean() const {
    return SymbType_is_boolean(type_);
}

bool TypeImpl::is_real() const {
    return SymbType_is_real(type_);
}

bool TypeImpl::is_integer() const {
    return SymbType_is_integer(type_);
}

bool TypeImpl::is_enumeration() const {
    return SymbType_is_pure_symbolic_enum(type_);
}

bool TypeImpl::is_range() const {
    return SymbType_is_pure_int_enum(type_);
}

bool TypeImpl::is_error() const {
    return SymbType_is_error(type_);
}

int TypeImpl::get_word_width() const {
    // The library is asked for a width only when the type is a word: a signed word of width 8
    // gives 8, a boolean gives -1.
    if (SymbType_is_signed_word(type_) || SymbType_is_unsigned_word(type_)) {
        return SymbType_get_word_width(type_);
    }
    return -1;
}

int TypeImpl::calculate_type_size() const {
    return SymbType_calculate_type_size(type_);
}

// Factories.

namespace {

BrannocEnv_ptr library_of(Environment& env) {
    return EnvironmentImpl::get(env).get_brannoc_environment();
}

Type* word_type(Environment& env, SymbTypeKind tag, int width) {
    EnvironmentImpl& impl = EnvironmentImpl::get(env);
    // The width travels as a NUMBER node of the environment's own node manager, since
    // SymbType_create takes the body of a type as a node. No range check on the width happens
    // here.
    node_ptr size =
        NodeMgr_find_node(impl.get_node_manager(), NUMBER, NODE_FROM_INT(width), nullptr);
    return new TypeImpl(SymbType_create(impl.get_brannoc_environment(), tag, size));
}

} // namespace

Type* Type::new_real_type(Environment& env) {
    return new TypeImpl(SymbType_create(library_of(env), SYMB_TYPE_REAL, nullptr));
}

Type* Type::new_integer_type(Environment& env) {
    return new TypeImpl(SymbType_create(library_of(env), SYMB_TYPE_INTEGER, nullptr));
}

Type* Type::new_boolean_type(Environment& env) {
    return new TypeImpl(SymbType_create(library_of(env), SYMB_TYPE_BOOLEAN, nullptr));
}

Type* Type::new_range_type(Environment& env, int low, int high) {
    BrannocEnv_ptr library = library_of(env);
    // A range has no tag of its own: its bounds become a list of values under SYMB_TYPE_ENUM,
    // which is why is_range asks for an enumeration of integers.
    node_ptr values = CompileFlatten_expand_range(library, low, high);
    return new TypeImpl(SymbType_create(library, SYMB_TYPE_ENUM, values));
}

Type* Type::new_signed_word_type(Environment& env, int width) {
    return word_type(env, SYMB_TYPE_SIGNED_WORD, width);
}

Type* Type::new_unsigned_word_type(Environment& env, int width) {
    return word_type(env, SYMB_TYPE_UNSIGNED_WORD, width);
}

Type* Type::new_enumeration_type(Environment& env, const std::vector<std::string>& names) {
    EnvironmentImpl& impl = EnvironmentImpl::get(env);
    NodeMgr_ptr nodes = impl.get_node_manager();
    // The list holds the constants in reverse order of the names.
    node_ptr values = nullptr;
    for (const std::string& name : names) {
        // Each name is declared as a constant, then put in front of the list: a, b, c give the
        // list c, b, a. With no names the list stays null.
        values = NodeMgr_cons(nodes, impl.declare_constant(name), values);
    }
    node_ptr scalar = NodeMgr_new_node(nodes, SCALAR, values, nullptr);
    return new TypeImpl(Compile_InstantiateType(impl.brannoc_symbol_table(),
                                                impl.current_brannoc_layer(), nullptr, scalar,
                                                nullptr, false));
}

} // namespace brannoc
