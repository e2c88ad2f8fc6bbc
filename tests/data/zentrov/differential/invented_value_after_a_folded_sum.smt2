; x1 gets its value before (g 5 |3|) does, whose fresh value must not be
; the one that (+ 1 |3| x1) folds to: q keeps the two apart.
(set-logic QF_UFLIA)
(declare-fun p0 () Bool)
(declare-fun x1 () Int)
(declare-fun |3| () Int)
(declare-fun g (Int Int) Int)
(declare-fun q (Int) Bool)
(assert (not (=> (q (g 5 |3|)) false)))
(check-sat-assuming ((not (q (+ 1 |3| x1))) p0))
