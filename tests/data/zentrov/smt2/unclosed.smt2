; A command left open at the end of the script.
(declare-fun p () Bool)
(assert p)
(check-sat)
(assert (and p
