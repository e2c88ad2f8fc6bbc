/*
 * Owns bindings by name in a table and keeps the same names in a list, which add_binding extends
 * in step so that insertion order is not lost.
 */
#include "src/bip_type_system/scope.h"

#include <cassert>
#include <utility>

#include "src/bip_type_system/types.h"

namespace tarnwick {

Scope::Scope() : name_("$$") {}

Scope::~Scope() = default;

std::unique_ptr<Binding> Scope::add_binding(std::unique_ptr<Binding> binding) {
    assert(binding != nullptr);
    if (binding->name().empty()) {
        return binding;
    }
    assert(lookup(binding->name()) == nullptr && "name bound twice in one scope");
    // The name is copied out first because the binding is moved away in the call below.
    std::string name = binding->name();
    names_.push_back(name);
    bindings_.insert(std::move(name), std::move(binding));
    return nullptr;
}

Binding* Scope::lookup(const std::string& name) const {
    const std::unique_ptr<Binding>* found = bindings_.find(name);
    return found != nullptr ? found->get() : nullptr;
}

} // namespace tarnwick
