#ifndef TARNWICK_FRONTEND_AST_VISITOR_H
#define TARNWICK_FRONTEND_AST_VISITOR_H

namespace tarnwick {

class ASTExpression;
class ASTName;
class ASTStatement;
class ASTTransition;
class ASTDeclaration;
class ASTDefinition;
class ASTTranslationUnit;

// Base of every walker of the syntax tree. A node is shown to the visitor as its category
// (one of the seven below) when the visitor selects that category; the children of an unshown
// node are still walked.
//
// `visit` returns 0 to stop the whole walk, 2 to skip the node's children and its `leave`, and
// anything else to enter the children and `leave` the node after them. `leave` returns 0 to
// stop the whole walk, anything else to go on.
class ASTVisitor {
public:
    // Selects every category.
    ASTVisitor();
    ASTVisitor(bool visit_expressions, bool visit_names, bool visit_statements,
               bool visit_transitions, bool visit_translation_unit, bool visit_declarations,
               bool visit_definitions);
    virtual ~ASTVisitor();

    virtual int visit(const ASTExpression* node);
    virtual int visit(const ASTName* node);
    virtual int visit(const ASTStatement* node);
    virtual int visit(const ASTTransition* node);
    virtual int visit(const ASTDeclaration* node);
    virtual int visit(const ASTDefinition* node);
    virtual int visit(const ASTTranslationUnit* node);

    virtual int leave(const ASTExpression* node);
    virtual int leave(const ASTName* node);
    virtual int leave(const ASTStatement* node);
    virtual int leave(const ASTTransition* node);
    virtual int leave(const ASTDeclaration* node);
    virtual int leave(const ASTDefinition* node);
    virtual int leave(const ASTTranslationUnit* node);

    bool visit_expressions() const { return visit_expressions_; }
    bool visit_names() const { return visit_names_; }
    bool visit_statements() const { return visit_statements_; }
    bool visit_transitions() const { return visit_transitions_; }
    bool visit_translation_unit() const { return visit_translation_unit_; }
    bool visit_declarations() const { return visit_declarations_; }
    bool visit_definitions() const { return visit_definitions_; }

private:
    bool visit_expressions_;
    bool visit_names_;
    bool visit_statements_;
    bool visit_transitions_;
    bool visit_translation_unit_;
    bool visit_declarations_;
    bool visit_definitions_;
};

} // namespace tarnwick

#endif
