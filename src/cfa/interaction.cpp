/*
 * Gives interactions their ids and interned name symbols, and keeps a repeat-free port list in
 * step with two hash indexes that port_of and involved_port read instead of scanning it.
 */
#include "src/cfa/interaction.h"

#include "src/bip_type_system/symbol.h"

namespace tarnwick {

std::uint64_t BIPInteraction::fresh_id_ = 0;

BIPInteraction::BIPInteraction(const std::string& name) : name_(name), id_(fresh_id_++) {}

const Symbol* BIPPort::component_symbol() const {
    if (component_symbol_ == nullptr) {
        component_symbol_ = Symbol::symbol(component_name_);
    }
    return component_symbol_;
}

const Symbol* BIPInteraction::name_symbol() const {
    if (name_symbol_ == nullptr) {
        name_symbol_ = Symbol::symbol(name_);
    }
    return name_symbol_;
}

namespace {

// The NUL keeps the two names apart: without it, component "a" with port "bc" and component "ab"
// with port "c" would share the key "abc".
std::string port_key(const std::string& component_name, const std::string& port_name) {
    std::string key = component_name;
    key += '\0';
    key += port_name;
    return key;
}

} // namespace

void BIPInteraction::add_port(const std::string& port_name, const std::string& component_name) {
    if (port_keys_.insert(port_key(component_name, port_name)).second) {
        // emplace does nothing for a component already present, so its first port stays; size() is
        // read before push_back and is therefore the new port's index.
        first_port_.emplace(component_name, ports_.size());
        ports_.push_back(std::make_unique<BIPPort>(port_name, component_name));
    }
}

const std::string* BIPInteraction::port_of(const std::string& component_name) const {
    const auto found = first_port_.find(component_name);
    return found != first_port_.end() ? &ports_[found->second]->port_name() : nullptr;
}

bool BIPInteraction::involved_port(const std::string& component_name,
                                   const std::string& port_name) const {
    return port_keys_.count(port_key(component_name, port_name)) != 0;
}

} // namespace tarnwick
