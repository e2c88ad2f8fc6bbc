#ifndef TARNWICK_CFA_INTERACTION_H
#define TARNWICK_CFA_INTERACTION_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "src/cfa/cfa.h"

namespace tarnwick {

class Symbol;

// One synchronised port of one component instance.
class BIPPort {
public:
    BIPPort(const std::string& port_name, const std::string& component_name)
        : port_name_(port_name), component_name_(component_name) {}

    const std::string& port_name() const { return port_name_; }
    const std::string& component_name() const { return component_name_; }
    // The component name's symbol, interned once.
    const Symbol* component_symbol() const;

private:
    std::string port_name_;
    std::string component_name_;
    mutable const Symbol* component_symbol_ = nullptr;
};

// A connector instance: the strong synchronisation of its ports, with an automaton whose one
// edge carries the connector's guard and down action over component variables.
class BIPInteraction {
public:
    static std::uint64_t fresh_id_;

    // A new id, no automaton and no ports.
    explicit BIPInteraction(const std::string& name);
    BIPInteraction(const BIPInteraction&) = delete;
    BIPInteraction& operator=(const BIPInteraction&) = delete;

    const std::string& name() const { return name_; }
    // The name's symbol, interned once.
    const Symbol* name_symbol() const;
    std::uint64_t id() const { return id_; }
    // Null when the connector type has no interaction part.
    CFA* cfa() const { return cfa_.get(); }
    void set_cfa(std::unique_ptr<CFA> cfa) { cfa_ = std::move(cfa); }
    const std::vector<std::unique_ptr<BIPPort>>& ports() const { return ports_; }
    // Adds the pair unless the same port of the same component is there already.
    void add_port(const std::string& port_name, const std::string& component_name);
    std::uint64_t target_port_count() const { return target_port_count_; }
    void set_target_port_count(std::uint64_t count) { target_port_count_ = count; }
    std::uint64_t rank() const { return rank_; }

    bool involved_port(const std::string& component_name, const std::string& port_name) const;
    // The name of the component's first port in `ports()`, null when it has none.
    const std::string* port_of(const std::string& component_name) const;

private:
    std::string name_;
    mutable const Symbol* name_symbol_ = nullptr;
    std::uint64_t id_;
    std::unique_ptr<CFA> cfa_;
    std::vector<std::unique_ptr<BIPPort>> ports_;
    // The ports' component and port names, joined by a NUL: repeats are found at once.
    std::unordered_set<std::string> port_keys_;
    // Each component's first port, as an index into ports_.
    std::unordered_map<std::string, std::size_t> first_port_;
    // Actual parameters that name a component of the target states, repeats included.
    std::uint64_t target_port_count_ = 0;
    // The ranking of the second program's guided search; always 0.
    std::uint64_t rank_ = 0;
};

// Interactions compare by id (a null one equals nothing); as a hasher, an interaction hashes to
// its id + 31.
struct EqBIPInteraction {
    std::size_t operator()(const BIPInteraction* interaction) const {
        return interaction != nullptr ? static_cast<std::size_t>(interaction->id() + 31) : 0;
    }
    bool operator()(const BIPInteraction* a, const BIPInteraction* b) const {
        return a != nullptr && b != nullptr && a->id() == b->id();
    }
};

// The interactions of a model in the order of the connector declarations.
class InteractionModel {
public:
    const std::vector<std::unique_ptr<BIPInteraction>>& interactions() const {
        return interactions_;
    }
    void add_interaction(std::unique_ptr<BIPInteraction> interaction) {
        interactions_.push_back(std::move(interaction));
    }

private:
    std::vector<std::unique_ptr<BIPInteraction>> interactions_;
};

} // namespace tarnwick

#endif
