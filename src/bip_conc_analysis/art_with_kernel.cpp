#include "src/bip_conc_analysis/art_with_kernel.h"

#include <algorithm>
#include <cassert>
#include <ostream>

#include "src/analysis/abstract_state.h"
#include "src/cfa/cfa.h"
#include "src/cfa/interaction.h"

namespace tarnwick {

std::uint64_t Label::fresh_id = 0;
std::uint64_t ARTWithKernel::ARTNode::fresh_id = 0;
std::uint64_t ARTWithKernel::ARTNode::time_stamp = 0;

namespace {

const char* const wait_port = "wait_primitive";

std::string port_name(const CFAEdge& edge) {
    const ASTIdExpression* port = edge.port();
    return port != nullptr && port->name() != nullptr ? port->name()->name() : std::string();
}

} // namespace

Label::Label() : id(fresh_id++) {}

Label::~Label() {
    delete edges;
}

std::string Label::to_string() const {
    if (edge != nullptr) {
        return port_name(*edge);
    }
    if (interaction != nullptr) {
        return interaction->name();
    }
    std::string text;
    if (edges != nullptr) {
        for (const CFAEdge* e : *edges) {
            if (e == nullptr || e->port() == nullptr) {
                continue;
            }
            const std::string port = port_name(*e);
            if (port == wait_port) {
                return wait_port;
            }
            text += port;
        }
    }
    return text;
}

ARTWithKernel::ARTNode::ARTNode(ARTWithKernel& art, ConcAbstractState* state)
    : id_(fresh_id++), art_(art), state_(state) {}

ARTWithKernel::ARTNode::~ARTNode() {
    assert(this != art_.root_ && "this != art_.root_");
    release_cover();
    for (ARTNode* covered : covered_) {
        covered->covering_ = nullptr;
    }
    covered_.clear();
    art_.detach_node(*this);
    std::vector<ARTNode*> doomed;
    for (const auto& entry : children_) {
        doomed.push_back(entry.second);
    }
    for (ARTNode* child : doomed) {
        delete child;
    }
    art_.leaves_.erase(this);
    if (parent_ != nullptr) {
        parent_->children_.erase(label_);
        if (parent_->children_.empty()) {
            art_.leaves_.insert(parent_);
        }
    }
    delete state_;
    delete label_;
    children_.clear();
    parent_ = nullptr;
    --art_.size_;
    ++art_.removed_;
}

ARTWithKernel::ARTNode* ARTWithKernel::ARTNode::child(const Label& label) const {
    const auto it = children_.find(&label);
    return it != children_.end() ? it->second : nullptr;
}

ARTWithKernel::ARTNode* ARTWithKernel::ARTNode::add_child(Label* label, ConcAbstractState* state) {
    if (children_.empty()) {
        art_.leaves_.erase(this);
    }
    ARTNode* node = art_.create_node(state);
    node->parent_ = this;
    node->label_ = label;
    children_.insert({label, node});
    return node;
}

void ARTWithKernel::ARTNode::set_abstract_state(ConcAbstractState* state) {
    if (state_ != nullptr) {
        if (const ConcLoc* old_loc = location_of(state_)) {
            const auto found = art_.loc_nodes_.find(old_loc);
            assert(found != art_.loc_nodes_.end() &&
                   "art_.loc_nodes_.find(old_loc) != art_.loc_nodes_.end()");
            node_set_t* nodes = found->second;
            assert(nodes->contains(this) && "nodes->find(this) != nodes->end()");
            nodes->erase(this);
        }
        delete state_;
    }
    state_ = state;
    coverage_key_known_ = false;
    if (const ConcLoc* location = location_of(state_)) {
        art_.index_location(*this, *location);
    }
}

void ARTWithKernel::ARTNode::set_mark(Mark mark) {
    if (mark != COVERED) {
        release_cover();
    }
    mark_ = mark;
}

void ARTWithKernel::ARTNode::mark_stamped(Mark mark) {
    set_mark(mark);
    stamp_ = ++time_stamp;
}

void ARTWithKernel::ARTNode::unmark() {
    set_mark(UNMARKED);
    stamp_ = 0;
}

void ARTWithKernel::ARTNode::cover_by(ARTNode& by) {
    release_cover();
    covering_ = &by;
    by.covered_.push_back(this);
    mark_stamped(COVERED);
}

void ARTWithKernel::ARTNode::release_cover() {
    if (covering_ != nullptr) {
        auto& list = covering_->covered_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        covering_ = nullptr;
    }
}

namespace {

// [A; a0], [B; b0] between angle brackets; empty text without a location.
std::string location_text(const ConcAbstractState* state) {
    const ConcLoc* location = ARTWithKernel::location_of(state);
    return location != nullptr ? location->to_string() : std::string();
}

} // namespace

void ARTWithKernel::ARTNode::build_dot_node(std::ostream& out) const {
    out << id_ << " [ shape="
        << "circle"
        << ", label=\"" << location_text(state_) << "\" ];";
    for (const auto& entry : children_) {
        const ARTNode& child = *entry.second;
        child.build_dot_node(out);
        out << id_ << " -> " << child.id_ << " [ label=\""
            << (child.label_ != nullptr ? child.label_->to_string() : std::string()) << "\" ];";
    }
}

ARTWithKernel::~ARTWithKernel() {
    for (auto& entry : loc_nodes_) {
        delete entry.second;
    }
    loc_nodes_.clear();
    for (work_list_t* list : work_lists_) {
        delete list;
    }
    work_lists_.clear();
    ARTNode* root = root_;
    root_ = nullptr;
    delete root;
    for (ConcLoc* location : locations_) {
        delete location;
    }
    locations_.clear();
    leaves_.clear();
    size_ = 0;
    created_ = 0;
    removed_ = 0;
}

const ConcLoc* ARTWithKernel::location_of(const ConcAbstractState* state) {
    if (state == nullptr || !state->located()) {
        return nullptr;
    }
    return &state->conc_location();
}

ARTWithKernel::node_set_t& ARTWithKernel::nodes_at(const ConcLoc& location) {
    const auto found = loc_nodes_.find(&location);
    if (found != loc_nodes_.end()) {
        return *found->second;
    }
    auto* copy = new ConcLoc(location);
    locations_.push_back(copy);
    auto* nodes = new node_set_t();
    loc_nodes_.insert({copy, nodes});
    return *nodes;
}

void ARTWithKernel::index_location(ARTNode& node, const ConcLoc& location) {
    nodes_at(location).insert(&node);
}

ARTWithKernel::ARTNode* ARTWithKernel::create_node(ConcAbstractState* state) {
    assert(state != nullptr && "state != 0");
    auto* node = new ARTNode(*this, state);
    if (const ConcLoc* location = location_of(state)) {
        index_location(*node, *location);
    }
    leaves_.insert(node);
    ++size_;
    ++created_;
    return node;
}

void ARTWithKernel::detach_node(ARTNode& node) {
    if (&node.art_ != this) {
        return;
    }
    if (node.children_.empty()) {
        leaves_.erase(&node);
    }
    // The tree's destructor empties the index first: its locations may be gone by then.
    const ConcLoc* location = loc_nodes_.empty() ? nullptr : location_of(node.state_);
    if (location != nullptr) {
        const auto found = loc_nodes_.find(location);
        if (found != loc_nodes_.end() && found->second != nullptr) {
            found->second->erase(&node);
        }
    }
    remove_from_work_lists(node);
}

void ARTWithKernel::remove_from_work_lists(const ARTNode& node) {
    for (work_list_t* list : work_lists_) {
        list->remove(const_cast<ARTNode*>(&node));
    }
}

std::ostream& ARTWithKernel::build_dot(std::ostream& out) const {
    out << "digraph "
        << "ART"
        << " { " << std::endl;
    if (root_ != nullptr) {
        root_->build_dot_node(out);
    }
    out << "}" << std::endl;
    return out;
}

} // namespace tarnwick
