#ifndef ADDONS_SRC_ADDONS_QE_PARSER_PARSER_APROB_H
#define ADDONS_SRC_ADDONS_QE_PARSER_PARSER_APROB_H

// Reader of abstraction-problem texts: variable sections, predicates, mirror variables and one
// formula (possibly with existential quantifiers) after "ABSTRACT". The reader keeps its scanner
// and parser state in process-wide variables: one parse at a time.

#include "core/utils/handles.h"

#include <cstdio>

// Reads a problem from the file (the stream manager's input stream when null) into *problem.
// 0 on success; 1 when the parse failed (a syntax error, an error of a grammar action, the
// parser's stack exhausted), leaving *problem alone. A lexical error or a failure of the
// scanner is reported as "Parser error" through the error manager.
int ParserAprob_parse_from_file(BrannocEnv_ptr env, node_ptr* problem, FILE* file);
// The same over a text.
int ParserAProb_parse_from_string(BrannocEnv_ptr env, node_ptr* problem, const char* text);

// The problem record: CONS (vars, CONS (preds, CONS (mirrors, formula))).
node_ptr aprob_make_abstraction_problem(NodeMgr_ptr nodes, node_ptr vars, node_ptr preds,
                                        node_ptr mirrors, node_ptr formula);
// VAR sections, last first; each over its COLON (variable, type) declarations, last first.
node_ptr aprob_get_vars(node_ptr problem);
// PRED (EQDEF (name, formula), NUMBER 0) nodes, last first.
node_ptr aprob_get_preds(node_ptr problem);
// MIRROR (variable) nodes, last first.
node_ptr aprob_get_mirrors(node_ptr problem);
node_ptr aprob_get_problem(node_ptr problem);

// The scanner's line counter; it starts at 1 and no parse resets it.
extern int parser_aprob_lineno;

#endif
