; The definition of an assumed atom over an if-then-else term stays with the engine: a later
; assertion that substitutes one of its constants restates the substitution.
(set-logic QF_LRA)
(declare-fun x1 () Real)
(declare-fun x2 () Real)
(declare-fun |3| () Real)
(check-sat-assuming ((>= (/ x1 1) (ite (<= x1 x2) 3 |3|))))
(assert (= 2 x1))
(check-sat)
