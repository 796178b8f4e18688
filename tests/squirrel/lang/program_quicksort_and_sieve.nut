// Small whole programs: recursive quicksort over an array and a prime sieve.
function quicksort(a, lo, hi) {
    if (lo >= hi) return
    local p = a[(lo + hi) / 2], i = lo, j = hi
    while (i <= j) {
        while (a[i] < p) i++
        while (a[j] > p) j--
        if (i <= j) { local t = a[i]; a[i] = a[j]; a[j] = t; i++; j-- }
    }
    quicksort(a, lo, j)
    quicksort(a, i, hi)
}
local a = []
local salt = 7
for (local k = 0; k < 50; k++) { salt = (salt * 1103515245 + 12345) % 2147483648; a.append(salt % 1000) }
quicksort(a, 0, a.len() - 1)
local sorted = true
for (local k = 1; k < a.len(); k++) if (a[k - 1] > a[k]) sorted = false
print(sorted + " " + a.len() + "\n") // expect: true 50
function sieve(n) {
    local is = array(n + 1, true), primes = []
    for (local i = 2; i <= n; i++) {
        if (!is[i]) continue
        primes.append(i)
        for (local j = i * i; j <= n; j += i) is[j] = false
    }
    return primes
}
local p = sieve(100)
print(p.len() + " " + p[p.len() - 1] + "\n") // expect: 25 97
local s = ""
foreach (x in p.slice(0, 10)) s += x + " "
print(s + "\n") // expect: 2 3 5 7 11 13 17 19 23 29 
