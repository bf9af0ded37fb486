proc main() {
  indiset(s) addtoset(s, indi("I3"), 1) addtoset(s, indi("I5"), 2) addtoset(s, indi("I3"), 3)
  set(p, parentset(s)) set(a, ancestorset(s)) set(d, descendantset(p))
  set(u, union(s, p)) set(i, intersect(u, d)) set(x, difference(u, i))
  namesort(u) valuesort(a) keysort(d) set(k, uniqueset(siblingset(s)))
  deletefromset(u, indi("I1"), 1)
  forindiset(u, q, v, n) { key(q) name(q) d(n) nl() }
  d(lengthset(spouseset(childset(p))))
  genindiset("*/Smith/", g)
  gengedcom(union(u, g))
  set(c, chooseindi(s)) set(t, choosesubset(s))
}
