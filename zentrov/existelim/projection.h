// A projection of models: the literals of a model in, a conjunction of
// literals over the kept variables out.
#ifndef ZENTROV_EXISTELIM_PROJECTION_H
#define ZENTROV_EXISTELIM_PROJECTION_H

#include "zentrov/terms/theorylit.h"

#include <vector>

namespace zent {
namespace existelim {

class Projection {
public:
    virtual ~Projection() = default;
    virtual void operator()(const std::vector<TheoryLit>& model, std::vector<TheoryLit>& out) = 0;
};

} // namespace existelim
} // namespace zent

#endif
