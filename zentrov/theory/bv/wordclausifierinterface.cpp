#include "zentrov/theory/bv/wordclausifierinterface.h"

namespace zent {
namespace bv {

WordClausifierInterface::~WordClausifierInterface() = default;

void WordClausifierInterface::push_backtrack_point() {}

void WordClausifierInterface::pop_backtrack_point() {}

} // namespace bv
} // namespace zent
