; With the interface equalities made ahead, (= (f x0) (f ...)) is an atom
; that no one decides: the arithmetic solver still takes the congruence.
(set-logic QF_UFLIA)
(declare-fun x0 () Int)
(declare-fun x1 () Int)
(declare-fun |3| () Int)
(declare-fun f (Int) Int)
(assert (< x1 (f x0) (f (+ |3| 3 x0))))
(check-sat)
