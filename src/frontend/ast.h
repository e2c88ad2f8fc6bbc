// The syntax tree of a BIP model: every node class.
#ifndef TARNWICK_FRONTEND_AST_H
#define TARNWICK_FRONTEND_AST_H

#include "src/frontend/ast_declaration.h"
#include "src/frontend/ast_definition.h"
#include "src/frontend/ast_expression.h"
#include "src/frontend/ast_node.h"
#include "src/frontend/ast_statement.h"
#include "src/frontend/ast_transition.h"
#include "src/frontend/ast_translation_unit.h"

#endif
