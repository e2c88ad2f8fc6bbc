/*
 * Writes the part of an automaton that can be reached from its entry as a DOT digraph.
 * build_dot_cfa walks depth first and emits a node when an edge leads to it, followed by that
 * edge. The syntax printer shares the output stream, so the text of ports, guards and actions
 * lands inside the edge labels.
 */
#include "src/cfa/dot_builder.h"

#include <ostream>
#include <unordered_set>
#include <vector>

#include "src/cfa/cfa.h"

namespace tarnwick {

DotBuilder::DotBuilder(std::ostream& out) : out_(out), printer_(out) {}

std::string DotBuilder::node_label(std::uint64_t id) {
    return std::to_string(id);
}

void DotBuilder::draw_cfa_node(const CFANode& node) {
    const char* shape = "circle";
    // The entry test comes first, so an entry that is also a target keeps the double circle.
    if (&node == node.cfa().entry()) {
        shape = "doublecircle";
    } else if (node.target()) {
        shape = "Mcircle";
    }
    out_ << node.id() << " [ shape=" << shape << ", label=\"" << node.name() << "\" ];";
}

void DotBuilder::draw_cfa_edge(const CFAEdge& edge) {
    out_ << edge.from().id() << " -> " << edge.to().id() << " [ label=\"";
    // A port takes precedence over the wait flag: a wait edge that has a port shows the port, not
    // "wait()".
    if (edge.port() != nullptr) {
        edge.port()->accept(printer_);
    } else if (edge.wait()) {
        out_ << "wait()";
    }
    if (edge.guard() != nullptr) {
        out_ << '[';
        edge.guard()->accept(printer_);
        out_ << ']';
    }
    if (edge.action() != nullptr) {
        edge.action()->accept(printer_);
    }
    out_ << "\" ];";
}

void DotBuilder::build_dot_cfa(const CFA& cfa) {
    out_ << "digraph " << cfa.name() << " { " << std::endl;
    CFANode* entry = cfa.entry();
    if (entry != nullptr) {
        // Drawn here because the loop draws only nodes that an edge leads to.
        draw_cfa_node(*entry);
        out_ << std::endl;
    }
    std::vector<const CFANode*> stack;
    if (entry != nullptr) {
        stack.push_back(entry);
    }
    std::unordered_set<std::uint64_t> visited;
    while (!stack.empty()) {
        const CFANode* node = stack.back();
        stack.pop_back();
        if (!visited.insert(node->id()).second) {
            continue;
        }
        std::unordered_set<std::uint64_t> pushed;
        for (const CFAEdge* edge : node->out_edges()) {
            const CFANode& to = edge->to();
            // A node not yet visited is written again for each edge that leads to it, with the
            // same id and attributes, which DOT merges into one node. A self-loop finds its node
            // visited and adds only the edge.
            if (visited.count(to.id()) == 0) {
                draw_cfa_node(to);
                out_ << std::endl;
                if (pushed.insert(to.id()).second) {
                    stack.push_back(&to);
                }
            }
            draw_cfa_edge(*edge);
            out_ << std::endl;
        }
    }
    out_ << "}" << std::endl;
}

} // namespace tarnwick
