; The atoms of the split of a disequality reach the arithmetic solver in a
; lemma: their variables take the arithmetic solver's values in the model.
(set-logic QF_IDL)
(declare-fun p2 () Bool)
(declare-fun x0 () Int)
(declare-fun |3| () Int)
(assert (not (= x0 |3|)))
(check-sat-assuming (p2))
(assert (<= |3| x0))
(check-sat)
