0; mixed line ends
(set-logic QF_LIA); c
(declare-fun y () Int)
(assert (and p (> y x))) ; c(assert
(= y 1))
