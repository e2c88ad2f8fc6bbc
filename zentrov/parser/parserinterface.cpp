/*
 * Gives readers that override neither query an empty logic and an unknown status.
 */
#include "zentrov/parser/parserinterface.h"

namespace zent {

ParserInterface::~ParserInterface() = default;

std::string ParserInterface::get_logic() const {
    return std::string();
}

int ParserInterface::get_status() const {
    return STATUS_UNKNOWN;
}

} // namespace zent
