proc main() {
  getint(n) getstr(s, "Name?") getindi(p) getfam(f) getindiset(l)
  list(m) enqueue(m, "one") enqueue(m, "two") d(menuchoose(m, "Pick"))
  set(c, choosechild(indi("I1"))) set(w, choosespouse(indi("I1"))) set(g, choosefam(indi("I2")))
  name(p) key(f) d(lengthset(l)) d(n) s
  fullname(indi("I1"), 1, 0, 20) surname(indi("I2")) givens(indi("I3")) soundex(indi("I5"))
  trimname(indi("I1"), 5) sex(indi("I2")) pn(indi("I2"), 2) title(indi("I1"))
  d(nchildren(fam("F1"))) d(nfamilies(indi("I1"))) d(nspouses(indi("I1")))
  key(father(indi("I3"))) key(mother(indi("I3"))) key(nextsib(indi("I3"))) key(prevsib(indi("I5")))
  key(firstindi(0)) key(nextindi(indi("I3"))) key(previndi(indi("I5"))) database()
}
