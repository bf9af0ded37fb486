func fib(n) { if (lt(n, 2)) { return(n) } return(add(fib(sub(n, 1)), fib(sub(n, 2)))) }
proc main() { d(fib(12)) nl() }
