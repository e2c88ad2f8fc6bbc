#ifndef TARNWICK_ANALYSIS_SEARCH_DEADLINE_H
#define TARNWICK_ANALYSIS_SEARCH_DEADLINE_H

#include "core/utils/handles.h"

class BrannocError;

namespace tarnwick {

// The time limit of one search, for the length of the search: the checker's deadline and the
// deadline of the model-checking library's long operations (its abstractions and their solver
// searches) are the start plus the limit, and a handler of the library's error manager is open
// to take the library's interruption. Without a limit (negative) the deadlines are none. The
// deadlines before are restored at the end.
//
//     SearchDeadline deadline(start, limit);
//     try {
//         search();
//     } catch (const BrannocError& error) {
//         deadline.caught(error); // returns only for an interruption
//         time_out();
//     } catch (const vostrel::TimeLimitReached&) {
//         time_out();
//     }
class SearchDeadline {
public:
    SearchDeadline(double start, double time_limit);
    ~SearchDeadline();
    SearchDeadline(const SearchDeadline&) = delete;
    SearchDeadline& operator=(const SearchDeadline&) = delete;

    // For a library error caught in the search: the throw has taken the handler away. Returns
    // when the error is the library's interruption; any other error goes on to the next outer
    // handler.
    void caught(const BrannocError& error);

private:
    ErrorMgr_ptr errors_ = nullptr; // null before the library is started
    bool handler_open_ = false;
    double checker_before_;
    double library_before_ = -1.0;
};

} // namespace tarnwick

#endif
