// The CNF encoders of and-inverter graphs, over any sink with labels.
#ifndef ZENTROV_AIG_AIGCNF_H
#define ZENTROV_AIG_AIGCNF_H

#include "zentrov/aig/aigmanager.h"

#include <cstdint>
#include <vector>

namespace zent {

namespace aigcnf {

// The literal of an edge: its node's label, negated for a complemented edge.
template <class Sink> auto edge_literal(const Sink& sink, AigManager::edge e) {
    // The node must already have a label.
    const auto label = sink.get_label(AigManager::aig_node_ref(e));
    return AigManager::aig_sign(e) ? -label : label;
}

template <class Sink> auto label_of(Sink& sink, unsigned long node) {
    if (!sink.has_label(node)) {
        sink.set_label(node);
    }
    return sink.get_label(node);
}

} // namespace aigcnf

// A node's gate is the tree of AND nodes below it reached through positive
// edges to unlabelled, unshared AND nodes; its inputs are encoded first, then
// the gate as one wide AND.
template <class Sink> void AigManager::aig2cnf_tseitin(edge a, Sink& sink) {
    std::vector<unsigned long> scratch;
    ParentMap parents;
    find_parents(scratch, a, parents);
    auto parent_count = [&parents](unsigned long node) {
        auto found = parents.find(node);
        return found == parents.end() ? 0 : found->second;
    };
    std::vector<unsigned long> stack{aig_node_ref(a)};
    std::vector<edge> work;
    std::vector<edge> inputs;
    while (!stack.empty()) {
        const unsigned long n = stack.back();
        if (sink.has_label(n)) {
            stack.pop_back();
            continue;
        }
        if (!aig_is_and(n)) {
            // The node is left on the stack; the next turn finds its label and pops it.
            sink.set_label(n);
            continue;
        }
        bool complete = true;
        work.assign({aig_first(n), aig_second(n)});
        while (!work.empty()) {
            const edge e = work.back();
            work.pop_back();
            const unsigned long node = aig_node_ref(e);
            if (sink.has_label(node)) {
                continue;
            }
            // This edge ends the gate and its node must be labelled first. An unshared node behind
            // a positive edge has no other user, so it can be absorbed without getting a label of
            // its own.
            if (aig_sign(e) || !aig_is_and(node) || parent_count(node) >= 2) {
                stack.push_back(node);
                complete = false;
                continue;
            }
            work.push_back(aig_first(node));
            work.push_back(aig_second(node));
        }
        // n is still on the stack below its unlabelled inputs and is examined again once they have
        // labels.
        if (!complete) {
            continue;
        }
        inputs.clear();
        work.assign({n});
        while (!work.empty()) {
            const edge e = work.back();
            work.pop_back();
            const unsigned long node = aig_node_ref(e);
            // n is tested by identity because it may itself be shared, which would otherwise make
            // it its own input. The remaining conditions must match the first walk, so that each
            // collected input has a label.
            if (node == n || (!aig_sign(e) && !sink.has_label(node) && aig_is_and(node) &&
                              parent_count(node) < 2)) {
                work.push_back(aig_first(node));
                work.push_back(aig_second(node));
            } else {
                inputs.push_back(e);
            }
        }
        // For n = (x & y) & !z with an unshared inner node, the clauses are (-n x), (-n y), (-n
        // -z) and (n -x -y z).
        sink.set_label(n);
        const auto out = sink.get_label(n);
        for (edge e : inputs) {
            sink.clear_clause();
            sink.add_literal(-out);
            sink.add_literal(aigcnf::edge_literal(sink, e));
            sink.add_clause();
        }
        sink.clear_clause();
        sink.add_literal(out);
        for (edge e : inputs) {
            sink.add_literal(-aigcnf::edge_literal(sink, e));
        }
        sink.add_clause();
    }
    // No unit clause asserts the root; its literal is only handed over in result.
    sink.result = aigcnf::edge_literal(sink, a);
}

template <class Labelled>
void AigManager::compute_cuts(std::vector<unsigned long>& stack, edge a, CutMap& cuts, unsigned k,
                              const Labelled& labelled) const {
    // Seeding the constant with a cut of no leaves keeps it from getting a trivial cut below, so
    // it does not become a leaf of any cut.
    cuts[aig_node_ref(true_)].push_back(constant_cut());
    stack.push_back(aig_node_ref(a));
    while (!stack.empty()) {
        const unsigned long n = stack.back();
        if (cuts.find(n) != cuts.end()) {
            stack.pop_back();
            continue;
        }
        // A labelled node is cut off like an input, and the graph below it is not entered from
        // here.
        if (!aig_is_and(n) || labelled(n)) {
            cuts[n].push_back(trivial_cut(n));
            stack.pop_back();
            continue;
        }
        const edge first = aig_first(n);
        const edge second = aig_second(n);
        auto first_cuts = cuts.find(aig_node_ref(first));
        auto second_cuts = cuts.find(aig_node_ref(second));
        if (first_cuts == cuts.end() || second_cuts == cuts.end()) {
            if (first_cuts == cuts.end()) {
                stack.push_back(aig_node_ref(first));
            }
            if (second_cuts == cuts.end()) {
                stack.push_back(aig_node_ref(second));
            }
            continue;
        }
        stack.pop_back();
        // Table entries never move, so the children's lists stay valid.
        std::vector<Cut>& list = cuts[n];
        list.reserve(k);
        list.push_back(trivial_cut(n));
        const std::vector<Cut>& left = first_cuts->second;
        const std::vector<Cut>& right = second_cuts->second;
        for (std::size_t i = 0; i < left.size() && list.size() < k; ++i) {
            for (std::size_t j = 0; j < right.size() && list.size() < k; ++j) {
                Cut merged;
                // The filter runs before the table is computed, as it needs only the leaves, and
                // spares that work for redundant cuts.
                if (!merge_cuts(left[i], right[j], merged) || filter_cut(merged, list)) {
                    continue;
                }
                merged.truth_table = cut_compute_truth_table(merged, left[i], aig_sign(first),
                                                             right[j], aig_sign(second));
                // Fewer leaves can make further listed cuts redundant, so the list is filtered
                // again. A function that turns out constant evicts the trivial cut as well and
                // stays as the only entry, since later merges are filtered out against it.
                if (cut_minimize_support(merged, true)) {
                    filter_cut(merged, list);
                }
                list.push_back(merged);
            }
        }
    }
}

// Every node of the mapping gets the clauses of its chosen cut: the cover of
// the complemented function implies the negated node, the cover of the
// function the node.
template <class Sink> void AigManager::aig2cnf_ls(edge a, Sink& sink) {
    const SopData& sop = sop_data();
    std::vector<unsigned long> stack;
    ParentMap parents;
    // The passes share one stack, which each leaves empty, and must run in this order: parent
    // counts set the list bound and leaf costs, the cut lists feed the choice, and the choice
    // defines the mapping.
    find_parents(stack, a, parents);
    const unsigned k = cut_limit(parents.size());
    CutMap cuts;
    compute_cuts(stack, a, cuts, k, [&sink](unsigned long n) { return sink.has_label(n); });
    compute_best_cuts(stack, a, cuts, parents, sop);
    std::vector<unsigned long> nodes;
    get_nodes_in_mapping(stack, a, cuts, parents, nodes);
    // nodes is sorted by decreasing id, so this goes from the smallest up. An AND leaf must get
    // its clauses before a node that uses it: label_of would label it, and the check below would
    // then skip it.
    for (std::size_t i = nodes.size(); i-- > 0;) {
        const unsigned long n = nodes[i];
        if (sink.has_label(n)) {
            continue;
        }
        sink.set_label(n);
        const auto out = sink.get_label(n);
        const Cut& chosen = cuts.find(n)->second[0];
        const std::uint16_t t = chosen.truth_table;
        // With no leaves the table is 0 or 0xFFFF, and a unit clause fixes the node.
        if (chosen.size == 0) {
            sink.clear_clause();
            sink.add_literal(t != 0 ? out : -out);
            sink.add_clause();
            continue;
        }
        for (int pass = 0; pass < 2; ++pass) {
            // Pass 0 reads the cover of ~t and pass 1 that of t. Together they make the label
            // equivalent to the function.
            const std::vector<char>& cover = sop[pass == 0 ? static_cast<std::uint16_t>(~t) : t];
            for (char cube : cover) {
                sink.clear_clause();
                sink.add_literal(pass == 0 ? -out : out);
                // A cube is a four-digit base-3 number with leaf 3 in the lowest digit: 0 requires
                // the leaf false, 1 true, 2 leaves it out. The cube 44 has digits 1, 1, 2, 2 for
                // leaves 0 to 3 and gives (out -l0 -l1) in pass 1. The unsigned cast undoes the
                // storage as char.
                int v = static_cast<unsigned char>(cube);
                for (int leaf = 3; leaf >= 0; --leaf, v /= 3) {
                    const int digit = v % 3;
                    // Skipping comes before the leaf is read, because entries past the cut's size
                    // hold no usable leaf.
                    if (digit == 2) {
                        continue;
                    }
                    const auto lit = aigcnf::label_of(sink, chosen.leaves[leaf]);
                    // The clause negates the cube, so a leaf required false appears as a positive
                    // literal.
                    sink.add_literal(digit == 0 ? lit : -lit);
                }
                sink.add_clause();
            }
        }
    }
    // A root that is not an AND node is absent from the mapping and may still lack a label here.
    aigcnf::label_of(sink, aig_node_ref(a));
    sink.result = aigcnf::edge_literal(sink, a);
}

} // namespace zent

#endif
