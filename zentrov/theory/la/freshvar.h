// Sources of fresh LA variable ids for the artificial variables of the
// Diophantine systems.
#ifndef ZENTROV_THEORY_LA_FRESHVAR_H
#define ZENTROV_THEORY_LA_FRESHVAR_H

#include <vector>

namespace zent {
namespace la {
class LinearTermMapper;
}

namespace laz {

class FreshVarProvider {
public:
    virtual ~FreshVarProvider();
    virtual int new_var() = 0;
    virtual void free_var(int v) = 0;
};

// Ids come back last freed first; an id the mapper has meanwhile given back
// itself is dropped.
class TermMapperFreshVarProvider : public FreshVarProvider {
public:
    explicit TermMapperFreshVarProvider(la::LinearTermMapper& mapper) : mapper_(mapper) {}
    int new_var() override;
    void free_var(int v) override { freed_.push_back(v); }

private:
    la::LinearTermMapper& mapper_;
    std::vector<int> freed_;
};

} // namespace laz
} // namespace zent

#endif
