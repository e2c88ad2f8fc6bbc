/*
 * Copies and checks token texts for the grammars, refills the scanners' buffers from a stream, and
 * turns a scanner's fatal message into an exception.
 */
#include "zentrov/parser/grammarsupport.h"

#include "zentrov/utils/exception.h"

#include <cerrno>
#include <cstring>
#include <istream>
#include <new>

namespace zent {
namespace grammar {

char* copy_text(const char* text, std::size_t n) {
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (!copy) {
        throw std::bad_alloc();
    }
    if (n > 0) {
        std::memcpy(copy, text, n);
    }
    copy[n] = '\0';
    return copy;
}

char* copy_text(const std::string& text) {
    return copy_text(text.data(), text.size());
}

std::string symbol_name(const std::string& text) {
    // Drops the first and last characters, so |a b| gives a b; the size test keeps a lone bar as
    // it is.
    if (text.size() >= 2 && text.front() == '|') {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

bool narrow_numeral(const char* text, long limit, long* value) {
    // strtol reports overflow through errno but does not clear it. With limit 100, 12x fails on
    // its trailing character and 101 on the limit.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (errno == ERANGE || end == text || *end != '\0' || v < 0 || v > limit) {
        return false;
    }
    *value = v;
    return true;
}

} // namespace grammar

namespace scanner {

int read_to_parenthesis(std::istream* in, char* buffer, int max_size) {
    int n = 0;
    while (n < max_size) {
        int c = in->get();
        if (c == std::char_traits<char>::eof()) {
            break;
        }
        buffer[n++] = static_cast<char>(c);
        if (c == ')') {
            break;
        }
    }
    return n;
}

int read_block(std::istream* in, char* buffer, int max_size) {
    in->read(buffer, max_size);
    // A short last block sets both fail and eof, and its characters still count.
    if (in->fail() && !in->eof()) {
        return 0;
    }
    return static_cast<int>(in->gcount());
}

void fail(const char* message, void (*)(const char*, void*)) {
    // The message text is the only sign here that memory ran out.
    if (std::strstr(message, "out of dynamic memory") || std::strstr(message, "out of memory")) {
        throw std::bad_alloc();
    }
    throw Exception(message);
}

} // namespace scanner
} // namespace zent
