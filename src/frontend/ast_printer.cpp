/*
 * Turns a syntax tree back into BIP-like text on a stream. The visit() overloads for node families
 * find the concrete class by dynamic_cast, write keywords and punctuation themselves and send
 * children through print(), whose accept() call leads back to a visit(). Since they walk the
 * children on their own, they answer 2 on success. The one other answer is 0, for an unknown
 * definition, which ends the printing of a translation unit. List separators depend on the parent,
 * so lists must be adopted before they are printed.
 */
#include "src/frontend/ast_printer.h"

#include <iostream>

#include "src/frontend/ast.h"

namespace tarnwick {

namespace {

// Gives the sign alone; visit() adds the parentheses, so a minus over x becomes "(-x)".
const char* unary_operator_text(ASTUnaryExpression::Operator op) {
    switch (op) {
    case ASTUnaryExpression::OP_MINUS:
        return "-";
    case ASTUnaryExpression::OP_NOT:
        return "!";
    }
    return "";
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// newly added operator.
const char* binary_operator_text(ASTBinaryExpression::Operator op) {
    switch (op) {
    case ASTBinaryExpression::OP_ASSIGN:
        return "=";
    case ASTBinaryExpression::OP_EQ:
        return "==";
    case ASTBinaryExpression::OP_NE:
        return "!=";
    case ASTBinaryExpression::OP_GE:
        return ">=";
    case ASTBinaryExpression::OP_GT:
        return ">";
    case ASTBinaryExpression::OP_LE:
        return "<=";
    case ASTBinaryExpression::OP_LT:
        return "<";
    case ASTBinaryExpression::OP_AND:
        return "&&";
    case ASTBinaryExpression::OP_OR:
        return "||";
    case ASTBinaryExpression::OP_DIV:
        return "/";
    case ASTBinaryExpression::OP_MINUS:
        return "-";
    case ASTBinaryExpression::OP_MULT:
        return "*";
    case ASTBinaryExpression::OP_PLUS:
        return "+";
    }
    return "";
}

// The trailing blank belongs to the word, so callers write the variable straight after it.
const char* type_word(ASTDataDeclaration::NativeType type) {
    switch (type) {
    case ASTDataDeclaration::TYPE_FLOAT:
        return "float ";
    case ASTDataDeclaration::TYPE_INT:
        return "int ";
    case ASTDataDeclaration::TYPE_BOOL:
        return "bool ";
    case ASTDataDeclaration::TYPE_NONE:
        break;
    }
    return "";
}

// Looks one level up only. Without a parent the cast of a null pointer gives null, so a detached
// list prints without commas.
template <class T> bool parent_is(const ASTNode* node) {
    return dynamic_cast<const T*>(node->parent()) != nullptr;
}

const std::string& text_of(const ASTName* name) {
    // Static because a reference is returned: it has to outlive the call when the name is null.
    static const std::string none;
    return name != nullptr ? name->name() : none;
}

} // namespace

// Only a reference is kept, so the stream must live at least as long as the printer.
ASTPrinter::ASTPrinter(std::ostream& out) : out(out) {}

ASTPrinter::~ASTPrinter() = default;

bool ASTPrinter::print(const ASTNode* node) {
    // An absent child counts as success, so optional slots can be passed unchecked. Names sent
    // through here reach ASTName::accept, which writes nothing when visit_names() is false;
    // text_of() does not depend on that switch.
    return node == nullptr || node->accept(*this);
}

void ASTPrinter::line_break() {
    // std::endl also flushes the stream at each line.
    out << std::endl;
}

int ASTPrinter::visit(const ASTExpression* node) {
    if (const auto* id = dynamic_cast<const ASTIdExpression*>(node)) {
        out << text_of(id->name());
    } else if (const auto* qualified = dynamic_cast<const ASTQualifiedIdExpression*>(node)) {
        out << text_of(qualified->qualifier()) << '.' << text_of(qualified->name());
    } else if (const auto* literal = dynamic_cast<const ASTLiteralExpression*>(node)) {
        out << literal->value();
    } else if (const auto* unary = dynamic_cast<const ASTUnaryExpression*>(node)) {
        out << '(' << unary_operator_text(unary->un_operator());
        print(unary->operand());
        out << ')';
    } else if (const auto* binary = dynamic_cast<const ASTBinaryExpression*>(node)) {
        // Each nested operation brings its own pair, so grouping never relies on precedence: a and
        // not b gives "(a&&(!b))".
        out << '(';
        print(binary->left());
        out << binary_operator_text(binary->bin_operator());
        print(binary->right());
        out << ')';
    } else if (const auto* list = dynamic_cast<const ASTExpressionList*>(node)) {
        // Places and connected ports read as comma-separated lists.
        const bool with_commas =
            parent_is<ASTAtomDefinition>(list) || parent_is<ASTConnectorDeclaration>(list);
        bool first = true;
        for (const auto& element : list->expressions()) {
            if (with_commas && !first) {
                out << ", ";
            }
            first = false;
            print(element.get());
            // The blank follows the last element too: places a and b give "a , b ", the ports of
            // an interaction "a b ".
            out << ' ';
        }
    }
    return 2;
}

int ASTPrinter::visit(const ASTName* node) {
    out << node->name();
    return 2;
}

int ASTPrinter::visit(const ASTStatement* node) {
    if (const auto* statement = dynamic_cast<const ASTExpressionStatement*>(node)) {
        print(statement->expression());
        // The terminator is written here, so a compound needs no separator: x=1 and y=2 give
        // "(x=1) ; (y=2) ; ".
        out << " ; ";
    } else if (const auto* conditional = dynamic_cast<const ASTIfStatement*>(node)) {
        // A binary condition adds its own parentheses: x>0 with y=1 gives "if((x>0))then (y=1) ;
        // fi".
        out << "if(";
        print(conditional->condition());
        out << ")then ";
        print(conditional->then_clause());
        // print() would skip a null clause, but the keyword must be held back as well.
        if (conditional->else_clause() != nullptr) {
            out << " else ";
            print(conditional->else_clause());
        }
        out << "fi";
    } else if (const auto* compound = dynamic_cast<const ASTCompoundStatement*>(node)) {
        for (const auto& statement : compound->statements()) {
            print(statement.get());
        }
    }
    return 2;
}

int ASTPrinter::visit(const ASTTransition* node) {
    if (const auto* initial = dynamic_cast<const ASTInitialTransition*>(node)) {
        out << "initial to ";
        print(initial->to_location());
        // With the action x=0 and the location S0 the line reads "initial to S0 do {(x=0) ; }".
        if (initial->action() != nullptr) {
            out << " do {";
            print(initial->action());
            out << '}';
        }
        line_break();
    } else if (const auto* transition = dynamic_cast<const ASTSingleTransition*>(node)) {
        // An internal transition drops only the keyword; its port slot is still printed.
        if (!transition->internal()) {
            out << "on ";
        }
        print(transition->port());
        out << " from ";
        print(transition->from_location());
        out << " to ";
        print(transition->to_location());
        // Guard and action carry their keywords with them, so a transition with neither ends as
        // "on p from S0 to S1".
        if (transition->guard() != nullptr) {
            out << " provided( ";
            print(transition->guard());
            out << ") ";
        }
        if (transition->action() != nullptr) {
            out << " do { ";
            print(transition->action());
            out << " }";
        }
        line_break();
    } else if (const auto* interaction = dynamic_cast<const ASTInteraction*>(node)) {
        out << "on ";
        // The list's parent is an interaction, so its ports are parted by blanks, not commas.
        print(interaction->ports());
        if (interaction->guard() != nullptr) {
            out << " provided( ";
            print(interaction->guard());
            out << " )";
        }
        if (interaction->down_action() != nullptr) {
            out << " down {";
            print(interaction->down_action());
            out << " }";
        }
        line_break();
    } else if (const auto* list = dynamic_cast<const ASTTransitionList*>(node)) {
        for (const auto& element : list->transitions()) {
            print(element.get());
        }
    }
    return 2;
}

int ASTPrinter::visit(const ASTDeclaration* node) {
    if (const auto* data = dynamic_cast<const ASTDataDeclaration*>(node)) {
        // A parameter stands inside its owner's parentheses, so it gets neither keyword nor line
        // break: "int x" as against a line "data int x".
        if (data->parameter()) {
            out << type_word(data->data_type());
            print(data->variable());
        } else {
            out << "data " << type_word(data->data_type());
            print(data->variable());
            line_break();
        }
    } else if (const auto* port = dynamic_cast<const ASTPortDeclaration*>(node)) {
        if (port->exported()) {
            out << "export ";
        }
        // Type and name are enough for a parameter; a declaration adds the keyword, the arguments
        // and a line break, as in "port P p(x )".
        if (port->parameter()) {
            print(port->type_name());
            out << ' ';
            print(port->declared_name());
        } else {
            out << "port ";
            print(port->type_name());
            out << ' ';
            print(port->declared_name());
            out << '(';
            print(port->arguments());
            out << ')';
            line_break();
        }
    } else if (const auto* atom = dynamic_cast<const ASTAtomDeclaration*>(node)) {
        out << "component ";
        print(atom->type_name());
        out << ' ';
        print(atom->declared_name());
        out << '(';
        print(atom->arguments());
        out << ')';
        line_break();
    } else if (const auto* connector = dynamic_cast<const ASTConnectorDeclaration*>(node)) {
        out << "connector ";
        print(connector->type_name());
        out << ' ';
        print(connector->declared_name());
        out << '(';
        // A list directly below a connector declaration gets commas: c1.p and c2.q come out as
        // "(c1.p , c2.q )".
        print(connector->arguments());
        out << ')';
        line_break();
    } else if (const auto* list = dynamic_cast<const ASTDeclarationList*>(node)) {
        // The port parameters of a connector type stand on one line, comma-separated.
        const bool with_commas = parent_is<ASTConnectorDefinition>(list);
        bool first = true;
        for (const auto& element : list->declarations()) {
            // Writing the comma before each element but the first leaves none at the end: "P p, P
            // q".
            if (with_commas && !first) {
                out << ", ";
            }
            first = false;
            print(element.get());
        }
    }
    return 2;
}

int ASTPrinter::visit(const ASTDefinition* node) {
    if (const auto* port = dynamic_cast<const ASTPortDefinition*>(node)) {
        out << "port type ";
        print(port->type_name());
        out << '(';
        print(port->parameters());
        out << ')';
        line_break();
    } else if (const auto* connector = dynamic_cast<const ASTConnectorDefinition*>(node)) {
        out << "connector type ";
        print(connector->type_name());
        out << '(';
        print(connector->parameters());
        out << ')';
        line_break();
        out << "  define ";
        print(connector->defined_ports());
        line_break();
        // An interaction breaks its own line, so "end" starts a new one.
        print(connector->interaction());
        out << "end";
        line_break();
    } else if (const auto* atom = dynamic_cast<const ASTAtomDefinition*>(node)) {
        out << "atom type ";
        print(atom->type_name());
        out << '(';
        print(atom->parameters());
        out << ')';
        line_break();
        print(atom->data_declarations());
        print(atom->port_declarations());
        out << "place ";
        print(atom->places());
        line_break();
        print(atom->initial_transition());
        print(atom->transitions());
        out << "end";
        line_break();
    } else if (const auto* compound = dynamic_cast<const ASTCompoundDefinition*>(node)) {
        out << "compound type ";
        print(compound->type_name());
        out << "()";
        line_break();
        print(compound->components());
        print(compound->connectors());
        out << "end";
        line_break();
    } else {
        // Reached by a definition class that has no branch above, so a new one needs its branch
        // here. The 0 asks for the walk to stop.
        std::cerr << "Type Error: unknown ASTDefinition type (Port, Connector, Atom and Compound)!"
                  << std::endl;
        return 0;
    }
    return 2;
}

int ASTPrinter::visit(const ASTTranslationUnit* node) {
    out << "package " << text_of(node->package_name());
    line_break();
    for (const auto& definition : node->definitions()) {
        // The other visit() overloads ignore what print() returns; here a false ends the text at
        // once, without "end" or the target line.
        if (!print(definition.get())) {
            return 0;
        }
    }
    out << "end";
    line_break();
    out << "BIPTARGET (";
    const ASTExpression* target = node->target();
    // One target a.b gives "BIPTARGET (a.b)", a list gives "(a.b c.d )" and leaves out elements of
    // other classes. A null target matches neither cast, so the parentheses stay empty.
    if (const auto* single = dynamic_cast<const ASTQualifiedIdExpression*>(target)) {
        out << text_of(single->qualifier()) << '.' << text_of(single->name());
    } else if (const auto* list = dynamic_cast<const ASTExpressionList*>(target)) {
        for (const auto& element : list->expressions()) {
            if (const auto* name = dynamic_cast<const ASTQualifiedIdExpression*>(element.get())) {
                out << text_of(name->qualifier()) << '.' << text_of(name->name()) << ' ';
            }
        }
    }
    out << ')';
    line_break();
    return 2;
}

int ASTPrinter::leave(const ASTExpression*) {
    return 1;
}
// visit() answers 2 for a name, so ASTName::accept returns before it gets here; any nonzero value
// would let a walk go on.
int ASTPrinter::leave(const ASTName*) {
    return 1;
}
int ASTPrinter::leave(const ASTStatement*) {
    return 1;
}
int ASTPrinter::leave(const ASTTransition*) {
    return 1;
}
int ASTPrinter::leave(const ASTDeclaration*) {
    return 1;
}
int ASTPrinter::leave(const ASTDefinition*) {
    return 1;
}
int ASTPrinter::leave(const ASTTranslationUnit*) {
    return 1;
}

} // namespace tarnwick
