#include "zentrov/proof/proof.h"

#include <vector>

namespace zent {
namespace proof {

Proof::~Proof() = default;

namespace {

// Nodes whose count reached 0 while another node was being destroyed.
struct Graveyard {
    std::vector<Proof*> pending;
    bool destroying = false;
};

Graveyard& graveyard() {
    static Graveyard g;
    return g;
}

} // namespace

void Proof::unref() {
    if (--ref_count != 0) {
        return;
    }
    Graveyard& g = graveyard();
    if (g.destroying) {
        g.pending.push_back(this);
        return;
    }
    g.destroying = true;
    delete this;
    while (!g.pending.empty()) {
        Proof* p = g.pending.back();
        g.pending.pop_back();
        delete p;
    }
    g.destroying = false;
}

} // namespace proof
} // namespace zent
