/*
 * Compares lvalues by class and symbol: equality needs the same symbol object, while the ordering
 * ranks different classes by type information and SimpLvals by symbol id.
 */
#include "src/symexec/lval.h"

#include <cassert>
#include <typeinfo>

namespace tarnwick {

bool SimpLval::equals(const Lval& other) const {
    const auto* simple = dynamic_cast<const SimpLval*>(&other);
    return simple != nullptr && simple->symbol_ == symbol_;
}

bool LvalPtrComp::operator()(const Lval* a, const Lval* b) const {
    // Dereferencing makes typeid report the dynamic class, not Lval.
    const std::type_info& type_a = typeid(*a);
    const std::type_info& type_b = typeid(*b);
    if (type_a != type_b) {
        return type_a.before(type_b);
    }
    if (type_a == typeid(SimpLval)) {
        return a->symbol().id() < b->symbol().id();
    }
    assert(false && "false");
    return false;
}

} // namespace tarnwick
