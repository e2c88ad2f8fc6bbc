/*
 * Copies strings, expands a leading tilde and looks files up along a colon-separated path. The
 * search joins each component with the file name, sends the result through tilde expansion and
 * tests it with access. Results come from MMalloc, so whoever receives one releases it with
 * MMfree, as the search does with rejected candidates.
 */
#include "quarl/util.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

char* util_strsav(const char* text) {
    size_t length = std::strlen(text);
    char* copy = static_cast<char*>(MMalloc(length + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text, length + 1);
    }
    return copy;
}

// The directory that holds home, with its trailing "/": "/home/" for
// "/home/alice/"; empty for a home without "/".
static std::string util_home_parent(const std::string& home) {
    // Skips trailing slashes first: in "/home/alice/" last is 10, so rfind stops at the slash at 5
    // and not at the final one.
    size_t last = home.find_last_not_of('/');
    if (last == std::string::npos) {
        return home.empty() ? std::string() : std::string("/");
    }
    size_t slash = home.rfind('/', last);
    if (slash == std::string::npos) {
        return std::string();
    }
    return home.substr(0, slash + 1);
}

char* util_tilde_expand(const char* name) {
    if (name[0] != '~') {
        return util_strsav(name);
    }
    // Index just past the user name: 1 for "~/x", 4 for "~bob/x". With HOME "/home/alice" the
    // latter becomes "/home/bob/x"; no user database is consulted.
    size_t user_end = 1 + std::strcspn(name + 1, "/\\");
    const char* home = std::getenv("HOME");
    std::string expanded;
    if (home != nullptr) {
        if (user_end == 1) {
            expanded = home;
        } else {
            expanded = util_home_parent(home);
            expanded.append(name + 1, user_end - 1);
        }
    }
    // Without a usable HOME the name is copied with its tilde intact.
    if (expanded.empty()) {
        return util_strsav(name);
    }
    expanded.append(name + user_end);
    return util_strsav(expanded.c_str());
}

static int util_access_mode(const char* mode) {
    if (mode != nullptr && std::strcmp(mode, "r") == 0) {
        return R_OK;
    }
    if (mode != nullptr && std::strcmp(mode, "w") == 0) {
        return W_OK;
    }
    if (mode != nullptr && std::strcmp(mode, "x") == 0) {
        return X_OK;
    }
    return F_OK;
}

char* util_file_search(const char* file, const char* path, const char* mode) {
    if (path == nullptr || *path == '\0') {
        path = ".";
    }
    int access_mode = util_access_mode(mode);
    const char* component = path;
    for (;;) {
        size_t length = std::strcspn(component, ":");
        std::string candidate;
        // An empty component names the current directory, as in PATH.
        if (length == 0 || (length == 1 && component[0] == '.')) {
            candidate = file;
        } else {
            candidate.assign(component, length);
            candidate += '/';
            candidate += file;
        }
        char* expanded = util_tilde_expand(candidate.c_str());
        if (expanded != nullptr && access(expanded, access_mode) == 0) {
            return expanded;
        }
        MMfree(expanded);
        if (component[length] == '\0') {
            return nullptr;
        }
        // Steps over the colon. After "/bin:" an empty component remains, so the current directory
        // is tried last.
        component += length + 1;
    }
}

char* util_path_search(const char* program) {
    return util_file_search(program, std::getenv("PATH"), "x");
}
