// The syntax tree of a BIP model: every node class.
#ifndef TARNWICK_FRONTEND_AST_H
#define TARNWICK_FRONTEND_AST_H

#include "frontend/ast_declaration.h"
#include "frontend/ast_definition.h"
#include "frontend/ast_expression.h"
#include "frontend/ast_node.h"
#include "frontend/ast_statement.h"
#include "frontend/ast_transition.h"
#include "frontend/ast_translation_unit.h"

#endif
