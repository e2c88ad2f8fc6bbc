; QF_UFLIA: an if-then-else definition equality, positive only while the equality fragment withheld its split, later an interface equality false in the model
(set-logic QF_UFLIA)
(declare-fun p0 () Bool)
(declare-fun x0 () Int)
(declare-fun |3| () Int)
(declare-fun q (Int) Bool)
(check-sat-assuming ((q (ite ((_ divisible 6) x0) |3| 956921615616))))
(assert ((_ divisible 2) (ite ((_ divisible 6) x0) |3| 956921615616)))
(check-sat-assuming (p0))
