#!/bin/sh
# Checks the include lines of the tree: every project header is included from the repository
# root, each top-level folder includes only the folders below it, and headers use #ifndef
# guards. Prints one line per offending include and fails when there is any.
#   scripts/check-layering.sh [ROOT]
set -eu
ROOT=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$ROOT"

# The top-level folders each folder may include (itself first); minisat is the SAT solver
# the model-checking library calls.
allowed() {
    case "$1" in
        zentrov) echo "zentrov" ;;
        quarl) echo "quarl" ;;
        core) echo "core quarl minisat" ;;
        addons) echo "addons core quarl zentrov minisat" ;;
        expression_api) echo "expression_api addons core quarl zentrov minisat" ;;
        src) echo "src expression_api addons core quarl zentrov minisat" ;;
        tools) echo "tools expression_api addons core quarl zentrov minisat" ;;
        tests | bench) echo "$1 tests src expression_api addons core quarl zentrov minisat" ;;
    esac
}
PROJECT_ROOTS="zentrov quarl core addons expression_api src tools tests bench minisat"

status=0
for top in zentrov quarl core addons expression_api src tools tests bench; do
    [ -d "$top" ] || continue
    files=$(find "$top" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cpp' \
        -o -name '*.yy' -o -name '*.ll' \) | sort)
    [ -n "$files" ] || continue
    # file:line:"path" or file:line:<path>, for every include line.
    # shellcheck disable=SC2086
    out=$(grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' $files |
        sed 's/^\([^:]*:[0-9]*\):[[:space:]]*#[[:space:]]*include[[:space:]]*\(["<][^">]*[">]\).*/\1:\2/' |
        awk -v top="$top" -v allowed="$(allowed "$top")" -v roots="$PROJECT_ROOTS" '
            BEGIN {
                n = split(allowed, a, " "); for (i = 1; i <= n; ++i) ok[a[i]] = 1
                n = split(roots, r, " "); for (i = 1; i <= n; ++i) project[r[i]] = 1
            }
            {
                # $0 is file:line:"path" or file:line:<path>
                match($0, /:[0-9]+:/)
                where = substr($0, 1, RSTART + RLENGTH - 2)
                spec = substr($0, RSTART + RLENGTH)
                quoted = substr(spec, 1, 1) == "\""
                path = substr(spec, 2, length(spec) - 2)
                first = path; sub(/\/.*/, "", first)
                if (path == first) first = ""
                if (first in project) {
                    if (!(first in ok)) {
                        printf "%s: %s/ may not include \"%s\"\n", where, top, path
                    }
                } else if (quoted) {
                    printf "%s: include \"%s\" from the repository root\n", where, path
                }
            }')
    if [ -n "$out" ]; then
        echo "$out"
        status=1
    fi
    # shellcheck disable=SC2086
    pragmas=$(grep -Hn '^[[:space:]]*#[[:space:]]*pragma[[:space:]]*once' $files || true)
    if [ -n "$pragmas" ]; then
        echo "$pragmas" | sed 's/$/: use an #ifndef include guard/'
        status=1
    fi
done
if [ "$status" -ne 0 ]; then
    echo "check-layering: failed" >&2
fi
exit "$status"
