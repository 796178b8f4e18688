// The report lists the locals of the nine innermost levels only, as Squirrel 3.1 does (it used to list
// every frame's, megabytes for a deep stack); all frames still show in CALLSTACK.
function d(n) { local k = n * 10; if (n == 0) throw "deep"; return d(n - 1) + 1 }
d(12)
// expect runtime error: deep
// expect stderr: [k] 0
// expect stderr: [k] 80
// expect no stderr: [k] 90
