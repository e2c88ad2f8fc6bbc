4(benchmark full
:source { a \} user value }
:status unsat
:logic QF_AUFLIA
:extrasorts (S)
:extrafuns ((c S) (g S Int Int) (w BitVec[8]) (arr Array) (n Real))
:extrapreds ((r) (pr S Int))
:assumption (pr c 3)
:formula (flet ($f (and r (pr c (g c 1)))) (let (?v (+ x (~ 2))) (if_then_else $f (< ?v 5) (implies (iff p r) (= (select (store arr 1 ?v) 1) ?v)))))
:notes "a string"
)
