// Cuts of and-inverter graphs, the steps of the logic-synthesis CNF encoder
// that need no clause sink, the stored covers and the AIGER writer.
#include "zentrov/aig/aigcnf.h"

#include "zentrov/aig/aigsopcovers.h"
#include "zentrov/utils/sortimpl.h"

#include <memory>
#include <ostream>

namespace zent {

namespace {

using edge = AigManager::edge;
using Cut = AigManager::Cut;

// The minterms of the assignments with variable k false.
const std::uint16_t variable_off[4] = {0x5555, 0x3333, 0x0F0F, 0x00FF};

// Maps a leaf to one of 32 bits, so leaves 5 and 37 share bit 5. A cut's signature is the OR of
// these bits over its leaves: a missing bit proves a leaf absent, while a set bit proves nothing.
std::uint32_t leaf_signature(unsigned long leaf) {
    return std::uint32_t(1) << (leaf % 32);
}

// Whether every leaf of a is a leaf of b; the signatures decide first.
bool leaves_within(const Cut& a, const Cut& b) {
    // A bit of a outside b's signature means some leaf of a is not in b, so the pairwise search
    // can be skipped. This needs signatures that match the current leaves, hence the rebuild in
    // cut_minimize_support.
    if ((a.signature & ~b.signature) != 0) {
        return false;
    }
    for (int i = 0; i < a.size; ++i) {
        bool found = false;
        for (int j = 0; j < b.size && !found; ++j) {
            found = a.leaves[i] == b.leaves[j];
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

// The table with variables k and k + 1 exchanged.
std::uint16_t swap_adjacent(std::uint16_t t, int k) {
    // keep selects the minterms where both variables agree, which stay put; up selects those with
    // variable k true and k + 1 false, which trade places with the minterms 1 << k higher. For k =
    // 0, 0xAAAA (variable 0) becomes 0xCCCC (variable 1).
    static const std::uint16_t keep[3] = {0x9999, 0xC3C3, 0xF00F};
    static const std::uint16_t up[3] = {0x2222, 0x0C0C, 0x00F0};
    const unsigned shift = 1u << k;
    return static_cast<std::uint16_t>((t & keep[k]) | ((t & up[k]) << shift) |
                                      ((t >> shift) & up[k]));
}

// The table of a child cut over the merged cut's leaves. Both leaf lists are
// ordered alike, so leaf i moves up to a position p >= i; the variables it
// passes are ones the child's table does not depend on.
std::uint16_t expand(const Cut& merged, const Cut& c) {
    std::uint16_t t = c.truth_table;
    // Leaves are placed from last to first, so a moving variable passes only vacated positions.
    // With merged ids 9, 7, 5 and child ids 9, 5, leaf 1 moves to position 2 and leaf 0 stays.
    // Every child leaf must occur in merged, or j would run below zero.
    int j = merged.size - 1;
    for (int i = c.size - 1; i >= 0; --i) {
        while (merged.leaves[j] != c.leaves[i]) {
            --j;
        }
        for (int k = i; k < j; ++k) {
            t = swap_adjacent(t, k);
        }
        --j;
    }
    return t;
}

struct RevAigId_lt {
    bool operator()(unsigned long a, unsigned long b) const {
        return AigManager::aig_id(a) > AigManager::aig_id(b);
    }
};

} // namespace

// Tables span four variables even when the cut has fewer leaves, which lets cuts of different
// sizes be combined bitwise. 0xAAAA is variable 0, with the other three having no influence.
Cut AigManager::trivial_cut(unsigned long node) {
    Cut c{0xAAAA, 1, leaf_signature(node), {node, 0, 0, 0}};
    return c;
}

Cut AigManager::constant_cut() {
    Cut c{0xFFFF, 0, 0, {0, 0, 0, 0}};
    return c;
}

// The bound counts the whole list, including the trivial cut that compute_cuts puts first, so 10
// leaves room for nine others.
unsigned AigManager::cut_limit(std::size_t cone_nodes) {
    if (cone_nodes <= 100000) {
        return 10;
    }
    if (cone_nodes <= 500000) {
        return 8;
    }
    if (cone_nodes <= 1000000) {
        return 5;
    }
    return 4;
}

// Merges two leaf lists sorted by decreasing aig_id, taking a common leaf once: ids 9, 7 and 7, 4
// give 9, 7, 4. A fifth distinct leaf returns false with out partly written and its size not set.
// The truth table is left to the caller.
bool AigManager::merge_cuts(const Cut& c1, const Cut& c2, Cut& out) {
    int i = 0;
    int j = 0;
    int n = 0;
    while (i < c1.size || j < c2.size) {
        unsigned long next;
        // The tests for an exhausted list come before the id comparisons, so no leaf entry past a
        // cut's size is compared.
        if (j == c2.size || (i < c1.size && aig_id(c1.leaves[i]) > aig_id(c2.leaves[j]))) {
            next = c1.leaves[i++];
        } else if (i == c1.size || aig_id(c2.leaves[j]) > aig_id(c1.leaves[i])) {
            next = c2.leaves[j++];
        } else {
            next = c1.leaves[i++];
            ++j;
        }
        if (n == 4) {
            return false;
        }
        out.leaves[n++] = next;
    }
    out.size = static_cast<std::int16_t>(n);
    out.signature = c1.signature | c2.signature;
    return true;
}

// Returns true when a listed cut already has its leaves within c, which makes c redundant; larger
// cuts containing all of c's leaves are removed on the way. The truth table is not read and may
// still be unset. A c without leaves evicts every larger cut, the trivial one included.
bool AigManager::filter_cut(const Cut& c, std::vector<Cut>& cuts) {
    std::size_t i = 0;
    while (i < cuts.size()) {
        const Cut& d = cuts[i];
        if (d.size > c.size && leaves_within(c, d)) {
            // The last cut takes its place and is examined next.
            cuts[i] = cuts.back();
            cuts.pop_back();
            continue;
        }
        if (d.size <= c.size && leaves_within(d, c)) {
            return true;
        }
        ++i;
    }
    return false;
}

// Both child tables are first rewritten over merged's leaves, so that bit m means the same
// assignment in each. Single leaves with ids 9 and 7, the second complemented, give 0xAAAA &
// 0x3333 = 0x2222.
std::uint16_t AigManager::cut_compute_truth_table(const Cut& merged, const Cut& c1, bool neg1,
                                                  const Cut& c2, bool neg2) {
    std::uint16_t t1 = expand(merged, c1);
    std::uint16_t t2 = expand(merged, c2);
    if (neg1) {
        t1 = static_cast<std::uint16_t>(~t1);
    }
    if (neg2) {
        t2 = static_cast<std::uint16_t>(~t2);
    }
    return static_cast<std::uint16_t>(t1 & t2);
}

// Drops leaves the function does not depend on and returns true only if the cut changed. Two
// leaves with table 0xCCCC become the second leaf alone with table 0xAAAA.
bool AigManager::cut_minimize_support(Cut& c, bool allow_constant) {
    int dependent[4];
    int n = 0;
    const unsigned t = c.truth_table;
    for (int k = 0; k < c.size; ++k) {
        const unsigned shift = 1u << k;
        // Compares each minterm having variable k false with its partner 1 << k positions higher;
        // one difference is enough to keep the leaf.
        if ((((t >> shift) ^ t) & variable_off[k]) != 0) {
            dependent[n++] = k;
        }
    }
    if (n == c.size || (n == 0 && !allow_constant)) {
        return false;
    }
    // New variable j is old variable dependent[j]: read the old table at
    // the index made of the new assignment's bits.
    std::uint16_t table = 0;
    // Bits of m from n upwards are ignored, so the new table stays independent of the unused
    // variables. With n = 0 it reads bit 0 throughout and becomes 0 or 0xFFFF.
    for (unsigned m = 0; m < 16; ++m) {
        unsigned index = 0;
        for (int j = 0; j < n; ++j) {
            index |= ((m >> j) & 1u) << dependent[j];
        }
        table |= static_cast<std::uint16_t>(((t >> index) & 1u) << m);
    }
    c.truth_table = table;
    c.signature = 0;
    // Compacting in place works because dependent[j] >= j. The leaves keep their relative order,
    // which merge_cuts and expand need.
    for (int j = 0; j < n; ++j) {
        c.leaves[j] = c.leaves[dependent[j]];
        c.signature |= leaf_signature(c.leaves[j]);
    }
    c.size = static_cast<std::int16_t>(n);
    return true;
}

bool AigManager::is_shared(unsigned long node, const ParentMap& parents) {
    auto found = parents.find(node);
    return found != parents.end() && found->second >= 2;
}

// Counts edges, not distinct parents: a node using one child twice adds two. A child is pushed
// only on first discovery, so no AND node is expanded twice.
void AigManager::find_parents(std::vector<unsigned long>& stack, edge a, ParentMap& parents) const {
    parents[a] = 0;
    stack.push_back(aig_node_ref(a));
    while (!stack.empty()) {
        const unsigned long n = stack.back();
        stack.pop_back();
        if (!aig_is_and(n)) {
            continue;
        }
        for (edge child : {aig_first(n), aig_second(n)}) {
            const unsigned long c = aig_node_ref(child);
            auto found = parents.find(c);
            if (found == parents.end()) {
                parents[c] = 1;
                stack.push_back(c);
            } else {
                ++found->second;
            }
        }
    }
}

void AigManager::compute_best_cuts(std::vector<unsigned long>& stack, edge a, CutMap& cuts,
                                   const ParentMap& parents, const SopData& sop) const {
    hsh::HashMap<unsigned long, std::uint32_t> costs;
    auto parent_count = [&parents](unsigned long node) {
        auto found = parents.find(node);
        return found == parents.end() ? 0 : found->second;
    };
    stack.push_back(aig_node_ref(a));
    while (!stack.empty()) {
        const unsigned long n = stack.back();
        if (costs.find(n) != costs.end()) {
            stack.pop_back();
            continue;
        }
        // Below the nodes whose children got cut lists: the leaves of
        // their cuts.
        if (aig_is_and(n)) {
            const unsigned long f = aig_node_ref(aig_first(n));
            const unsigned long s = aig_node_ref(aig_second(n));
            // A labelled node was a leaf for compute_cuts, so its children may have no lists; the
            // walk then stops at it.
            if (cuts.find(f) != cuts.end() && cuts.find(s) != cuts.end()) {
                bool pushed = false;
                for (unsigned long c : {f, s}) {
                    if (costs.find(c) == costs.end()) {
                        stack.push_back(c);
                        pushed = true;
                    }
                }
                if (pushed) {
                    continue;
                }
            }
        }
        stack.pop_back();
        std::vector<Cut>& list = cuts.find(n)->second;
        if (list.size() <= 1) {
            costs[n] = 0;
            continue;
        }
        std::size_t best = 0;
        std::uint32_t best_cost = 0;
        long best_parents = 0;
        // Entry 0 is the trivial cut, whose leaf is n itself and has no cost yet. That frees index
        // 0 to mean that nothing has been chosen.
        for (std::size_t i = 1; i < list.size(); ++i) {
            const Cut& c = list[i];
            const std::uint16_t t = c.truth_table;
            std::uint32_t cost =
                10u * static_cast<std::uint32_t>(sop[t].size() +
                                                 sop[static_cast<std::uint16_t>(~t)].size());
            long parent_sum = 0;
            for (int k = 0; k < c.size; ++k) {
                const int pc = parent_count(c.leaves[k]);
                const std::uint32_t leaf_cost = costs.find(c.leaves[k])->second;
                // A leaf's cost is split among its parents: covers of one and two cubes cost 30,
                // and a leaf costing 50 with two parents adds 25.
                cost += pc > 1 ? leaf_cost / static_cast<std::uint32_t>(pc) : leaf_cost;
                parent_sum += pc;
            }
            if (best == 0 || cost < best_cost || (cost == best_cost && parent_sum > best_parents)) {
                best = i;
                best_cost = cost;
                best_parents = parent_sum;
            }
        }
        // The chosen cut moves to entry 0, where get_nodes_in_mapping and aig2cnf_ls read it.
        std::swap(list[0], list[best]);
        costs[n] = best_cost;
    }
}

void AigManager::get_nodes_in_mapping(std::vector<unsigned long>& stack, edge a, const CutMap& cuts,
                                      const ParentMap&, std::vector<unsigned long>& nodes) const {
    hsh::HashSet<unsigned long> seen;
    stack.push_back(aig_node_ref(a));
    while (!stack.empty()) {
        const unsigned long n = stack.back();
        stack.pop_back();
        // A labelled AND node is listed too; its trivial cut pushes the node itself again, and
        // seen ends the walk there.
        if (!aig_is_and(n) || !seen.insert(n).second) {
            continue;
        }
        nodes.push_back(n);
        const Cut& chosen = cuts.find(n)->second[0];
        for (int k = 0; k < chosen.size; ++k) {
            stack.push_back(chosen.leaves[k]);
        }
    }
    sortimpl::sort(nodes.data(), nodes.size(), RevAigId_lt());
}

void AigManager::cnf_init_sop_data(SopData& sop) {
    unsigned char value[256];
    for (unsigned char& v : value) {
        v = 0xFF;
    }
    for (unsigned i = 0; aigsop::alphabet[i] != '\0'; ++i) {
        value[static_cast<unsigned char>(aigsop::alphabet[i])] = static_cast<unsigned char>(i);
    }
    sop.reserve(65600);
    // Table 0, the false function, gets an empty cover, so the first cover read from the text
    // lands at index 1.
    sop.emplace_back();
    std::vector<char> cover;
    for (std::size_t s = 0; s < aigsop::text_count; ++s) {
        for (const char* p = aigsop::text[s]; *p != '\0'; ++p) {
            // A space ends a cover. The cover is not cleared between text pieces, so one may
            // continue from a piece into the next.
            if (*p == ' ') {
                sop.push_back(cover);
                cover.clear();
            } else {
                cover.push_back(static_cast<char>(value[static_cast<unsigned char>(*p)]));
            }
        }
    }
}

const AigManager::SopData& AigManager::sop_data() {
    if (!sop_data_) {
        std::unique_ptr<SopData> data(new SopData());
        cnf_init_sop_data(*data);
        // The member is set only once the table is complete; if building it throws, the pointer
        // stays null and the next call starts again.
        sop_data_ = data.release();
    }
    return *sop_data_;
}

// The constant is AIGER's literal 0 or 1, neither numbered nor an input.
void AigManager::aig2aiger(edge a, std::ostream& out) const {
    hsh::HashMap<unsigned long, std::uint64_t> number;
    std::vector<unsigned long> inputs;
    std::vector<unsigned long> gates;
    std::vector<unsigned long> stack;
    const unsigned long constant = aig_node_ref(true_);
    // Numbering starts at 1 because literals 0 and 1 belong to the constant.
    std::uint64_t next = 1;
    auto numbered = [&](unsigned long n) {
        return n == constant || number.find(n) != number.end();
    };
    stack.push_back(aig_node_ref(a));
    while (!stack.empty()) {
        const unsigned long n = stack.back();
        if (numbered(n)) {
            stack.pop_back();
            continue;
        }
        if (!aig_is_and(n)) {
            number[n] = next++;
            inputs.push_back(n);
            stack.pop_back();
            continue;
        }
        const unsigned long f = aig_node_ref(aig_first(n));
        const unsigned long s = aig_node_ref(aig_second(n));
        // A gate is numbered after both children, so its literal exceeds those of its operands. A
        // node pushed by two parents is dropped at its second turn by the check above.
        if (numbered(f) && numbered(s)) {
            number[n] = next++;
            gates.push_back(n);
            stack.pop_back();
            continue;
        }
        if (!numbered(f)) {
            stack.push_back(f);
        }
        if (!numbered(s)) {
            stack.push_back(s);
        }
    }
    // Number 3 gives literal 6, or 7 when complemented.
    auto literal = [&](edge e) -> std::uint64_t {
        const std::uint64_t sign = aig_sign(e) ? 1 : 0;
        if (aig_node_ref(e) == constant) {
            return 1 - sign;
        }
        return 2 * number.find(aig_node_ref(e))->second + sign;
    };
    // The fields are the highest variable, then the inputs, latches, outputs and gates. A constant
    // true graph writes "aag 0 0 0 1 0" and then literal 1.
    out << "aag " << next - 1 << " " << inputs.size() << " 0 1 " << gates.size() << "\n";
    for (unsigned long n : inputs) {
        out << 2 * number.find(n)->second << "\n";
    }
    out << literal(a) << "\n";
    for (unsigned long n : gates) {
        out << 2 * number.find(n)->second << " " << literal(aig_first(n)) << " "
            << literal(aig_second(n)) << "\n";
    }
}

} // namespace zent
