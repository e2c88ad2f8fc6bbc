#ifndef EXPRESSION_API_BUILDER_NODES_H
#define EXPRESSION_API_BUILDER_NODES_H

#include "core/node/node.h"
#include "expression_api/environment.h"
#include "expression_api/expression.h"

namespace brannoc {

// The library node of an operand: a scalar handle's body, or the body of the scalar form of
// a BDD handle (a shared node, valid after the temporary handle is gone).
node_ptr operand_node(Environment& env, const Expression& expression);

} // namespace brannoc

#endif
