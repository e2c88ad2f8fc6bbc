#include "src/cfa/interaction.h"

#include "src/bip_type_system/symbol.h"

namespace tarnwick {

std::uint64_t BIPInteraction::fresh_id_ = 0;

BIPInteraction::BIPInteraction(const std::string& name) : name_(name), id_(fresh_id_++) {}

const Symbol* BIPInteraction::name_symbol() const {
    if (name_symbol_ == nullptr) {
        name_symbol_ = Symbol::symbol(name_);
    }
    return name_symbol_;
}

void BIPInteraction::add_port(const std::string& port_name, const std::string& component_name) {
    if (!involved_port(component_name, port_name)) {
        ports_.push_back(std::make_unique<BIPPort>(port_name, component_name));
    }
}

bool BIPInteraction::involved_port(const std::string& component_name,
                                   const std::string& port_name) const {
    for (const auto& port : ports_) {
        if (port->port_name() == port_name && port->component_name() == component_name) {
            return true;
        }
    }
    return false;
}

} // namespace tarnwick
