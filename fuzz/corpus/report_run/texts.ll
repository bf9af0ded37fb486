proc main() {
  set(s, "Johnson, John and Anna")
  substring(s, 2, 9) nl() d(index(s, "n", 3)) rjustify(s, 30) trim(s, 4)
  list(l) extracttokens(s, l, n, ", ") forlist(l, w, k) { upper(w) lower(w) capitalize(w) }
  d(strcmp(s, "J")) d(eqstr(s, s)) d(strtoint("  -12x")) d(strlen(s))
  ord(3) card(12) roman(49) alpha(26) d(exp(3, 5)) d(div(neg(7), 2)) d(mod(7, 3))
  table(t) insert(t, s, l) d(length(lookup(t, s)))
  list(q) enqueue(q, 1) push(q, 2) requeue(q, 3) d(dequeue(q)) d(pop(q)) d(empty(q))
}
